// The bot director and its tech plans: where each strategy mode starts along the two lines and
// how it sets the commander, buyer and placers; steps along the lines and released extras; the
// plan for the chosen bot level (level 7 and rate 20 without one); modes resting for two
// matches, each side keeping its own record; the queries the plan reads; and lines or modes
// that give nothing to choose from doing nothing.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Game/Battle/Bots/BotDirector.h"
#include "Game/Battle/Bots/DefencePlacer.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/FrontierCommander.h"
#include "Game/Battle/Bots/MechBuyerBot.h"
#include "Game/Battle/Bots/PlacerBot.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Screens/Menus/BotLevel.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::BotDirector;
using Game::TechPlan;

std::vector<int32_t> Products(TechPlan* plan)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; plan->products != nullptr && i < plan->products->size; ++i)
        ids.push_back(*static_cast<int32_t*>(osk::ListElementAddress(plan->products, i)));
    return ids;
}

class BotDirectorTest : public StoredProgressTest
{
protected:
    void SetUp() override
    {
        StoredProgressTest::SetUp();
        te::Random::InitState(7);
        Game::MatchSetup::SetCurrentLevel(nullptr);
    }
    void TearDown() override
    {
        Game::MatchSetup::SetCurrentLevel(nullptr);
        StoredProgressTest::TearDown();
    }
    TechPlan* MakePlan(::GameObject& object, int32_t level, std::vector<int32_t> a, std::vector<int32_t> b,
                       std::vector<int32_t> extras = {}, float placerRadius = 0.0f)
    {
        auto* plan = AddGame<TechPlan>(object, "TechPlan");
        plan->level = level;
        plan->lineA = ArrayOf(osk::Corlib().int32, a);
        plan->lineB = ArrayOf(osk::Corlib().int32, b);
        plan->extras = ArrayOf(osk::Corlib().int32, extras);
        plan->placerRadius = placerRadius;
        return plan;
    }
    TechPlan* MakePlan(int32_t level, std::vector<int32_t> a, std::vector<int32_t> b, std::vector<int32_t> extras = {},
                       float placerRadius = 0.0f)
    {
        return MakePlan(*MakeGameObject("Plan"), level, std::move(a), std::move(b), std::move(extras), placerRadius);
    }
    template <class T>
    T* Module(const char* name, const char* className, ::GameObject& parent)
    {
        ::GameObject& object = *MakeGameObject(name);
        SetTag(object, "Player");
        EXPECT_TRUE(object.QueryTransform()->SetParent(parent.QueryTransform(), false));
        return AddGame<T>(object, className);
    }
    // A blue side ("Player") with its economy, task manager and modules, and a red opponent; the
    // director is not started.
    void MakeSide()
    {
        ::GameObject& sideObject = *MakeGameObject("Blue");
        SetTag(sideObject, "Player");
        side = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
        economy = AddGame<Game::SideResources>(sideObject, "SideResources");
        economy->team = side;
        economy->cap = 500;
        economy->supplyLimit = 10;
        ::GameObject& enemyObject = *MakeGameObject("Red");
        SetTag(enemyObject, "Finish");
        enemy = AddGame<Game::TeamInfo>(enemyObject, "TeamInfo");
        side->opponent = enemy;
        enemy->opponent = side;
        directorObject = MakeGameObject("Director");
        SetTag(*directorObject, "Player");
        director = AddGame<BotDirector>(*directorObject, "BotDirector");
        director->taskManager = Module<Game::TaskManager>("Tasks", "TaskManager", *directorObject);
        director->commander = Module<Game::FrontierCommander>("Commander", "FrontierCommander", *directorObject);
        director->buyer = Module<Game::MechBuyerBot>("Buyer", "MechBuyerBot", *directorObject);
        director->placer = Module<Game::PlacerBot>("Placer", "PlacerBot", *directorObject);
        director->defencePlacer = Module<Game::DefencePlacer>("Defence", "DefencePlacer", *directorObject);
        director->savingPlacer = Module<Game::DefencePlacer>("Saving", "DefencePlacer", *directorObject);
    }
    // Every mode but the one rests, as if used in the last match.
    static void LeaveOnly(const char* tag, int32_t mode)
    {
        for (int32_t m = 0; m < TechPlan::kModeCount; ++m)
            BotDirector::SetModeWeight(osk::NewString(tag), m, m == mode ? 0.0f : 1.0f);
    }
    gametests::RatedUnit* Unit(Game::TeamInfo* team, int32_t kind, float rating)
    {
        auto* unit = AddTestScript<gametests::RatedUnit>(*MakeGameObject("Unit"), "RatedUnit");
        unit->kind = kind;
        unit->rating = rating;
        team->AddUnit(unit);
        return unit;
    }

