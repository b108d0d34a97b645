// Build-site placement by the bot side: the reservations that keep two purchases off one site and
// the rules that choose a site, the defence placer's need test and instalments, the placer's
// product choice and instalments, and the purchase that places its structure when the task
// finishes or refunds the full price when the site was lost meanwhile.
#include <gtest/gtest.h>
#include "Game/Battle/Bots/DefencePlacer.h"
#include "Game/Battle/Bots/PlacerBot.h"
#include "Game/Tests/Fixtures/EconomyBotFixture.h"
#include "Game/Units/Structures/TieredStructure.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::BuildSite;
using Game::ControlArea;
using Game::DefencePlacer;
using Game::PlacerBot;
using Game::TimedTask;
using Game::TunedBehaviour;
using te::Vector3;

const Vector3 kFar{1000.0f, 0.0f, 1000.0f};

class SitePlacementTest : public EconomyBotTest
{
protected:
    void SetUp() override
    {
        EconomyBotTest::SetUp();
        turret = Product<TunedBehaviour>("TunedBehaviour", "Turret", Game::UnitFactory::kTurretProduct, 40);
    }
    DefencePlacer* MakeDefencePlacer()
    {
        auto* placer = MakeModule<DefencePlacer>("DefencePlacer");
        placer->Start();
        placer->saveSteps = 3;
        return placer;
    }
    PlacerBot* MakePlacer(Game::IProductSource* source)
    {
        auto* placer = MakeModule<PlacerBot>("PlacerBot");
        placer->Start();
        placer->productSource = source;
        return placer;
    }
    // A placed structure of the prefab standing on the site.
    void Stand(TunedBehaviour* prefab, BuildSite* site) { ASSERT_TRUE(factory->SpawnUnit(prefab->productId, site, 1)); }

    TunedBehaviour* turret = nullptr;
};

TEST_F(SitePlacementTest, ReservedAndOccupiedSitesAreNotOfferedUntilReleased)
{
    ControlArea* home = Area("Home", Vector3{}, 3);
    reservations->Start();
    Stand(turret, SiteOf(home, 0));
    EXPECT_EQ(reservations->FreeSite(home), SiteOf(home, 1));
    reservations->Reserve(SiteOf(home, 1));
    EXPECT_EQ(reservations->FreeSite(home), SiteOf(home, 2));
    EXPECT_EQ(reservations->NearestFreeSite(home, Vector3{0.2f, 0.0f, 0.0f}), SiteOf(home, 2));
    reservations->Reserve(SiteOf(home, 2));
    EXPECT_EQ(reservations->FreeSite(home), nullptr);
    EXPECT_EQ(reservations->NearestFreeSite(home, Vector3{}), nullptr);
    reservations->Release(SiteOf(home, 1));
    EXPECT_EQ(reservations->NearestFreeSite(home, Vector3{}), SiteOf(home, 1));
    EXPECT_EQ(Game::SiteReservations::CountProduct(home, turret), 1);
    EXPECT_EQ(Game::SiteReservations::CountProduct(home, nullptr), 0);
}

// Sites at x = 0, 1, 2; an enemy within the radius of each pulls the running sum of offsets its
// way, and the site where that sum grows longest wins. No enemy within reach: no site.
TEST_F(SitePlacementTest, TheSafestSiteIsTheFreeSiteWithTheLongestSumOfOffsetsToNearbyEnemies)
{
    ControlArea* home = Area("Home", Vector3{}, 3, "Player", 3.0f);
    reservations->Start();
    EXPECT_EQ(reservations->SafestSite(home), nullptr);
    Rated(red, Vector3{-2.5f, 0.0f, 0.0f}, 1.0f); // within 3 of sites 0 and 1 (offsets 2.5, 3.5 > 3: only 0)
    EXPECT_EQ(reservations->SafestSite(home), SiteOf(home, 0));
    Rated(red, Vector3{4.5f, 0.0f, 0.0f}, 1.0f);                // within 3 of sites 2 (2.5) and 1 (3.5: no)
    EXPECT_EQ(reservations->SafestSite(home), SiteOf(home, 0)); // 2.5 each; the first keeps it
    Rated(red, Vector3{4.0f, 0.0f, 0.0f}, 1.0f);                // site 2's sum becomes 2.5 + 2 = 4.5
    EXPECT_EQ(reservations->SafestSite(home), SiteOf(home, 2));
    Stand(turret, SiteOf(home, 2));
    EXPECT_EQ(reservations->SafestSite(home), SiteOf(home, 0));
}

