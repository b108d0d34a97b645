// The bot modules that build a side's economy: the deposits each serves through its nearest area,
// the collector room an area has for a deposit, the collector placer's and the builder's
// instalments, the builder's tiered products and its resource signal to the commander, and the
// settings both hand to the collectors the factory places.
#include <gtest/gtest.h>
#include "Game/Battle/Bots/BuilderBot.h"
#include "Game/Battle/Bots/CollectorPlacer.h"
#include "Game/Battle/Bots/IResourceSignal.h"
#include "Game/Battle/Bots/ResourceIndex.h"
#include "Game/Tests/Fixtures/EconomyBotFixture.h"
#include "Game/Units/Structures/CollectorStructure.h"
#include "Game/Units/Structures/TieredStructure.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::BuilderBot;
using Game::CollectorPlacer;
using Game::ControlArea;
using Game::TimedTask;
using Game::TunedBehaviour;
using te::Vector3;

class ResourceBuilderTest : public EconomyBotTest
{
protected:
    void SetUp() override
    {
        EconomyBotTest::SetUp();
        collector = Product<Game::CollectorStructure>("CollectorStructure", "Collector",
                                                      Game::UnitFactory::kCollectorProduct, 100);
    }
    CollectorPlacer* MakeCollectorPlacer()
    {
        reservations->Start();
        auto* placer = MakeModule<CollectorPlacer>("CollectorPlacer");
        placer->Start();
        return placer;
    }
    BuilderBot* MakeBuilder(Game::IProductSource* source)
    {
        auto* builder = MakeModule<BuilderBot>("BuilderBot");
        builder->Start();
        builder->productSource = source;
        return builder;
    }
    void Stand(TunedBehaviour* prefab, Game::BuildSite* site)
    {
        ASSERT_TRUE(factory->SpawnUnit(prefab->productId, site, 0));
    }

    Game::CollectorStructure* collector = nullptr;
};

// m collectors stand in the area (limit 2): room for another while fullness x per point > m,
// and none at the limit.
TEST_F(ResourceBuilderTest, AnAreaTakesAnotherCollectorWhileItsDepositHoldsEnoughForOne)
{
    ControlArea* home = Area("Home", Vector3{}, 3);
    const struct
    {
        int standing;
        float fullness;
        int32_t perPoint;
        bool takes;
    } cases[] = {
        {0, 0.01f, 2, true}, {0, 0.0f, 2, false}, {0, 1.0f, 1, true},  {1, 0.6f, 2, true},
        {1, 0.5f, 2, false}, {1, 1.0f, 1, false}, {2, 1.0f, 2, false}, {2, 1.0f, 5, false},
    };
    int standing = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.standing << " standing, fullness " << c.fullness << ", " << c.perPoint
                                        << " per point");
        while (standing < c.standing)
            Stand(collector, SiteOf(home, standing++));
        EXPECT_EQ(Game::CanTakeCollector(home, collector, c.fullness, c.perPoint), c.takes);
    }
    home->structureLimit = 3;
    EXPECT_TRUE(Game::CanTakeCollector(home, collector, 1.0f, 5));
}

TEST_F(ResourceBuilderTest, EachDepositBelongsToItsNearestAreaAndOnlyOwnOnesCount)
{
    ControlArea* home = Area("Home", Vector3{}, 1);
    ControlArea* away = Area("Away", Vector3{50.0f, 0.0f, 0.0f}, 1, "Finish");
    Game::ResourceDeposit* near = Deposit(Vector3{10.0f, 0.0f, 0.0f}, 20);
    Game::ResourceDeposit* middle = Deposit(Vector3{24.0f, 0.0f, 0.0f}, 40);
    Game::ResourceDeposit* far = Deposit(Vector3{40.0f, 0.0f, 0.0f}, 100);
    CollectorPlacer* placer = MakeCollectorPlacer();
    EXPECT_EQ(Game::IndexedArea(placer->resourceIndex, near), home);
    EXPECT_EQ(Game::IndexedArea(placer->resourceIndex, middle), home);
    EXPECT_EQ(Game::IndexedArea(placer->resourceIndex, far), away);
    EXPECT_FLOAT_EQ(placer->MeanRemaining(), 0.3f);
    Retag(home, "Finish");
    EXPECT_FLOAT_EQ(placer->MeanRemaining(), 0.0f);
    Retag(away, "Player");
    EXPECT_FLOAT_EQ(placer->MeanRemaining(), 1.0f);
}

