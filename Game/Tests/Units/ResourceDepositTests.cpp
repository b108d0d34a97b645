// Resource deposits and harvesting: fullness and the fill row, mining points in turn, depletion
// hidden while unseen, the harvest order's choice of deposit and its four-state trip, and the
// income relay that credits a spawner's harvesters.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Interface/Widgets/UiFillBar.h"
#include "Game/Tests/Fixtures/GameNavigationFixture.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Structures/CollectorStructure.h"
#include "Game/Units/Structures/HarvestIncomeRelay.h"
#include "Game/Units/Orders/HarvestOrder.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Units/Spawning/UnitSpawner.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::ResourceDeposit;
using te::Vector3;
typedef std::vector<std::string> Lines;

class ResourceDepositTest : public StructureTest
{
protected:
    // Builds a deposit with the given capacity and number of fill bars. Zero bars gives an empty
    // array, not a null one, for tests that look only at amounts or positions.
    ResourceDeposit* MakeDeposit(int32_t capacity, int fills)
    {
        ::GameObject& object = *MakeGameObject("Deposit");
        // The object is inactive while the component is added and its fields are set, so the
        // deposit's start-up code first runs on activation below, with capacity and bars in place.
        te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
        auto* deposit = AddGame<ResourceDeposit>(object, "ResourceDeposit");
        deposit->capacity = capacity;
        deposit->fillElements = osk::NewArray(Game::UiFillBar::GetClass(), fills);
        for (int i = 0; i < fills; ++i)
            osk::SetArrayElement(deposit->fillElements, i,
                                 AddGame<Game::UiFillBar>(*MakeGameObject("Fill"), "UiFillBar"));
        te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
        return deposit;
    }
    static std::vector<float> Fills(ResourceDeposit* deposit)
    {
        std::vector<float> fills;
        for (uint64_t i = 0; i < deposit->fillElements->length; ++i)
            fills.push_back(osk::ArrayElements<Game::UiFillBar*>(deposit->fillElements)[i]->fill);
        return fills;
    }
    // Compares the bars with a small tolerance, since a partial fill comes out of float
    // arithmetic: 0.6 of four bars is 2.4, and taking off the two full ones leaves only about 0.4.
    static void ExpectFills(ResourceDeposit* deposit, std::vector<float> expected)
    {
        const std::vector<float> fills = Fills(deposit);
        // A size mismatch ends this helper before the loop could read past the shorter list. It
        // returns from the helper alone; the calling test goes on.
        ASSERT_EQ(fills.size(), expected.size());
        for (size_t i = 0; i < fills.size(); ++i)
            EXPECT_NEAR(fills[i], expected[i], 1e-5f) << "element " << i;
    }
};

TEST_F(ResourceDepositTest, FullnessAndRemainingFollowWhatWasMined)
{
    ResourceDeposit* deposit = MakeDeposit(100, 0);
    // Fullness is the unmined share, held at 0 from below, while the remaining amount is not
    // clamped. With 120 mined out of 100 the share would be -0.2 and reads 0, but the remainder
    // reads -20. Harvesting relies on this, as a load may take more than is left.
    const struct
    {
        int32_t mined;
        float fullness;
        int32_t remaining;
    } cases[] = {{0, 1.0f, 100}, {25, 0.75f, 75}, {100, 0.0f, 0}, {120, 0.0f, -20}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mined);
        deposit->SetMined(c.mined);
        EXPECT_FLOAT_EQ(deposit->GetFullness(), c.fullness);
        EXPECT_EQ(deposit->GetRemaining(), c.remaining);
    }
    deposit->capacity = 0; // holds nothing: empty, not a division by zero
    EXPECT_FLOAT_EQ(deposit->GetFullness(), 0.0f);
}

