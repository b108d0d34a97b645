// The end of a match and its results: elimination by the last structure (mobile units keep no
// side alive), the results one second later (an objective match's two), the match recorded and
// rated once whatever tries to end it again, the player's figures from the player's own
// resources, unrated kinds leaving the rating alone, and leaving the results for the menu at
// normal speed.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/EliminationMatch.h"
#include "Game/Battle/ObjectiveMatch.h"
#include "Game/Screens/GameStatistics.h"
#include "Game/Screens/MatchSetup.h"
#include "Game/Screens/PlayerResources.h"
#include "Game/Screens/ResultsScreen.h"
#include "Game/Tests/StoredProgressFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using Game::CombatUnit;
using Game::EliminationMatch;
using Game::GameStatistics;
using Game::MatchRules;
using Game::ObjectiveMatch;
using Game::ResultsScreen;
using Game::TeamInfo;
using gametests::Unit;

constexpr int kFramesPerSecond = 50; // the scene fixture's frames are 0.02 s

// Two sides with one structure and one mobile unit each, plus player resources, a results screen
// and a timer. The rules component is left to each test, which adds one kind through
// MakeElimination or MakeObjective.
class MatchEndTest : public StoredProgressTest
{
protected:
    void SetUp() override
    {
        StoredProgressTest::SetUp();
        // A side object of the enemy found before the player's: its figures must not be shown.
        auto* enemyResources = AddGame<Game::SideResources>(*MakeGameObject("Red Resources"), "SideResources");
        // Differs from the player's 40 so that reading the wrong side's object shows up in the
        // results' counter figure.
        enemyResources->amount = 999;
        blue = AddGame<TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
        red = AddGame<TeamInfo>(*MakeGameObject("Red"), "TeamInfo");
        // Both sides must exist before they can be linked to each other.
        blue->opponent = red;
        red->opponent = blue;
        playerResources = AddGame<Game::PlayerResources>(*MakeGameObject("Blue Resources"), "PlayerResources");
        playerResources->SetTotalCollected(40);
        screen = AddGame<ResultsScreen>(*MakeGameObject("Results"), "ResultsScreen");
        rulesObject = MakeGameObject("Rules");
        ::GameObject& timerObject = *MakeGameObject("Timer");
        EXPECT_TRUE(timerObject.QueryTransform()->SetParent(rulesObject->QueryTransform(), false));
        timer = AddGame<Game::MatchTimer>(timerObject, "MatchTimer");
        blueTower = Join(blue, 1);
        blueWalker = Join(blue, 2);
        redTower = Join(red, 1);
        redWalker = Join(red, 2);
    }
    // Kind 1 is a structure and kind 2 a mobile unit. Kind and strength are set before the side
    // receives the unit, so it is never added half set up.
    Unit* Join(TeamInfo* side, int32_t kind)
    {
        Unit* unit = AddTestScript<Unit>(*MakeGameObject(kind == 1 ? "Tower" : "Walker"), "Unit");
        unit->kind = kind;
        unit->strengthValue = 1;
        side->AddUnit(unit);
        return unit;
    }
    // The sides and the timer are assigned before the frame that starts the rules, and the match
    // counts as running only after that frame. Call it once per test, as the component goes on the
    // shared rules object.
    EliminationMatch* MakeElimination()
    {
        auto* rules = AddGame<EliminationMatch>(*rulesObject, "EliminationMatch");
        rules->playerSide = blue;
        rules->enemySide = red;
        rules->timer = timer;
        RunFrame();
        EXPECT_TRUE(rules->IsRunning());
        return rules;
    }
    // Unlike the elimination rules, these get no enemy side: losing units is not what ends the
    // match in the tests below.
    ObjectiveMatch* MakeObjective()
    {
        auto* rules = AddGame<ObjectiveMatch>(*rulesObject, "ObjectiveMatch");
        rules->playerSide = blue;
        rules->timer = timer;
        RunFrame();
        EXPECT_TRUE(rules->IsRunning());
        return rules;
    }
    // Takes effect within the call, so a test can check IsRunning straight after it without
    // running a frame.
    static void Remove(Unit* unit) { osk::CallVirtual<&CombatUnit::RemoveFromPlay>(unit); }

    TeamInfo* blue = nullptr;
    TeamInfo* red = nullptr;
    Game::PlayerResources* playerResources = nullptr;
    ResultsScreen* screen = nullptr;
    ::GameObject* rulesObject = nullptr;
    Game::MatchTimer* timer = nullptr;
    Unit* blueTower = nullptr;
    Unit* blueWalker = nullptr;
    Unit* redTower = nullptr;
    Unit* redWalker = nullptr;
};

