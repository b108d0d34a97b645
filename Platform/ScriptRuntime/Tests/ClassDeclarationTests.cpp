// Classes declared once: what the runtime learns from a declaration, calls through the declared
// thunks, virtual calls, events, coroutines, and references stored during incremental
// collection.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/Tests/DeclarationTestClasses.h"

namespace
{
// Log lines in the order they were written. Tests compare whole lists, so a missing, extra or
// reordered line fails just as a wrong one does.
typedef std::vector<std::string> Lines;

// Compares names by their text and returns the first match among the fields the class itself
// lists; parents are not searched. Null means there is no such field, so a test that reads the
// result straight away depends on the declaration having it.
const osk::Field* FieldNamed(const osk::Class* klass, const char* name)
{
    for (const osk::Field* field : klass->fields)
        if (std::strcmp(field->name, name) == 0)
            return field;
    return nullptr;
}

// Searches the class's own methods without going on to the parent, so an inherited method has to
// be looked up on the class that declares it. The name alone decides: of two methods with the same
// name, the first listed would be returned.
const osk::Method* MethodNamed(const osk::Class* klass, const char* name)
{
    for (const osk::Method* method : klass->methods)
        if (std::strcmp(method->name, name) == 0)
            return method;
    return nullptr;
}

// Allocates through the runtime with T's own class, which is what makes the unchecked downcast
// valid. No constructor is run here, so a test sets the fields it depends on after the call.
template <class T>
T* New()
{
    return static_cast<T*>(osk::AllocateObject(T::GetClass()));
}

// The name becomes the prefix of what the listener logs: a listener named "first" that is told of
// damage 5 writes "first:5". That is how the event tests tell apart handlers that share one
// function.
decl::Listener* NewListener(const char* name, decl::Unit* watched)
{
    auto* listener = New<decl::Listener>();
    listener->name = osk::NewString(name);
    listener->watched = watched;
    return listener;
}

// The log is shared by the test classes and outlives a single test, so the fixture owns its reset.
// Tests that check the order of calls read it through TakeLog.
class ClassDeclarationTest : public testing::Test
{
protected:
    // A test may end without taking its log, and its lines would otherwise turn up in the next
    // test's comparison.
    void SetUp() override { decl::Log().clear(); }
    // Swapping with an empty list returns the lines and clears the log in one step, so a later
    // call in the same test sees just what was written since this one.
    Lines TakeLog()
    {
        Lines lines;
        lines.swap(decl::Log());
        return lines;
    }
};
} // namespace

TEST_F(ClassDeclarationTest, TheRuntimeSeesTheClassAsDeclared)
{
    osk::Image* image = osk::FindImage(decl::kImageName);
    ASSERT_NE(nullptr, image);
    osk::Class* unit = osk::FindClass(image, "Decl", "Unit");
    ASSERT_NE(nullptr, unit);
    // Lookup by name and lookup by C++ type must give the very same object, since classes are
    // compared by address throughout these tests.
    EXPECT_EQ(decl::Unit::GetClass(), unit);
    EXPECT_EQ(osk::Corlib().object, unit->parent);
    // The instance size is that of the whole C++ object, header included, unlike the value size
    // checked for Point further down.
    EXPECT_EQ(sizeof(decl::Unit), unit->instanceSize);
    EXPECT_EQ(unit, decl::Tank::GetClass()->parent);

    // One row per instance field. The offsets are taken from the C++ members, so the table follows
    // the struct when its layout changes.
    struct Expected
    {
        const char* name;
        osk::Class* klass;
        int32_t offset;
        uint16_t attributes;
    };
    const osk::CorlibClasses& c = osk::Corlib();
    // Attributes are compared whole rather than masked, so a row must list each flag its field
    // has. A flag too many fails the test as surely as one missing.
    const Expected fields[] = {
        {"health", c.int32, osk::OffsetOf(&decl::Unit::health), osk::kFieldAttributePublic},
        {"speed", c.single, osk::OffsetOf(&decl::Unit::speed), osk::kFieldAttributePrivate},
        {"where", decl::Point::GetClass(), osk::OffsetOf(&decl::Unit::where), osk::kFieldAttributePublic},
        {"target", decl::Payload::GetClass(), osk::OffsetOf(&decl::Unit::target),
         osk::kFieldAttributePublic | osk::kFieldAttributeNotSerialized},
        {"damaged", c.multicastDelegate, osk::OffsetOf(&decl::Unit::damaged),
         osk::kFieldAttributePublic | osk::kFieldAttributeNotSerialized},
    };
    for (const Expected& expected : fields)
    {
        // The checks in the loop share their source lines; the trace adds the field's name to a
        // failure message.
        SCOPED_TRACE(expected.name);
        const osk::Field* field = FieldNamed(unit, expected.name);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(expected.klass, field->type->klass);
        EXPECT_EQ(expected.offset, field->offset);
        EXPECT_EQ(expected.attributes, field->attributes);
    }
    const osk::Field* made = FieldNamed(unit, "s_Made");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->IsStatic());
    // The runtime is given the address of the C++ variable itself, so there is one storage for
    // both sides and no copy to keep in step.
    EXPECT_EQ(&decl::Unit::s_Made, made->staticAddress);

    // A value type: fields after the header, no references, so unscanned.
    osk::Class* point = decl::Point::GetClass();
    EXPECT_TRUE(point->valueType);
    EXPECT_TRUE(point->pointerFree);
    // The value size leaves the header out, while field offsets count it. The field y lies 4 bytes
    // into the struct, so its offset is the header size plus 4.
    EXPECT_EQ(sizeof(decl::Point), point->valueSize);
    EXPECT_EQ(static_cast<int32_t>(osk::kObjectHeaderSize + 4), FieldNamed(point, "y")->offset);
    // Payload has a string reference in its label, so the collector has to scan it; marking it
    // free of pointers would let the label be collected while in use.
    EXPECT_FALSE(decl::Payload::GetClass()->pointerFree);
    EXPECT_NE(0u, decl::Payload::GetClass()->flags & osk::kTypeAttributeSerializable);
}