// The fraction is spread over the row from the first bar: times the number of bars, whole units
// fill bars and the rest goes to the next one. For 0.125 and four bars that is 0.5, so the first
// is half full and the others are empty.
TEST_F(ResourceDepositTest, TheFillRowFillsOneElementAfterAnother)
{
    ResourceDeposit* deposit = MakeDeposit(100, 4);
    const struct
    {
        float x;
        std::vector<float> fills;
    } cases[] = {
        {0.6f, {1.0f, 1.0f, 0.4f, 0.0f}},
        {1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0.125f, {0.5f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        // ShowFill draws the fraction it is given. Nothing has been mined here, so the bars can
        // differ from the deposit's real fullness.
        deposit->ShowFill(c.x);
        ExpectFills(deposit, c.fills);
    }
}

TEST_F(ResourceDepositTest, MiningPointsAreHandedOutInTurn)
{
    ResourceDeposit* deposit = MakeDeposit(100, 0);
    deposit->miningPoints = osk::NewArray(te::Transform::GetClass(), 3);
    for (int i = 0; i < 3; ++i)
    {
        te::Transform* point = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Point")));
        // Each point's x is its own index, so the x values collected below tell which point was
        // handed out.
        te::Transform::set_position(point, Vector3{static_cast<float>(i), 0.0f, 0.0f});
        osk::SetArrayElement(deposit->miningPoints, i, point);
    }
    std::vector<float> xs;
    // Five requests on three points show the turn wrapping round: after index 2 comes index 0
    // again.
    for (int i = 0; i < 5; ++i)
        xs.push_back(deposit->NextMiningPoint().x);
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 1.0f, 2.0f, 0.0f, 1.0f}));
}

