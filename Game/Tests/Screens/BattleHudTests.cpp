// The battle's screens: the briefing holding game time until start, which opens the HUD; pausing
// and resuming by the pause page (time scale 0 and 1, back to the page before), the HUD's menu
// button pausing only while the match runs, a give-up ending the match once, the sound switch and
// its caption, pausing when the application loses focus; the rolling resource counter and the
// supply counter, and the player's resources driving both.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Match/UnitCommandInput.h"
#include "Game/Interface/Widgets/IconSwitchLook.h"
#include "Game/Interface/Widgets/LabelLook.h"
#include "Game/Screens/Menus/AnimatedCounter.h"
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Screens/Match/PauseScreen.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Screens/Build/SupplyScreen.h"
#include "Game/Tests/Fixtures/ScreenFixture.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace te = TevraEngine;
using Game::AnimatedCounter;
using Game::BriefingScreen;
using Game::GameFlow;
using Game::GameStatistics;
using Game::InMatchScreen;
using Game::PauseScreen;

constexpr int kFramesPerSecond = 50; // the scene fixture's frames are 0.02 s of real time

// SetUp builds the HUD and the pause page but no navigator and no match. A test that wants a
// briefing makes it first, then calls StartBattle, or MakeBattleNavigator alone when it needs
// pages without a match. A briefing made after that would not be among the pages.
class BattleHudTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        hud = MakeScreen<InMatchScreen>("HUD", "InMatchScreen");
        hud->menuButton = MakeButton("Menu Button");
        pause = MakeScreen<PauseScreen>("Pause", "PauseScreen");
        pause->firstButton = MakeButton("Resume");
        pause->secondButton = MakeButton("Give Up");
        pause->soundButton = MakeButton("Sound");
        soundCaption = AddGame<Game::LabelLook>(*MakeGameObject("Sound Look"), "LabelLook");
        soundCaption->label = MakeLabel("Sound Caption");
        // The pause page reaches its caption through the look of the sound button, so a button
        // given another look no longer changes this label.
        pause->soundButton->look = soundCaption;
    }
    // The briefing's page first when there is a briefing, else the HUD's.
    void MakeBattleNavigator()
    {
        // The number beside each page name is the index of its screen in the list before it, so
        // the HUD and the pause page move down by one when there is no briefing.
        if (briefing != nullptr)
            navigator = MakeNavigator({briefing, hud, pause}, {{"Briefing", {0}},
                                                               {InMatchScreen::kPageName, {1}},
                                                               {PauseScreen::kPageName, {2}}});
        else
            navigator = MakeNavigator({hud, pause}, {{InMatchScreen::kPageName, {0}}, {PauseScreen::kPageName, {1}}});
    }
    BriefingScreen* MakeBriefing(bool ready)
    {
        briefing = MakeScreen<BriefingScreen>("Briefing", "BriefingScreen");
        briefing->titleLabel = MakeLabel("Briefing Title");
        briefing->captionLabel = MakeLabel("Briefing Caption");
        briefing->opponentLabel = MakeLabel("Briefing Opponent");
        briefing->modeSwitch = MakeSwitch("Briefing Mode", 2);
        briefing->startButton = MakeButton("Start");
        // Tests see this flag in two places once the page is open: true enables the start button
        // and sets the mode switch to 1, false leaves the button disabled and the switch at 0.
        briefing->ready = ready;
        return briefing;
    }
    // A running match whose player gives commands, with the HUD and the pause page found.
    Game::EliminationMatch* StartBattle()
    {
        // The pages come before the rules and the commands, and the frame at the end lets the new
        // components start with everything in place.
        MakeBattleNavigator();
        rules = AddGame<Game::EliminationMatch>(*MakeGameObject("Rules"), "EliminationMatch");
        commands = AddGame<Game::UnitCommandInput>(*MakeGameObject("Commands"), "UnitCommandInput");
        RunFrame();
        return rules;
    }

    // These stay null until the matching helper has run. MakeBattleNavigator relies on it: a null
    // briefing means a battle without one.
    BriefingScreen* briefing = nullptr;
    InMatchScreen* hud = nullptr;
    PauseScreen* pause = nullptr;
    Game::LabelLook* soundCaption = nullptr;
    Game::ScreenNavigator* navigator = nullptr;
    Game::EliminationMatch* rules = nullptr;
    Game::UnitCommandInput* commands = nullptr;
};