TEST_F(ClassDeclarationTest, MethodsCarryTheirDeducedSignatures)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* unit = decl::Unit::GetClass();
    // The single byRef flag is applied to all parameters of a row, so a method that mixes
    // by-reference and plain parameters does not fit this table. For a method without parameters
    // it is not looked at.
    struct Expected
    {
        const char* name;
        osk::Class* result;
        std::vector<osk::Class*> parameters;
        bool isStatic;
        bool byRef;
    };
    // Walk returns a routine object in C++ but must appear to scripts as returning IEnumerator,
    // which is why that class is looked up by name here.
    const Expected methods[] = {
        {"Hit", c.int32, {c.int32}, false, false},
        {"Scaled", c.single, {c.single}, false, false},
        {"Swap", c.voidClass, {c.int32, c.int32}, false, true},
        {"Add", c.int32, {c.int32, c.int32}, true, false},
        {"Walk", osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator"),
         {c.int32}, false, false},
        {"Start", c.voidClass, {}, false, false},
    };
    for (const Expected& expected : methods)
    {
        SCOPED_TRACE(expected.name);
        const osk::Method* method = MethodNamed(unit, expected.name);
        ASSERT_NE(nullptr, method);
        EXPECT_EQ(expected.result, method->returnType->klass);
        // Stops the test on a different count, because the loop below indexes both lists by the
        // expected one.
        ASSERT_EQ(expected.parameters.size(), method->parameters.size());
        for (size_t i = 0; i < expected.parameters.size(); ++i)
        {
            EXPECT_EQ(expected.parameters[i], method->parameters[i].type->klass);
            EXPECT_EQ(expected.byRef, method->parameters[i].type->byRef);
        }
        EXPECT_EQ(expected.isStatic, method->IsStatic());
    }
    EXPECT_STREQ("amount", MethodNamed(unit, "Hit")->parameters[0].name);
    // Messages are private, as the engine finds them.
    EXPECT_EQ(osk::kMethodAttributePrivate, MethodNamed(unit, "Start")->flags);
}