TEST_F(MatchEndTest, TheEnemysLastStructureEndsARatedMatchInVictoryRecordedOnce)
{
    EliminationMatch* rules = MakeElimination();
    RunFrames(20);
    Remove(redWalker);
    EXPECT_TRUE(rules->IsRunning()) << "mobile losses never end a match";
    Remove(redTower);
    EXPECT_FALSE(rules->IsRunning());

    // 48 frames are 0.96 s, just short of the delay; the 3 after them reach 1.02 s. Until the
    // results appear, the match is not recorded either.
    RunFrames(kFramesPerSecond - 2);
    EXPECT_EQ(screen->shown, 0);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 0);
    RunFrames(3);
    ASSERT_EQ(screen->shown, 1);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_TRUE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(screen->playerLosses, 0);
    // Two red units were removed but the figure is one, so it is not a plain count of removals.
    EXPECT_EQ(screen->enemyLosses, 1);
    EXPECT_EQ(screen->counterFigure, 40);
    EXPECT_EQ(osk::ToUtf8(screen->title), "Victory");
    // The match ran for 21 frames, 0.42 s. Had the clock gone on through the delay, it would have
    // passed 1.4 s and shown a second.
    EXPECT_EQ(osk::ToUtf8(screen->timeText), "00:00");
    EXPECT_TRUE(screen->rated);
    // Base 50, a streak of one 10, a full pace bonus 12, even losses nothing.
    EXPECT_EQ(screen->ratingChange, 72);
    // Stored progress starts at a rating of 25, so the total becomes 97.
    EXPECT_EQ(GameStatistics::GetRating(), 25 + 72);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);

    // Nothing after the end changes the match.
    ASSERT_TRUE(Time().SetTimeScale(1.0f));
    // Four further ways to end the match are tried, then 3 s pass, well beyond the one-second
    // delay. A second ending would show as another results display, a second recorded match or a
    // rating other than 97.
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    rules->DebugDefeat();
    Remove(blueTower);
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    RunFrames(3 * kFramesPerSecond);
    EXPECT_EQ(screen->shown, 1);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_EQ(GameStatistics::GetRating(), 97);
    EXPECT_TRUE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(GameStatistics::GetWinStreak(), 1);
}

TEST_F(MatchEndTest, ThePlayersLastStructureEndsInDefeatAndUnratedKindsKeepTheRating)
{
    // Chosen before the rules start, so the unrated kind holds for the whole match.
    Game::MatchSetup::SetMatchKind(Game::MatchSetup::kCustom);
    // A streak of 3 gives the test something to lose: a reset or a change by one would be noticed.
    GameStatistics::SetWinStreak(3);
    EliminationMatch* rules = MakeElimination();
    Remove(blueWalker);
    Remove(blueTower);
    EXPECT_FALSE(rules->IsRunning());
    // The enemy losing its structure in the same frame changes nothing.
    Remove(redTower);
    RunFrames(kFramesPerSecond + 1);
    ASSERT_EQ(screen->shown, 1);
    EXPECT_FALSE(screen->rated);
    EXPECT_EQ(osk::ToUtf8(screen->title), "Defeat");
    EXPECT_EQ(screen->playerLosses, 1);
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_EQ(GameStatistics::GetWinStreak(), 3);
    // An unrated match still counts as played and still sets the last result; only the rating and
    // the streak are left alone.
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());
}

TEST_F(MatchEndTest, GivingUpIsADefeatAndLeavingGoesToTheMenuAtNormalSpeed)
{
    EliminationMatch* rules = MakeElimination();
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    // The first ending decides, so a victory asked for afterwards must not turn the defeat around.
    rules->DebugVictory();
    RunFrames(kFramesPerSecond + 1);
    ASSERT_EQ(screen->shown, 1);
    EXPECT_EQ(osk::ToUtf8(screen->title), "Defeat");
    // Half the base of 50 lost, the full pace bonus of 12 kept.
    EXPECT_EQ(screen->ratingChange, -13);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    screen->Close();
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}

TEST_F(MatchEndTest, AnObjectiveMatchIsWonByAnyEndAndShowsItsResultsTwoSecondsLater)
{
    Game::MatchSetup::SetMatchKind(Game::MatchSetup::kIntroduction);
    ObjectiveMatch* rules = MakeObjective();
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    // Giving up after the end comes too late to undo the victory.
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    // 98 frames are 1.96 s and 3 more make 2.02 s, on either side of the two-second delay.
    RunFrames(2 * kFramesPerSecond - 2);
    EXPECT_EQ(screen->shown, 0);
    RunFrames(3);
    ASSERT_EQ(screen->shown, 1);
    EXPECT_EQ(osk::ToUtf8(screen->title), "Victory");
    EXPECT_EQ(screen->ratingChange, 25);
    // The starting 25 plus the 25 won.
    EXPECT_EQ(GameStatistics::GetRating(), 50);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_TRUE(GameStatistics::IsIntroductionDone());
    // The outcome is also stored under this key: 1 for a victory, 0 for the defeat in the next
    // test.
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("objectiveResult")), 1);
}

TEST_F(MatchEndTest, GivingUpAnObjectiveMatchIsADefeatWorthNothing)
{
    ObjectiveMatch* rules = MakeObjective();
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    // The reverse of the previous test's order: EndMatch alone would win, but the surrender came
    // first and stands.
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    RunFrames(2 * kFramesPerSecond + 1);
    ASSERT_EQ(screen->shown, 1);
    EXPECT_EQ(osk::ToUtf8(screen->title), "Defeat");
    EXPECT_EQ(screen->ratingChange, 0);
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("objectiveResult")), 0);
}
} // namespace