TEST_F(BattleHudTest, TheBriefingHoldsGameTimeUntilStartThenTheHudOpensAndTimeRuns)
{
    // The setters are static and need no briefing to exist. The page takes the texts over when it
    // is opened, which happens inside StartBattle.
    BriefingScreen::SetTitle(osk::NewString("Ridge"));
    BriefingScreen::SetCaption(osk::NewString("Hold the line"));
    BriefingScreen::SetOpponent(osk::NewString("Major Ithe"));
    MakeBriefing(true);
    StartBattle();
    EXPECT_EQ(CurrentPage(navigator), "Briefing");
    EXPECT_EQ(TextOf(briefing->titleLabel), "Ridge");
    EXPECT_EQ(TextOf(briefing->captionLabel), "Hold the line");
    EXPECT_EQ(TextOf(briefing->opponentLabel), "Major Ithe");
    EXPECT_FALSE(briefing->startButton->IsDisabled());
    EXPECT_EQ(briefing->modeSwitch->selected, 1);
    // Real time passes in these frames while game time stands still, which shows that the match
    // does not start by itself after a while.
    RunFrames(10);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    EXPECT_FALSE(rules->IsRunning());

    // One click does three things together: it starts the rules, brings up the HUD and sets the
    // time scale back to 1.
    Click(briefing->startButton);
    EXPECT_TRUE(rules->IsRunning());
    EXPECT_EQ(CurrentPage(navigator), InMatchScreen::kPageName);
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}

TEST_F(BattleHudTest, AWaitingBriefingCannotBeStartedAndKeepsTheScenesTextsWithoutStoredOnes)
{
    MakeBriefing(false);
    briefing->titleLabel->SetText(osk::NewString("Arena"));
    briefing->captionLabel->SetText(osk::NewString("Destroy every enemy structure"));
    // This label is given no text by the test, so whatever it holds is read before the page opens
    // and compared afterwards.
    const std::string opponent = TextOf(briefing->opponentLabel);
    MakeBattleNavigator();
    EXPECT_TRUE(briefing->startButton->IsDisabled());
    EXPECT_EQ(briefing->modeSwitch->selected, 0);
    EXPECT_EQ(TextOf(briefing->titleLabel), "Arena");
    EXPECT_EQ(TextOf(briefing->captionLabel), "Destroy every enemy structure");
    EXPECT_EQ(TextOf(briefing->opponentLabel), opponent);
    // With nothing stored the getter answers with the default text, yet the label above still
    // reads "Arena": the page tells a missing text from a stored one and does not write the
    // default over the scene's.
    EXPECT_EQ(osk::ToUtf8(BriefingScreen::GetTitle()), BriefingScreen::kDefaultText);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
}

TEST_F(BattleHudTest, AStoredTextReplacesTheScenesEvenWhenItIsEmpty)
{
    BriefingScreen::SetTitle(osk::NewString("Ridge"));
    BriefingScreen::SetCaption(osk::NewString(""));
    MakeBriefing(true);
    // The scene's texts are written later than the stored ones and still give way, because the
    // stored ones are applied when the navigator opens the page.
    briefing->titleLabel->SetText(osk::NewString("Arena"));
    briefing->captionLabel->SetText(osk::NewString("Destroy every enemy structure"));
    MakeBattleNavigator();
    EXPECT_EQ(TextOf(briefing->titleLabel), "Ridge");
    EXPECT_EQ(TextOf(briefing->captionLabel), "");
}

TEST_F(BattleHudTest, PausingShowsThePausePageAtTimeScaleZeroAndResumingReturnsToTheHud)
{
    StartBattle();
    ASSERT_TRUE(rules->IsRunning()) << "without a briefing the match starts at once";
    Click(hud->menuButton);
    EXPECT_EQ(CurrentPage(navigator), PauseScreen::kPageName);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    Click(pause->firstButton);
    EXPECT_EQ(CurrentPage(navigator), InMatchScreen::kPageName);
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
    EXPECT_TRUE(rules->IsRunning());

    // Losing focus pauses the running match once; the pause page already shown stays as it is.
    commands->OnApplicationFocus(true);
    // Gaining focus changes nothing; only the loss of it pauses.
    EXPECT_EQ(CurrentPage(navigator), InMatchScreen::kPageName);
    commands->OnApplicationFocus(false);
    EXPECT_EQ(CurrentPage(navigator), PauseScreen::kPageName);
    commands->OnApplicationFocus(false);
    navigator->Back();
    EXPECT_EQ(CurrentPage(navigator), InMatchScreen::kPageName) << "one pause page to go back from";
}