TEST_F(SitePlacementTest, ASiteIsChosenInTheMostOccupiedOwnAreaThatTheSideHoldsAtLeastEven)
{
    ControlArea* full = Area("Full", Vector3{0.0f, 0.0f, 0.0f}, 2);
    ControlArea* busy = Area("Busy", Vector3{100.0f, 0.0f, 0.0f}, 3);
    ControlArea* quiet = Area("Quiet", Vector3{200.0f, 0.0f, 0.0f}, 2);
    ControlArea* enemy = Area("Enemy", Vector3{300.0f, 0.0f, 0.0f}, 4, "Finish");
    for (ControlArea* area : {full, busy, quiet, enemy})
        area->owner = area == enemy ? red : blue;
    reservations->Start();
    Stand(turret, SiteOf(full, 0));
    Stand(turret, SiteOf(full, 1));
    Stand(turret, SiteOf(busy, 0));
    // The fullest area has no free site; the next is chosen, its first free site.
    EXPECT_EQ(reservations->ChooseSite(), SiteOf(busy, 1));
    // Outweighed there: the next area.
    Game::CombatUnit* raider = Rated(red, Vector3{101.0f, 0.0f, 0.0f}, 2.0f);
    Rated(blue, Vector3{100.0f, 0.0f, 3.0f}, 1.0f);
    EXPECT_EQ(reservations->ChooseSite(), SiteOf(quiet, 0));
    // Held even with an enemy inside: the safest site, the one standing off the raider (at the
    // raider's own x the offset is nothing).
    Rated(blue, Vector3{100.0f, 0.0f, 4.0f}, 1.0f);
    EXPECT_EQ(reservations->ChooseSite(), SiteOf(busy, 2));
    raider->SetPosition(kFar);
    EXPECT_EQ(reservations->ChooseSite(), SiteOf(busy, 1));
    Retag(busy, "Finish");
    Retag(quiet, "Finish");
    EXPECT_EQ(reservations->ChooseSite(), nullptr);
}

TEST_F(SitePlacementTest, TheDefencePlacerSavesInstalmentsThatCountTowardsThePrice)
{
    ControlArea* home = Area("Home", Vector3{}, 2);
    home->owner = blue;
    reservations->Start();
    Rated(blue, Vector3{}, 1.0f);
    Rated(red, Vector3{30.0f, 0.0f, 0.0f}, 1.0f);
    Rated(red, Vector3{31.0f, 0.0f, 0.0f}, 1.0f);
    DefencePlacer* placer = MakeDefencePlacer();
    economy->amount = 10;
    placer->OnTick(94, manager);
    EXPECT_EQ(placer->saved, 3);
    EXPECT_EQ(economy->amount, 7);
    EXPECT_EQ(placer->task->state, TimedTask::kIdle);
    // Only on its ticks.
    placer->OnTick(95, manager);
    EXPECT_EQ(placer->saved, 3);
    // A negative instalment setting takes nothing back out of the side.
    placer->instalment = -2.0f;
    placer->OnTick(194, manager);
    EXPECT_EQ(placer->saved, 3);
    EXPECT_EQ(economy->amount, 7);
    placer->instalment = 1.0f;
    // 37 now buys what costs 40.
    economy->amount = 37;
    placer->OnTick(294, manager);
    EXPECT_EQ(economy->amount, 0);
    EXPECT_EQ(placer->saved, 0);
    EXPECT_EQ(placer->task->state, TimedTask::kQueued);
    EXPECT_EQ(placer->chosenSite, SiteOf(home, 0));
    EXPECT_TRUE(reservations->IsReserved(SiteOf(home, 0)));
    // Pending: no further decision.
    economy->amount = 100;
    placer->OnTick(394, manager);
    EXPECT_EQ(economy->amount, 100);
}