    Game::TeamInfo* side = nullptr;
    Game::TeamInfo* enemy = nullptr;
    Game::SideResources* economy = nullptr;
    ::GameObject* directorObject = nullptr;
    BotDirector* director = nullptr;
};
} // namespace

// Lines of 4 and 3 entries; extras released at once in mode 0 when the plan has a placer radius.
TEST_F(BotDirectorTest, EachModeStartsAlongTheLinesWhereItsTableSays)
{
    struct Case
    {
        int32_t mode;
        int32_t indexA, indexB;
        float currentTier;
        std::vector<int32_t> products;
    };
    const Case cases[] = {
        {0, 0, 0, 1.0f, {21, 1, 11}},
        {1, 1, 1, 2.0f, {2, 12}},
        {2, 2, 1, 2.5f, {3, 12}},
        {3, 3, 2, 3.5f, {4, 13}},
        {9, 0, 0, 1.0f, {}},
    };
    for (const Case& c : cases)
    {
        TechPlan* plan = MakePlan(7, {1, 2, 3, 4}, {11, 12, 13}, {21, 22}, 5.0f);
        plan->SetMode(nullptr, c.mode, 0.0f);
        EXPECT_EQ(plan->mode, c.mode);
        EXPECT_EQ(plan->indexA, c.indexA) << "mode " << c.mode;
        EXPECT_EQ(plan->indexB, c.indexB) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(plan->CurrentTier(), c.currentTier) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(plan->TopTier(), 3.0f);
        EXPECT_EQ(Products(plan), c.products) << "mode " << c.mode;
        // The buyer's two limits are the top tier and the current one.
        EXPECT_FLOAT_EQ(plan->GetSlope(), 3.0f);
        EXPECT_FLOAT_EQ(plan->GetCap(), c.currentTier);
    }
    // Mode 4 draws its start within the first steps, the second line never ahead of the first.
    for (int draw = 0; draw < 20; ++draw)
    {
        TechPlan* plan = MakePlan(7, {1, 2, 3, 4}, {11, 12, 13});
        plan->SetMode(nullptr, 4, 0.0f);
        EXPECT_GE(plan->indexB, 0);
        EXPECT_LE(plan->indexB, 1);
        EXPECT_GE(plan->indexA, plan->indexB);
        EXPECT_LE(plan->indexA, 1);
        EXPECT_EQ(Products(plan), (std::vector<int32_t>{1 + plan->indexA, 11 + plan->indexB}));
    }
}

TEST_F(BotDirectorTest, AdvancingStepsTheLineThatIsBehindAndExtrasGoInFront)
{
    TechPlan* plan = MakePlan(7, {1, 2, 3}, {11, 12}, {21, 22});
    plan->SetMode(nullptr, 0, 0.0f);
    plan->Advance(); // level: the first line goes first
    EXPECT_EQ(plan->indexA, 1);
    plan->Advance(); // the second is behind
    EXPECT_EQ(plan->indexB, 1);
    plan->Advance();
    EXPECT_EQ(plan->indexA, 2);
    EXPECT_FALSE(plan->AdvanceA()) << "at the end of the first line";
    EXPECT_FALSE(plan->AdvanceB()) << "at the end of the second line";
    plan->Advance(); // neither can move
    EXPECT_EQ(plan->indexA, 2);
    EXPECT_EQ(plan->indexB, 1);
    plan->ReleaseExtra();
    plan->ReleaseExtra();
    plan->ReleaseExtra(); // no extras left
    plan->Allow(2);       // already allowed
    EXPECT_EQ(Products(plan), (std::vector<int32_t>{22, 21, 1, 11, 2, 12, 3}));
}

