// Match rules and the match timer: listeners gathered from the rules' own hierarchy (active ones
// only) and told in order before the running flag changes, the start at once or on the
// briefing's start (once), the base's surrender doing nothing, and the timer counting
// scaled time only while the match runs, shown as minutes and seconds.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Match/MatchTimer.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

namespace gametests
{
// GameTests.PlainRules: a rule set that only tells its listeners, logging "start" and "end".
struct PlainRules : Game::MatchRules
{
    OSK_CLASS(Game::MatchRules);
    void Ctor() { MatchRules::Ctor(); }
    void StartMatch()
    {
        // Logged ahead of the notification, so "start" stands before whatever the listeners log
        // and the tests can check the order.
        Log().push_back("start");
        NotifyMatchStarted();
    }
    void EndMatch()
    {
        Log().push_back("end");
        NotifyMatchEnded();
    }
};

// StartMatch and EndMatch are registered as virtual, so a call made through MatchRules reaches
// these versions, as the "end" entry in the first test shows.
OSK_DEFINE_CLASS(PlainRules, kImageName, kNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartMatch, osk::kVirtual);
    OSK_METHOD(EndMatch, osk::kVirtual);
}

// GameTests.Listener: logs "<game object name> started|ended <running as the rules say>".
struct Listener : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Ctor() { TevraEngine::ScriptBehaviour::Ctor(this); }
    // Asks the rules for their state at the moment of the call, which lets the log tell whether
    // the listener was told before or after the running flag changed.
    void Note(const char* what, Game::MatchRules* rules)
    {
        Log().push_back(osk::ToUtf8(TevraEngine::Object::get_name(this)) + " " + what + " " +
                        (rules->IsRunning() ? "running" : "stopped"));
    }
    void OnMatchStarted(Game::MatchRules* rules) { Note("started", rules); }
    void OnMatchEnded(Game::MatchRules* rules) { Note("ended", rules); }
};

OSK_DEFINE_CLASS(Listener, kImageName, kNamespace)
{
    d.Implements<Game::IMatchListener>();
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(OnMatchStarted, "rules", osk::kVirtual);
    OSK_METHOD(OnMatchEnded, "rules", osk::kVirtual);
}
} // namespace gametests

namespace
{
using Game::MatchRules;
using Game::MatchTimer;
// Lets an expected log be written in place. A list with commas needs parentheses around it inside
// EXPECT_EQ, because the preprocessor would split the macro's arguments at commas within braces.
typedef std::vector<std::string> Lines;

class MatchRulesTest : public GameSceneTest
{
protected:
    ::GameObject& Child(const char* name, ::GameObject& parent)
    {
        ::GameObject& child = *MakeGameObject(name);
        EXPECT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform(), false));
        return child;
    }
};

TEST_F(MatchRulesTest, ListenersUnderTheRulesAreToldInOrderBeforeTheFlagChanges)
{
    ::GameObject& rulesObject = *MakeGameObject("Rules");
    // Four listeners cover the ways of being found or passed over: a direct child, an inactive
    // child, one a level deeper under "Holder", and one outside the rules' hierarchy. Just "First"
    // and "Second" should be told, in that order.
    AddTestScript<gametests::Listener>(Child("First", rulesObject), "Listener");
    ::GameObject& inactive = Child("Inactive", rulesObject);
    AddTestScript<gametests::Listener>(inactive, "Listener");
    inactive.SetActive(false);
    AddTestScript<gametests::Listener>(Child("Second", Child("Holder", rulesObject)), "Listener");
    AddTestScript<gametests::Listener>(*MakeGameObject("Outside"), "Listener");
    auto* tasks = AddGame<Game::TaskManager>(Child("Tasks", rulesObject), "TaskManager");
    auto* rules = AddTestScript<gametests::PlainRules>(rulesObject, "PlainRules");
    EXPECT_TRUE(tasks->paused);

    // With no briefing in the scene, the first frame starts the match by itself, which also lifts
    // the pause on the task manager below the rules.
    RunFrame();
    EXPECT_TRUE(rules->IsRunning());
    EXPECT_FALSE(tasks->paused);
    // The entries say "stopped" although the match is starting, as the flag goes up after the
    // listeners have been told. At the end it is the reverse, and they say "running".
    EXPECT_EQ(gametests::TakeLog(), (Lines{"start", "First started stopped", "Second started stopped"}));

    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    EXPECT_FALSE(rules->IsRunning());
    EXPECT_TRUE(tasks->paused);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"end", "First ended running", "Second ended running"}));

    // The base gives nothing up.
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(MatchRules::FindAny(), rules);
}

