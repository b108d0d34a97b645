/*
 * Implements the small script classes the declaration tests run on and describes their fields,
 * methods and attributes to the runtime. Unit lowers its health and raises an event, and Listener
 * handlers write what they receive to the shared Log(), some of them changing the subscriptions
 * while the event is being raised. The coroutine writes to the same log, so the order of its
 * entries shows the order of execution. The generic classes read their type arguments from the
 * runtime class at call time.
 */
#include <cstring>
#include "Platform/ScriptRuntime/Tests/DeclarationTestClasses.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace decl
{
int32_t Unit::s_Made = 0;
Point Point::origin = {1.0f, 2.0f};

// The local static is built on first use, so callers do not depend on initialization order.
// Callers get the one shared vector and can change it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Health drops before the event is raised, so handlers see the new value, and it is read again for
// the result. With health 10, Hit(3) raises 3 and returns 7. Nothing stops health from going below
// zero.
int32_t Unit::Hit(int32_t amount)
{
    health -= amount;
    damaged.Raise(amount);
    return health;
}

float Unit::Scaled(float by) const
{
    return speed * by;
}

void Unit::Swap(int32_t& a, int32_t& b)
{
    std::swap(a, b);
}

int32_t Unit::Add(int32_t a, int32_t b)
{
    return a + b;
}

// Walk(2) logs "step 1", yields, logs "step 2", yields, then logs "walked carried". Each yield
// hands out the same payload. With 0 steps nothing is yielded.
osk::Routine Unit::Walk(int32_t steps)
{
    // A reference held only by the frame across the yields.
    Payload* carried = static_cast<Payload*>(osk::AllocateObject(Payload::GetClass()));
    carried->value = steps;
    carried->label = osk::NewString("carried");
    for (int32_t step = 1; step <= steps; ++step)
    {
        Log().push_back("step " + std::to_string(step));
        co_yield carried;
    }
    Log().push_back("walked " + osk::ToUtf8(carried->label));
    // A negative count skips the loop, so the exception comes after the "walked" entry and without
    // any yield.
    if (steps < 0)
        osk::RaiseSystemException("System.InvalidOperationException", "cannot walk backwards");
}

void Unit::Start()
{
    Log().push_back("Start");
}

// With armour 3, a hit of 5 passes on 2. A hit of 3 or less passes on 0, which still raises the
// event.
int32_t Tank::Hit(int32_t amount)
{
    return Unit::Hit(amount > armour ? amount - armour : 0);
}

void Listener::OnDamaged(int32_t amount)
{
    Log().push_back(osk::ToUtf8(name) + ":" + std::to_string(amount));
}

// Logging comes first, so this listener's entry precedes any that late adds as a result of the
// subscription.
void Listener::OnDamagedAndSubscribeLate(int32_t amount)
{
    OnDamaged(amount);
    watched->damaged.Subscribe<&Listener::OnDamaged>(late.Get());
}

void Listener::OnDamagedAndUnsubscribe(int32_t amount)
{
    OnDamaged(amount);
    watched->damaged.Unsubscribe<&Listener::OnDamaged>(late.Get());
}

OSK_DEFINE_CLASS(Payload, kImageName, "Decl")
{
    d.Serializable();
    OSK_FIELD(value);
    OSK_FIELD(label);
}

float SumOf(Point* self, float extra)
{
    return self->x + self->y + extra;
}

OSK_DEFINE_CLASS(Point, kImageName, "Decl")
{
    OSK_FIELD(x);
    OSK_FIELD(y);
    OSK_FIELD(origin);
    // The receiver is SumOf's first parameter, so only "extra" is named.
    d.Method<&SumOf>("SumOf", osk::kReceiverFirst, "extra");
}

OSK_DEFINE_CLASS(IDamageable, kImageName, "Decl")
{
    d.Interface().Abstract();
    OSK_ABSTRACT(Hit, "amount");
}

OSK_DEFINE_CLASS(Unit, kImageName, "Decl")
{
    d.Implements<IDamageable>();
    OSK_FIELD(health);
    OSK_FIELD(speed, osk::kPrivate);
    OSK_FIELD(where);
    OSK_FIELD(target, osk::kNotSerialized);
    OSK_FIELD(damaged);
    OSK_FIELD(s_Made);
    OSK_METHOD(Hit, "amount", osk::kVirtual);
    OSK_METHOD(Scaled, "by");
    OSK_METHOD(Swap, "a", "b");
    OSK_METHOD(Add, "a", "b");
    OSK_METHOD(Walk, "steps");
    OSK_MESSAGE(Start);
}

OSK_DEFINE_CLASS(Tank, kImageName, "Decl")
{
    OSK_FIELD(armour);
    // Hit is not virtual in C++, so a native call through a Unit pointer runs Unit::Hit. Reaching
    // this override depends on the runtime's own method lookup.
    OSK_METHOD(Hit, "amount", osk::kVirtual);
}

OSK_DEFINE_CLASS(Listener, kImageName, "Decl")
{
    OSK_FIELD(name);
    OSK_FIELD(watched);
    OSK_FIELD(late);
    OSK_METHOD(OnDamaged, "amount");
    OSK_METHOD(OnDamagedAndSubscribeLate, "amount");
    OSK_METHOD(OnDamagedAndUnsubscribe, "amount");
}
Stance Sentry::Turn(Stance to)
{
    const Stance was = stance;
    stance = to;
    return was;
}

OSK_DEFINE_ENUM(Stance, kImageName, "Decl")
{
    d.NestedIn<Unit>();
    OSK_ENUM_VALUE(Idle);
    OSK_ENUM_VALUE(Guard);
    OSK_ENUM_VALUE(Charge);
}

Sentry* Sentry::Wrap(intptr_t handle)
{
    auto* sentry = static_cast<Sentry*>(osk::AllocateObject(GetClass()));
    sentry->handle = handle;
    return sentry;
}

OSK_DEFINE_CLASS(Sentry, kImageName, "Decl")
{
    // True only while the fields are an enum and a native handle; a reference field added here
    // would need this line removed.
    d.PointerFree();
    OSK_FIELD(stance);
    // In C++ intptr_t is just an alias of an ordinary integer type, so the class has to be named
    // explicitly, here and for the parameter of Wrap.
    OSK_FIELD(handle, osk::kInitOnly, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(Turn, "to");
    OSK_METHOD(Wrap, osk::Param("handle", osk::IntPtrClass));
}
bool Reader::Accepts(osk::Stream* stream)
{
    return stream != nullptr;
}

OSK_DEFINE_CLASS(Landed, kImageName, "Decl")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(Reader, kImageName, "Decl")
{
    OSK_FIELD(onLanded);
    OSK_METHOD(Accepts, "stream");
    OSK_GENERIC_METHOD(Find, osk::Object*(osk::ReflectionType*), osk::kPrivate, "type");
}
// Marker types: two phases, one with systems nested in it.
const osk::EmptyValueTypeGroup kMarkers[] = {{"Phase", {"First", "Second"}}, {"Quiet", {}}};
OSK_DEFINE_EMPTY_VALUE_TYPES(kMarkers, kImageName, "Decl.Markers")
void Slot::Set(osk::TypeArguments values)
{
    // The arguments come from the object's own runtime class, so the same code serves both
    // arities: count becomes 1 for Slot`1 and 2 for Slot`2.
    const std::vector<osk::Class*>& arguments = klass->genericArguments;
    count = static_cast<int32_t>(arguments.size());
    // For a value type the entry points at the value, so its bytes are copied from there: 4 for an
    // int32, leaving the other 4 bytes of first as they were. For a reference the entry itself is
    // the value. A value type must fit in the eight bytes of first.
    if (arguments[0]->valueType)
        std::memcpy(&first, values.values[0], arguments[0]->valueSize);
    else
        std::memcpy(&first, &values.values[0], sizeof(void*));
}

// A static call has no object to ask, so the class comes from the method being called.
int32_t Slot::ArgumentCount(osk::CalledAs called)
{
    return static_cast<int32_t>(called.method->klass->genericArguments.size());
}

static void DeclareSlot(osk::Declaration<Slot>& d)
{
    d.Serializable();
    // Declared with the type of the first argument, since the C++ uint64_t is only storage.
    d.Field("first", &Slot::first, osk::TypeIs(osk::TypeArgument<0>));
    OSK_FIELD(count, osk::kPrivate);
    OSK_METHOD(Set, osk::kVirtual);
    OSK_METHOD(ArgumentCount);
}
OSK_DEFINE_GENERIC_CLASS(Slot, 1, "Slot`1", kImageName, "Decl", DeclareSlot)
OSK_DEFINE_GENERIC_CLASS(Slot, 2, "Slot`2", kImageName, "Decl", DeclareSlot)

static void DeclareTagged(osk::Declaration<Tagged>& d)
{
    d.Sealed();
    OSK_FIELD(tag);
}
OSK_DEFINE_GENERIC_CLASS(Tagged, 1, "Tagged`1", kImageName, "Decl", DeclareTagged)

} // namespace decl