// Nothing in the lines or extras: every mode, step and release does nothing instead of reading
// an entry that is not there.
TEST_F(BotDirectorTest, EmptyLinesGiveNothingToAllow)
{
    for (int32_t mode = 0; mode < TechPlan::kModeCount; ++mode)
    {
        TechPlan* plan = MakePlan(7, {}, {}, {}, 3.0f);
        plan->SetMode(nullptr, mode, 0.0f);
        plan->Advance();
        plan->ReleaseExtra();
        EXPECT_TRUE(Products(plan).empty()) << "mode " << mode;
        EXPECT_FALSE(plan->AdvanceA());
        EXPECT_FALSE(plan->AdvanceB());
    }
}

TEST_F(BotDirectorTest, WithoutABotLevelTheLevelSevenPlanRunsAtRateTwenty)
{
    MakeSide();
    ::GameObject& plans = *MakeGameObject("Plans");
    EXPECT_TRUE(plans.QueryTransform()->SetParent(directorObject->QueryTransform(), false));
    MakePlan(plans, 0, {1}, {11});
    TechPlan* seven = MakePlan(plans, 7, {1, 2, 3}, {11, 12}, {}, 6.0f);
    LeaveOnly("Player", 2);
    director->Start();
    EXPECT_FLOAT_EQ(director->taskManager->rate, 20.0f);
    ASSERT_EQ(director->plan.Get(), seven);
    EXPECT_EQ(director->GetSide(), side);
    EXPECT_EQ(director->GetEconomy(), economy);
    EXPECT_EQ(seven->mode, 2);
    Game::FrontierCommander* commander = director->commander;
    EXPECT_FLOAT_EQ(commander->cautiousBelow, 0.4f);
    EXPECT_FLOAT_EQ(commander->attackAbove, 0.8f);
    EXPECT_FLOAT_EQ(commander->ratingRatio, 2.0f);
    EXPECT_FLOAT_EQ(commander->groupSizeRange->min, 3.0f);
    EXPECT_FLOAT_EQ(commander->groupSizeRange->max, 4.0f);
    EXPECT_TRUE(commander->cautious);
    EXPECT_EQ(static_cast<osk::Object*>(director->buyer->thresholds.Get()), static_cast<osk::Object*>(seven));
    EXPECT_EQ(static_cast<osk::Object*>(director->placer->productSource.Get()), static_cast<osk::Object*>(seven));
    EXPECT_FLOAT_EQ(director->savingPlacer->instalment, 0.5f);
    EXPECT_FLOAT_EQ(director->defencePlacer->pressureLimit, 0.5f);
    EXPECT_FLOAT_EQ(director->defencePlacer->approachRadius, 6.0f);
}

TEST_F(BotDirectorTest, TheChosenBotLevelSetsTheRateAndThePlanItsIndexClamped)
{
    const struct
    {
        int32_t number;
        int32_t planLevel;
    } cases[] = {{3, 3}, {12, 7}, {-2, 0}};
    for (const auto& c : cases)
    {
        MakeSide();
        for (int32_t level : {0, 3, 7})
            MakePlan(*directorObject, level, {1}, {11});
        auto* level = static_cast<Game::BotLevel*>(osk::AllocateObject(Game::BotLevel::GetClass()));
        level->number = c.number;
        level->valueRange = Game::FloatRange::New(0.25f, 0.25f);
        Game::MatchSetup::SetCurrentLevel(level);
        director->Start();
        EXPECT_FLOAT_EQ(director->taskManager->rate, 0.25f) << c.number;
        ASSERT_NE(director->plan.Get(), nullptr) << c.number;
        EXPECT_EQ(director->plan->level, c.planLevel) << c.number;
    }
}

// A mode used in a match rests for the next two; the two sides' records do not touch.
TEST_F(BotDirectorTest, AModeRestsForTwoMatchesAndEachSideKeepsItsOwnRecord)
{
    osk::String* blueTag = osk::NewString("Blue");
    osk::String* redTag = osk::NewString("Red");
    std::vector<int32_t> chosen;
    std::set<int32_t> seen;
    for (int match = 0; match < 12; ++match)
    {
        const int32_t mode = BotDirector::ChooseMode(blueTag);
        ASSERT_GE(mode, 0);
        ASSERT_LT(mode, TechPlan::kModeCount);
        if (chosen.size() >= 1)
        {
            EXPECT_NE(mode, chosen[chosen.size() - 1]) << "match " << match;
        }
        if (chosen.size() >= 2)
        {
            EXPECT_NE(mode, chosen[chosen.size() - 2]) << "match " << match;
        }
        chosen.push_back(mode);
        seen.insert(mode);
    }
    EXPECT_GE(seen.size(), 3u);
    for (int32_t mode = 0; mode < TechPlan::kModeCount; ++mode)
        EXPECT_FLOAT_EQ(BotDirector::GetModeWeight(redTag, mode), 0.0f) << "red's record is its own";
    // The other side's first match has all five to choose from, whatever blue used.
    LeaveOnly("Blue", 4);
    EXPECT_EQ(BotDirector::ChooseMode(blueTag), 4);
    EXPECT_FLOAT_EQ(BotDirector::GetModeWeight(blueTag, 0), 0.5f);
}

