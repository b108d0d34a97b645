// The end of a match and its results: elimination by the last structure (mobile units keep no
// side alive), the results one second later (an objective match's two), the match recorded and
// rated once whatever tries to end it again, the player's figures from the player's own
// resources, unrated kinds leaving the rating alone, and leaving the results for the menu at
// normal speed.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Match/ObjectiveMatch.h"
#include "Game/Battle/Match/StartPointSet.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Screens/Results/MatchResultScreen.h"
#include "Game/Screens/Services/Achievements.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Tests/Fixtures/ScreenFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
using Game::CombatUnit;
using Game::EliminationMatch;
using Game::GameStatistics;
using Game::MatchRules;
using Game::ObjectiveMatch;
using Game::MatchResultScreen;
using Game::TeamInfo;
using gametests::Unit;

constexpr int kFramesPerSecond = 50; // the scene fixture's frames are 0.02 s

class MatchEndTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A side object of the enemy found before the player's: its figures must not be shown.
        auto* enemyResources = AddGame<Game::SideResources>(*MakeGameObject("Red Resources"), "SideResources");
        enemyResources->amount = 999;
        blue = AddGame<TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
        red = AddGame<TeamInfo>(*MakeGameObject("Red"), "TeamInfo");
        blue->opponent = red;
        red->opponent = blue;
        playerResources = AddGame<Game::PlayerResources>(*MakeGameObject("Blue Resources"), "PlayerResources");
        playerResources->SetTotalCollected(40);
        screen = MakeScreen<MatchResultScreen>("Results", "MatchResultScreen");
        screen->ratedTitle = MakeLabel("Rated Title");
        screen->unratedTitle = MakeLabel("Unrated Title");
        screen->firstCount = MakeLabel("Own Losses");
        screen->secondCount = MakeLabel("Enemy Losses");
        screen->thirdCount = MakeLabel("Collected");
        screen->timeLabel = MakeLabel("Time");
        screen->pointsLabel = MakeLabel("Points");
        screen->layoutSwitch = MakeSwitch("Layout", 2);
        rulesObject = MakeGameObject("Rules");
        ::GameObject& timerObject = *MakeGameObject("Timer");
        EXPECT_TRUE(timerObject.QueryTransform()->SetParent(rulesObject->QueryTransform(), false));
        timer = AddGame<Game::MatchTimer>(timerObject, "MatchTimer");
        blueTower = Join(blue, 1);
        blueWalker = Join(blue, 2);
        redTower = Join(red, 1);
        redWalker = Join(red, 2);
    }
    Unit* Join(TeamInfo* side, int32_t kind)
    {
        Unit* unit = AddTestScript<Unit>(*MakeGameObject(kind == 1 ? "Tower" : "Walker"), "Unit");
        unit->kind = kind;
        unit->strengthValue = 1;
        side->AddUnit(unit);
        return unit;
    }
    EliminationMatch* MakeElimination(osk::ListObject* startPointSets = nullptr)
    {
        auto* rules = AddGame<EliminationMatch>(*rulesObject, "EliminationMatch");
        rules->playerSide = blue;
        rules->enemySide = red;
        rules->timer = timer;
        rules->startPointSets = startPointSets;
        RunFrame();
        EXPECT_TRUE(rules->IsRunning());
        return rules;
    }
    ObjectiveMatch* MakeObjective(Game::ControlArea* startPoint = nullptr)
    {
        auto* rules = AddGame<ObjectiveMatch>(*rulesObject, "ObjectiveMatch");
        rules->playerSide = blue;
        rules->timer = timer;
        rules->startPoint = startPoint;
        RunFrame();
        EXPECT_TRUE(rules->IsRunning());
        return rules;
    }
    static void Remove(Unit* unit) { osk::CallVirtual<&CombatUnit::RemoveFromPlay>(unit); }
    Game::ControlArea* MakeArea(const std::string& name)
    {
        return AddGame<Game::ControlArea>(*MakeGameObject(name.c_str()), "ControlArea");
    }
    // Sets of areas named by set and place ("0a", "0b", "1a", ...); a size of -1 is a missing set.
    osk::ListObject* MakeSets(const std::vector<int>& sizes)
    {
        osk::ListObject* sets = osk::NewList(osk::GetListClass(Game::StartPointSet::GetClass()));
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            Game::StartPointSet* set = nullptr;
            if (sizes[i] >= 0)
            {
                set = static_cast<Game::StartPointSet*>(osk::AllocateObject(Game::StartPointSet::GetClass()));
                set->Ctor();
                std::vector<Game::ControlArea*> areas;
                for (int j = 0; j < sizes[i]; ++j)
                    areas.push_back(MakeArea(std::to_string(i) + static_cast<char>('a' + j)));
                set->points = ArrayOf(Game::ControlArea::GetClass(), areas);
            }
            osk::ListAdd(sets, &set);
        }
        return sets;
    }
    // The name of the first area of the sets the side owns, or "".
    static std::string Owned(osk::ListObject* sets, TeamInfo* side)
    {
        std::string found;
        for (int32_t i = 0; i < sets->size; ++i)
        {
            auto* set = *static_cast<Game::StartPointSet**>(osk::ListElementAddress(sets, i));
            for (Game::ControlArea* area : Elements<Game::ControlArea*>(set != nullptr ? set->points.Get() : nullptr))
                if (area->owner.Get() == side && found.empty())
                    found = osk::ToUtf8(TevraEngine::Object::get_name(area));
        }
        return found;
    }
    static void ClearOwners(osk::ListObject* sets)
    {
        for (int32_t i = 0; i < sets->size; ++i)
        {
            auto* set = *static_cast<Game::StartPointSet**>(osk::ListElementAddress(sets, i));
            for (Game::ControlArea* area : Elements<Game::ControlArea*>(set != nullptr ? set->points.Get() : nullptr))
                area->owner = nullptr;
        }
    }
    // The battle scene's navigator with a battle page (the default) and the results page.
    Game::ScreenNavigator* MakeBattleNavigator() { return MakeNavigator({}, {{"Battle", {}}, {"Results", {}}}); }
    // Nothing shows before the results fill the screen in.
    bool ResultsShown() { return Title() == "Victory" || Title() == "Defeat"; }
    bool Rated() { return screen->layoutSwitch->selected == 0; }
    std::string Title() { return TextOf(Rated() ? screen->ratedTitle : screen->unratedTitle); }
    std::string Points() { return TextOf(screen->pointsLabel); }

    TeamInfo* blue = nullptr;
    TeamInfo* red = nullptr;
    Game::PlayerResources* playerResources = nullptr;
    MatchResultScreen* screen = nullptr;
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

    RunFrames(kFramesPerSecond - 2);
    EXPECT_FALSE(ResultsShown());
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 0);
    RunFrames(3);
    ASSERT_TRUE(ResultsShown());
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_TRUE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(TextOf(screen->firstCount), "0");
    EXPECT_EQ(TextOf(screen->secondCount), "1");
    EXPECT_EQ(TextOf(screen->thirdCount), "40");
    EXPECT_EQ(Title(), "Victory");
    EXPECT_EQ(TextOf(screen->timeLabel), "00:00");
    EXPECT_TRUE(Rated());
    // Base 50, a streak of one 10, a full pace bonus 12, even losses nothing.
    EXPECT_EQ(Points(), "+72");
    EXPECT_EQ(GameStatistics::GetRating(), 25 + 72);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);

    // Nothing after the end changes the match.
    ASSERT_TRUE(Time().SetTimeScale(1.0f));
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    rules->DebugDefeat();
    Remove(blueTower);
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    RunFrames(3 * kFramesPerSecond);
    EXPECT_TRUE(ResultsShown());
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_EQ(GameStatistics::GetRating(), 97);
    EXPECT_TRUE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(GameStatistics::GetWinStreak(), 1);
}