// Arguments go in as an array of addresses of values, and a value result comes back boxed, so the
// results here are read through Unbox.
TEST_F(ClassDeclarationTest, DeclaredThunksCallTheFunctions)
{
    auto* unit = New<decl::Unit>();
    unit->health = 10;
    float by = 2.0f;
    void* scaledArgs[] = {&by};
    osk::Object* exception = nullptr;
    // speed is 0 in a new object; the result comes back boxed.
    osk::Object* scaled = osk::Invoke(MethodNamed(decl::Unit::GetClass(), "Scaled"), unit, scaledArgs, &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(0.0f, *static_cast<float*>(osk::Unbox(scaled)));

    int32_t a = 3;
    int32_t b = 4;
    void* addArgs[] = {&a, &b};
    // Add is static, so there is no object to pass.
    osk::Object* sum = osk::Invoke(MethodNamed(decl::Unit::GetClass(), "Add"), nullptr, addArgs, &exception);
    EXPECT_EQ(7, *static_cast<int32_t*>(osk::Unbox(sum)));
    // The array already holds the addresses of a and b, so it serves for by-reference parameters
    // too. Swap writes through them into the locals: 3 and 4 become 4 and 3.
    osk::Invoke(MethodNamed(decl::Unit::GetClass(), "Swap"), unit, addArgs, &exception);
    EXPECT_EQ(4, a);
    EXPECT_EQ(3, b);
}

TEST_F(ClassDeclarationTest, AnEnumIsAnEnumClassOverItsUnderlyingType)
{
    osk::Class* stance = osk::ClassOf<decl::Stance>();
    ASSERT_NE(nullptr, stance);
    EXPECT_STREQ("Stance", stance->name);
    EXPECT_TRUE(stance->enumType);
    EXPECT_TRUE(stance->valueType);
    EXPECT_EQ(osk::Corlib().enumClass, stance->parent);
    // The element class is the declared underlying type, here int16, and the value size of two
    // bytes follows from it.
    EXPECT_EQ(osk::Corlib().int16, stance->elementClass);
    EXPECT_EQ(sizeof(int16_t), stance->valueSize);
    // Nested: reached through its outer class, not by name in the image.
    EXPECT_EQ(decl::Unit::GetClass(), stance->declaringClass);
    const std::vector<osk::Class*>& nested = decl::Unit::GetClass()->nestedClasses;
    EXPECT_NE(nested.end(), std::find(nested.begin(), nested.end(), stance));
    // A nested type is found through the outer class's list above, so a lookup by namespace and
    // name has to come back empty.
    EXPECT_EQ(nullptr, osk::FindClass(osk::FindImage(decl::kImageName), "Decl", "Stance"));

    // Every value by name and back, in the underlying type (the negative one included).
    const struct
    {
        const char* name;
        int64_t value;
    } values[] = {{"Idle", 0}, {"Guard", 3}, {"Charge", -2}};
    for (const auto& value : values)
    {
        // Starts at a number none of the entries has, so a parse that reports success without
        // storing a result still fails the comparison.
        int64_t parsed = 99;
        EXPECT_TRUE(osk::ParseEnumValue(stance, value.name, false, parsed)) << value.name;
        EXPECT_EQ(value.value, parsed) << value.name;
        EXPECT_EQ(value.name, osk::FormatEnumValue(stance, value.value));
    }
    int64_t unknown = 0;
    EXPECT_FALSE(osk::ParseEnumValue(stance, "Flee", false, unknown));

    // Fields, parameters and results of the enum's type have its class, and pass its values.
    const osk::Class* sentry = decl::Sentry::GetClass();
    EXPECT_EQ(stance, FieldNamed(sentry, "stance")->type->klass);
    const osk::Method* turn = MethodNamed(sentry, "Turn");
    ASSERT_NE(nullptr, turn);
    EXPECT_EQ(stance, turn->returnType->klass);
    EXPECT_EQ(stance, turn->parameters[0].type->klass);
    auto* guard = New<decl::Sentry>();
    guard->stance = decl::Stance::Guard;
    decl::Stance to = decl::Stance::Charge;
    void* args[] = {&to};
    osk::Object* exception = nullptr;
    // Turn hands back the stance held before and stores the new one. The guard starts at Guard, so
    // the boxed result reads 3 while the field ends as Charge.
    osk::Object* was = osk::Invoke(turn, guard, args, &exception);
    ASSERT_EQ(nullptr, exception);
    // The box carries the enum's own class and not int16, so the type is kept when the value
    // passes through an untyped object.
    EXPECT_EQ(stance, was->klass);
    EXPECT_EQ(3, osk::ReadEnumValue(stance, osk::Unbox(was)));
    EXPECT_EQ(decl::Stance::Charge, guard->stance);
}

TEST_F(ClassDeclarationTest, NativeHandlesAreIntPtrAndReadOnlyFieldsSaySo)
{
    const osk::Class* sentry = decl::Sentry::GetClass();
    // A native handle is an integer to the collector and not a reference, so a class whose fields
    // are a handle and an enum needs no scanning.
    EXPECT_TRUE(sentry->pointerFree);
    const osk::Field* handle = FieldNamed(sentry, "handle");
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(osk::Corlib().intptr, handle->type->klass);
    // The exact comparison, with that of stance below, shows that the read-only flag belongs to
    // the one field and does not spread to its neighbours.
    EXPECT_EQ(osk::kFieldAttributePublic | osk::kFieldAttributeInitOnly, handle->attributes);
    EXPECT_EQ(osk::kFieldAttributePublic, FieldNamed(sentry, "stance")->attributes);

    const osk::Method* wrap = MethodNamed(sentry, "Wrap");
    ASSERT_NE(nullptr, wrap);
    ASSERT_EQ(1, wrap->GetParameterCount());
    EXPECT_STREQ("handle", wrap->parameters[0].name);
    EXPECT_EQ(osk::Corlib().intptr, wrap->parameters[0].type->klass);
    intptr_t native = 0x7f001234;
    void* args[] = {&native};
    osk::Object* exception = nullptr;
    // A reference result is the object itself and not a box, so it is cast directly. Reading the
    // handle back shows that the native value passed through the call unchanged.
    auto* made = static_cast<decl::Sentry*>(osk::Invoke(wrap, nullptr, args, &exception));
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(native, made->handle);
}

TEST_F(ClassDeclarationTest, AGenericClassIsDeclaredOnceForEveryInstance)
{
    const osk::CorlibClasses& c = osk::Corlib();
    // The number selects the definition by its count of type parameters, which the name repeats
    // after the backquote.
    osk::Class* open = osk::GenericDefinitionOf<decl::Slot>(1);
    ASSERT_NE(nullptr, open);
    EXPECT_STREQ("Slot`1", open->name);
    EXPECT_EQ(open, osk::FindClass(open->image, "Decl", "Slot`1"));
    // The open definition has the class options; members name type parameters it does not know.
    EXPECT_NE(0u, open->flags & osk::kTypeAttributeSerializable);
    EXPECT_TRUE(open->fields.empty());
    EXPECT_TRUE(open->methods.empty());
    // No form with three parameters is declared, and asking for one gives null instead of some
    // other definition.
    EXPECT_EQ(nullptr, osk::GenericDefinitionOf<decl::Slot>(3));

    // One list of type arguments with the parameters Set should then have. Parameters are named by
    // position: Double and String give "arg0:Double" and "arg1:String".
    struct Case
    {
        std::vector<osk::Class*> arguments;
        std::vector<std::string> parameters; // "name:class" of Set's parameters
    };
    const Case cases[] = {
        {{c.int32}, {"arg0:Int32"}},
        {{c.string}, {"arg0:String"}},
        {{c.doubleClass, c.string}, {"arg0:Double", "arg1:String"}},
    };
    for (const Case& test : cases)
    {
        osk::Class* instance = osk::GenericClassOf<decl::Slot>(test.arguments);
        ASSERT_NE(nullptr, instance);
        // Asking again with equal arguments must return the same class object; otherwise two
        // objects of one script type would compare as different types.
        EXPECT_EQ(instance, osk::GenericClassOf<decl::Slot>(test.arguments)); // made once
        EXPECT_EQ(osk::GenericDefinitionOf<decl::Slot>(test.arguments.size()), instance->genericClass);
        EXPECT_EQ(test.arguments, instance->genericArguments);
        EXPECT_EQ(c.object, instance->parent);
        EXPECT_NE(0u, instance->flags & osk::kTypeAttributeSerializable);
        ASSERT_NE(nullptr, FieldNamed(instance, "first"));
        // The type of first follows the first argument, so the instance for Double and String has
        // a Double there.
        EXPECT_EQ(test.arguments[0], FieldNamed(instance, "first")->type->klass);
        const osk::Method* set = MethodNamed(instance, "Set");
        ASSERT_NE(nullptr, set);
        std::vector<std::string> parameters;
        for (const osk::Parameter& parameter : set->parameters)
            parameters.push_back(std::string(parameter.name) + ":" + parameter.type->klass->name);
        EXPECT_EQ(test.parameters, parameters);
    }
}

TEST_F(ClassDeclarationTest, AGenericInstancesMethodsReceiveItsArguments)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* pair = osk::GenericClassOf<decl::Slot>({c.doubleClass, c.string});
    // The class is passed explicitly because one C++ type, Slot, stands for all the instances;
    // only the runtime class knows which arguments this object has.
    auto* slot = static_cast<decl::Slot*>(osk::AllocateObject(pair));
    double number = 2.5;
    osk::String* text = osk::NewString("two");
    // The two kinds of argument differ here: the double goes in by address, the string as the
    // object pointer itself.
    void* args[] = {&number, text};
    osk::Object* exception = nullptr;
    osk::Invoke(MethodNamed(pair, "Set"), slot, args, &exception);
    ASSERT_EQ(nullptr, exception);
    // Set leaves the count at the number of arguments it received, two for this instance and not
    // the one of the plain string slot.
    EXPECT_EQ(2, slot->count);
    double stored = 0;
    // What the storage of first holds depends on the type argument, not on its C++ type. Copying
    // the bytes reads it as a double without aliasing it through a cast pointer.
    std::memcpy(&stored, &slot->first, sizeof(stored));
    EXPECT_EQ(2.5, stored);

    // A reference argument arrives as the object itself.
    osk::Class* strings = osk::GenericClassOf<decl::Slot>({c.string});
    auto* one = static_cast<decl::Slot*>(osk::AllocateObject(strings));
    void* textArgs[] = {text};
    osk::Invoke(MethodNamed(strings, "Set"), one, textArgs, &exception);
    ASSERT_EQ(nullptr, exception);
    osk::String* kept = nullptr;
    std::memcpy(&kept, &one->first, sizeof(kept));
    EXPECT_EQ(text, kept);

    // A static method knows the class it was called on, which the runtime does not pass.
    for (osk::Class* instance : {strings, pair})
    {
        const osk::Method* count = MethodNamed(instance, "ArgumentCount");
        ASSERT_NE(nullptr, count);
        EXPECT_TRUE(count->parameters.empty());
        osk::Object* result = osk::Invoke(count, nullptr, nullptr, &exception);
        ASSERT_EQ(nullptr, exception);
        EXPECT_EQ(static_cast<int32_t>(instance->genericArguments.size()), *static_cast<int32_t*>(osk::Unbox(result)));
    }
}