// The editor draws a deposit's mining points: the engine finds its gizmo message by name, and a
// deposit without points, or with an empty one, draws what it has without an error.
TEST_F(ResourceDepositTest, TheMiningPointsAreDrawnAsGizmos)
{
    ResourceDeposit* deposit = MakeDeposit(100, 0);
    // The method is called by name and not from C++ code, so it must be present in the class's
    // reflection data. Both public and non-public methods are accepted.
    EXPECT_NE(osk::FindMethod(deposit->klass, "OnDrawGizmos",
                              osk::kBindingInstance | osk::kBindingPublic | osk::kBindingNonPublic, nullptr),
              nullptr);
    // Capturing starts before the first draw, so an error from either call would show up in the
    // text checked at the end.
    LogCapture capture;
    deposit->OnDrawGizmos();
    // Slot 0 stays null and slot 1 holds a point, so drawing has to step over the empty entry and
    // carry on.
    deposit->miningPoints = osk::NewArray(te::Transform::GetClass(), 2);
    osk::SetArrayElement(deposit->miningPoints, 1,
                         te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Point"))));
    deposit->OnDrawGizmos();
    EXPECT_TRUE(capture.Text().empty());
}

// Hiding is on by default; the second deposit turns it off. A hidden deposit keeps its old row
// until it lies in a seen area, whereas an open one redraws as soon as it is mined.
TEST_F(ResourceDepositTest, DepletionShowsOnlyWhereTheDepositIsSeenWhenHidden)
{
    ResourceDeposit* hidden = MakeDeposit(100, 2);
    hidden->SetPosition(Vector3{10.0f, 0.0f, 0.0f});
    hidden->Mine(50);
    RunFrames(10);
    ExpectFills(hidden, {1.0f, 1.0f}); // unseen: full
    AddGame<Game::AreaSet>(*MakeGameObject("Areas"), "AreaSet");
    auto* area = AddGame<Game::FixedAreaSource>(*MakeGameObject("Area"), "FixedAreaSource");
    // The area sits at the origin with radius 2. The deposit, so far at x 10, is moved to x 0.5
    // and comes inside it; half of its 100 is mined, so one of its two bars is left.
    area->radius = 2.0f;
    area->Register();
    hidden->SetPosition(Vector3{0.5f, 0.0f, 0.0f});
    RunFrames(10);
    ExpectFills(hidden, {1.0f, 0.0f});

    ResourceDeposit* open = MakeDeposit(100, 2);
    open->hideDepletionWhileUnseen = false;
    open->SetPosition(Vector3{10.0f, 0.0f, 0.0f});
    // The first frame must pass before mining, so that the full row drawn at the start is not
    // mixed up with the change made by Mine.
    RunFrame(); // starts: shows its fullness
    ExpectFills(open, {1.0f, 1.0f});
    // With 25 of 100 left, two bars share 0.5: the first is half full and the second empty.
    open->Mine(75);
    ExpectFills(open, {0.5f, 0.0f}); // at once, wherever it is
    // Puts the row out of step with the 25 that are left. If the periodic check redrew this
    // deposit from its mined amount, the bars would drop again within the next 20 frames.
    open->ShowFill(1.0f);
    RunFrames(20);
    ExpectFills(open, {1.0f, 1.0f}); // the seen check leaves it alone
}

TEST_F(ResourceDepositTest, TheDistanceComparerOrdersNearerFirst)
{
    ResourceDeposit* a = MakeDeposit(1, 0);
    ResourceDeposit* b = MakeDeposit(1, 0);
    a->SetPosition(Vector3{1.0f, 0.0f, 0.0f});
    b->SetPosition(Vector3{0.0f, 0.0f, 3.0f});
    // Distances are measured from the point given here, the origin: a is 1 away and b is 3 away
    // along another axis. The results are exactly -1, 1 and 0, with 0 for equal distances.
    Game::DistanceComparer* comparer = Game::DistanceComparer::New(Vector3{});
    EXPECT_EQ(comparer->Compare(a, b), -1);
    EXPECT_EQ(comparer->Compare(b, a), 1);
    EXPECT_EQ(comparer->Compare(a, a), 0);
}

// The trip, moved by hand: choose, drive there, work for harvestTime, drive back, deliver.
TEST_F(ResourceDepositTest, AHarvestTripTakesTheLoadWhenWorkEndsAndDeliversOnArrival)
{
    Game::Mech* harvester = MakeMech(Vector3{});
    auto* order = AddOrder<Game::HarvestOrder>(harvester, "HarvestOrder");
    order->harvestTime = 1.0f;
    order->loadSize = 30;
    auto* collector = MakeStructure<Game::CollectorStructure>("CollectorStructure", "Collector");
    collector->SetPosition(Vector3{-10.0f, 0.0f, 0.0f});
    order->depot = collector;
    ResourceDeposit* deposit = MakeDeposit(40, 0);
    deposit->SetPosition(Vector3{6.0f, 0.0f, 0.0f});
    // Source and depot are set by hand, so the trip needs no search and no navigation mesh.
    order->source = deposit;
    Game::SideResources* economy = MakeResources();
    collector->economy = economy;
    // The order does not credit anyone itself. It raises Delivered, and the collector's handler
    // adds the load to its economy.
    order->Delivered.Subscribe<&Game::CollectorStructure::OnDelivered>(collector);
    gametests::TakeLog();
    // Updates the order directly with a chosen time step. No frames run and the mech does not
    // drive, so the test sets each position itself before stepping.
    auto step = [&](float dt)
    { return osk::CallVirtual<&Game::UnitOrder::Update>(static_cast<Game::UnitOrder*>(order), dt); };

    EXPECT_TRUE(step(0.02f));
    EXPECT_EQ(order->state, Game::HarvestOrder::kDriveThere);
    EXPECT_EQ(gametests::TakeLog(), Lines{"move 6.000000 0.000000"});
    // The deposit is at x 6. At 4.4 the gap is 1.6 and the harvester keeps driving; at 4.6 it is
    // 1.4 and work begins, so the working range ends between those two.
    harvester->SetPosition(Vector3{4.4f, 0.0f, 0.0f}); // 1.6 short: still driving
    step(0.02f);
    EXPECT_EQ(order->state, Game::HarvestOrder::kDriveThere);
    // Held 1.4 short, as another harvester on the deposit's point holds it off: it works from there.
    harvester->SetPosition(Vector3{4.6f, 0.0f, 0.0f});
    step(0.02f);
    EXPECT_EQ(order->state, Game::HarvestOrder::kWork);
    EXPECT_EQ(gametests::TakeLog(), Lines{"stop"});
    // Two halves make up the harvestTime of 1.0. Nothing is taken after the first; the whole load
    // of 30 is mined in the step that completes the time, and that same step turns the harvester
    // back. Work cut short would leave the deposit untouched.
    step(0.5f);
    EXPECT_EQ(deposit->mined, 0);
    step(0.5f);
    EXPECT_EQ(deposit->mined, 30);
    EXPECT_EQ(order->state, Game::HarvestOrder::kDriveBack);
    // The drop point lies 5.4 from the depot's centre on the side the harvester comes from: -10 +
    // 5.4 = -4.6. The harvester drives to this point and not into the building.
    EXPECT_FLOAT_EQ(order->dropPoint.x, -10.0f + 5.4f);
    harvester->SetPosition(order->dropPoint);
    step(0.02f);
    EXPECT_EQ(economy->amount, 30);
    // Covers everything since work began: the drive back ordered when the load was taken, and the
    // stop on arrival.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"move -4.600000 0.000000", "stop"}));
    EXPECT_EQ(order->state, Game::HarvestOrder::kChoose);

    // The deposit, now holding 10, is still chosen and worked for a whole load.
    harvester->SetPosition(Vector3{});
    step(0.02f);
    harvester->SetPosition(Vector3{6.0f, 0.0f, 0.0f});
    step(0.02f);
    step(1.0f);
    // 30 from the first trip and 30 from this one, although 10 were left. A load is not cut down
    // to the remainder, which takes the remaining amount to 40 - 60 = -20.
    EXPECT_EQ(deposit->mined, 60);
    EXPECT_EQ(deposit->GetRemaining(), -20);

    // Reset takes it back to choosing from any state.
    order->Reset();
    // Reset also forgets the source, so the next choice starts from nothing instead of returning
    // to the same deposit.
    EXPECT_EQ(order->state, Game::HarvestOrder::kChoose);
    EXPECT_EQ(order->source.Get(), nullptr);
}

TEST_F(ResourceDepositTest, TheIncomeRelayCreditsEachDeliveryOnceWhileTheHarvesterIsInPlay)
{
    Game::SideResources* economy = MakeResources();
    auto* spawner = AddGame<Game::UnitSpawner>(*MakeGameObject("Line"), "UnitSpawner");
    auto* relay = AddGame<Game::HarvestIncomeRelay>(*MakeGameObject("Relay"), "HarvestIncomeRelay");
    EXPECT_EQ(relay->amount, 10);
    // Counter and spawner are assigned before the first frame, so the relay has them when it
    // starts and begins listening for spawned units.
    relay->counter = economy;
    relay->spawner = spawner;
    RunFrame();

    Game::Mech* plain = MakeMech(Vector3{}, "Plain");
    blue->RemoveUnit(plain); // so that nobody else listens to its removal
    spawner->RaiseUnitSpawned(plain);
    // A mech without a harvest order must be ignored altogether. With its side's own listener
    // taken away, a remaining handler on Removed could have come from the relay.
    EXPECT_FALSE(plain->Removed.HasHandlers());

    Game::Mech* harvester = MakeMech(Vector3{}, "Harvester");
    // The order has to be on the mech before the spawn is announced, since that is when the relay
    // connects to it.
    auto* order = AddOrder<Game::HarvestOrder>(harvester, "HarvestOrder");
    spawner->RaiseUnitSpawned(harvester);
    for (int i = 0; i < 3; ++i)
        order->Delivered.Raise(order);
    // Three deliveries at the relay's own amount of 10 each.
    EXPECT_EQ(economy->amount, 30);
    // Leaving play disconnects the relay, so the delivery raised next adds nothing and the total
    // stays at 30.
    Kill(harvester);
    order->Delivered.Raise(order);
    EXPECT_EQ(economy->amount, 30);
    SetInPlay(harvester, true);
    // The same mech comes back and is announced again. One delivery must add 10, giving 40; a
    // connection left over from its first life would make it 50.
    spawner->RaiseUnitSpawned(harvester);
    order->Delivered.Raise(order);
    EXPECT_EQ(economy->amount, 40);

    // The relay is still connected to the order here, so the delivery does reach it, and without a
    // counter it is passed over.
    relay->counter = nullptr;
    order->Delivered.Raise(order);
    EXPECT_EQ(economy->amount, 40);
}

namespace ai = TevraEngine::AI;

// Deposits on one grid tile (x and z 0..4) of the game's path area.
class HarvestChoiceTest : public GameNavigationTest
{
protected:
    // The shared path is static and would otherwise carry over into the next test. It is dropped
    // before the base class takes down the navigation it was used with.
    void TearDown() override
    {
        Game::NavUtility::sharedPath = nullptr;
        GameNavigationTest::TearDown();
    }
    void LoadTile()
    {
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        // Cells of size 1.0, four to a side, give the tile its extent of 0 to 4 in x and z.
        data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        NavMeshGridTileDescription tile;
        tile.tileX = 0;
        tile.area = 4;
        // The flag is the bit with the area's own index, so area 4 goes with bit 4. The two must
        // be changed together for the tile to remain walkable to a query that filters by that
        // area.
        tile.flags = 1u << 4;
        const std::vector<uint8_t> blob = WriteNavMeshGridTile(tile);
        // The tile data receives its own copy of the bytes, so the local blob may go out of scope.
        // The tile is added before the data is handed to navigation.
        data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        AddNavigation(data);
    }
    ResourceDeposit* Deposit(const char* name, Vector3 at, int32_t capacity)
    {
        auto* deposit = AddGame<ResourceDeposit>(*MakeGameObject(name), "ResourceDeposit");
        deposit->capacity = capacity;
        deposit->SetPosition(at);
        return deposit;
    }
};

TEST_F(HarvestChoiceTest, TheNearestReachableDepositWithResourcesIsChosenTheEarlierOnATie)
{
    LoadTile();
    ::GameObject& body = *MakeGameObject("Harvester");
    auto* mech = AddGame<Game::Mech>(body, "Mech");
    mech->SetPosition(Vector3{0.5f, 0.0f, 0.5f});
    auto* order = AddGame<Game::HarvestOrder>(body, "HarvestOrder");
    order->unit = mech;
    ResourceDeposit* east = Deposit("East", Vector3{3.5f, 0.0f, 0.5f}, 10);   // 3 away
    ResourceDeposit* north = Deposit("North", Vector3{0.5f, 0.0f, 3.5f}, 10); // 3 away too
    ResourceDeposit* empty = Deposit("Empty", Vector3{1.5f, 0.0f, 0.5f}, 10); // nearer, but mined out
    empty->SetMined(10);
    Deposit("Here", Vector3{0.5f, 0.0f, 0.5f}, 10);  // length 0: never
    Deposit("Away", Vector3{20.5f, 0.0f, 0.5f}, 10); // off the mesh: never
    osk::Collect();

    // East and North are both 3 away, and the tie goes to whichever comes first in this list. The
    // test reads the order from the list itself instead of assuming that it follows creation.
    osk::Array* all = ResourceDeposit::FindAll();
    ResourceDeposit* earlier = nullptr;
    for (uint64_t i = 0; i < all->length && earlier == nullptr; ++i)
    {
        auto* deposit = osk::ArrayElements<ResourceDeposit*>(all)[i];
        if (deposit == east || deposit == north)
            earlier = deposit;
    }
    EXPECT_EQ(order->FindNearestSource(), earlier);
    earlier->SetMined(10);
    // The other deposit at distance 3 takes over. The amounts are read afresh on each search, even
    // though the list of deposits is kept.
    EXPECT_EQ(order->FindNearestSource(), earlier == east ? north : east);
    // Deposits added later are not seen: the list was fetched once.
    Deposit("Late", Vector3{1.0f, 0.0f, 0.5f}, 10);
    // Late is just 0.5 away and has resources, so it would win if the list were fetched again.
    EXPECT_EQ(order->FindNearestSource(), earlier == east ? north : east);
    north->SetMined(10);
    east->SetMined(10);
    // With both mined out, the known deposits that still hold something are one at the harvester's
    // own position and one off the mesh. Neither qualifies, and the result is null.
    EXPECT_EQ(order->FindNearestSource(), nullptr);
}
} // namespace