// A scene without a match timer records the match's real length (in game time), so the pace
// bonus and the quick-win achievement judge a match of half a minute, not one of none.
TEST_F(MatchEndTest, AMatchWithoutATimerRecordsItsRealDuration)
{
    TevraEngine::Object::DestroyImmediate(TevraEngine::Component::get_gameObject(timer));
    timer = nullptr;
    auto* quick = AddGame<Game::QuickWinAchievement>(*MakeGameObject("Quick"), "QuickWinAchievement");
    quick->key = osk::NewString("ach.quick");
    quick->timeLimit = 10.0f;
    EliminationMatch* rules = MakeElimination();
    RunFrames(30 * kFramesPerSecond + kFramesPerSecond / 2);
    EXPECT_NEAR(rules->GetPlayedSeconds(), 30.5f, 0.05f);
    Remove(redTower);
    RunFrames(kFramesPerSecond + 1);
    EXPECT_NEAR(rules->GetPlayedSeconds(), 30.5f, 0.05f) << "the length stops with the match";
    ASSERT_TRUE(ResultsShown());
    EXPECT_EQ(TextOf(screen->timeLabel), "00:30");
    // Base 50 and a streak of one 10; 40 collected in 30 seconds earn no pace bonus.
    EXPECT_EQ(Points(), "+60");
    EXPECT_FALSE(quick->IsComplete());
}

