#pragma once
// Declared classes of the image "DeclarationTests.dll" (namespace "Decl") that the declaration,
// reference, event and coroutine tests run on.
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace decl
{
inline constexpr const char* kImageName = "DeclarationTests.dll";

struct Payload : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t value;
    osk::Ref<osk::String> label;
};

struct Point
{
    OSK_STRUCT;
    float x;
    float y;
    static Point origin; // a static field of the value's own type
};
// An instance method of Point written as a function taking the value first.
float SumOf(Point* self, float extra);

// An interface: its methods have no bodies, classes implement them.
struct IDamageable : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t Hit(int32_t amount);
};

struct Unit : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t health;
    float speed;
    Point where;
    osk::Ref<Payload> target;
    osk::Event<int32_t> damaged;
    static int32_t s_Made;

    int32_t Hit(int32_t amount);
    float Scaled(float by) const;
    void Swap(int32_t& a, int32_t& b);
    static int32_t Add(int32_t a, int32_t b);
    osk::Routine Walk(int32_t steps);
    void Start();
};

struct Tank : Unit
{
    OSK_CLASS(Unit);
    int32_t armour;
    int32_t Hit(int32_t amount);
};

// An enum the runtime sees, nested in Unit, over a narrow underlying type with a negative value.
enum class Stance : int16_t
{
    Idle = 0,
    Guard = 3,
    Charge = -2,
};
OSK_ENUM(Stance);

// Takes and gives the enum: its fields, parameters and results have the enum's class. Holds no
// references, and a native handle set once.
struct Sentry : osk::Object
{
    OSK_CLASS(osk::Object);
    Stance stance;
    intptr_t handle;
    Stance Turn(Stance to);
    static Sentry* Wrap(intptr_t handle);
};

// Handlers of Unit::damaged; each call appends "<name>:<amount>" to Log().
struct Listener : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::String> name;
    osk::Ref<Unit> watched;
    osk::Ref<Listener> late; // subscribes during a raise
    void OnDamaged(int32_t amount);
    void OnDamagedAndSubscribeLate(int32_t amount);
    void OnDamagedAndUnsubscribe(int32_t amount);
};

// A delegate class as scripts declare one, and a class naming class-library types.
struct Landed : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
struct Reader : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<Landed> onLanded;
    static bool Accepts(osk::Stream* stream);
};

std::vector<std::string>& Log();
// Generic classes: Slot`1 and Slot`2 keep the values their Set receives, as the type arguments
// say they are; Tagged`1 derives from the Slot of the same argument.
struct Slot : osk::Object
{
    OSK_GENERIC_CLASS(osk::Object);
    uint64_t first; // a value of T0 (a reference or up to eight bytes)
    int32_t count;

    // One parameter per type argument.
    void Set(osk::TypeArguments values);
    // A static method: its class's number of type arguments (it takes no parameter).
    static int32_t ArgumentCount(osk::CalledAs called);
};

struct Tagged : Slot
{
    OSK_GENERIC_CLASS(Slot);
    osk::Ref<osk::String> tag;
};

} // namespace decl