// One own area at the origin (radius 10); four own mobile units and two enemy ones 30 away can be
// moved off the map.
TEST_F(SitePlacementTest, TheDefencePlacerBuysForAnApproachedAreaThatIsNotOverrun)
{
    ControlArea* home = Area("Home", Vector3{}, 3);
    home->owner = blue;
    reservations->Start();
    Game::CombatUnit* own[4];
    for (int i = 0; i < 4; ++i)
        own[i] = Rated(blue, Vector3{0.0f, 0.0f, static_cast<float>(i)}, 1.0f);
    Game::CombatUnit* approaching[2] = {Rated(red, Vector3{30.0f, 0.0f, 0.0f}, 1.0f),
                                        Rated(red, Vector3{31.0f, 0.0f, 0.0f}, 1.0f)};
    Game::CombatUnit* inside = Rated(red, kFar, 0.5f);
    Game::CombatUnit* ownStructure = Rated(blue, kFar, 1.0f, 1);
    struct Case
    {
        const char* what;
        int ownMobile;
        int enemies;
        bool enemyInside;
        bool structureInside;
        int turretsStanding;
        bool buys;
    };
    const Case cases[] = {
        {"ratio 2 > 0.75", 1, 2, false, false, 0, true},
        {"ratio 0.5", 4, 2, false, false, 0, false},
        {"ratio 0.75 is not above", 4, 3, false, false, 0, false},
        {"no own unit counts as one", 0, 1, false, false, 0, true},
        // The enemy inside (0.5 + the approaching ones there) against own rating 1: 0.5 / 1 > 0.25.
        {"overrun", 1, 2, true, false, 0, false},
        // An own structure inside lifts the own rating to 2: 0.5 / 2 is not below 0.25 either.
        {"still overrun", 1, 2, true, true, 0, false},
        {"at most two turrets", 1, 2, false, false, 2, false},
        {"one turret more", 1, 2, false, false, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i)
            own[i]->SetPosition(i < c.ownMobile ? Vector3{0.0f, 0.0f, static_cast<float>(i)} : kFar);
        for (int i = 0; i < 2; ++i)
            approaching[i]->SetPosition(i < c.enemies ? Vector3{30.0f + static_cast<float>(i), 0.0f, 0.0f} : kFar);
        Game::CombatUnit* third = c.enemies > 2 ? Rated(red, Vector3{32.0f, 0.0f, 0.0f}, 1.0f) : nullptr;
        inside->SetPosition(c.enemyInside ? Vector3{2.0f, 0.0f, 2.0f} : kFar);
        ownStructure->SetPosition(c.structureInside ? Vector3{0.0f, 0.0f, 5.0f} : kFar);
        for (int i = 0; i < c.turretsStanding; ++i)
            Stand(turret, SiteOf(home, i));
        economy->amount = 40;
        DefencePlacer* placer = MakeDefencePlacer();
        placer->OnTick(94, manager);
        EXPECT_EQ(placer->task->state == TimedTask::kQueued, c.buys);
        EXPECT_EQ(economy->amount, c.buys ? 0 : 40);
        // Back to an empty map for the next case.
        FinishTask();
        for (int i = 0; i < 3; ++i)
            if (TunedBehaviour* standing = OccupantOf(SiteOf(home, i)))
                osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(standing));
        if (third != nullptr)
            third->SetPosition(kFar);
    }
}

