// The buyer bots: the mech buyer's choice of design by resolved rating above a limit that rises
// with the side's used share, or its seeded weighted draw among those designs, its payment when it decides and its order when its task finishes;
// the clocked buyer that never buys; and the research buyer's watch of its side's upgrade
// structure, its tick schedule and the order in which it starts items.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Game/Battle/Bots/BotDirector.h"
#include "Game/Battle/Bots/ClockedBuyerBot.h"
#include "Game/Battle/Bots/MechBuyerBot.h"
#include "Game/Battle/Bots/PlacerBot.h"
#include "Game/Battle/Bots/ResearchBuyerBot.h"
#include "Game/Battle/Bots/TechPlan.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Tests/Fixtures/EconomyBotFixture.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Spawning/MechOrder.h"
#include "Game/Units/Structures/ResearchStructure.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace gametests
{
// GameTests.LedgerResources: a side's resources whose spending and income log "spend <cost>"
// (with " test" for a test) and "add <points>", as the player's own resources add their displays
// to both: the bots must reach an override like this one.
struct LedgerResources : Game::SideResources
{
    OSK_CLASS(Game::SideResources);
    bool TrySpend(int32_t cost, bool testOnly)
    {
        Log().push_back("spend " + std::to_string(cost) + (testOnly ? " test" : ""));
        return Game::SideResources::TrySpend(cost, testOnly);
    }
    void Add(int32_t points)
    {
        Log().push_back("add " + std::to_string(points));
        Game::SideResources::Add(points);
    }
};

OSK_DEFINE_CLASS(LedgerResources, kImageName, kNamespace)
{
    OSK_METHOD(TrySpend, "cost", "testOnly", osk::kVirtual);
    OSK_METHOD(Add, "points", osk::kVirtual);
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::MechBuyerBot;
using Game::MechDesign;
using Game::MechPart;
using Game::TimedTask;
using te::Vector3;
using Lines = std::vector<std::string>;

class MechBuyerTest : public EconomyBotTest
{
protected:
    void SetUp() override
    {
        EconomyBotTest::SetUp();
        ::GameObject& object = *MakeGameObject("MechFactory");
        SetTag(object, "Player");
        mechFactory = AddGame<Game::MechFactory>(object, "MechFactory");
        mechFactory->team = blue;
        mechFactory->spawner = AddGame<Game::MechProductionLine>(*MakeGameObject("Line"), "MechProductionLine");
        mechFactory->partsA = osk::NewArray(MechPart::GetClass(), 0);
        mechFactory->partsB = osk::NewArray(MechPart::GetClass(), 0);
        economy->factory = mechFactory;
        economy->amount = 300;
    }
    // A researched part of the first (A) or second catalogue at the next index.
    MechPart* Part(bool first, float rating, int32_t cost, bool researched = true)
    {
        osk::Ref<osk::Array>& catalogue = first ? mechFactory->partsA : mechFactory->partsB;
        const uint64_t count = catalogue->length;
        auto* part = AddGame<MechPart>(*MakeGameObject(first ? "PartA" : "PartB"), "MechPart");
        part->catalogueIndex = static_cast<int32_t>(count);
        part->rating = rating;
        part->cost = cost;
        osk::Array* grown = osk::NewArray(MechPart::GetClass(), count + 1);
        for (uint64_t i = 0; i < count; ++i)
            osk::SetArrayElement(grown, i, osk::ArrayElements<MechPart*>(catalogue.Get())[i]);
        osk::SetArrayElement(grown, count, part);
        catalogue = grown;
        if (researched)
            Research(part);
        return part;
    }
    void Research(MechPart* part) { registry->GetOrCreateResearch(part)->state = Game::ResearchState::Done; }
    MechBuyerBot* MakeBuyer(std::initializer_list<std::pair<int32_t, int32_t>> designs)
    {
        auto* buyer = MakeModule<MechBuyerBot>("MechBuyerBot");
        buyer->Start();
        for (auto [a, b] : designs)
        {
            auto* design = static_cast<MechDesign*>(osk::AllocateObject(MechDesign::GetClass()));
            design->partA = a;
            design->partB = b;
            osk::ListAdd(buyer->designs, &design);
        }
        return buyer;
    }
    int32_t Chosen(MechBuyerBot* buyer)
    {
        MechDesign* design = buyer->ChooseDesign();
        for (int32_t i = 0; design != nullptr && i < buyer->designs->size; ++i)
            if (*static_cast<MechDesign**>(osk::ListElementAddress(buyer->designs, i)) == design)
                return i;
        return -1;
    }

    Game::MechFactory* mechFactory = nullptr;
};

// Designs by their part ratings: 0 = 3.5 + 3.5, 1 = 3.0 + 4.0, 2 = 4.0 + 4.0 (cost 240);
// used share 0.5 of the cap, so the limit is min(slope / 2, cap).
TEST_F(MechBuyerTest, TheBestResearchedAffordableDesignAboveTheLimitIsChosen)
{
    Part(true, 3.5f, 30);
    Part(true, 3.0f, 30);
    Part(true, 4.0f, 120);
    Part(false, 3.5f, 30);
    Part(false, 4.0f, 30);
    Part(false, 4.0f, 120);
    MechBuyerBot* buyer = MakeBuyer({{0, 0}, {1, 1}, {2, 2}});
    blue->strength = 10;
    struct Case
    {
        const char* what;
        float slope;
        float cap;
        int32_t money;
        int expected;
    };
    const Case cases[] = {
        {"equal ratings: the first", 10.0f, 6.0f, 100, 0},
        {"a rating at the limit is not above it", 14.0f, 100.0f, 100, -1},
        {"the cap holds the limit down", 14.0f, 6.9f, 100, 0},
        {"the highest rating when affordable", 10.0f, 6.0f, 240, 2},
        {"at 7.9 only the highest beats the limit", 15.8f, 100.0f, 240, 2},
        {"nothing above the limit", 20.0f, 100.0f, 300, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        buyer->thresholds = Thresholds(c.slope, c.cap);
        economy->amount = c.money;
        EXPECT_EQ(Chosen(buyer), c.expected);
    }
    buyer->thresholds = nullptr;
    EXPECT_EQ(Chosen(buyer), -1);
}

TEST_F(MechBuyerTest, ADesignNeedsBothPartsResearchedAndRoomForItsStrength)
{
    MechPart* weak = Part(true, 1.0f, 30);
    MechPart* plain = Part(true, 2.0f, 30, false);
    MechPart* better = Part(true, 5.0f, 30);
    plain->upgradedVersion = better;
    Part(false, 1.0f, 30);
    MechBuyerBot* buyer = MakeBuyer({{0, 0}, {1, 0}});
    buyer->thresholds = Thresholds(0.0f, 0.0f);
    registry->Unlock(plain);
    // The unresearched part stays out even though its upgraded variant is researched and better.
    EXPECT_EQ(Chosen(buyer), 0);
    Research(plain);
    EXPECT_EQ(Chosen(buyer), 1);
    EXPECT_FLOAT_EQ(buyer->ResolvedRating(buyer->factory->GetPartB(0), plain), 6.0f);
    EXPECT_EQ(buyer->ResolvedIndexA(1), 2);
    EXPECT_EQ(buyer->ResolvedIndexA(0), 0);
    // Strength 1 each (cost 60): no free supply, no mech.
    blue->strength = 20;
    EXPECT_EQ(Chosen(buyer), -1);
    blue->strength = 19;
    EXPECT_EQ(Chosen(buyer), 1);
    (void)weak;
}

// A side whose unit cap is 0 has no share of it: the limit is finite and a mech that fits is
// still chosen; with no free supply nothing is.
TEST_F(MechBuyerTest, AUnitCapOfZeroGivesAFiniteLimit)
{
    Part(true, 1.0f, 0);
    Part(false, 1.0f, 0);
    MechBuyerBot* buyer = MakeBuyer({{0, 0}});
    buyer->thresholds = Thresholds(10.0f, 5.0f);
    economy->supplyLimit = 0;
    blue->strength = 3;
    EXPECT_EQ(Chosen(buyer), -1); // free supply -3
    blue->strength = 0;
    EXPECT_EQ(Chosen(buyer), 0); // limit min(0, 5) = 0 < 2
}

TEST_F(MechBuyerTest, TheBuyerPaysWhenItDecidesAndOrdersWhenItsTaskFinishes)
{
    MechPart* base = Part(true, 2.0f, 50);
    Part(true, 3.0f, 50);
    base->upgradedVersion = osk::ArrayElements<MechPart*>(mechFactory->partsA.Get())[1];
    registry->Unlock(base);
    Part(false, 2.0f, 40);
    MechBuyerBot* buyer = MakeBuyer({{0, 0}});
    buyer->thresholds = Thresholds(0.0f, 0.0f);
    economy->amount = 100;
    buyer->OnTick(21, manager);
    EXPECT_EQ(economy->amount, 100);
    buyer->OnTick(40, manager);
    EXPECT_EQ(economy->amount, 10);
    EXPECT_EQ(buyer->task->state, TimedTask::kQueued);
    EXPECT_EQ(mechFactory->GetOrderCount(), 0);
    economy->amount = 100;
    buyer->OnTick(60, manager); // pending: no second purchase
    EXPECT_EQ(economy->amount, 100);
    FinishTask();
    ASSERT_EQ(mechFactory->GetOrderCount(), 1);
    auto* order = static_cast<Game::MechOrder*>(osk::ListElementAddress(mechFactory->orders, 0));
    EXPECT_EQ(order->partA, 1); // the unlocked upgrade
    EXPECT_EQ(order->partB, 0);
    EXPECT_TRUE(order->sequential);
    // Unaffordable: nothing spent, nothing queued.
    economy->amount = 89;
    buyer->OnTick(80, manager);
    EXPECT_EQ(economy->amount, 89);
    EXPECT_EQ(buyer->task->state, TimedTask::kIdle);
}

// The bots pay and are refunded through the side's resources' own operations, so a side whose
// resources override them (the player's, with their displays and income total) keeps them.
TEST_F(MechBuyerTest, TheBotsSpendAndRefundThroughTheResourcesOverrides)
{
    auto* ledger = AddTestScript<gametests::LedgerResources>(*MakeGameObject("Ledger"), "LedgerResources");
    ledger->cap = 1000;
    ledger->amount = 500;
    ledger->supplyLimit = 20;
    ledger->team = blue;
    ledger->factory = mechFactory;
    gametests::TakeLog();

    int32_t saved = 10;
    EXPECT_TRUE(Game::PayWithSavings(ledger, 50, saved));
    Game::PayInstalment(ledger, 20, saved);
    auto* prefab = MakeStructure<Game::TunedBehaviour>("TunedBehaviour", "Depot", "Player", false);
    prefab->cost = 30;
    EXPECT_FALSE(Game::PlaceOrRefund(osk::NewString("Player"), nullptr, prefab, nullptr, ledger, nullptr));
    EXPECT_EQ(gametests::TakeLog(), (Lines{"spend 40", "spend 20", "add 30"}));
    EXPECT_EQ(ledger->GetAmount(), 470);

    Part(true, 2.0f, 50);
    Part(false, 2.0f, 40);
    MechBuyerBot* buyer = MakeBuyer({{0, 0}});
    buyer->thresholds = Thresholds(0.0f, 0.0f);
    buyer->economy = ledger;
    buyer->OnTick(40, manager);
    const Lines log = gametests::TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "spend 90"), log.end());
    EXPECT_EQ(ledger->GetAmount(), 380);
}

// A drawing buyer (fresh weight above 0) spreads one seed's purchases over every design it may
// buy, where the best-rated design wins every comparison without it; a drawn design it cannot
// pay yet is saved for rather than swapped for a cheaper one.
TEST_F(MechBuyerTest, ADrawingBuyerSpreadsItsPurchasesOverTheDesignsForOneSeed)
{
    Part(true, 1.0f, 30);
    Part(true, 1.6f, 45);
    Part(false, 1.0f, 30);
    Part(false, 1.6f, 45);
    economy->supplyLimit = 200;
    struct Case
    {
        const char* what;
        float freshWeight;
        int32_t fewestPerDesign;
        int32_t mostPerDesign;
    };
    const Case cases[] = {
        {"the best design every time", 0.0f, 0, 12},
        {"drawn: every design, none more than half", 3.0f, 1, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        te::Random::InitState(7);
        mechFactory->orders = nullptr;
        mechFactory->queuedStrength = 0;
        MechBuyerBot* buyer = MakeBuyer({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        buyer->thresholds = Thresholds(0.0f, 0.0f);
        buyer->freshWeight = c.freshWeight;
        std::vector<int32_t> perDesign(4, 0);
        for (int32_t k = 1; k <= 12; ++k)
        {
            economy->amount = 300;
            buyer->OnTick(20 * k, manager);
            FinishTask();
        }
        ASSERT_EQ(mechFactory->GetOrderCount(), 12);
        for (int32_t i = 0; i < 12; ++i)
        {
            auto* order = static_cast<Game::MechOrder*>(osk::ListElementAddress(mechFactory->orders, i));
            ++perDesign[static_cast<size_t>(order->partA + 2 * order->partB)];
        }
        if (c.freshWeight <= 0.0f)
        {
            EXPECT_EQ(perDesign[3], 12);
        }
        EXPECT_GE(*std::min_element(perDesign.begin(), perDesign.end()), c.fewestPerDesign);
        EXPECT_LE(*std::max_element(perDesign.begin(), perDesign.end()), c.mostPerDesign);
    }

    // Short of the drawn design's price: nothing is bought, and the same design once it is paid.
    te::Random::InitState(7);
    MechBuyerBot* saver = MakeBuyer({{0, 0}, {1, 1}});
    saver->thresholds = Thresholds(0.0f, 0.0f);
    saver->freshWeight = 3.0f;
    economy->amount = 300;
    MechDesign* drawn = saver->ChooseDesign();
    ASSERT_NE(drawn, nullptr);
    const int32_t price = mechFactory->GetDesignCost(drawn->partA, drawn->partB);
    for (int32_t money : {price - 1, 0, price - 1})
    {
        economy->amount = money;
        EXPECT_EQ(saver->ChooseDesign(), nullptr);
    }
    economy->amount = price;
    EXPECT_EQ(saver->ChooseDesign(), drawn);
}

// A side that lost the structure researching its mechs' chassis can field no mech: its plan puts
// that structure at the front of the placers' list, ahead of a workshop that keeps falling and
// would otherwise take every site that frees up, also when no extra is left to release for it.
TEST_F(MechBuyerTest, APlanWhoseSideCannotFieldAMechPutsTheStructureResearchingTheMissingPartFirst)
{
    MechPart* chassis = Part(true, 1.0f, 50);
    Part(false, 1.0f, 50);
    MechBuyerBot* buyer = MakeBuyer({{0, 0}});
    auto* headquarters = Product<Game::ResearchStructure>("ResearchStructure", "Headquarters", 40, 250);
    headquarters->researchSubject = chassis;
    Product<Game::TunedBehaviour>("TunedBehaviour", "Workshop", 30, 70);
    Product<Game::TunedBehaviour>("TunedBehaviour", "Lab", 20, 100);
    auto* placer = MakeModule<Game::PlacerBot>("PlacerBot");
    placer->Start();
    auto* director = MakeModule<Game::BotDirector>("BotDirector");
    director->buyer = buyer;
    director->placer = placer;
    ::GameObject& planObject = *MakeGameObject("Plan");
    auto* plan = AddGame<Game::TechPlan>(planObject, "TechPlan");
    plan->lineA = ArrayOf(osk::Corlib().int32, std::vector<int32_t>{30});
    plan->lineB = ArrayOf(osk::Corlib().int32, std::vector<int32_t>{20, 40});
    plan->extras = ArrayOf(osk::Corlib().int32, std::vector<int32_t>{20});
    plan->mode = 1;
    plan->products = osk::NewList(Game::TechPlan::IntListClass());
    for (int32_t id : {30, 20, 40})
        osk::ListAdd(plan->products, &id);
    auto products = [plan]
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < plan->products->size; ++i)
            ids.push_back(*static_cast<int32_t*>(osk::ListElementAddress(plan->products, i)));
        return ids;
    };
    // While the chassis is researched the list stays as it is.
    ASSERT_TRUE(buyer->HasResearchedDesign());
    plan->Update(director, 0.0f);
    EXPECT_EQ(products(), (std::vector<int32_t>{30, 20, 40}));
    // The headquarters fell: its research is gone and no design can be fielded.
    registry->GetOrCreateResearch(chassis)->Reset();
    ASSERT_FALSE(buyer->HasResearchedDesign());
    EXPECT_TRUE(buyer->UsesPart(chassis));
    EXPECT_EQ(plan->RestoringProduct(director), 40);
    plan->Update(director, 0.0f);
    const std::vector<int32_t> after = products();
    EXPECT_EQ(after.front(), 40);
    EXPECT_EQ(std::count(after.begin(), after.end(), 40), 1);
    // Again: it stays first, once.
    plan->Update(director, 0.0f);
    EXPECT_EQ(products(), (std::vector<int32_t>{40, 30, 20}));
}

TEST_F(MechBuyerTest, TheClockedBuyerKeepsItsClockAndNeverBuys)
{
    Part(true, 2.0f, 10);
    Part(false, 2.0f, 10);
    auto* buyer = MakeModule<Game::ClockedBuyerBot>("ClockedBuyerBot");
    buyer->Start();
    ASSERT_TRUE(buyer->IsReady());
    for (int32_t tick = 0; tick <= 100; tick += 20)
        buyer->OnTick(tick, manager);
    EXPECT_EQ(economy->amount, 300);
    EXPECT_EQ(buyer->task->state, TimedTask::kIdle);
    EXPECT_EQ(buyer->ChooseDesign(), nullptr);
    buyer->clock = 4.0f;
    buyer->ResetClock();
    EXPECT_FLOAT_EQ(buyer->clock, 0.0f);
}

class ResearchBuyerTest : public EconomyBotTest
{
protected:
    void SetUp() override
    {
        EconomyBotTest::SetUp();
        buyer = MakeModule<Game::ResearchBuyerBot>("ResearchBuyerBot");
        buyer->Start();
        lab = MakeLab("Lab");
        buyer->OnUnitSpawned(factory, lab);
    }
    Game::UpgradeStructure* MakeLab(const char* name)
    {
        auto* made = MakeStructure<Game::UpgradeStructure>("UpgradeStructure", name);
        made->running = true;
        for (osk::Ref<osk::ListObject>* list : {&made->unlocks0, &made->unlocks1})
            if (*list == nullptr)
                *list = osk::NewList(Game::UpgradeStructure::UnlockListClass());
        if (made->runningItems == nullptr)
            made->runningItems = osk::NewList(Game::UpgradeStructure::ItemListClass());
        return made;
    }
    // An unlock of a component whose prerequisite is researched (or not) at the price.
    Game::UnlockItem* Unlock(osk::ListObject* list, int32_t price, bool researched = true)
    {
        Game::UnlockItem* item = Game::UnlockItem::New();
        auto* target = AddGame<MechPart>(*MakeGameObject("Target"), "MechPart");
        item->unlockTarget = target;
        item->price = price;
        if (researched)
            registry->GetOrCreateResearch(target)->state = Game::ResearchState::Done;
        osk::ListAdd(list, &item);
        return item;
    }
    Game::LevelUpgradeItem* Level(int32_t level, int32_t maxLevel, int32_t price, float progress = 1.0f)
    {
        Game::LevelUpgradeItem* item = Game::LevelUpgradeItem::New();
        item->level = level;
        item->maxLevel = maxLevel;
        item->progress = progress;
        item->levelPrices = osk::NewArray(osk::Corlib().int32, level + 1);
        osk::ArrayElements<int32_t>(item->levelPrices.Get())[level] = price;
        const uint64_t count = lab->levelUpgrades != nullptr ? lab->levelUpgrades->length : 0;
        osk::Array* grown = osk::NewArray(Game::LevelUpgradeItem::GetClass(), count + 1);
        for (uint64_t i = 0; i < count; ++i)
            osk::SetArrayElement(grown, i, osk::ArrayElements<Game::LevelUpgradeItem*>(lab->levelUpgrades.Get())[i]);
        osk::SetArrayElement(grown, count, item);
        lab->levelUpgrades = grown;
        return item;
    }
    bool Running(Game::UpgradeItem* item)
    {
        for (int32_t i = 0; i < lab->runningItems->size; ++i)
            if (*static_cast<Game::UpgradeItem**>(osk::ListElementAddress(lab->runningItems, i)) == item)
                return true;
        return false;
    }

    Game::ResearchBuyerBot* buyer = nullptr;
    Game::UpgradeStructure* lab = nullptr;
};

TEST_F(ResearchBuyerTest, ItActsOnTicksSevenShortOfEveryTwoHundredthWhileItsStructureRuns)
{
    for (int i = 0; i < 4; ++i)
        Unlock(lab->unlocks1, 10);
    economy->amount = 100;
    for (int32_t tick : {0, 7, 192, 194, 200, 207})
        buyer->OnTick(tick, manager);
    EXPECT_EQ(economy->amount, 100);
    for (int32_t tick : {193, 393, 593})
        buyer->OnTick(tick, manager);
    EXPECT_EQ(economy->amount, 70);
    lab->running = false;
    buyer->OnTick(793, manager);
    EXPECT_EQ(economy->amount, 70);
}

TEST_F(ResearchBuyerTest, TheLatestOpenUnlockComesFirstAndAnUnaffordableOneEndsTheTick)
{
    Game::UnlockItem* first = Unlock(lab->unlocks1, 10);
    Game::UnlockItem* blocked = Unlock(lab->unlocks1, 10, false);
    Game::UnlockItem* expensive = Unlock(lab->unlocks1, 50);
    Game::UnlockItem* fallback = Unlock(lab->unlocks0, 5);
    Game::LevelUpgradeItem* level = Level(0, 3, 5);
    economy->amount = 40;
    buyer->OnTick(193, manager);
    EXPECT_EQ(economy->amount, 40); // the candidate costs 50: nothing else is tried
    EXPECT_FALSE(Running(fallback));
    economy->amount = 65;
    buyer->OnTick(393, manager);
    EXPECT_TRUE(Running(expensive));
    buyer->OnTick(593, manager);
    EXPECT_TRUE(Running(first)); // the unresearched one is passed over
    EXPECT_FALSE(Running(blocked));
    buyer->OnTick(793, manager);
    EXPECT_TRUE(Running(fallback));
    EXPECT_EQ(economy->amount, 0);
    EXPECT_FALSE(Running(level));
}

TEST_F(ResearchBuyerTest, LevelUpgradesItCannotPayArePassedOver)
{
    Game::LevelUpgradeItem* maxed = Level(3, 3, 1);
    Game::LevelUpgradeItem* busy = Level(0, 3, 1, 0.5f);
    Game::LevelUpgradeItem* dear = Level(1, 3, 80);
    Game::LevelUpgradeItem* cheap = Level(1, 3, 20);
    Game::LevelUpgradeItem* next = Level(0, 3, 10);
    economy->amount = 30;
    buyer->OnTick(193, manager);
    EXPECT_TRUE(Running(cheap));
    EXPECT_FALSE(Running(next)); // one item a tick
    EXPECT_EQ(economy->amount, 10);
    for (Game::LevelUpgradeItem* item : {maxed, busy, dear})
        EXPECT_FALSE(Running(item));
}

TEST_F(ResearchBuyerTest, ItWatchesOneUpgradeStructureUntilItLeavesPlay)
{
    Game::UpgradeStructure* second = MakeLab("SecondLab");
    buyer->OnUnitSpawned(factory, second);
    EXPECT_EQ(buyer->watched, lab);
    buyer->OnUnitSpawned(factory, MakeStructure<Game::TunedBehaviour>("TunedBehaviour", "Wall"));
    EXPECT_EQ(buyer->watched, lab);
    Kill(lab);
    EXPECT_EQ(buyer->watched, nullptr);
    Unlock(second->unlocks1, 10);
    economy->amount = 50;
    buyer->OnTick(193, manager);
    EXPECT_EQ(economy->amount, 50);
    buyer->OnUnitSpawned(factory, second);
    EXPECT_EQ(buyer->watched, second);
}
} // namespace