// Weights that leave no mode to choose (a stored record the game did not write) choose nothing,
// and the plan then configures nothing.
TEST_F(BotDirectorTest, NoModeToChooseLeavesThePlanAndTheModulesAsTheyAre)
{
    MakeSide();
    TechPlan* plan = MakePlan(*directorObject, 7, {1, 2}, {11});
    for (int32_t mode = 0; mode < TechPlan::kModeCount; ++mode)
        te::PlayerPrefs::SetFloat(osk::NewString("Bot Player mode " + std::to_string(mode) + " weight"), 1.0f);
    director->Start();
    EXPECT_EQ(plan->mode, -1);
    EXPECT_TRUE(Products(plan).empty());
    EXPECT_EQ(director->buyer->thresholds.Get(), nullptr);
    EXPECT_EQ(director->placer->productSource.Get(), nullptr);
    director->Tick(0.02f); // the first tick updates the plan: still nothing
    EXPECT_TRUE(Products(plan).empty());
}

TEST_F(BotDirectorTest, TheQueriesWeighTheEnemysMechsTheSidesFillAndItsMoney)
{
    MakeSide();
    director->Start();
    EXPECT_FLOAT_EQ(director->EnemyMechRating(), 0.0f) << "no enemy mechs";
    Unit(enemy, 2, 2.0f);
    Unit(enemy, 2, 4.0f);
    Unit(enemy, 1, 10.0f); // a structure: not a mech
    Unit(side, 2, 1.5f);
    EXPECT_FLOAT_EQ(director->EnemyMechRating(), 3.0f);
    EXPECT_FLOAT_EQ(director->EnemyRating(), 16.0f);
    EXPECT_FLOAT_EQ(director->OwnRating(), 1.5f);
    economy->amount = 200;
    EXPECT_FLOAT_EQ(director->MoneyShare(), 0.4f);
    const struct
    {
        int32_t strength;
        float share;
    } fills[] = {{0, 0.0f}, {9, 0.0f}, {10, 1.0f}, {25, 2.0f}};
    for (const auto& fill : fills)
    {
        side->strength = fill.strength;
        EXPECT_FLOAT_EQ(director->FullShare(), fill.share) << fill.strength;
    }
    economy->supplyLimit = 0;
    EXPECT_FLOAT_EQ(director->FullShare(), 0.0f) << "no cap";
}

// Mode 0 turns into mode 4 the first time the enemy is stronger at an update; in the other
// modes an enemy of stronger mechs, or money to spare, steps the lines on, and a full side
// releases an extra. Updates come every 200 frames from the first.
TEST_F(BotDirectorTest, UpdatesSwitchFromModeZeroAndAdvanceTheLines)
{
    MakeSide();
    TechPlan* plan = MakePlan(*directorObject, 7, {1, 2, 3}, {11, 12, 13}, {21});
    LeaveOnly("Player", 0);
    director->Start();
    ASSERT_EQ(plan->mode, 0);
    side->strength = 2;
    enemy->strength = 1;
    director->Tick(0.02f);
    EXPECT_EQ(plan->mode, 0);
    enemy->strength = 3;
    for (int frame = 1; frame < 200; ++frame)
        director->Tick(0.02f);
    EXPECT_EQ(plan->mode, 0) << "only every 200 frames";
    director->Tick(0.02f);
    EXPECT_EQ(plan->mode, 4);
    const int32_t before = plan->indexA + plan->indexB;
    Unit(enemy, 2, 100.0f); // far above the current tier
    plan->Update(director, 0.0f);
    EXPECT_EQ(plan->indexA + plan->indexB, before + 1);
    side->strength = 10; // the side is full: the extra goes in front
    plan->Update(director, 0.0f);
    EXPECT_EQ(Products(plan).front(), 21);
}
