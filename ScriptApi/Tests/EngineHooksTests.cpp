// The script code the engine calls by name (stepping coroutines, calling methods by name, the
// start-up probe, re-applying driven layout) and the engine attributes it reads from script
// classes, among them the required and single components that AddComponent honours.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BehaviourAttributes.h"
#include "ScriptApi/CoreModule/EngineAttributes.h"
#include "ScriptApi/CoreModule/HideFlags.h"
#include "ScriptApi/CoreModule/RectTransform.h"
#include "ScriptApi/CoreModule/ScriptingUtility.h"
#include "ScriptApi/CoreModule/SendMessageOptions.h"
#include "ScriptApi/CoreModule/SetupCoroutine.h"
#include "ScriptApi/CoreModule/UpdateFunction.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace NativeExportTests
{
// What the target's methods were called with, in order.
std::vector<std::string> s_Calls;

// Has no state of its own. Its methods are the free functions below, which receive the object as
// their first parameter and record their calls in s_Calls.
struct Target : osk::Object
{
    OSK_CLASS(osk::Object);
};

// An enumerator that advances m_Left times.
struct Counter : osk::Object
{
    OSK_CLASS(osk::Object);
    // Advances still to come. At 0 the enumerator is finished, and it stays so.
    int32_t m_Left;
};

// The handler of driven-layout re-application.
struct LayoutHandlers : osk::Object
{
    OSK_CLASS(osk::Object);
};

// The component that Gunner requires. It has no attributes, so adding it brings nothing else
// along.
struct Legs : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
};
// Carries the RequireComponent attribute that names Legs.
struct Gunner : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
};
// Carries the attribute that allows one such component per game object.
struct Turret : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
};

namespace
{
// Registered as private, to show that a call by name reaches methods that other script classes
// could not call.
void Poke(Target*)
{
    s_Calls.push_back("Poke");
}
// Takes any object, so the text has to be recovered by a checked cast. A value that is not a
// string is recorded as "?" and not misread.
void Take(Target*, osk::Object* value)
{
    osk::String* text = static_cast<osk::String*>(osk::IsInstance(value, osk::Corlib().string));
    s_Calls.push_back("Take:" + (text != nullptr ? osk::ToUtf8(text) : std::string("?")));
}
// Shares the script name "Pick" with PickText. The recorded prefix tells which of the two
// overloads ran.
void PickNumber(Target*, int32_t value)
{
    s_Calls.push_back("Pick:number:" + std::to_string(value));
}
void PickText(Target*, osk::String* value)
{
    s_Calls.push_back("Pick:text:" + osk::ToUtf8(value));
}
// Returns a value so that the tests can see a result travel back to the caller, boxed as a script
// object.
int32_t Answer(Target*)
{
    s_Calls.push_back("Answer");
    return 42;
}
// Has no receiver parameter and is therefore registered as a static method, which InvokeMember
// must not find.
void Shout()
{
    s_Calls.push_back("Shout");
}
// Records the call before looking at m_Left, so that a test can tell "ran and was finished" from
// "never ran". With m_Left at 1, the first call returns true and leaves 0; later calls return
// false and change nothing.
bool MoveNext(Counter* self)
{
    s_Calls.push_back("MoveNext");
    if (self->m_Left == 0)
        return false;
    --self->m_Left;
    return true;
}
// Present because IEnumerator asks for it. The tests look at the advance, not at the current
// value.
osk::Object* GetCurrent(Counter*)
{
    return nullptr;
}
void Reset(Counter*) {}
// Records a null argument differently, so that a lost RectTransform would show up in the
// comparison.
void OnReapply(TevraEngine::RectTransform* driven)
{
    s_Calls.push_back(driven != nullptr ? "Reapply" : "Reapply:null");
}

// Runs when the attribute object for Gunner is built. It receives that object untyped and passes
// the script type of Legs to the one-argument constructor of RequireComponent.
void RequireLegs(osk::Object* attribute)
{
    TevraEngine::RequireComponent::Ctor(
        static_cast<TevraEngine::RequireComponent*>(attribute),
        static_cast<osk::ReflectionType*>(TevraEngine::TypeObjectFromHandle(Legs::GetClass())));
}
} // namespace