TEST_F(ClassDeclarationTest, AGenericParentIsTheInstanceOfTheSameArguments)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* open = osk::GenericDefinitionOf<decl::Tagged>(1);
    ASSERT_NE(nullptr, open);
    // The open child has the open parent of the same arity; for an instance the same link leads to
    // the parent's instance with equal arguments, checked next.
    EXPECT_EQ(osk::GenericDefinitionOf<decl::Slot>(1), open->parent);
    EXPECT_NE(0u, open->flags & osk::kTypeAttributeSealed);

    osk::Class* tagged = osk::GenericClassOf<decl::Tagged>({c.single});
    EXPECT_EQ(osk::GenericClassOf<decl::Slot>({c.single}), tagged->parent);
    EXPECT_EQ(std::vector<osk::Class*>{c.single}, tagged->genericArguments);
    EXPECT_NE(nullptr, FieldNamed(tagged, "tag"));
    // The parent's members are inherited, not declared again: Set is the parent's.
    EXPECT_EQ(nullptr, MethodNamed(tagged, "Set"));
    const osk::Method* set = MethodNamed(tagged->parent, "Set");
    ASSERT_NE(nullptr, set);
    // With no override in the child, resolving the parent's method against the child's class gives
    // back that same method.
    EXPECT_EQ(set, osk::GetVirtualMethod(tagged, set));
}

TEST_F(ClassDeclarationTest, VirtualCallsReachTheOverride)
{
    // Hit keeps its slot in the derived class: the runtime and C++ callers both reach Tank's.
    const osk::Method* unitHit = MethodNamed(decl::Unit::GetClass(), "Hit");
    const osk::Method* tankHit = MethodNamed(decl::Tank::GetClass(), "Hit");
    ASSERT_TRUE(unitHit->IsVirtual());
    // Sharing the slot is what makes this an override: a new slot in Tank would leave calls
    // through Unit running Unit's version.
    EXPECT_EQ(unitHit->slot, tankHit->slot);
    EXPECT_EQ(tankHit, osk::GetVirtualMethod(decl::Tank::GetClass(), unitHit));

    auto* tank = New<decl::Tank>();
    tank->health = 100;
    tank->armour = 5;
    decl::Unit* unit = tank;
    // The pointer is typed as the base class while the object is a Tank. Armour 5 takes 20 down to
    // 15, so 100 becomes 85; Unit's own version would give 80.
    EXPECT_EQ(85, osk::CallVirtual<&decl::Unit::Hit>(unit, 20));
    auto* plain = New<decl::Unit>();
    plain->health = 100;
    EXPECT_EQ(80, osk::CallVirtual<&decl::Unit::Hit>(plain, 20));
}

