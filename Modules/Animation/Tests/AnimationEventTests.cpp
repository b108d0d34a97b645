// Clip events reaching script behaviours while states play: the order in which a loop and a
// ping-pong pass fire them, handlers that reverse or pause the state, re-seeks that must not fire
// events behind the time, and the dispatch to the behaviours of the animated object (inactive
// objects, several behaviours, the argument each method takes, unusable signatures).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct EventSpec
{
    float time;
    const char* function;
    int32_t intParameter;
    const char* data;
};

class AnimationEventTest : public BehaviourSceneTest
{
protected:
    void SetUp() override
    {
        BehaviourSceneTest::SetUp();
        InitializeAnimationModule();
        m_Walker = &MakeGameObject("Walker");
        m_Animation = static_cast<Animation*>(AddComponent(*m_Walker, "Animation"));
        ASSERT_NE(m_Animation, nullptr);
        m_Caller = &AddScript(*m_Walker, Script("Caller"));
        TakeLog();
    }
    void TearDown() override
    {
        behaviourtests::SetMessageHook(nullptr);
        if (m_Walker != nullptr)
            DestroyObjectHighLevel(m_Walker);
        m_Walker = nullptr;
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
        BehaviourSceneTest::TearDown();
    }

    // A one-second legacy clip with these events (in list order), played at once from the time
    // `from`, its last update at global time 0.
    AnimationState& PlayClip(int wrapMode, std::initializer_list<EventSpec> events, double from = 0.0)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Walk");
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        Vector3Curve curve;
        curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(curve);
        for (const EventSpec& spec : events)
        {
            AnimationEvent event;
            event.time = spec.time;
            event.functionName = spec.function;
            event.intParameter = spec.intParameter;
            event.data = spec.data != nullptr ? spec.data : "";
            clip->GetEvents().push_back(event);
        }
        clip->AwakeFromLoad(kAwakeFromLoadFromFile);
        m_Clips.push_back(clip);
        m_Animation->AddClip(clip);
        EXPECT_TRUE(m_Animation->Play("Walk", Animation::kPlaySameLayer));
        AnimationState& state = *m_Animation->GetState("Walk");
        state.SetTime(from);
        state.SetLastGlobalTime(0.0);
        return state;
    }

    // The behaviour messages logged while the component stepped to that global time.
    std::vector<std::string> StepTo(double time)
    {
        m_Animation->UpdateAnimation(time);
        return TakeLog();
    }

    GameObject* m_Walker = nullptr;
    Animation* m_Animation = nullptr;
    ScriptBehaviour* m_Caller = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(AnimationEventTest, ALoopPassingItsEndFiresUpToTheEndThenFromTheStartInOneUpdate)
{
    PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}, {0.8f, "Take", 2, nullptr}}, 0.5);
    EXPECT_EQ(Log({"Walker.Take(2)", "Walker.Take(1)"}), StepTo(0.8));
    // The cursor carries on from there: the next pass fires the later event only.
    EXPECT_EQ(Log(), StepTo(1.2));
    EXPECT_EQ(Log({"Walker.Take(2)"}), StepTo(1.4));
}

TEST_F(AnimationEventTest, ALoopRunningBackwardsPastItsStartFiresDownToTheStartThenFromTheEnd)
{
    AnimationState& state = PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}, {0.8f, "Take", 2, nullptr}}, 0.5);
    state.SetSpeed(-1.0f);
    EXPECT_EQ(Log({"Walker.Take(1)", "Walker.Take(2)"}), StepTo(0.75));
    EXPECT_NEAR(0.75f, state.GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationEventTest, PingPongTurningOnAnEventAtTheEndFiresItOnce)
{
    AnimationState& state = PlayClip(kWrapPingPong, {{0.5f, "Take", 1, nullptr}, {1.0f, "Take", 2, nullptr}}, 0.7);
    EXPECT_EQ(Log({"Walker.Take(2)"}), StepTo(0.5));
    EXPECT_NEAR(0.8f, state.GetWrappedTime(), 1e-5f);
    // On the way back the earlier event fires, and the end one is not fired again.
    EXPECT_EQ(Log({"Walker.Take(1)"}), StepTo(1.0));
    EXPECT_NEAR(0.3f, state.GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationEventTest, SpeedMinusOneFromAHandlerContinuesBackwardsFromThePreviousEvent)
{
    AnimationState& state =
        PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}, {0.5f, "Take", 2, nullptr}, {0.8f, "Take", 3, nullptr}});
    behaviourtests::SetMessageHook([&state](ScriptBehaviour&, const std::string& message) {
        if (message == "Take(2)")
            state.SetSpeed(-1.0f);
    });
    EXPECT_EQ(Log({"Walker.Take(1)", "Walker.Take(2)"}), StepTo(0.6));
    EXPECT_FLOAT_EQ(0.5f, state.GetWrappedTime()) << "placed at the event, not at the step's end";
    EXPECT_DOUBLE_EQ(0.5, state.GetTime());
    behaviourtests::SetMessageHook(nullptr);
    EXPECT_EQ(Log({"Walker.Take(1)"}), StepTo(1.0));
    EXPECT_NEAR(0.1f, state.GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationEventTest, SpeedZeroFromAHandlerPausesOnTheEventUntilASpeedIsSet)
{
    AnimationState& state =
        PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}, {0.5f, "Take", 2, nullptr}, {0.8f, "Take", 3, nullptr}});
    behaviourtests::SetMessageHook([&state](ScriptBehaviour&, const std::string& message) {
        if (message == "Take(2)")
            state.SetSpeed(0.0f);
    });
    EXPECT_EQ(Log({"Walker.Take(1)", "Walker.Take(2)"}), StepTo(0.6));
    EXPECT_EQ(AnimationState::kCursorPaused, state.GetCursor());
    behaviourtests::SetMessageHook(nullptr);
    EXPECT_EQ(Log(), StepTo(1.0));
    EXPECT_FLOAT_EQ(0.5f, state.GetWrappedTime());

    // Resuming forward moves past the paused event: it does not fire again.
    state.SetSpeed(1.0f);
    EXPECT_EQ(Log({"Walker.Take(3)"}), StepTo(1.4));
}