// Both defence modules of a side count their placements in one area together: the third in a row
// (the turrets before it destroyed) leaves the area alone for 2000 ticks, its kept site included;
// after the pause the area takes turrets again, and its next pause is twice as long.
TEST_F(SitePlacementTest, AnAreaWhoseDefenceKeepsFallingIsPausedLongerEachTime)
{
    ControlArea* home = Area("Home", Vector3{}, 2);
    home->owner = blue;
    reservations->Start();
    Rated(blue, Vector3{}, 1.0f);
    Rated(red, Vector3{30.0f, 0.0f, 0.0f}, 1.0f);
    Rated(red, Vector3{31.0f, 0.0f, 0.0f}, 1.0f);
    DefencePlacer* first = MakeDefencePlacer();
    DefencePlacer* second = MakeDefencePlacer();
    // One decision at the tick: whether it bought; a bought turret is placed and then destroyed.
    const auto decide = [&](DefencePlacer* placer, int32_t tick) {
        economy->amount = 40;
        placer->OnTick(tick, manager);
        const bool bought = placer->task->state == TimedTask::kQueued;
        FinishTask();
        if (TunedBehaviour* standing = OccupantOf(SiteOf(home, 0)))
            osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(standing));
        return bought;
    };
    EXPECT_TRUE(decide(first, 94));
    EXPECT_TRUE(decide(second, 194));
    EXPECT_TRUE(decide(first, 294));
    // Paused from tick 294 to 2294, for both modules and for the site the first one kept.
    EXPECT_EQ(first->chosenSite, SiteOf(home, 0));
    EXPECT_FALSE(decide(first, 394));
    EXPECT_FALSE(decide(second, 2194));
    EXPECT_EQ(economy->amount, 40);
    EXPECT_TRUE(decide(second, 2294));
    EXPECT_TRUE(decide(first, 2394));
    EXPECT_TRUE(decide(second, 2494));
    // The second pause of the area lasts 4000 ticks.
    EXPECT_FALSE(decide(first, 4494));
    EXPECT_FALSE(decide(second, 6394));
    EXPECT_TRUE(decide(first, 6494));
    // A placement in another area breaks the row: three more here with one elsewhere between
    // them do not pause the area.
    ControlArea* outpost = Area("Outpost", Vector3{0.0f, 0.0f, 40.0f}, 1);
    outpost->owner = blue;
    reservations->NoteDefencePlacement(outpost, 6594);
    EXPECT_TRUE(decide(first, 6694));
    EXPECT_TRUE(decide(second, 6794));
    EXPECT_FALSE(reservations->IsDefencePaused(home, 6894));
}

// The task finishes on a site still the side's and free: placed, released. On a site handed to
// the enemy or taken meanwhile: the full price back, nothing placed, released all the same.
TEST_F(SitePlacementTest, AFinishedPurchasePlacesItsStructureOrRefundsTheFullPrice)
{
    enum Loss
    {
        kKept,
        kLostToEnemy,
        kTakenMeanwhile,
    };
    for (Loss loss : {kKept, kLostToEnemy, kTakenMeanwhile})
    {
        SCOPED_TRACE(loss);
        ControlArea* home = Area("Home", Vector3{static_cast<float>(loss) * 300.0f, 0.0f, 0.0f}, 1);
        home->owner = blue;
        reservations->Start();
        Rated(red, te::Vector3::op_Addition(home->GetPosition(), Vector3{30.0f, 0.0f, 0.0f}), 1.0f);
        DefencePlacer* placer = MakeDefencePlacer();
        placer->areas = osk::NewArray(ControlArea::GetClass(), 1);
        osk::SetArrayElement(placer->areas, 0, home);
        placer->saved = 5; // paid earlier: the price is 35 now, the refund still 40
        economy->amount = 35;
        placer->OnTick(94, manager);
        ASSERT_EQ(placer->task->state, TimedTask::kQueued);
        BuildSite* site = SiteOf(home, 0);
        if (loss == kLostToEnemy)
            Retag(home, "Finish");
        if (loss == kTakenMeanwhile)
            site->occupant = Wrap<te::GameObject>(MakeGameObject("Squatter"));
        FinishTask();
        EXPECT_EQ(placer->task->state, TimedTask::kIdle);
        EXPECT_FALSE(reservations->IsReserved(site));
        if (loss == kKept)
        {
            TunedBehaviour* placed = OccupantOf(site);
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(osk::ToUtf8(te::Object::get_name(placed)), "Turret");
            EXPECT_EQ(economy->amount, 0);
        }
        else
        {
            EXPECT_EQ(economy->amount, 40);
            EXPECT_EQ(Game::SiteReservations::CountProduct(home, turret), 0);
        }
        Retag(home, "Finish");
    }
}