TEST_F(ClassDeclarationTest, CallsOfAnAbstractMethodReachTheImplementation)
{
    // Hit has no body in IDamageable (nor a C++ definition): the call finds each class's own.
    auto* tank = New<decl::Tank>();
    tank->health = 100;
    tank->armour = 5;
    auto* plain = New<decl::Unit>();
    plain->health = 100;
    // The call names the interface's function, yet the answers match those of direct virtual
    // calls: 85 with the armour subtracted, 80 without.
    EXPECT_EQ(85, osk::CallVirtual<&decl::IDamageable::Hit>(tank, 20));
    EXPECT_EQ(80, osk::CallVirtual<&decl::IDamageable::Hit>(plain, 20));
    // An object of a class that does not implement it has nothing to call.
    auto* payload = New<decl::Payload>();
    // The failed lookup must surface as a script exception, which callers can catch, rather than
    // as a call through a null function.
    EXPECT_THROW(osk::CallVirtual<&decl::IDamageable::Hit>(payload, 20), osk::ScriptException);
}

TEST_F(ClassDeclarationTest, AValueTypesStaticFieldMayBeOfItsOwnType)
{
    osk::Class* point = decl::Point::GetClass();
    const osk::Field* origin = FieldNamed(point, "origin");
    ASSERT_NE(nullptr, origin);
    EXPECT_TRUE(origin->IsStatic());
    // The field's type is the class still being declared, so declaring it must not need a finished
    // Point first.
    EXPECT_EQ(point, origin->type->klass);
    EXPECT_EQ(&decl::Point::origin, origin->staticAddress);
    // The static field is not part of the value: a point still holds no references.
    EXPECT_TRUE(point->pointerFree);
    EXPECT_EQ(sizeof(decl::Point), point->valueSize);
}

// In C++ the function receives the point as its first argument; the runtime must see an instance
// method with that argument left out, so only "extra" remains in the list.
TEST_F(ClassDeclarationTest, AValuesInstanceMethodMayTakeTheValueFirst)
{
    const osk::Method* sum = MethodNamed(decl::Point::GetClass(), "SumOf");
    ASSERT_NE(nullptr, sum);
    EXPECT_EQ(0, sum->flags & osk::kMethodAttributeStatic);
    ASSERT_EQ(1u, sum->parameters.size());
    EXPECT_STREQ("extra", sum->parameters[0].name);
    decl::Point point{1.5f, 2.0f};
    float extra = 0.5f;
    void* args[] = {&extra};
    // The invoker is called directly with the address of the bare value, without a box around it.
    // The sum 1.5 + 2.0 + 0.5 is exact in binary, so comparing for equality with 4.0 is sound.
    osk::Object* result = sum->invoker(sum, &point, args);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(4.0f, *static_cast<float*>(osk::Unbox(result)));
}

TEST_F(ClassDeclarationTest, ATableOfEmptyValueTypesGivesEachItsNestedTypes)
{
    osk::Image* image = osk::FindImage(decl::kImageName);
    std::vector<std::string> names;
    // Goes through the whole image and keeps the names under the prefix, so a marker that was
    // declared but is not expected shows up as well as one that is missing.
    for (const osk::Class* klass : image->classes)
    {
        const std::string name = osk::GetFullName(klass);
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        if (name.rfind("Decl.Markers.", 0) != 0)
            continue;
        names.push_back(name);
        EXPECT_TRUE(klass->valueType) << name;
        // An empty struct still has size 1 in C++, and the runtime class takes that size over.
        EXPECT_EQ(1u, klass->valueSize) << name;
        EXPECT_TRUE(klass->fields.empty()) << name;
    }
    // The order of classes in the image is not what is tested, so the names are sorted before they
    // are compared with a sorted list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((Lines{"Decl.Markers.Phase", "Decl.Markers.Phase/First", "Decl.Markers.Phase/Second",
                     "Decl.Markers.Quiet"}),
              names);
}

TEST_F(ClassDeclarationTest, ClassLibraryClassesHaveCppNames)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* landed = decl::Landed::GetClass();
    EXPECT_EQ(c.multicastDelegate, landed->parent);
    // A declared delegate class adds no fields of its own, so its objects can be used as plain
    // delegates.
    EXPECT_EQ(sizeof(osk::Delegate), landed->instanceSize);
    EXPECT_EQ(landed, FieldNamed(decl::Reader::GetClass(), "onLanded")->type->klass);
    const osk::Method* accepts = MethodNamed(decl::Reader::GetClass(), "Accepts");
    ASSERT_NE(nullptr, accepts);
    ASSERT_EQ(1u, accepts->parameters.size());
    // Checked on its own first: if the stream class were missing, two nulls could compare equal on
    // the next line.
    ASSERT_NE(nullptr, osk::GetStreamClass());
    EXPECT_EQ(osk::GetStreamClass(), accepts->parameters[0].type->klass);
    // A declared delegate class makes delegates that combine and call as any other.
    decl::Log().clear();
    auto* unit = New<decl::Unit>();
    unit->health = 10;
    const osk::Method* hit = MethodNamed(decl::Unit::GetClass(), "Hit");
    // The combined delegate holds the same handler twice, so a single invocation with 3 hits the
    // unit twice: 10, then 7, then 4.
    osk::Delegate* twice = osk::CombineDelegates(osk::NewDelegate(landed, unit, hit), osk::NewDelegate(landed, unit, hit));
    int32_t amount = 3;
    void* args[] = {&amount};
    osk::InvokeDelegate(twice, args, nullptr);
    EXPECT_EQ(4, unit->health);
}