TEST_F(BattleHudTest, PauseAndResumeChangeTheTimeScaleWithoutANavigatorToo)
{
    // Starting from 0.5 shows that Resume sets the scale to 1 and does not bring back the one
    // before the pause. No navigator is made in this test, so both calls must work without a page
    // to change to.
    ASSERT_TRUE(Time().SetTimeScale(0.5f));
    pause->Pause();
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    pause->Resume();
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}

TEST_F(BattleHudTest, GivingUpFromThePausePageEndsTheMatchOnceAndThePauseButtonIsDeadAfterTheEnd)
{
    StartBattle();
    Click(hud->menuButton);
    // Giving up has to undo the pause as well: the match ends, the HUD returns and time runs
    // again.
    Click(pause->secondButton);
    EXPECT_FALSE(rules->IsRunning());
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
    EXPECT_EQ(CurrentPage(navigator), InMatchScreen::kPageName);
    // A second press must not record a second match. The two seconds of frames after it leave time
    // for anything that follows the end with a delay, before the statistics are read.
    Click(pause->secondButton);
    RunFrames(2 * kFramesPerSecond);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());

    // Once the match is over the menu button opens no pause page, and focus changes pause nothing.
    ASSERT_TRUE(Time().SetTimeScale(1.0f));
    // The scale has just been set to 1, so a pause by either the button or the loss of focus would
    // show as 0 below.
    Click(hud->menuButton);
    commands->OnApplicationFocus(false);
    // Only the pause page is ruled out here; the page shown after the end is left open.
    EXPECT_NE(CurrentPage(navigator), PauseScreen::kPageName);
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}

TEST_F(BattleHudTest, TheSoundButtonSwitchesTheStoredSettingAndItsCaptionFollows)
{
    StartBattle();
    EXPECT_EQ(TextOf(soundCaption->label), PauseScreen::kSoundOnText) << "the stored state at start";
    // Each press must move three things together: the stored setting, the listener's volume (0 or
    // 1) and the caption.
    Click(pause->soundButton);
    EXPECT_FALSE(GameFlow::IsSoundOn());
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 0.0f);
    EXPECT_EQ(TextOf(soundCaption->label), PauseScreen::kSoundOffText);
    Click(pause->soundButton);
    EXPECT_TRUE(GameFlow::IsSoundOn());
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 1.0f);
    EXPECT_EQ(TextOf(soundCaption->label), PauseScreen::kSoundOnText);

    // A look of another kind is left alone.
    auto* icons = AddGame<Game::IconSwitchLook>(*MakeGameObject("Icons"), "IconSwitchLook");
    // With an icon look on the button, SetSoundLabel(false) must leave the icon switch at 0 and
    // must not write to the old caption either, which no longer belongs to the button.
    icons->icons = MakeSwitch("Speaker", 2);
    pause->soundButton->look = icons;
    pause->SetSoundLabel(false);
    EXPECT_EQ(icons->GetSelected(), 0);
    EXPECT_EQ(TextOf(soundCaption->label), PauseScreen::kSoundOnText);
}

// The plain pattern makes Shown return the bare number, and the frame in SetUp lets the counter
// draw its starting value, so that later frames draw only what a test causes.
class CounterTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        counter = MakeScreen<AnimatedCounter>("Amount", "AnimatedCounter");
        counter->valueLabel = MakeLabel("Amount Label");
        counter->format = osk::NewString("{0}");
        RunFrame();
    }
    std::string Shown() { return TextOf(counter->valueLabel); }

    AnimatedCounter* counter = nullptr;
};