// Used share u of the unit cap: instalments of int(10 * 0.4) + int(10 * 0.6 * u); a side
// without a positive cap counts as an empty one.
TEST_F(SitePlacementTest, ThePlacerPaysInstalmentsGrowingWithTheUsedShare)
{
    Product<TunedBehaviour>("TunedBehaviour", "Depot", 3, 100);
    ControlArea* home = Area("Home", Vector3{}, 1);
    reservations->Start();
    PlacerBot* placer = MakePlacer(Products({3}));
    const struct
    {
        int32_t unitCap;
        int32_t strength;
        int32_t instalment;
    } cases[] = {{20, 10, 7}, {20, 0, 4}, {20, 20, 10}, {0, 10, 4}, {-5, 10, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cap " << c.unitCap << ", strength " << c.strength);
        economy->supplyLimit = c.unitCap;
        blue->strength = c.strength;
        economy->amount = 50;
        placer->saved = 0;
        placer->OnTick(98, manager);
        EXPECT_EQ(placer->saved, c.instalment);
        EXPECT_EQ(economy->amount, 50 - c.instalment);
        EXPECT_EQ(placer->task->state, TimedTask::kIdle);
    }
    // The savings count: the price less them buys it.
    economy->amount = 100 - placer->saved;
    placer->OnTick(198, manager);
    EXPECT_EQ(placer->task->state, TimedTask::kQueued);
    EXPECT_EQ(economy->amount, 0);
    FinishTask();
    TunedBehaviour* placed = OccupantOf(SiteOf(home, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(placed)), "Depot");
}

TEST_F(SitePlacementTest, ThePlacerBuysTheFirstListedProductItMayStillBuy)
{
    const auto [depot, low, high, other] = MakeProductSet();
    Area("Home", Vector3{}, 1);
    reservations->Start();
    PlacerBot* placer = MakePlacer(Products({21, 31}));
    EXPECT_TRUE(placer->CanBuy(depot));
    EXPECT_TRUE(placer->CanBuy(low));
    EXPECT_TRUE(placer->CanBuy(high));
    EXPECT_FALSE(placer->CanBuy(nullptr));
    placer->productSource = Products({21, 22, 31});
    EXPECT_FALSE(placer->CanBuy(low)); // superseded by the listed 22
    EXPECT_TRUE(placer->CanBuy(high));
    EXPECT_TRUE(placer->CanBuy(other)); // another group
    registry->RegisterBuilding(high);
    EXPECT_FALSE(placer->CanBuy(high)); // standing already

    // 7 (no prefab), 21 (superseded), 22 (standing), 3: the depot is bought.
    placer->productSource = Products({7, 21, 22, 3});
    economy->amount = 10;
    placer->OnTick(98, manager);
    EXPECT_EQ(placer->chosenProduct, depot);
    EXPECT_EQ(economy->amount, 0);
    // Nothing it may buy: nothing happens.
    placer->productSource = Products({21, 22});
    FinishTask();
    economy->amount = 10;
    placer->OnTick(198, manager);
    EXPECT_EQ(economy->amount, 10);
    placer->productSource = nullptr;
    placer->OnTick(298, manager);
    EXPECT_EQ(economy->amount, 10);
}

TEST_F(SitePlacementTest, TwoPlacersOfOneSideNeverChooseTheSameFreeSite)
{
    Product<TunedBehaviour>("TunedBehaviour", "Depot", 3, 10);
    ControlArea* home = Area("Home", Vector3{}, 2);
    reservations->Start();
    PlacerBot* first = MakePlacer(Products({3}));
    PlacerBot* second = MakePlacer(Products({3}));
    economy->amount = 20;
    first->OnTick(98, manager);
    second->OnTick(98, manager);
    EXPECT_EQ(first->chosenSite, SiteOf(home, 0));
    EXPECT_EQ(second->chosenSite, SiteOf(home, 1));
    FinishTask();
    EXPECT_NE(OccupantOf(SiteOf(home, 0)), nullptr);
    EXPECT_NE(OccupantOf(SiteOf(home, 1)), nullptr);
    EXPECT_EQ(economy->amount, 0);
}

// A side whose headquarters fell has one free site left at home. Its placer, saving for a new
// headquarters, keeps that site while it saves: the defence placer, rich enough for a turret
// meanwhile, finds no site for it, and the headquarters goes up once the money is there. Without
// the hold the turret fills the last site and the side can never rebuild what researches its
// mechs' parts. Wanting nothing any more gives the site back.
TEST_F(SitePlacementTest, ThePlacerKeepsItsSiteWhileSavingSoCheaperPurchasesCannotFillIt)
{
    Product<TunedBehaviour>("TunedBehaviour", "Headquarters", 3, 100);
    ControlArea* home = Area("Home", Vector3{}, 2);
    home->owner = blue;
    reservations->Start();
    Stand(turret, SiteOf(home, 0));
    Rated(blue, Vector3{}, 1.0f);
    Rated(red, Vector3{30.0f, 0.0f, 0.0f}, 1.0f);
    Rated(red, Vector3{31.0f, 0.0f, 0.0f}, 1.0f);
    DefencePlacer* defence = MakeDefencePlacer();
    defence->maxPerArea = 2;
    PlacerBot* placer = MakePlacer(Products({3}));
    manager->controllers = osk::NewArray(Game::BotController::GetClass(), 2);
    osk::SetArrayElement(manager->controllers, 0, defence);
    osk::SetArrayElement(manager->controllers, 1, placer);
    BuildSite* last = SiteOf(home, 1);
    int32_t tick = 0;
    const auto runThrough = [&](int32_t lastTick) {
        for (; tick <= lastTick; ++tick)
            manager->Advance(0.1f);
    };
    economy->amount = 0;
    runThrough(98); // the defence placer has nothing to pay at 94; the placer saves from 98
    EXPECT_TRUE(reservations->IsReserved(last));
    EXPECT_EQ(placer->task->state, TimedTask::kIdle);
    economy->amount = 40;
    runThrough(194); // the turret's price is there, not the headquarters'
    EXPECT_EQ(defence->task->state, TimedTask::kIdle);
    EXPECT_EQ(economy->amount, 40);
    economy->amount = 100;
    runThrough(230);
    TunedBehaviour* placed = OccupantOf(last);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(placed)), "Headquarters");
    EXPECT_FALSE(reservations->IsReserved(last));

    // Saving again, then wanting nothing: the held site is free for the others at once.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(placed));
    economy->amount = 0;
    runThrough(298);
    EXPECT_TRUE(reservations->IsReserved(last));
    placer->productSource = Products({});
    runThrough(398);
    EXPECT_FALSE(reservations->IsReserved(last));
    EXPECT_EQ(reservations->FreeSite(home), last);
}