// Mean fullness 0.25, base 10: int(4 + 1.0 * int(4.5)) = 8 per deposit that could take a collector.
TEST_F(ResourceBuilderTest, TheCollectorPlacerPaysAnInstalmentPerDepositItCouldServe)
{
    ControlArea* home = Area("Home", Vector3{}, 2);
    Deposit(Vector3{5.0f, 0.0f, 0.0f}, 25);
    CollectorPlacer* placer = MakeCollectorPlacer();
    economy->amount = 50;
    placer->OnTick(98, manager);
    EXPECT_EQ(placer->saved, 8);
    EXPECT_EQ(economy->amount, 42);
    Deposit(Vector3{-6.0f, 0.0f, 0.0f}, 25);
    placer = MakeCollectorPlacer();
    placer->OnTick(98, manager);
    EXPECT_EQ(placer->saved, 16);
    EXPECT_EQ(economy->amount, 26);
    // With savings the rest of the price buys: the site nearest the nearer deposit.
    placer->instalmentScale = 0.0f;
    economy->amount = 84;
    placer->OnTick(198, manager);
    EXPECT_EQ(placer->task->state, TimedTask::kQueued);
    EXPECT_EQ(economy->amount, 0);
    EXPECT_EQ(placer->chosenSite, SiteOf(home, 1));
    EXPECT_EQ(placer->boughtProduct, collector);
    placer->deliveryBonus = 6;
    FinishTask();
    auto* placed = static_cast<Game::CollectorStructure*>(OccupantOf(SiteOf(home, 1)));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->deliveryBonus, 6);
    EXPECT_FALSE(reservations->IsReserved(SiteOf(home, 1)));
}

TEST_F(ResourceBuilderTest, TheCollectorPlacerServesNoEnemyAreaNoExhaustedDepositAndNoContestedArea)
{
    ControlArea* home = Area("Home", Vector3{}, 2);
    Area("Away", Vector3{100.0f, 0.0f, 0.0f}, 2, "Finish");
    Game::ResourceDeposit* own = Deposit(Vector3{5.0f, 0.0f, 0.0f}, 0);
    Deposit(Vector3{95.0f, 0.0f, 0.0f}, 100);
    CollectorPlacer* placer = MakeCollectorPlacer();
    economy->amount = 300;
    placer->OnTick(98, manager);
    EXPECT_EQ(economy->amount, 300);
    own->SetMined(50);
    Game::CombatUnit* raider = Rated(red, Vector3{3.0f, 0.0f, 3.0f}, 1.0f);
    placer->OnTick(198, manager);
    EXPECT_EQ(economy->amount, 300);
    raider->SetPosition(Vector3{30.0f, 0.0f, 0.0f});
    placer->OnTick(298, manager);
    EXPECT_EQ(economy->amount, 200);
    EXPECT_EQ(placer->chosenSite, SiteOf(home, 1));
}

// Two deposits nearest to one own area that has a collector already: with two per point the
// nearer one, at 0.4, leaves no room for a second; the farther one, at 0.6, gets it.
TEST_F(ResourceBuilderTest, ASecondCollectorGoesToADepositHoldingMoreThanHalf)
{
    ControlArea* home = Area("Home", Vector3{}, 3);
    Deposit(Vector3{-3.0f, 0.0f, 0.0f}, 40);
    Deposit(Vector3{8.0f, 0.0f, 0.0f}, 60);
    Stand(collector, SiteOf(home, 0));
    CollectorPlacer* placer = MakeCollectorPlacer();
    economy->amount = 100;
    placer->OnTick(98, manager);
    EXPECT_EQ(placer->chosenSite, SiteOf(home, 2));
    EXPECT_EQ(economy->amount, 0);
    FinishTask();
    EXPECT_EQ(Game::SiteReservations::CountProduct(home, collector), 2);
    // Two standing: the area is at its limit whatever the deposits hold.
    economy->amount = 100;
    placer->OnTick(198, manager);
    EXPECT_EQ(economy->amount, 100);
}