TEST_F(ClassDeclarationTest, AnOpenGenericMethodHasASignatureButNoBody)
{
    const osk::Method* find = MethodNamed(decl::Reader::GetClass(), "Find");
    ASSERT_NE(nullptr, find);
    EXPECT_TRUE(find->genericDefinition);
    // There is nothing to run until type arguments are known, so code that calls methods must not
    // take an invoker for granted.
    EXPECT_EQ(nullptr, find->invoker);
    EXPECT_EQ(osk::kMethodAttributePrivate | osk::kMethodAttributeStatic, find->flags);
    EXPECT_EQ(osk::Corlib().object, find->returnType->klass);
    ASSERT_EQ(1u, find->parameters.size());
    EXPECT_STREQ("type", find->parameters[0].name);
    EXPECT_EQ(osk::Corlib().type, find->parameters[0].type->klass);
}

TEST_F(ClassDeclarationTest, InterfaceMethodsResolveToTheImplementation)
{
    osk::Class* damageable = decl::IDamageable::GetClass();
    ASSERT_TRUE(damageable->IsInterface());
    const osk::Method* hit = MethodNamed(damageable, "Hit");
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(osk::kMethodAttributeAbstract, hit->flags & osk::kMethodAttributeAbstract);
    // An interface method has no invoker either. It has to be resolved against the object's class
    // first, as the last two checks do, and the result called instead.
    EXPECT_EQ(nullptr, hit->invoker);
    EXPECT_TRUE(osk::IsSubclassOf(decl::Tank::GetClass(), damageable, true));
    EXPECT_EQ(MethodNamed(decl::Unit::GetClass(), "Hit"), osk::GetVirtualMethod(decl::Unit::GetClass(), hit));
    EXPECT_EQ(MethodNamed(decl::Tank::GetClass(), "Hit"), osk::GetVirtualMethod(decl::Tank::GetClass(), hit));
}

TEST_F(ClassDeclarationTest, EventHandlersRunInSubscriptionOrder)
{
    auto* unit = New<decl::Unit>();
    decl::Listener* first = NewListener("first", unit);
    decl::Listener* second = NewListener("second", unit);
    unit->damaged.Raise(1); // no handlers: nothing happens
    unit->damaged.Subscribe<&decl::Listener::OnDamaged>(first);
    unit->damaged.Subscribe<&decl::Listener::OnDamaged>(second);
    // A second subscription of the same object and function is kept as a separate entry, so
    // "first" runs both before and after "second".
    unit->damaged.Subscribe<&decl::Listener::OnDamaged>(first);
    unit->damaged.Raise(5);
    EXPECT_EQ((Lines{"first:5", "second:5", "first:5"}), TakeLog());

    // Unsubscribing takes the last subscription of that handler away.
    unit->damaged.Unsubscribe<&decl::Listener::OnDamaged>(first);
    unit->damaged.Raise(6);
    EXPECT_EQ((Lines{"first:6", "second:6"}), TakeLog());
    // A listener that never subscribed is not in the list; removing it has to return without an
    // error.
    unit->damaged.Unsubscribe<&decl::Listener::OnDamaged>(NewListener("never", unit));
    unit->damaged.Unsubscribe<&decl::Listener::OnDamaged>(first);
    unit->damaged.Unsubscribe<&decl::Listener::OnDamaged>(second);
    EXPECT_FALSE(unit->damaged.HasHandlers());
}

TEST_F(ClassDeclarationTest, ScriptCodeSubscribesThroughTheEventsAccessors)
{
    // The accessors come from the declaration of the event and carry its name after add_ and
    // remove_, the form script code uses to subscribe.
    const osk::Method* add = MethodNamed(decl::Unit::GetClass(), "add_damaged");
    const osk::Method* remove = MethodNamed(decl::Unit::GetClass(), "remove_damaged");
    for (const osk::Method* accessor : {add, remove})
    {
        ASSERT_NE(nullptr, accessor);
        EXPECT_FALSE(accessor->IsStatic());
        EXPECT_EQ(osk::Corlib().voidClass, accessor->returnType->klass);
        ASSERT_EQ(1u, accessor->parameters.size());
        EXPECT_EQ(osk::Corlib().multicastDelegate, accessor->parameters[0].type->klass);
    }
    auto* unit = New<decl::Unit>();
    unit->health = 10;
    decl::Listener* first = NewListener("first", unit);
    decl::Listener* second = NewListener("second", unit);
    const osk::Method* onDamaged = MethodNamed(decl::Listener::GetClass(), "OnDamaged");
    osk::Delegate* firstHandler = osk::NewDelegate(osk::Corlib().multicastDelegate, first, onDamaged);
    osk::Delegate* secondHandler = osk::NewDelegate(osk::Corlib().multicastDelegate, second, onDamaged);
    osk::Object* exception = nullptr;
    // A delegate is a reference, so the array holds the object itself and not the address of the
    // variable.
    void* firstArgs[] = {firstHandler};
    void* secondArgs[] = {secondHandler};
    osk::Invoke(add, unit, firstArgs, &exception);
    osk::Invoke(add, unit, secondArgs, &exception);
    // Hit raises the event from C++, so handlers added through the accessors and those added with
    // Subscribe are reached by the same path. After the removal, a hit of 3 is logged by "second"
    // alone.
    unit->Hit(2);
    osk::Invoke(remove, unit, firstArgs, &exception);
    unit->Hit(3);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ((Lines{"first:2", "second:2", "second:3"}), TakeLog());
}