// Ticked by the side's manager: it decides on tick 98 and places when its task has run its 2.0
// seconds of task time, after the manager's frame that starts it.
TEST_F(SitePlacementTest, TheSidesTaskManagerRunsAPurchaseFromDecisionToPlacement)
{
    Product<TunedBehaviour>("TunedBehaviour", "Depot", 3, 10);
    ControlArea* home = Area("Home", Vector3{}, 1);
    reservations->Start();
    PlacerBot* placer = MakePlacer(Products({3}));
    manager->controllers = osk::NewArray(Game::BotController::GetClass(), 1);
    osk::SetArrayElement(manager->controllers, 0, placer);
    economy->amount = 10;
    int frames = 0;
    for (; frames < 98; ++frames)
        manager->Advance(0.1f);
    EXPECT_EQ(economy->amount, 10);
    manager->Advance(0.1f); // tick 98
    ++frames;
    EXPECT_EQ(economy->amount, 0);
    EXPECT_EQ(placer->task->state, TimedTask::kQueued);
    manager->Advance(0.1f);
    ++frames;
    EXPECT_EQ(placer->task->state, TimedTask::kRunning);
    while (placer->task->state != TimedTask::kIdle && frames < 200)
    {
        EXPECT_TRUE(SiteOf(home, 0)->IsFree());
        manager->Advance(0.1f);
        ++frames;
    }
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 122);
    EXPECT_NE(OccupantOf(SiteOf(home, 0)), nullptr);
    EXPECT_FALSE(reservations->IsReserved(SiteOf(home, 0)));
}

TEST_F(SitePlacementTest, AModuleWithoutItsProductOrSideStaysIdle)
{
    factory->prefabs = osk::NewArray(TunedBehaviour::GetClass(), 0);
    DefencePlacer* placer = MakeDefencePlacer();
    EXPECT_FALSE(placer->IsReady());
    economy->amount = 100;
    placer->OnTick(94, manager);
    EXPECT_EQ(economy->amount, 100);
    ::GameObject& stray = *MakeGameObject("Stray");
    SetTag(stray, "Respawn");
    auto* lost = AddGame<PlacerBot>(stray, "PlacerBot");
    lost->Start();
    EXPECT_FALSE(lost->IsReady());
}
} // namespace