// The builder's collector instalment: int((1 - 0.25) * 10) = 7, up to savings of 200. A product
// purchase it cannot pay costs the whole base of 10 and saves the used share of it: 3 at 0.3.
TEST_F(ResourceBuilderTest, TheBuilderSavesTowardsTheCollectorAndPaysForItsProductSavings)
{
    auto* lab = Product<Game::TieredStructure>("TieredStructure", "Lab", 21, 100);
    lab->tierGroup = 1;
    Area("Home", Vector3{}, 1);
    Deposit(Vector3{5.0f, 0.0f, 0.0f}, 25);
    BuilderBot* builder = MakeBuilder(Products({21}));
    economy->amount = 50;
    blue->strength = 6;
    builder->OnTick(98, manager);
    EXPECT_EQ(builder->collectorSaved, 7);
    EXPECT_EQ(builder->productSaved, 3);
    EXPECT_EQ(economy->amount, 33);
    // Collector savings stop growing at 200; the unaffordable lab costs 10 a check meanwhile.
    collector->cost = 300;
    builder->collectorSaved = 199;
    builder->OnTick(198, manager);
    EXPECT_EQ(builder->collectorSaved, 206);
    EXPECT_EQ(builder->productSaved, 6);
    EXPECT_EQ(economy->amount, 16);
    builder->OnTick(298, manager);
    EXPECT_EQ(builder->collectorSaved, 206);
    EXPECT_EQ(builder->productSaved, 9);
    EXPECT_EQ(economy->amount, 6);
    // Under a cap of 0 no area takes a product: nothing more is paid towards it.
    economy->supplyLimit = 0;
    builder->OnTick(398, manager);
    EXPECT_EQ(builder->productSaved, 9);
    EXPECT_EQ(economy->amount, 6);
    // Savings beyond the price pay it whole and the rest stays saved.
    collector->cost = 100;
    builder->OnTick(498, manager);
    EXPECT_EQ(builder->task->state, TimedTask::kQueued);
    EXPECT_EQ(builder->collectorSaved, 106);
    EXPECT_EQ(economy->amount, 6);
}

TEST_F(ResourceBuilderTest, TheBuilderPlacesACollectorFirstAndSetsItsLoad)
{
    auto* lab = Product<Game::TieredStructure>("TieredStructure", "Lab", 21, 10);
    lab->tierGroup = 1;
    ControlArea* home = Area("Home", Vector3{}, 2);
    Deposit(Vector3{1.2f, 0.0f, 0.0f}, 100);
    BuilderBot* builder = MakeBuilder(Products({21}));
    builder->collectorLoad = 30;
    economy->amount = 100;
    builder->OnTick(98, manager);
    EXPECT_EQ(builder->chosenProduct, collector);
    EXPECT_EQ(builder->chosenSite, SiteOf(home, 1));
    EXPECT_EQ(economy->amount, 0);
    FinishTask();
    auto* placed = static_cast<Game::CollectorStructure*>(OccupantOf(SiteOf(home, 1)));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->harvesterLoad, 30);
    // One collector per point by default: the lab comes next, on the free site.
    economy->amount = 10;
    builder->OnTick(198, manager);
    EXPECT_EQ(builder->chosenProduct, lab);
    EXPECT_EQ(builder->chosenSite, SiteOf(home, 0));
    FinishTask();
    TunedBehaviour* standing = OccupantOf(SiteOf(home, 0));
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(standing)), "Lab");
}