TEST_F(ClassDeclarationTest, SubscribingDuringARaiseChangesOnlyTheNextRaise)
{
    // The handler changes the event's list while that list is being run. The raise has to go on
    // with the list it started with, or entries could be skipped or run too early.
    auto* unit = New<decl::Unit>();
    decl::Listener* subscriber = NewListener("subscriber", unit);
    subscriber->late = NewListener("late", unit);
    unit->damaged.Subscribe<&decl::Listener::OnDamagedAndSubscribeLate>(subscriber);
    unit->damaged.Raise(1);
    EXPECT_EQ((Lines{"subscriber:1"}), TakeLog()) << "the raise under way keeps its handlers";
    // Collects between the two raises, so the second also shows that the list built inside the
    // handler stays alive through the unit.
    osk::Collect();
    unit->damaged.Raise(2);
    EXPECT_EQ((Lines{"subscriber:2", "late:2"}), TakeLog());

    // Unsubscribing during a raise: the handler still runs in that raise, not in the next.
    auto* other = New<decl::Unit>();
    decl::Listener* remover = NewListener("remover", other);
    remover->late = NewListener("removed", other);
    other->damaged.Subscribe<&decl::Listener::OnDamagedAndUnsubscribe>(remover);
    // Subscribed after the remover, so it has not yet run when it is taken off the list, which is
    // the case where the raise could drop it.
    other->damaged.Subscribe<&decl::Listener::OnDamaged>(remover->late.Get());
    other->damaged.Raise(3);
    EXPECT_EQ((Lines{"remover:3", "removed:3"}), TakeLog());
    other->damaged.Raise(4);
    EXPECT_EQ((Lines{"remover:4"}), TakeLog());
}

TEST_F(ClassDeclarationTest, ARoutineRunsAsAnEnumerator)
{
    auto* unit = New<decl::Unit>();
    // Through the runtime, as the engine starts a coroutine: the method returns the enumerator,
    // and nothing of the body runs before the first MoveNext.
    int32_t steps = 2;
    void* args[] = {&steps};
    osk::Object* exception = nullptr;
    osk::Object* routine = osk::Invoke(MethodNamed(decl::Unit::GetClass(), "Walk"), unit, args, &exception);
    ASSERT_NE(nullptr, routine);
    EXPECT_TRUE(TakeLog().empty());
    osk::Class* enumerator = osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    ASSERT_TRUE(osk::IsSubclassOf(routine->klass, enumerator, true));
    // The routine's concrete class is known only at run time, so the interface methods are
    // resolved against it, as for any other enumerator.
    const osk::Method* moveNext = osk::GetVirtualMethod(routine->klass, MethodNamed(enumerator, "MoveNext"));
    const osk::Method* current = osk::GetVirtualMethod(routine->klass, MethodNamed(enumerator, "get_Current"));
    ASSERT_NE(nullptr, moveNext);
    ASSERT_NE(nullptr, current);
    // Moves the routine on by one yield and collects before reading the answer. The box in "more"
    // is held by nothing but this local meanwhile.
    auto step = [&]
    {
        osk::Object* more = osk::Invoke(moveNext, routine, nullptr, &exception);
        // The frame holds the only reference to what it carries: it must survive collections.
        osk::Collect();
        return *static_cast<bool*>(osk::Unbox(more));
    };
    ASSERT_TRUE(step());
    // Read between steps: Current belongs to the latest yield, here the carried payload, whose
    // value equals the steps asked for.
    auto* carried = static_cast<decl::Payload*>(osk::Invoke(current, routine, nullptr, &exception));
    ASSERT_NE(nullptr, carried);
    EXPECT_EQ(2, carried->value);
    EXPECT_TRUE(step());
    // Two steps mean two yields, so the third call runs the rest of the body and reports the end.
    // The closing line is logged once, although MoveNext is called again after that.
    EXPECT_FALSE(step());
    EXPECT_FALSE(step()) << "a finished routine stays finished";
    EXPECT_EQ((Lines{"step 1", "step 2", "walked carried"}), TakeLog());
}

TEST_F(ClassDeclarationTest, AnExceptionInARoutineLeavesThroughMoveNextAndEndsIt)
{
    auto* unit = New<decl::Unit>();
    // Called directly in C++ this time, with a count that makes the body throw. Walk itself
    // returns normally, because the body waits for MoveNext.
    osk::Routine routine = unit->Walk(-1);
    osk::RoutineEnumerator* enumerator = routine.GetEnumerator();
    EXPECT_THROW(enumerator->MoveNext(), osk::ScriptException);
    // The frame is released as the exception leaves, so what it carried is no longer kept alive by
    // the enumerator.
    EXPECT_EQ(nullptr, enumerator->frame);
    // Another call reports the end instead of throwing a second time or resuming a frame that is
    // gone.
    EXPECT_FALSE(enumerator->MoveNext());
    // The closing line of a normal run appears here too, without a step line before it: it is
    // written on both ways out of the body.
    EXPECT_EQ((Lines{"walked carried"}), TakeLog());
}

TEST_F(ClassDeclarationTest, ResettingARoutineRaisesTheClassLibrarysNotSupportedException)
{
    auto* unit = New<decl::Unit>();
    osk::Routine routine = unit->Walk(1);
    try
    {
        routine.GetEnumerator()->Reset();
        // Reached only if Reset returns. It records the failure and leaves the test, so a missing
        // exception cannot pass unnoticed.
        FAIL() << "Reset returned";
    }
    catch (const osk::ScriptException& raised)
    {
        // The exception's own class, not the general system exception it falls back to.
        EXPECT_STREQ("NotSupportedException", raised.GetException()->klass->name);
        EXPECT_STREQ("System", raised.GetException()->klass->namespaze);
    }
}