TEST_F(CounterTest, ARollRunsOnRealTimeFromThePreviousTargetAndEndsExactlyOnTheNewOne)
{
    // Game time stands still for the whole test, so every movement of the number must come from
    // real time.
    ASSERT_TRUE(Time().SetTimeScale(0.0f));
    counter->SetValue(100, false);
    EXPECT_EQ(Shown(), "100");
    counter->SetValue(40, true);
    // 25 frames of 0.02 s are half of the one-second roll. Moving evenly from 100 to 40 it has
    // covered 30 of 60, hence 70.
    RunFrames(kFramesPerSecond / 2);
    EXPECT_EQ(Shown(), "70");
    // The other half and one frame more, so that rounding in the summed frame times cannot leave
    // the roll just short of its end.
    RunFrames(kFramesPerSecond / 2 + 1);
    EXPECT_EQ(Shown(), "40");
    // A foreign text makes any further drawing visible: a counter that was still at work would
    // write its number over it.
    counter->valueLabel->SetText(osk::NewString("idle"));
    RunFrames(3);
    EXPECT_EQ(Shown(), "idle") << "an idle counter draws nothing";

    // Two quick spends: the second roll starts from the first target, not from what is shown.
    counter->SetValue(100, false);
    counter->Subtract(10, true);
    RunFrames(5);
    // The first roll, from 100 to 90, is only a tenth of the way along and shows about 99 at this
    // point. Starting from the old target keeps the sums exact: 90 - 10 = 80.
    counter->Subtract(10, true);
    EXPECT_EQ(counter->from, 90);
    EXPECT_EQ(counter->to, 80);
    RunFrames(kFramesPerSecond + 1);
    EXPECT_EQ(Shown(), "80");

    // A change without animation shows at once; the roll goes on between the targets.
    counter->Add(20, true);
    // This roll goes from 80 to 100 and is interrupted after a fifth of its time.
    RunFrames(10);
    counter->SetValue(50, false);
    EXPECT_EQ(Shown(), "50");
    RunFrame();
    // The interrupted roll's target, 100, has become the new start and 50 the new end. The 50
    // drawn at once therefore gives way in the next frame to a number between the two, and the
    // label comes back to 50 when the roll is over.
    EXPECT_EQ(counter->from, 100);
    EXPECT_NE(Shown(), "50");
    RunFrames(kFramesPerSecond);
    EXPECT_EQ(Shown(), "50");
}

TEST_F(CounterTest, ANewCounterDrawsItsTargetOnceAndTheSupplyCounterShowsUseAgainstTheLimit)
{
    // Neither a format nor a value is set, so the first frame shows the counter's own pattern
    // filled with a target of 0.
    auto* fresh = MakeScreen<AnimatedCounter>("Fresh", "AnimatedCounter");
    fresh->valueLabel = MakeLabel("Fresh Label");
    RunFrame();
    EXPECT_EQ(TextOf(fresh->valueLabel), "$0") << "the money format";

    auto* supply = MakeScreen<Game::SupplyScreen>("Supply", "SupplyScreen");
    supply->countLabel = MakeLabel("Supply Label");
    supply->SetMaximum(12);
    supply->SetValue(5);
    EXPECT_EQ(TextOf(supply->countLabel), "5/12");
    // The pattern asks for a third value while the counter has two to give, the use and the limit.
    // Filling it fails, the failure is logged with the object's name, and the label keeps its last
    // good text although the value is now 6.
    supply->format = osk::NewString("{0} of {1} {2}");
    LogCapture capture;
    supply->SetValue(6);
    EXPECT_TRUE(capture.Contains("SupplyScreen on \"Supply\" cannot fill its pattern")) << capture.Text();
    EXPECT_EQ(TextOf(supply->countLabel), "5/12");
}

TEST_F(CounterTest, ThePlayersResourcesDriveTheAmountAndSupplyCounters)
{
    auto* supply = MakeScreen<Game::SupplyScreen>("Supply", "SupplyScreen");
    supply->countLabel = MakeLabel("Supply Label");
    auto* side = AddGame<Game::TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
    auto* resources = AddGame<Game::PlayerResources>(*MakeGameObject("Blue Resources"), "PlayerResources");
    resources->amount = 150;
    resources->supplyLimit = 12;
    resources->team = side;
    // Neither counter is handed to the resources; this one frame is enough for both to show the
    // starting amount and the limit.
    RunFrame();
    EXPECT_EQ(Shown(), "150");
    EXPECT_EQ(TextOf(supply->countLabel), "0/12");

    // 150 - 50 leaves 100, so 500 is refused. The spend of 10 with true succeeds but takes
    // nothing, as the 100 shown afterwards proves: with that flag the call only answers whether
    // the sum could be paid.
    ASSERT_TRUE(resources->TrySpend(50, false));
    EXPECT_FALSE(resources->TrySpend(500, false));
    EXPECT_TRUE(resources->TrySpend(10, true));
    RunFrames(kFramesPerSecond + 1);
    EXPECT_EQ(Shown(), "100");
    resources->Add(25);
    RunFrames(kFramesPerSecond + 1);
    EXPECT_EQ(Shown(), "125");
    // Raising the event by hand stands in for real units. Its 7 becomes the count, while the 12
    // still comes from the resources' limit.
    side->StrengthChanged.Raise(side, 7);
    EXPECT_EQ(TextOf(supply->countLabel), "7/12");
}
} // namespace
