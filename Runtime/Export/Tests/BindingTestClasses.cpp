/*
 * Supplies the engine classes, script classes and fixtures with which tests call internal-call
 * bodies directly. Script-side receiver methods lead into Record, which appends to one call list
 * and then runs one reaction; both are statics that outlive a test, so BindingTest resets them
 * around it. The script classes are added to the core module image by a registered callback and
 * later looked up by name. DelayedCallBindingTest puts its own manager and a settable clock on
 * top, and takes them down before the base teardown runs.
 */
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Transform/Transform.h"

BindingScriptHost::BindingScriptHost(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
BindingScriptHost::~BindingScriptHost() = default;
BindingProbe::BindingProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
BindingProbe::~BindingProbe() = default;

// Adds no data of its own, so only the base class state is transferred.
template <class TransferFunction>
void BindingScriptHost::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction>
void BindingProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
// The managed-host attributes set this type apart from BindingProbe, which is registered without
// them and stays a plain engine component.
IMPLEMENT_OBJECT_CLASS_FULL(BindingScriptHost, 940401, kTypeNoFlags, "", nullptr, nullptr, nullptr,
                            kManagedObjectHostAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(BindingScriptHost)
IMPLEMENT_OBJECT_CLASS(BindingProbe, 940402, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(BindingProbe)

namespace bindingtests
{
namespace
{
// Kept in call order, which the message tests compare as well as the set of hosts.
std::vector<ReceivedCall> s_Calls;
// May hold a lambda that captures a test's locals by reference, so it must not be run once the
// test body has ended.
std::function<void(BindingScriptHost&)> s_Reaction;

// The call is stored before the reaction runs, because a reaction may destroy the host or its game
// object and the ID could not be read afterwards. A script object without a native one is recorded
// with host ID 0 and triggers no reaction. The cast relies on receivers being bound to a
// BindingScriptHost, as AttachReceiver does.
void Record(osk::Object* self, const char* method, osk::Object* value)
{
    Object* host = Scripting::GetCachedPtrFromScriptingWrapper(self);
    s_Calls.push_back(
        {host != nullptr ? host->GetInstanceID() : 0, method, Scripting::GetInstanceIDFromScriptingWrapper(value)});
    // Must stay the last use of host: it may be gone when the reaction returns.
    if (host != nullptr && s_Reaction)
        s_Reaction(*static_cast<BindingScriptHost*>(host));
}

void Receiver_Poke(managertests::EngineObject* self)
{
    Record(self, "Poke", nullptr);
}

// Only the instance ID of the value is kept, so the list holds no script reference across a
// collection.
void Receiver_Take(managertests::EngineObject* self, osk::Object* value)
{
    Record(self, "Take", value);
}

// Parents are looked up rather than built, so ScriptBehaviour and Component must already be
// defined when this runs. IPokeable is built before Receiver, which needs its class pointer.
void DefineBindingClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour =
        managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "ScriptBehaviour");
    osk::Class* component = managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "Component");
    osk::Class* pokeable =
        osk::ClassBuilder(image, "BindingTests", "IPokeable", sizeof(osk::Object)).Interface().Abstract().Done();
    osk::ClassBuilder(image, "BindingTests", "Receiver", sizeof(managertests::EngineObject))
        .Parent(behaviour)
        .Implements(pokeable)
        .Method("Poke", &osk::InstanceInvoker<&Receiver_Poke>::Invoke, osk::ByVal(c.voidClass), {})
        .Method("Take", &osk::InstanceInvoker<&Receiver_Take>::Invoke, osk::ByVal(c.voidClass),
                {{"value", osk::ByVal(c.object)}})
        .Done();
    // Derives from Component and not from ScriptBehaviour, since it stands for an engine component
    // that has no script instance of its own.
    osk::ClassBuilder(image, "TevraEngine", "BindingProbe", sizeof(managertests::EngineObject))
        .Parent(component)
        .Done();
    // Engine arrays of vectors go back to script code as Vector3[]; another part of the image may
    // define the class already.
    if (osk::FindClass(&image, "TevraEngine", "Vector3") == nullptr)
        osk::ClassBuilder(image, "TevraEngine", "Vector3", sizeof(osk::Object) + 12)
            .Parent(c.valueType)
            .ValueType(12)
            .PointerFree()
            .Done();
}

osk::ImageRegistration s_BindingClasses(managertests::kCoreModuleImage, &DefineBindingClasses, 500);
} // namespace

std::vector<ReceivedCall>& GetReceivedCalls()
{
    return s_Calls;
}

std::function<void(BindingScriptHost&)>& ReceiverReaction()
{
    return s_Reaction;
}

// Returns null after a recorded test failure when the component can't be attached. The host has to
// exist first, since the Receiver instance is created already bound to it.
BindingScriptHost* AttachReceiver(GameObject& gameObject)
{
    // Several on one game object, as scripted behaviours may be: attached past the one-per-class rule.
    core::string error;
    Component* host =
        ProduceAndAttachComponent(gameObject, BindingScriptHost::GetTypeStatic(), nullptr, nullptr, &error);
    EXPECT_NE(host, nullptr) << error.c_str();
    // EXPECT_NE does not leave the function, so null must be handled before the host is bound.
    if (host == nullptr)
        return nullptr;
    Scripting::NewObjectBoundToNative(ReceiverClass(), host);
    return static_cast<BindingScriptHost*>(host);
}

ScriptingClassPtr ReceiverClass()
{
    return managertests::FindTestClass(managertests::kCoreModuleImage, "BindingTests", "Receiver");
}

ScriptingClassPtr CoreClass(const char* name)
{
    return managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", name);
}

ScriptingObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return Scripting::GetSystemTypeObject(klass);
}

