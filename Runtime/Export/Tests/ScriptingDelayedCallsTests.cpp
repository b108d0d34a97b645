/*
 * Queues calls to script methods by name, moves time forward with RunFrameAt and then reads the
 * log of received calls. Between frames the tests also ask which calls are still pending, cancel
 * some of them or destroy the receiver.
 */
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingDelayedCalls.h"

using namespace bindingtests;

namespace
{
using ScriptingDelayedCallsTest = DelayedCallBindingTest;

// The log is shared by the receivers, so entries are matched on both the host's instance ID and
// the exact method name.
size_t PokesOf(const BindingScriptHost& host)
{
    size_t count = 0;
    for (const ReceivedCall& call : GetReceivedCalls())
        count += call.hostID == host.GetInstanceID() && call.method == "Poke" ? 1 : 0;
    return count;
}

// A call with delay 1 is not made at 0.5 but is made at exactly 1.0. Its repeat interval of 0
// means once, so the frame at 5.0 adds nothing.
TEST_F(ScriptingDelayedCallsTest, InvokeCallsOnceAfterTheDelay)
{
    GameObject* target = MakeGameObject("Target");
    BindingScriptHost* host = AddReceiver(*target);
    Scripting::InvokeDelayed(*host, "Poke", 1.0f, 0.0f);
    EXPECT_TRUE(Scripting::IsInvoking(*host, "Poke"));
    RunFrameAt(0.5);
    EXPECT_EQ(PokesOf(*host), 0u);
    RunFrameAt(1.0);
    EXPECT_EQ(PokesOf(*host), 1u);
    RunFrameAt(5.0);
    EXPECT_EQ(PokesOf(*host), 1u);
    EXPECT_FALSE(Scripting::IsInvokingAll(*host));
}

TEST_F(ScriptingDelayedCallsTest, InvokeRepeatingRunsUntilCancelledByName)
{
    GameObject* target = MakeGameObject("Target");
    BindingScriptHost* host = AddReceiver(*target);
    // With no delay and an interval of 1, the frames at 0, 1 and 2 each make one call, which gives
    // the count of 3 below.
    Scripting::InvokeDelayed(*host, "Poke", 0.0f, 1.0f);
    // This call is not due before 10 and serves as a bystander that cancelling "Poke" must leave
    // pending.
    Scripting::InvokeDelayed(*host, "Take", 10.0f, 0.0f);
    RunFrameAt(0.0);
    RunFrameAt(1.0);
    RunFrameAt(2.0);
    EXPECT_EQ(PokesOf(*host), 3u);

    // Only the calls of that exact name go.
    Scripting::CancelInvoke(*host, "poke");
    EXPECT_TRUE(Scripting::IsInvoking(*host, "Poke"));
    Scripting::CancelInvoke(*host, "Poke");
    EXPECT_FALSE(Scripting::IsInvoking(*host, "Poke"));
    EXPECT_TRUE(Scripting::IsInvoking(*host, "Take"));
    RunFrameAt(3.0);
    EXPECT_EQ(PokesOf(*host), 3u);

    Scripting::CancelInvokeAll(*host);
    EXPECT_FALSE(Scripting::IsInvokingAll(*host));
}

// Nothing may arrive in the end: one receiver is destroyed before its call is due, and the calls
// queued on the other have no method that can take them.
TEST_F(ScriptingDelayedCallsTest, CallsDieWithTheBehaviourAndMissingMethodsAreNotCalled)
{
    GameObject* target = MakeGameObject("Target");
    BindingScriptHost* doomed = AddReceiver(*target);
    BindingScriptHost* other = AddReceiver(*target);
    Scripting::InvokeDelayed(*doomed, "Poke", 1.0f, 0.0f);
    Scripting::InvokeDelayed(*other, "NoSuchMethod", 1.0f, 0.0f);
    Scripting::InvokeDelayed(*other, nullptr, 1.0f, 0.0f);
    // Take has a parameter: not a target of a delayed call.
    Scripting::InvokeDelayed(*other, "Take", 1.0f, 0.0f);
    EXPECT_TRUE(Scripting::IsInvoking(*other, nullptr));
    // A null name matches only a call queued with a null name. The doomed host has "Poke" pending
    // and still answers false, so null is no wildcard.
    EXPECT_FALSE(Scripting::IsInvoking(*doomed, nullptr));
    DestroyObjectHighLevel(doomed);
    RunFrameAt(2.0);
    EXPECT_TRUE(GetReceivedCalls().empty());
    // Calls that cannot be delivered leave the queue when they fall due instead of waiting for
    // another try.
    EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
}
} // namespace