// A side that has no structure when the match starts (none placed by the end of the first
// frame) ends it at once: the side without one loses, the player first when neither has one.
TEST_F(MatchEndTest, ASideWithoutAStructureAtTheStartEndsTheMatchAtOnce)
{
    struct Case
    {
        const char* what;
        bool blueHasOne;
        bool redHasOne;
        bool running;
        bool victory;
    };
    const Case cases[] = {
        {"both have one", true, true, true, false},
        {"the enemy has none", true, false, false, true},
        {"the player has none", false, true, false, false},
        {"neither has one", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        // Each case on sides of its own, under rules of its own.
        blue = AddGame<TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
        red = AddGame<TeamInfo>(*MakeGameObject("Red"), "TeamInfo");
        blue->opponent = red;
        red->opponent = blue;
        Join(blue, 2);
        Join(red, 2);
        if (c.blueHasOne)
            Join(blue, 1);
        if (c.redHasOne)
            Join(red, 1);
        auto* rules = AddGame<EliminationMatch>(*MakeGameObject("Case Rules"), "EliminationMatch");
        rules->playerSide = blue;
        rules->enemySide = red;
        RunFrame();
        EXPECT_EQ(rules->IsRunning(), c.running) << c.what;
        if (!c.running)
        {
            EXPECT_EQ(rules->result, c.victory) << c.what;
        }
        rules->Surrender(); // the next case's frames leave this one alone
    }
}

TEST_F(MatchEndTest, ThePlayersLastStructureEndsInDefeatAndUnratedKindsKeepTheRating)
{
    Game::MatchSetup::SetMatchKind(Game::MatchSetup::kCustom);
    GameStatistics::SetWinStreak(3);
    EliminationMatch* rules = MakeElimination();
    Remove(blueWalker);
    Remove(blueTower);
    EXPECT_FALSE(rules->IsRunning());
    // The enemy losing its structure in the same frame changes nothing.
    Remove(redTower);
    RunFrames(kFramesPerSecond + 1);
    ASSERT_TRUE(ResultsShown());
    EXPECT_FALSE(Rated());
    EXPECT_EQ(Title(), "Defeat");
    EXPECT_EQ(TextOf(screen->firstCount), "1");
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_EQ(GameStatistics::GetWinStreak(), 3);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());
}

TEST_F(MatchEndTest, GivingUpIsADefeatAndLeavingGoesToTheMenuAtNormalSpeed)
{
    EliminationMatch* rules = MakeElimination();
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    rules->DebugVictory();
    RunFrames(kFramesPerSecond + 1);
    ASSERT_TRUE(ResultsShown());
    EXPECT_EQ(Title(), "Defeat");
    // Half the base of 50 lost, the full pace bonus of 12 kept.
    EXPECT_EQ(Points(), "-13");
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    screen->OnContinueClicked(nullptr);
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}

TEST_F(MatchEndTest, AnObjectiveMatchIsWonByAnyEndAndShowsItsResultsTwoSecondsLater)
{
    Game::MatchSetup::SetMatchKind(Game::MatchSetup::kIntroduction);
    ObjectiveMatch* rules = MakeObjective();
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    RunFrames(2 * kFramesPerSecond - 2);
    EXPECT_FALSE(ResultsShown());
    RunFrames(3);
    ASSERT_TRUE(ResultsShown());
    EXPECT_EQ(Title(), "Victory");
    EXPECT_EQ(Points(), "+25");
    EXPECT_EQ(GameStatistics::GetRating(), 50);
    EXPECT_EQ(GameStatistics::GetMatchesPlayed(), 1);
    EXPECT_TRUE(GameStatistics::IsIntroductionDone());
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("objectiveResult")), 1);
}