TEST_F(ResourceBuilderTest, TheBuilderBuysOnlyTieredProductsNotSupersededByAStandingOne)
{
    const auto [depot, low, high, other] = MakeProductSet();
    BuilderBot* builder = MakeBuilder(Products({21, 22, 3}));
    EXPECT_FALSE(builder->CanBuy(depot));
    EXPECT_TRUE(builder->CanBuy(low)); // a later tier on the list does not matter here
    registry->RegisterBuilding(high);
    EXPECT_FALSE(builder->CanBuy(low));
    EXPECT_FALSE(builder->CanBuy(high));
    EXPECT_TRUE(builder->CanBuy(other));
    registry->UnregisterBuilding(high);
    registry->RegisterBuilding(low);
    EXPECT_TRUE(builder->CanBuy(high));
}

// The product site: the own area with a free site and the fewest enemies (fewer than the cap);
// its first free site when none is there, else its safest.
TEST_F(ResourceBuilderTest, TheBuilderBuildsWhereTheFewestEnemiesAre)
{
    ControlArea* crowded = Area("Crowded", Vector3{}, 2);
    ControlArea* calm = Area("Calm", Vector3{100.0f, 0.0f, 0.0f}, 2);
    Area("Away", Vector3{200.0f, 0.0f, 0.0f}, 2, "Finish");
    Rated(red, Vector3{1.0f, 0.0f, 1.0f}, 1.0f);
    Rated(red, Vector3{0.0f, 0.0f, -1.0f}, 1.0f);
    Game::CombatUnit* scout = Rated(red, Vector3{101.0f, 0.0f, 0.0f}, 1.0f);
    BuilderBot* builder = MakeBuilder(nullptr);
    EXPECT_EQ(builder->ChooseProductSite(), SiteOf(calm, 0)); // safest: off the scout
    scout->SetPosition(Vector3{500.0f, 0.0f, 0.0f});
    EXPECT_EQ(builder->ChooseProductSite(), SiteOf(calm, 0));
    EXPECT_EQ(builder->FreeSiteCount(), 4);
    economy->supplyLimit = 1; // only areas with no enemy count
    Retag(calm, "Finish");
    EXPECT_EQ(builder->ChooseProductSite(), nullptr);
    economy->supplyLimit = 3;
    EXPECT_NE(builder->ChooseProductSite(), nullptr);
    EXPECT_EQ(builder->FreeSiteCount(), 2);
    (void)crowded;
}

TEST_F(ResourceBuilderTest, TheBuilderAsksForNewGroundWhenAListedProductHasNoFreeSiteOrDepositsRunLow)
{
    TunedBehaviour* depot = Product<TunedBehaviour>("TunedBehaviour", "Depot", 3, 10);
    ControlArea* home = Area("Home", Vector3{}, 1);
    Game::ResourceDeposit* deposit = Deposit(Vector3{5.0f, 0.0f, 0.0f}, 100);
    BuilderBot* builder = MakeBuilder(Products({7, 3}));
    auto* signal = static_cast<Game::IResourceSignal*>(osk::IsInstance(builder, Game::IResourceSignal::GetClass()));
    ASSERT_NE(signal, nullptr);
    // The commander finds it on the builder's object, as its signal source.
    EXPECT_EQ(te::GameObject::GetComponent<Game::IResourceSignal>(te::Component::get_gameObject(builder)), signal);
    const auto asks = [&] { return osk::CallVirtual<&Game::IResourceSignal::NeedsResources>(signal); };
    EXPECT_FALSE(asks()); // missing, but a site is free, and the deposit is full
    Stand(collector, SiteOf(home, 0));
    EXPECT_TRUE(asks()); // missing and no free site, however full the deposit
    registry->RegisterBuilding(depot);
    EXPECT_FALSE(asks());
    deposit->SetMined(75);
    EXPECT_TRUE(asks()); // 0.25 < 0.3
    deposit->SetMined(70);
    EXPECT_FALSE(asks());
}
} // namespace