::testing::AssertionResult RaisesScriptException(const std::function<void()>& statement, const char* namespaze,
                                                 const char* className, const char* message)
{
    // Other C++ exceptions are not caught here and pass on to the caller.
    try
    {
        statement();
    }
    catch (const osk::ScriptException& exception)
    {
        osk::Object* object = exception.GetException();
        const std::string actualMessage = osk::GetExceptionMessage(object);
        // The class is matched by exact name, not by inheritance: an ArgumentNullException does
        // not satisfy an expected ArgumentException. The message must match in full too.
        if (strcmp(object->klass->namespaze, namespaze) != 0 || strcmp(object->klass->name, className) != 0 ||
            actualMessage != message)
            return ::testing::AssertionFailure() << "raised " << object->klass->namespaze << "." << object->klass->name
                                                 << " \"" << actualMessage << "\"";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

::testing::AssertionResult RaisesNothing(const std::function<void()>& statement)
{
    try
    {
        statement();
    }
    catch (const osk::ScriptException& exception)
    {
        return ::testing::AssertionFailure() << "raised " << osk::GetExceptionMessage(exception.GetException());
    }
    return ::testing::AssertionSuccess();
}
} // namespace bindingtests

// The base loads the scripting manager first; the internal calls are then registered so that
// Resolve can find them by signature.
void BindingTest::SetUp()
{
    LoadedManagerTest::SetUp();
    RegisterAllInternalCalls();
    bindingtests::GetReceivedCalls().clear();
    bindingtests::ReceiverReaction() = nullptr;
}

void BindingTest::TearDown()
{
    // Dropped before anything is destroyed, so a receiver called during destruction can't run a
    // lambda whose captured locals are gone.
    bindingtests::ReceiverReaction() = nullptr;
    // IDs are stored instead of pointers because a test may destroy its objects itself; such an ID
    // resolves to null and is skipped.
    for (int32_t id : m_Created)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object);
    }
    m_Created.clear();
    // Collects after the native objects are gone but while the scripting manager is still loaded.
    osk::Collect();
    LoadedManagerTest::TearDown();
}

GameObject* BindingTest::MakeGameObject(const char* name)
{
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    m_Created.push_back(gameObject->GetInstanceID());
    return gameObject;
}

BindingScriptHost* BindingTest::AddReceiver(GameObject& gameObject)
{
    return bindingtests::AttachReceiver(gameObject);
}

// The game object must have a Transform, as those from MakeGameObject do.
Transform& BindingTest::TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryTransform();
}

ScriptingObjectPtr BindingTest::Wrap(Object* object)
{
    return Scripting::GetOrCreateScriptingWrapper(object);
}

namespace
{
// File-wide because the time source is a plain function pointer and can't carry a fixture
// instance.
DelayedCallTime s_Clock;
DelayedCallTime TestClock()
{
    return s_Clock;
}
} // namespace

// The clock is zeroed and installed before the manager is created, so no time from an earlier test
// is seen. The manager found in the context is remembered for TearDown.
void DelayedCallBindingTest::SetUp()
{
    BindingTest::SetUp();
    s_Clock = DelayedCallTime{0.0, 0.0, 0.0, 0};
    SetDelayedCallTimeSource(&TestClock);
    m_PreviousDelayedCalls = GetManagerFromContext(ManagerContext::kDelayedCallManager);
    m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls));
}

void DelayedCallBindingTest::TearDown()
{
    // The context is switched back before the test's manager is destroyed, so it never points to a
    // dead object. The base teardown comes last and destroys the game objects with the previous
    // manager in place.
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_PreviousDelayedCalls);
    DestroySingleObject(m_DelayedCalls);
    SetDelayedCallTimeSource(nullptr);
    BindingTest::TearDown();
}

void DelayedCallBindingTest::RunFrameAt(double time)
{
    // The three times get the same value and the frame count goes up by one: after SetUp,
    // RunFrameAt(1.5) gives {1.5, 1.5, 1.5, 1}.
    s_Clock = DelayedCallTime{time, time, time, s_Clock.frameCount + 1};
    m_DelayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
}