TEST_F(MatchRulesTest, WithABriefingTheMatchWaitsForItsStartAndStartsOnce)
{
    // The briefing exists before the rules run their first frame, so the rules find it and hold
    // the match back.
    auto* briefing = AddGame<Game::BriefingScreen>(*MakeGameObject("Briefing"), "BriefingScreen");
    auto* rules = AddTestScript<gametests::PlainRules>(*MakeGameObject("Rules"), "PlainRules");
    RunFrames(3);
    EXPECT_FALSE(rules->IsRunning());
    EXPECT_EQ(gametests::TakeLog(), Lines{});

    // The start happens within the raise itself: the rules are running right after it, with no
    // frame in between.
    briefing->Started.Raise(briefing);
    EXPECT_TRUE(rules->IsRunning());
    // A second tap while the page leaves starts nothing again.
    briefing->Started.Raise(briefing);
    EXPECT_EQ(gametests::TakeLog(), Lines{"start"});
}

TEST_F(MatchRulesTest, TheTimerCountsScaledTimeOnlyWhileTheMatchRuns)
{
    ::GameObject& rulesObject = *MakeGameObject("Rules");
    auto* timer = AddGame<MatchTimer>(Child("Timer", rulesObject), "MatchTimer");
    // The briefing is here to keep the match from starting, so the first five frames show the
    // timer standing at zero.
    AddGame<Game::BriefingScreen>(*MakeGameObject("Briefing"), "BriefingScreen");
    auto* rules = AddTestScript<gametests::PlainRules>(rulesObject, "PlainRules");
    RunFrames(5);
    EXPECT_EQ(timer->GetTime(), 0.0f);

    // Starts the match by calling the handler directly, with no sender, instead of raising the
    // briefing's event.
    rules->OnStartRequested(nullptr);
    RunFrames(50);
    // Fifty steps of 0.02 s add up to one second, but 0.02 has no exact float form, so the sum is
    // compared with a tolerance.
    EXPECT_NEAR(timer->GetTime(), 1.0f, 1e-4f);
    ASSERT_TRUE(Time().SetTimeScale(0.0f));
    RunFrames(10);
    EXPECT_NEAR(timer->GetTime(), 1.0f, 1e-4f);
    // The scale returns to 1 before the match ends, so that in the last ten frames the timer can
    // be standing still just because the match is over, not because time is stopped.
    ASSERT_TRUE(Time().SetTimeScale(1.0f));
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    RunFrames(10);
    EXPECT_NEAR(timer->GetTime(), 1.0f, 1e-4f);
    EXPECT_EQ(MatchTimer::FindAny(), timer);
}

TEST_F(MatchRulesTest, TheTimerShowsMinutesAndSeconds)
{
    // Fractions are cut, not rounded: 59.99 stays "00:59" rather than becoming "01:00". Minutes
    // run on past an hour, as 3725 is 62 * 60 + 5 and shows as "62:05".
    const struct
    {
        float seconds;
        const char* text;
    } cases[] = {{75.4f, "01:15"}, {600.0f, "10:00"}, {0.0f, "00:00"}, {59.99f, "00:59"}, {3725.0f, "62:05"}};
    auto* timer = AddGame<MatchTimer>(*MakeGameObject("Timer"), "MatchTimer");
    for (const auto& test : cases)
    {
        // The time is set directly, so the text can be checked without rules, a running match or
        // any frames.
        timer->SetTime(test.seconds);
        EXPECT_EQ(osk::ToUtf8(timer->ToString()), test.text) << test.seconds;
    }
}
} // namespace