TEST_F(MatchEndTest, GivingUpAnObjectiveMatchIsADefeatWorthNothing)
{
    ObjectiveMatch* rules = MakeObjective();
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    osk::CallVirtual<&MatchRules::EndMatch>(rules);
    RunFrames(2 * kFramesPerSecond + 1);
    ASSERT_TRUE(ResultsShown());
    EXPECT_EQ(Title(), "Defeat");
    EXPECT_EQ(Points(), "0");
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_FALSE(GameStatistics::WasLastMatchWon());
    EXPECT_EQ(TevraEngine::PlayerPrefs::GetInt(osk::NewString("objectiveResult")), 0);
}

// The sides start in areas of two different sets drawn from the seeded random: the same seed
// places them the same way, and each set gets the player under some seed.
TEST_F(MatchEndTest, TheSidesStartInAreasOfDifferentStartPointSets)
{
    osk::ListObject* sets = MakeSets({2, 3, 1});
    const uint32_t handle = osk::NewStrongHandle(sets);
    TevraEngine::Random::InitState(5);
    EliminationMatch* rules = MakeElimination(sets);
    const std::string playerStart = Owned(sets, blue);
    const std::string enemyStart = Owned(sets, red);
    ASSERT_FALSE(playerStart.empty());
    ASSERT_FALSE(enemyStart.empty());
    EXPECT_NE(playerStart[0], enemyStart[0]);
    EXPECT_EQ(sets->size, 3); // the scene's list stays whole

    std::set<char> playerSets;
    for (int32_t seed = 0; seed < 40; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ClearOwners(sets);
        TevraEngine::Random::InitState(seed);
        rules->PlaceSides();
        const std::string player = Owned(sets, blue);
        const std::string enemy = Owned(sets, red);
        ASSERT_EQ(player.size(), 2u);
        ASSERT_EQ(enemy.size(), 2u);
        EXPECT_NE(player[0], enemy[0]);
        playerSets.insert(player[0]);
        ClearOwners(sets);
        TevraEngine::Random::InitState(seed);
        rules->PlaceSides();
        EXPECT_EQ(Owned(sets, blue), player);
        EXPECT_EQ(Owned(sets, red), enemy);
    }
    EXPECT_EQ(playerSets, (std::set<char>{'0', '1', '2'}));
    osk::FreeHandle(handle);
}

// The view's centre moves to the player's start area, never to the enemy's.
TEST_F(MatchEndTest, AnEliminationMatchFocusesTheViewOnThePlayersStartArea)
{
    ::GameObject& viewObject = *MakeGameObject("View");
    auto* view = AddGame<Game::ScreenLayout>(viewObject, "ScreenLayout");
    SetTag(viewObject, Game::ScreenLayout::kTag);

    osk::ListObject* sets = MakeSets({1, 1});
    const uint32_t handle = osk::NewStrongHandle(sets);
    for (int32_t i = 0; i < sets->size; ++i)
    {
        auto* set = *static_cast<Game::StartPointSet**>(osk::ListElementAddress(sets, i));
        osk::ArrayElements<Game::ControlArea*>(set->points.Get())[0]->SetPosition({10.0f * (i + 1), 0.0f, -5.0f});
    }
    TevraEngine::Random::InitState(3);
    MakeElimination(sets);
    Game::ControlArea* playerStart = nullptr;
    for (int32_t i = 0; i < sets->size; ++i)
    {
        auto* set = *static_cast<Game::StartPointSet**>(osk::ListElementAddress(sets, i));
        Game::ControlArea* area = osk::ArrayElements<Game::ControlArea*>(set->points.Get())[0];
        if (area->owner.Get() == blue)
            playerStart = area;
    }
    ASSERT_NE(playerStart, nullptr);
    const TevraEngine::Vector3 at = view->GetPosition();
    const TevraEngine::Vector3 expected = playerStart->GetPosition();
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.z, expected.z);
    osk::FreeHandle(handle);
}