// Publishes the functions above as script methods. kReceiverFirst says that the first C++
// parameter is the object; without it the method is static, as Shout is.
OSK_DEFINE_CLASS(Target, TevraEngine::kCoreModuleImageName, "NativeExportTests")
{
    using osk::kReceiverFirst;
    d.Method<&Poke>("Poke", kReceiverFirst, osk::kPrivate);
    d.Method<&Take>("Take", kReceiverFirst, "value");
    d.Method<&PickNumber>("Pick", kReceiverFirst, "value");
    // The second method named "Pick". The two differ in their parameter type alone, which is what
    // the overload test relies on.
    d.Method<&PickText>("Pick", kReceiverFirst, "value");
    d.Method<&Answer>("Answer", kReceiverFirst);
    d.Method<&Shout>("Shout");
}

OSK_DEFINE_CLASS(Counter, TevraEngine::kCoreModuleImageName, "NativeExportTests")
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    // Lets the class be used as an IEnumerator. The three methods bear the names that interface
    // declares and are virtual, as implementations of an interface have to be.
    d.Implements<osk::IEnumerator>();
    OSK_FIELD(m_Left);
    d.Method<&MoveNext>("MoveNext", kReceiverFirst, kVirtual);
    d.Method<&GetCurrent>("get_Current", kReceiverFirst, kVirtual);
    d.Method<&Reset>("Reset", kReceiverFirst, kVirtual);
}

// Holds a single method. The layout test takes it as methods[0], so another method declared ahead
// of it would be subscribed in its place.
OSK_DEFINE_CLASS(LayoutHandlers, TevraEngine::kCoreModuleImageName, "NativeExportTests")
{
    d.Method<&OnReapply>("OnReapply", "driven");
}

OSK_DEFINE_CLASS(Legs, TevraEngine::kCoreModuleImageName, "NativeExportTests") {}

OSK_DEFINE_CLASS(Gunner, TevraEngine::kCoreModuleImageName, "NativeExportTests")
{
    // Pairs the attribute's class with the function that fills in its arguments.
    d.Attribute(&TevraEngine::RequireComponent::GetClass, &RequireLegs);
}

OSK_DEFINE_CLASS(Turret, TevraEngine::kCoreModuleImageName, "NativeExportTests")
{
    // This attribute carries no arguments, so the shared marker constructor is enough.
    d.Attribute(&TevraEngine::GetDisallowMultipleComponentClass, &TevraEngine::MarkerAttributeCtor);
}