// A seek that finds no event ahead of the time must not leave the cursor on an event it passed
// before the seek: that event lies behind the time and would fire out of place.
TEST_F(AnimationEventTest, ASeekPastTheLastEventFiresNothingBehindTheTime)
{
    AnimationState& state = PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}, {0.5f, "Take", 2, nullptr}});
    EXPECT_EQ(Log({"Walker.Take(1)"}), StepTo(0.3));
    state.SetTime(0.7);
    EXPECT_EQ(Log(), StepTo(0.5));
    EXPECT_EQ(AnimationState::kCursorFoundNothing, state.GetCursor());
    // Wrapping round starts again from the first event.
    EXPECT_EQ(Log({"Walker.Take(1)"}), StepTo(0.85));

    // The same going backwards: nothing lies behind 0.1, and the event at 0.2 is not fired.
    state.SetTime(0.1);
    state.SetSpeed(-1.0f);
    EXPECT_EQ(Log(), StepTo(0.9));
}

TEST_F(AnimationEventTest, TwoEventsAtOneTimeFireInListOrder)
{
    PlayClip(kWrapOnce, {{0.4f, "Take", 7, nullptr}, {0.4f, "Take", 3, nullptr}});
    EXPECT_EQ(Log({"Walker.Take(7)", "Walker.Take(3)"}), StepTo(0.5));
}

TEST_F(AnimationEventTest, AStateAtSpeedZeroFiresNothing)
{
    AnimationState& state = PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}});
    state.SetSpeed(0.0f);
    EXPECT_EQ(Log(), StepTo(0.5));
}

TEST_F(AnimationEventTest, AnInactiveObjectCallsNothing)
{
    PlayClip(kWrapLoop, {{0.2f, "Take", 1, nullptr}});
    AnimationEvent& event = m_Clips.back()->GetEvents()[0];
    m_Walker->SetActive(false);
    EXPECT_FALSE(FireAnimationEvent(event, *m_Animation, nullptr, nullptr, nullptr));
    EXPECT_EQ(Log(), TakeLog());
    m_Walker->SetActive(true);
    EXPECT_TRUE(FireAnimationEvent(event, *m_Animation, nullptr, nullptr, nullptr));
    EXPECT_EQ(Log({"Walker.Take(1)"}), TakeLog());
}

TEST_F(AnimationEventTest, EveryBehaviourWithTheMethodReceivesTheCallInComponentOrder)
{
    ScriptBehaviour& recorder = AddScript(*m_Walker, Script("Recorder"));
    ScriptBehaviour& second = AddScript(*m_Walker, Script("Caller"));
    PlayClip(kWrapOnce, {{0.2f, "Take", 5, nullptr}});
    TakeLog();
    std::vector<int32_t> receivers;
    behaviourtests::SetMessageHook(
        [&receivers](ScriptBehaviour& behaviour, const std::string&) { receivers.push_back(behaviour.GetInstanceID()); });
    EXPECT_EQ(Log({"Walker.Take(5)", "Walker.Take(5)"}), StepTo(0.3));
    EXPECT_EQ(std::vector<int32_t>({m_Caller->GetInstanceID(), second.GetInstanceID()}), receivers)
        << "the recorder " << recorder.GetInstanceID() << " has no such method";
}

TEST_F(AnimationEventTest, TheArgumentIsTheOneTheMethodTakes)
{
    struct Case
    {
        EventSpec event;
        const char* expected;
    };
    const Case cases[] = {
        {{0.0f, "Take", 42, "text"}, "Walker.Take(42)"},
        {{0.0f, "TakeText", 42, "text"}, "Walker.TakeText(text)"},
        {{0.0f, "TakeText", 0, ""}, "Walker.TakeText()"},
        {{0.0f, "Reset", 42, "text"}, "Walker.Reset"},
    };
    for (const Case& c : cases)
    {
        AnimationEvent event;
        event.functionName = c.event.function;
        event.intParameter = c.event.intParameter;
        event.data = c.event.data;
        EXPECT_TRUE(FireAnimationEvent(event, *m_Animation, nullptr, nullptr, nullptr));
        EXPECT_EQ(Log({c.expected}), TakeLog()) << c.event.function;
        EXPECT_EQ(nullptr, event.stateSender) << "the runtime fields are cleared after the call";
    }
}

TEST_F(AnimationEventTest, AMissingMethodIsSilent)
{
    AnimationEvent event;
    event.functionName = "NoSuchMethod";
    LogCapture capture;
    EXPECT_TRUE(FireAnimationEvent(event, *m_Animation, nullptr, nullptr, nullptr));
    EXPECT_EQ(Log(), TakeLog());
    EXPECT_FALSE(capture.Contains("AnimationEvent")) << capture.Text();
}

TEST_F(AnimationEventTest, ATwoParameterMethodIsLoggedNamingMethodAndClassAndNotCalled)
{
    PlayClip(kWrapOnce, {{0.2f, "Ask", 0, nullptr}, {0.3f, "Take", 1, nullptr}});
    LogCapture capture;
    EXPECT_EQ(Log({"Walker.Take(1)"}), StepTo(0.4)) << "the next event still fires";
    EXPECT_TRUE(capture.Contains("Failed to call AnimationEvent Ask of class Caller.\nThe function must have either 0 "
                                 "or 1 parameters"))
        << capture.Text();
}