TEST_F(MatchEndTest, AnObjectiveMatchFocusesTheViewOnItsStartPoint)
{
    ::GameObject& viewObject = *MakeGameObject("View");
    auto* view = AddGame<Game::ScreenLayout>(viewObject, "ScreenLayout");
    SetTag(viewObject, Game::ScreenLayout::kTag);
    Game::ControlArea* start = MakeArea("Start");
    start->SetPosition({-7.0f, 0.0f, 3.0f});
    MakeObjective(start);
    EXPECT_EQ(view->GetPosition().x, -7.0f);
    EXPECT_EQ(view->GetPosition().z, 3.0f);
}

// No sets leave both sides where the scene put them, one set places only the player, and a set
// with nothing to draw (empty, or missing) leaves its side unplaced with a warning.
TEST_F(MatchEndTest, StartPointSetsWithNothingToDrawPlaceNobody)
{
    EliminationMatch* rules = MakeElimination();
    EXPECT_TRUE(rules->IsRunning()); // without sets the match starts all the same
    const struct
    {
        const char* name;
        std::vector<int> sizes;
        bool playerPlaced, enemyPlaced;
        const char* warning;
    } cases[] = {
        {"no sets", {}, false, false, nullptr},
        {"one set", {2}, true, false, nullptr},
        {"two empty sets", {0, 0}, false, false, "has no control areas"},
        {"two missing sets", {-1, -1}, false, false, "start point set is missing"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        osk::ListObject* sets = MakeSets(test.sizes);
        rules->startPointSets = sets;
        osk::Collect();
        LogCapture capture;
        rules->PlaceSides();
        EXPECT_EQ(!Owned(sets, blue).empty(), test.playerPlaced);
        EXPECT_EQ(!Owned(sets, red).empty(), test.enemyPlaced);
        if (test.warning != nullptr)
        {
            EXPECT_TRUE(capture.Contains(test.warning)) << capture.Text();
        }
    }
    rules->startPointSets = nullptr;
    rules->PlaceSides();

    // A set with an empty entry: whichever side draws it stays unplaced.
    osk::ListObject* holed = MakeSets({1});
    auto* set = *static_cast<Game::StartPointSet**>(osk::ListElementAddress(holed, 0));
    set->points = ArrayOf(Game::ControlArea::GetClass(), std::vector<Game::ControlArea*>{nullptr});
    rules->startPointSets = holed;
    LogCapture capture;
    rules->PlaceSides();
    EXPECT_TRUE(capture.Contains("has no control area at entry 0")) << capture.Text();
}

TEST_F(MatchEndTest, AnObjectiveMatchPlacesThePlayerAtItsStartPoint)
{
    Game::ControlArea* start = MakeArea("Start");
    ::GameObject& siteObject = *MakeGameObject("Site");
    auto* site = AddGame<Game::BuildSite>(siteObject, "BuildSite");
    site->SetParent(start->GetTransform());
    AddGame<Game::BuildSite>(*MakeGameObject("Free"), "BuildSite")->SetParent(start->GetTransform());
    site->occupant = Wrap<TevraEngine::GameObject>(MakeGameObject("Structure"));
    MakeObjective(start);
    EXPECT_EQ(start->owner.Get(), blue);
    EXPECT_EQ(ObjectiveMatch::CountOccupiedSlots(start), 1);
    EXPECT_EQ(ObjectiveMatch::CountOccupiedSlots(nullptr), 0);
}

// The end turns the scene's navigator to the results page at once, before the results fill in.
TEST_F(MatchEndTest, TheEndOfAMatchShowsTheResultsPage)
{
    Game::ScreenNavigator* navigator = MakeBattleNavigator();
    EliminationMatch* rules = MakeElimination();
    EXPECT_EQ(CurrentPage(navigator), "Battle");
    Remove(redTower);
    EXPECT_FALSE(rules->IsRunning());
    EXPECT_EQ(CurrentPage(navigator), "Results");
    EXPECT_FALSE(ResultsShown());
}

TEST_F(MatchEndTest, TheEndOfAnObjectiveMatchShowsTheResultsPage)
{
    Game::ScreenNavigator* navigator = MakeBattleNavigator();
    ObjectiveMatch* rules = MakeObjective();
    EXPECT_EQ(CurrentPage(navigator), "Battle");
    osk::CallVirtual<&MatchRules::Surrender>(rules);
    EXPECT_EQ(CurrentPage(navigator), "Results");
    EXPECT_FALSE(ResultsShown());
}
} // namespace