namespace
{
using TevraEngine::SetupCoroutine;

class EngineHooksTest : public testing::Test
{
protected:
    // s_Calls is shared by the whole program, so calls left over from an earlier test would
    // otherwise appear in the next one.
    void SetUp() override { s_Calls.clear(); }
};

// A null argument means "no argument", so the search is for a method without parameters. That is
// why "Take" with null is reported as missing and not called with null, and why "Poke" with
// "shell" fails: it has no parameter to take the string.
TEST_F(EngineHooksTest, InvokeMemberPassesNoArgumentForNullAndFindsPrivateInstanceMethodsOnly)
{
    Target* target = static_cast<Target*>(osk::AllocateObject(Target::GetClass()));
    struct Case
    {
        const char* method;
        const char* argument; // null: a null argument
        // The expected record. It is empty in the rows that raise, since no method may run when
        // none matches.
        std::vector<std::string> calls;
        const char* raised; // the exception's class, or null
    };
    const Case cases[] = {
        {"Poke", nullptr, {"Poke"}, nullptr},
        {"Take", "shell", {"Take:shell"}, nullptr},
        {"Take", nullptr, {}, "System.MissingMethodException"},
        {"Poke", "shell", {}, "System.MissingMethodException"},
        {"Shout", nullptr, {}, "System.MissingMethodException"},
        {"Missing", nullptr, {}, "System.MissingMethodException"},
    };
    for (const Case& c : cases)
    {
        // Cleared per row as well as per test, because each row is compared with its own calls
        // alone.
        s_Calls.clear();
        osk::Object* argument = c.argument != nullptr ? osk::NewString(c.argument) : nullptr;
        const RaisedScriptException raised =
            CatchScriptException([&] { SetupCoroutine::InvokeMember(target, osk::NewString(c.method), argument); });
        // A row without an expected exception compares with an empty class name, which is what the
        // helper is expected to give when nothing was raised. The message is printed to explain an
        // unexpected one.
        EXPECT_EQ(c.raised != nullptr ? c.raised : "", raised.className) << c.method << " " << raised.message;
        EXPECT_EQ(c.calls, s_Calls) << c.method;
    }

    // Among methods of one name, the one whose parameter takes the argument.
    s_Calls.clear();
    // Number and text go to the same name, one after the other. The boxed 3 must reach PickNumber
    // and the string PickText, so the choice depends on the argument's class.
    int32_t three = 3;
    SetupCoroutine::InvokeMember(target, osk::NewString("Pick"), osk::Box(osk::Corlib().int32, &three));
    SetupCoroutine::InvokeMember(target, osk::NewString("Pick"), osk::NewString("three"));
    EXPECT_EQ((std::vector<std::string>{"Pick:number:3", "Pick:text:three"}), s_Calls);

    osk::Object* answer = SetupCoroutine::InvokeMember(target, osk::NewString("Answer"), nullptr);
    ASSERT_NE(answer, nullptr);
    // The integer comes back boxed, so it has to be unboxed before it is compared.
    EXPECT_EQ(42, *static_cast<int32_t*>(osk::Unbox(answer))) << "the method's result comes back";
    EXPECT_EQ(
        "System.NullReferenceException",
        CatchScriptException([] { SetupCoroutine::InvokeMember(nullptr, osk::NewString("Poke"), nullptr); }).className);
}

// The result goes to an address passed as an integer. With m_Left at 1, the first call stores 1
// and the second stores 0.
TEST_F(EngineHooksTest, InvokeMoveNextStoresTheAdvanceAsOneByte)
{
    Counter* counter = static_cast<Counter*>(osk::AllocateObject(Counter::GetClass()));
    counter->m_Left = 1;
    // 0xAA is neither 0 nor 1, so a byte that was not written stays visible. The second byte
    // stands guard behind the first and would change if the result were stored as a wider type.
    uint8_t result[2] = {0xAA, 0xAA};
    SetupCoroutine::InvokeMoveNext(counter, reinterpret_cast<intptr_t>(&result[0]));
    EXPECT_EQ(1, result[0]);
    SetupCoroutine::InvokeMoveNext(counter, reinterpret_cast<intptr_t>(&result[0]));
    EXPECT_EQ(0, result[0]) << "a finished enumerator stores 0";
    EXPECT_EQ(0xAA, result[1]) << "only one byte is written";

    s_Calls.clear();
    // Address 0 has to be rejected before MoveNext is called: an advance whose result cannot be
    // stored would be lost to the caller.
    const RaisedScriptException zero = CatchScriptException([&] { SetupCoroutine::InvokeMoveNext(counter, 0); });
    EXPECT_EQ("System.ArgumentException", zero.className);
    EXPECT_TRUE(s_Calls.empty()) << "raised before the enumerator runs";
    // Here the address is valid, so the exception can come from the null enumerator alone.
    EXPECT_EQ(
        "System.NullReferenceException",
        CatchScriptException([&] { SetupCoroutine::InvokeMoveNext(nullptr, reinterpret_cast<intptr_t>(&result[0])); })
            .className);
}

// The hooks are looked up by the strings below, so renaming one or changing its parameters breaks
// this test, although C++ code calling it directly would be updated along with it.
TEST_F(EngineHooksTest, TheEngineFindsTheHooksByName)
{
    osk::Image* image = TevraEngine::GetCoreModuleImage();
    struct Hook
    {
        const char* className;
        const char* method;
        // The number of script parameters, for instance 2 for InvokeMoveNext: the enumerator and
        // the address for the result.
        int32_t parameters;
    };
    const Hook hooks[] = {
        {"SetupCoroutine", "InvokeMoveNext", 2},
        {"SetupCoroutine", "InvokeMember", 3},
        {"ScriptingUtility", "IsManagedCodeWorking", 0},
        {"RectTransform", "SendReapplyDrivenProperties", 1},
        {"CullingGroup", "SendEvents", 3},
    };
    for (const Hook& hook : hooks)
    {
        osk::Class* klass = osk::FindClass(image, "TevraEngine", hook.className);
        ASSERT_NE(klass, nullptr) << hook.className;
        const osk::Method* found = nullptr;
        // Compares names alone and keeps the last match, so a second method of the same name would
        // be judged in place of the first.
        for (const osk::Method* method : klass->methods)
            if (strcmp(method->name, hook.method) == 0)
                found = method;
        ASSERT_NE(found, nullptr) << hook.method;
        // A static method can be invoked with a null receiver, as the probe is further down.
        EXPECT_TRUE(found->IsStatic()) << hook.method;
        EXPECT_EQ(hook.parameters, found->GetParameterCount()) << hook.method;
    }
    osk::Class* utility = osk::FindClass(image, "TevraEngine", "ScriptingUtility");
    // Takes the first method of the class without checking its name, so IsManagedCodeWorking has
    // to stay at the front of ScriptingUtility.
    const osk::Method* probe = utility->methods[0];
    // The probe is run through Invoke, and its boxed bool must be true: this shows that script
    // code can be called and its result read back.
    EXPECT_TRUE(*static_cast<bool*>(osk::Unbox(osk::Invoke(probe, nullptr, nullptr, nullptr))));
}

// The handler is reached through static accessors, with no RectTransform involved, so it belongs
// to the class and would outlast this test if it were left in place.
TEST_F(EngineHooksTest, ReapplyDrivenPropertiesCallsTheSubscribedHandlerOnly)
{
    using TevraEngine::RectTransform;
    EXPECT_EQ(TevraEngine::Transform::GetClass(), RectTransform::GetClass()->parent);
    RectTransform* rect = static_cast<RectTransform*>(osk::AllocateObject(RectTransform::GetClass()));
    // A handler left by an earlier test would spoil the "no handler" case, so the test stops here
    // if one is set.
    ASSERT_EQ(RectTransform::GetReapplyDrivenProperties(), nullptr);
    RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_TRUE(s_Calls.empty()) << "no handler: nothing happens";

    // The delegate has no target because OnReapply is static. It receives the RectTransform as its
    // argument.
    RectTransform::SetReapplyDrivenProperties(
        osk::NewDelegate(RectTransform::GetReapplyDrivenPropertiesClass(), nullptr, LayoutHandlers::GetClass()->methods[0]));
    RectTransform::SendReapplyDrivenProperties(rect);
    // Unsubscribed before the comparison, so the shared slot is empty again whatever the outcome.
    RectTransform::SetReapplyDrivenProperties(nullptr);
    // Exactly one entry: the send without a handler added nothing, and the second one passed a
    // non-null RectTransform.
    EXPECT_EQ(std::vector<std::string>{"Reapply"}, s_Calls);
}

// Both delegates use the same object with different methods. Answer is combined first although
// Poke is declared first in the class, so the expected order can come from the combination alone.
TEST_F(EngineHooksTest, AnUpdateFunctionCallsEachTargetInOrder)
{
    Target* first = static_cast<Target*>(osk::AllocateObject(Target::GetClass()));
    const osk::Method* poke = nullptr;
    const osk::Method* answer = nullptr;
    for (const osk::Method* method : Target::GetClass()->methods)
    {
        if (strcmp(method->name, "Poke") == 0)
            poke = method;
        if (strcmp(method->name, "Answer") == 0)
            answer = method;
    }
    osk::Class* updateFunction = TevraEngine::UpdateFunction::GetClass();
    // Combining gives one delegate that holds both calls, with the left operand's call ahead of
    // the right one's.
    osk::Delegate* both = osk::CombineDelegates(osk::NewDelegate(updateFunction, first, answer),
                                                osk::NewDelegate(updateFunction, first, poke));
    // As the player loop calls it: the delegate class's Invoke method, found by name.
    const osk::Method* invoke = nullptr;
    for (const osk::Method* method : updateFunction->methods)
        if (strcmp(method->name, "Invoke") == 0)
            invoke = method;
    ASSERT_NE(invoke, nullptr);
    EXPECT_EQ(0, invoke->GetParameterCount());
    // The combined delegate itself is the receiver of Invoke.
    osk::Invoke(invoke, both, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Answer", "Poke"}), s_Calls);
}

// An attribute constructed through its constructor method, as the runtime builds attributes.
template <class T>
T* Construct(osk::Class* klass, int32_t parameters, void** args)
{
    // Allocation and construction are separate steps: the fields get their values when the
    // constructor method is invoked on the new object.
    T* attribute = static_cast<T*>(osk::AllocateObject(klass));
    // Picks the constructor by its number of parameters, not by their types. If none has that
    // number, the attribute is returned as it was allocated, and the field checks of the caller
    // have to notice.
    for (const osk::Method* method : klass->methods)
        if (strcmp(method->name, ".ctor") == 0 && method->GetParameterCount() == parameters)
            osk::Invoke(method, attribute, args, nullptr);
    return attribute;
}

// The first loop checks that the classes derive from the script Attribute class; the rest
// constructs some of them and reads the fields back.
TEST_F(EngineHooksTest, AttributeConstructorsStoreWhatTheyAreGiven)
{
    using namespace TevraEngine;
    for (osk::Class* klass :
         {RequireComponent::GetClass(), RuntimeInitializeOnLoadMethodAttribute::GetClass(),
          FormerlySerializedAsAttribute::GetClass(), MovedFromAttribute::GetClass(), GetSerializeFieldClass(),
          GetDisallowMultipleComponentClass(), GetExecuteInEditModeClass()})
    {
        ASSERT_NE(klass, nullptr);
        EXPECT_TRUE(osk::IsSubclassOf(klass, osk::Corlib().attribute, false)) << klass->name;
    }

    osk::Object* type = TypeObjectFromHandle(Legs::GetClass());
    // An argument of a reference type is put into the array as the object itself, whereas the
    // integer further down is passed by its address.
    void* typeArgs[] = {type};
    RequireComponent* require = Construct<RequireComponent>(RequireComponent::GetClass(), 1, typeArgs);
    EXPECT_EQ(type, require->m_Type0);
    // The one-argument constructor fills the first slot and must leave the other two null, so that
    // a single requirement is not read as several.
    EXPECT_EQ(nullptr, require->m_Type1);
    EXPECT_EQ(nullptr, require->m_Type2);

    RuntimeInitializeOnLoadMethodAttribute* byDefault = Construct<RuntimeInitializeOnLoadMethodAttribute>(
        RuntimeInitializeOnLoadMethodAttribute::GetClass(), 0, nullptr);
    // The constructor without arguments leaves the load type at 0.
    EXPECT_EQ(0, byDefault->m_LoadType);
    int32_t loadType = 1;
    void* loadArgs[] = {&loadType};
    RuntimeInitializeOnLoadMethodAttribute* given = Construct<RuntimeInitializeOnLoadMethodAttribute>(
        RuntimeInitializeOnLoadMethodAttribute::GetClass(), 1, loadArgs);
    EXPECT_EQ(1, given->m_LoadType);
    // The setter replaces what the constructor stored; 4 differs from both values used before, so
    // a setter without effect would be noticed.
    RuntimeInitializeOnLoadMethodAttribute::set_loadType(given, 4);
    EXPECT_EQ(4, given->m_LoadType);

    osk::String* oldName = osk::NewString("m_Armour");
    void* nameArgs[] = {oldName};
    EXPECT_EQ(
        oldName,
        Construct<FormerlySerializedAsAttribute>(FormerlySerializedAsAttribute::GetClass(), 1, nameArgs)->m_oldName);

    // The flag has to follow the argument: a given namespace sets it to 1, and null leaves it at
    // 0, meaning that the namespace did not change.
    struct MovedCase
    {
        const char* sourceNamespace;
        uint8_t namespaceChanged;
    };
    for (const MovedCase& c : {MovedCase{"TevraEngine.Experimental.Rendering", 1}, MovedCase{nullptr, 0}})
    {
        osk::String* source = c.sourceNamespace != nullptr ? osk::NewString(c.sourceNamespace) : nullptr;
        void* movedArgs[] = {source};
        MovedFromAttribute* moved = Construct<MovedFromAttribute>(MovedFromAttribute::GetClass(), 1, movedArgs);
        EXPECT_EQ(nullptr, moved->m_ClassName);
        EXPECT_EQ(source, moved->m_NameSpace);
        EXPECT_EQ(nullptr, moved->m_AssemblyName);
        // Class name and assembly are not among this constructor's arguments, so their flags stay
        // 0 and their strings null in both cases.
        EXPECT_EQ(0, moved->m_ClassHasChanged);
        EXPECT_EQ(c.namespaceChanged, moved->m_NameSpaceHasChanged);
        EXPECT_EQ(0, moved->m_AssemblyHasChanged);
        EXPECT_EQ(1, moved->m_AutoUpdateAPI);
    }
}

// First checks the names and values of the enumeration constants, then that the methods really
// declare these enumerations as parameter types.
TEST_F(EngineHooksTest, FlagAndOptionEnumerationsTypeTheCallsThatTakeThem)
{
    struct Member
    {
        osk::Class* klass;
        const char* name;
        int32_t value;
    };
    // HideAndDontSave is a combination of flags: 61 is 1 + 4 + 8 + 16 + 32, so it includes
    // HideInHierarchy (1) and DontUnloadUnusedAsset (32) from the rows above.
    const Member members[] = {
        {TevraEngine::GetHideFlagsClass(), "None", 0},
        {TevraEngine::GetHideFlagsClass(), "HideInHierarchy", 1},
        {TevraEngine::GetHideFlagsClass(), "DontUnloadUnusedAsset", 32},
        {TevraEngine::GetHideFlagsClass(), "HideAndDontSave", 61},
        {TevraEngine::GetSendMessageOptionsClass(), "RequireReceiver", 0},
        {TevraEngine::GetSendMessageOptionsClass(), "DontRequireReceiver", 1},
    };
    for (const Member& member : members)
    {
        ASSERT_NE(member.klass, nullptr);
        EXPECT_TRUE(member.klass->enumType);
        const osk::Field* found = nullptr;
        // The constants of an enumeration are static fields of its class, so they are found by
        // name among the fields and read through their static address.
        for (const osk::Field* field : member.klass->fields)
            if (strcmp(field->name, member.name) == 0)
                found = field;
        ASSERT_NE(found, nullptr) << member.name;
        EXPECT_EQ(member.value, *static_cast<const int32_t*>(found->staticAddress)) << member.name;
    }

    struct Parameter
    {
        osk::Class* klass;
        const char* method;
        // Counted from 0 among the script parameters, so 2 is the third parameter of SendMessage.
        int32_t index;
        osk::Class* type;
    };
    const Parameter parameters[] = {
        {TevraEngine::Object::GetClass(), "set_hideFlags", 0, TevraEngine::GetHideFlagsClass()},
        {TevraEngine::GameObject::GetClass(), "SendMessage", 2, TevraEngine::GetSendMessageOptionsClass()},
    };
    for (const Parameter& p : parameters)
    {
        const osk::Method* found = nullptr;
        for (const osk::Method* method : p.klass->methods)
            if (strcmp(method->name, p.method) == 0)
                found = method;
        ASSERT_NE(found, nullptr) << p.method;
        // Compares the declared class of the parameter. A method that took a plain integer instead
        // would fail here, even though the values passed are the same.
        EXPECT_EQ(p.type, found->parameters[p.index].type->klass) << p.method;
    }
}

// AddComponent honours the attributes of the script class it adds.
class EngineAttributesOnComponentsTest : public EngineObjectsTest
{
protected:
    void TearDown() override
    {
        // The behaviours, then the scripts made for their classes.
        for (int32_t id : m_Created)
        {
            // Looks objects up by identifier and not by a kept pointer, so one that has been
            // destroyed in the meantime gives null and is skipped.
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        }
        for (const PPtr<ScriptAsset>& script : m_Manager->GetScripts())
        {
            // The same lookup guards the scripts: an identifier without a live object is passed
            // over.
            if (::Object* object = ::Object::IDToPointer(script.GetInstanceID()))
                DestroySingleObject(object);
        }
        // Comes last because the loops above still use the fixture's list of identifiers and its
        // script manager.
        EngineObjectsTest::TearDown();
    }
};

// Adds to one game object throughout, so the component counts build on each other: 3 after Gunner,
// then 4 after the first Turret and still 4 after the refused second one.
TEST_F(EngineAttributesOnComponentsTest, ARequiredComponentIsAddedFirstAndASingleComponentOnlyOnce)
{
    // Required script classes are added when the project has their script, as built players do.
    ASSERT_NE(CreateScriptAssetForClass(Legs::GetClass()), nullptr);
    ::GameObject* gameObject = MakeGameObject("Mech");
    TevraEngine::GameObject* self = Wrap<TevraEngine::GameObject>(gameObject);

    Gunner* gunner = TevraEngine::GameObject::AddComponent<Gunner>(self);
    ASSERT_NE(gunner, nullptr);
    // One call accounts for two of the three components: Legs is added because of Gunner's
    // attribute, and the Transform was there before.
    EXPECT_EQ(3, gameObject->GetComponentCount()) << "Transform, Legs, Gunner";
    EXPECT_NE(TevraEngine::GameObject::GetComponent<Legs>(self), nullptr) << "the required Legs came along";
    // The call returns the component that was asked for, not the required one that was added on
    // the way.
    EXPECT_EQ(gunner, TevraEngine::GameObject::GetComponent<Gunner>(self));

    ASSERT_NE(TevraEngine::GameObject::AddComponent<Turret>(self), nullptr);
    // Starts after the first Turret has been added, so the message found below belongs to the
    // second attempt.
    LogCapture capture;
    // A refused component is reported by a null result and a log message, not by a script
    // exception.
    EXPECT_EQ(TevraEngine::GameObject::AddComponent<Turret>(self), nullptr);
    EXPECT_TRUE(capture.Contains("Can't add 'Turret' to Mech because a 'Turret' is already added to the game object!"))
        << capture.Text();
    // The refusal left nothing behind: Transform, Legs, Gunner and one Turret.
    EXPECT_EQ(4, gameObject->GetComponentCount());
}
} // namespace
} // namespace NativeExportTests