namespace
{
// Also the distance between making a payload and moving it into a unit, which the check of
// expected values subtracts.
constexpr int32_t kRing = 256;

// The label repeats the value as text. A check can then tell whether both the payload and the
// string it refers to are intact.
decl::Payload* NewPayload(int32_t value)
{
    auto* payload = static_cast<decl::Payload*>(osk::AllocateObject(decl::Payload::GetClass()));
    payload->value = value;
    payload->label = osk::NewString(std::to_string(value));
    return payload;
}

// Moves the oldest payload of the ring (made a ring's length of stores ago, so before the
// collection under way began) into the unit's target, and puts a new one in its place: from then
// on only the unit refers to it. Out of line, so that no register or stack slot of the loop
// keeps it alive.
[[gnu::noinline]] void MoveOldestIntoTarget(decl::Unit* unit, osk::Array* ring, int32_t i, bool throughTheBarrier)
{
    // The slot about to be overwritten is the one filled longest ago. At iteration 256 that is
    // slot 0, holding payload 0; at iteration 0 it is the payload numbered -256.
    auto* oldest = static_cast<decl::Payload*>(osk::GetArrayElement(ring, i % kRing));
    if (throughTheBarrier)
        unit->target = oldest;
    else
        *reinterpret_cast<decl::Payload**>(&unit->target) = oldest; // what a forgotten barrier does
    // Must come after the store into the unit: overwriting the slot first would leave the old
    // payload with no reference in the heap.
    osk::SetArrayElement(ring, i % kRing, NewPayload(i));
}

// Stores in a tight loop while the collector marks in small steps; answers how many of the
// checked targets were found broken (collected while still referenced).
int32_t BrokenTargetsAfterStores(bool throughTheBarrier)
{
    constexpr int32_t kUnits = 16;
    // The slice is a setting of the collector as a whole, so it is saved here and put back before
    // returning; later tests would otherwise run with the short one.
    const int64_t slice = osk::GetMaxTimeSlice();
    osk::SetMaxTimeSlice(100000);
    // The units are held by an array, and so is the ring, so the payloads under test are reached
    // through heap objects that the collector may already have marked when a store happens.
    osk::Array* units = osk::NewArray(decl::Unit::GetClass(), kUnits);
    for (int32_t u = 0; u < kUnits; ++u)
        osk::SetArrayElement(units, u, New<decl::Unit>());
    osk::Array* ring = osk::NewArray(decl::Payload::GetClass(), kRing);
    // The first payloads are numbered -256 to -1, so slot r starts with r - 256 and the rule
    // "iteration minus 256" holds from the first store on.
    for (int32_t i = 0; i < kRing; ++i)
        osk::SetArrayElement(ring, i, NewPayload(i - kRing));
    int32_t broken = 0;
    // Gives 40 rounds of checks over 16 units, 640 targets in all, with one small collector step
    // after each store.
    for (int32_t i = 0; i < 40000; ++i)
    {
        MoveOldestIntoTarget(static_cast<decl::Unit*>(osk::GetArrayElement(units, i % kUnits)), ring, i,
                             throughTheBarrier);
        osk::CollectALittle();
        if (i % 1000 == 999)
        {
            // Finish the collection under way, let freed memory be reused, then look at what the
            // units hold.
            while (osk::CollectALittle())
            {
            }
            // These payloads have no label. If a target was freed and its memory reused here, the
            // class would still look right, but the value or the label gives it away.
            for (int32_t fill = 0; fill < 1024; ++fill)
                osk::AllocateObject(decl::Payload::GetClass());
            for (int32_t u = 0; u < kUnits; ++u)
            {
                // The unit's last store was at the latest iteration of its turn.
                const int32_t expected = i - (i - u) % kUnits - kRing;
                const decl::Payload* target = static_cast<decl::Unit*>(osk::GetArrayElement(units, u))->target;
                // The order matters: the class is compared before the fields are relied on, and a
                // null label is ruled out before its text is read.
                if (target->klass != decl::Payload::GetClass() || target->value != expected ||
                    target->label == nullptr || osk::ToUtf8(target->label) != std::to_string(expected))
                    ++broken;
            }
        }
    }
    osk::SetMaxTimeSlice(slice);
    return broken;
}
} // namespace

TEST_F(ClassDeclarationTest, ReferencesStoredDuringIncrementalCollectionSurvive)
{
    // Without incremental collection no store could fall between two marking steps, and the count
    // of zero would prove nothing.
    ASSERT_TRUE(osk::IsIncremental());
    EXPECT_EQ(0, BrokenTargetsAfterStores(true));
}

// The check above catches a missing barrier: the same stores made around it lose objects. How
// many depends on how the collector's steps fall between the stores (in the ASan build it loses
// some on every run, under TSan's timing it may lose none), so this runs on request:
//   ScriptingTests --gtest_also_run_disabled_tests --gtest_filter='*WithoutTheBarrier*'
TEST_F(ClassDeclarationTest, DISABLED_TheSameStoresWithoutTheBarrierLoseObjects)
{
    ASSERT_TRUE(osk::IsIncremental());
    // A first round with the barrier brings the heap to the size where collections interleave
    // with the stores.
    ASSERT_EQ(0, BrokenTargetsAfterStores(true));
    // Only "some" can be asked for, since the number lost varies with timing. The round above must
    // run first and come out at zero, or a loss here could not be put down to the skipped barrier.
    EXPECT_GT(BrokenTargetsAfterStores(false), 0);
}
