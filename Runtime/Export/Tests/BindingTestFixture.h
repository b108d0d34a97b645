#pragma once
// Internal-call bodies called as script code calls them: resolved by their script-side signature
// and handed script wrappers of real engine objects, with a scripting manager loaded on the test
// images. The core module image gets a part of its own (BindingTestClasses.cpp):
//   - "BindingTests.Receiver", a script behaviour implementing the interface "BindingTests.IPokeable" whose "Poke" and "Take(System.Object)" methods
//     record the call and run the test's reaction (ReceiverReaction);
//   - "TevraEngine.BindingProbe", the script class of the engine component BindingProbe.
// Engine classes of these tests: BindingScriptHost (hosts a script instance, as scripted
// behaviours do) and BindingProbe (a plain behaviour).
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"

class GameObject;
class Transform;

class BindingScriptHost : public Behaviour
{
    DECLARE_OBJECT_CLASS(BindingScriptHost, Behaviour)
    BindingScriptHost(MemLabelId label, ObjectCreationMode mode);
    ~BindingScriptHost() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class BindingProbe : public Behaviour
{
    DECLARE_OBJECT_CLASS(BindingProbe, Behaviour)
    BindingProbe(MemLabelId label, ObjectCreationMode mode);
    ~BindingProbe() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

namespace bindingtests
{
struct ReceivedCall
{
    int32_t hostID;
    std::string method;
    int32_t valueID; // the instance ID behind the value of Take, 0 for none
};
// Calls of the receiver methods so far, and what a receiver does when called (null: nothing).
std::vector<ReceivedCall>& GetReceivedCalls();
std::function<void(BindingScriptHost&)>& ReceiverReaction();

// A script host on the game object whose script instance is a BindingTests.Receiver.
BindingScriptHost* AttachReceiver(GameObject& gameObject);
ScriptingClassPtr ReceiverClass();
ScriptingClassPtr CoreClass(const char* name);
// A System.Type object of the class.
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass);

// Runs the statement and expects a script exception of that class and message.
::testing::AssertionResult RaisesScriptException(const std::function<void()>& statement, const char* namespaze,
                                                 const char* className, const char* message);
::testing::AssertionResult RaisesNothing(const std::function<void()>& statement);

// The function registered for a script-side signature, as the script side resolves it.
template <class Function>
Function Resolve(const char* signature)
{
    const void* function = osk::FindInternalCall(signature);
    EXPECT_NE(function, nullptr) << signature;
    // Called through exactly the body's type, as the script side calls it.
    const osk::InternalCallType type = osk::FindInternalCallType(signature);
    EXPECT_TRUE(type != nullptr && *type == typeid(Function))
        << signature << " is " << osk::DescribeInternalCallType(type) << ", called as "
        << osk::DescribeInternalCallType(&typeid(Function));
    return reinterpret_cast<Function>(const_cast<void*>(function));
}
} // namespace bindingtests

class BindingTest : public LoadedManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new active game object with a Transform; destroyed after the test when still alive.
    GameObject* MakeGameObject(const char* name);
    // A script host on the game object whose script instance is a BindingTests.Receiver.
    BindingScriptHost* AddReceiver(GameObject& gameObject);
    Transform& TransformOf(GameObject& gameObject);
    static ScriptingObjectPtr Wrap(Object* object);

    std::vector<int32_t> m_Created;
};

class DelayedCallManager;

// With a delayed-call manager of its own, on a clock that only RunFrameAt advances.
class DelayedCallBindingTest : public BindingTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // One frame at that time: the dynamic-frame-rate pass of the delayed calls.
    void RunFrameAt(double time);

    Object* m_PreviousDelayedCalls = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
};
