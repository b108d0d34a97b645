// Unit orders: the auto-attack order's target choice, its attack, its drop of targets that left
// play or range and its chase of attackers; the attack order's chase, fire and distance keeping;
// the move order's return to its point; sub-orders pre-empting the orders that hold them; the
// order runner; the simple attacker's nearest-enemy retargets; and orders on a pooled mech that
// come back without the target, attacker or point of the mech's earlier life.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Orders/AutoAttackOrder.h"
#include "Game/Units/Orders/MoveOrder.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Orders/OrderRunner.h"
#include "Game/Units/Orders/PassiveOrder.h"
#include "Game/Units/Weapons/SimpleAttacker.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::AttackOrder;
using Game::AutoAttackOrder;
using Game::CombatUnit;
using Game::Mech;
using Game::MoveOrder;
using Game::UnitOrder;
using te::Vector3;
using Log = std::vector<std::string>;

// Past the auto-attack order's half-second retarget interval.
constexpr float kRetarget = 0.6f;

bool Update(UnitOrder* order, float dt = 0.02f)
{
    return osk::CallVirtual<&UnitOrder::Update>(order, dt);
}

class UnitOrdersTest : public UnitOrderTest
{
protected:
    // A blue mech at the origin with an auto-attack order that has started (side and range).
    AutoAttackOrder* StartedAutoAttack(Mech** mechOut = nullptr)
    {
        Mech* mech = MakeMech(Vector3{0.0f, 0.0f, 0.0f});
        auto* order = AddOrder<AutoAttackOrder>(mech, "AutoAttackOrder");
        RunFrame();
        if (mechOut != nullptr)
            *mechOut = mech;
        return order;
    }
};

TEST_F(UnitOrdersTest, AutoAttackStartsWithTheUnitsSideAndWeaponRangeAndHoldsPositionByDefault)
{
    Mech* mech = nullptr;
    AutoAttackOrder* order = StartedAutoAttack(&mech);
    EXPECT_EQ(order->team, blue);
    EXPECT_FLOAT_EQ(order->weaponRange, 10.0f);
    EXPECT_TRUE(order->holdPosition);
    EXPECT_EQ(order->attackerSerial, -1);
    // A new weapon brings its range with the assembly.
    mech->weapon->range = 14.0f;
    mech->FinishAssembly();
    EXPECT_FLOAT_EQ(order->weaponRange, 14.0f);
    // Hits are heard with their source.
    mech->TakeDamage(7, 1.0f, Vector3{});
    EXPECT_EQ(order->attackerSerial, 7);
}

// A mech spawned from the pool starts its orders before anyone assembles it: the range comes
// with the assembly, and hits are heard all the same.
TEST_F(UnitOrdersTest, AutoAttackOfAMechStartedBeforeAssemblyLearnsItsRangeFromTheAssembly)
{
    Mech* mech = MakeMech(Vector3{});
    Game::WeaponBase* weapon = mech->weapon;
    mech->weapon = nullptr;
    auto* order = AddOrder<AutoAttackOrder>(mech, "AutoAttackOrder");
    RunFrame();
    EXPECT_FLOAT_EQ(order->weaponRange, 0.0f);
    mech->weapon = weapon;
    mech->FinishAssembly();
    EXPECT_FLOAT_EQ(order->weaponRange, 10.0f);
    mech->TakeDamage(3, 1.0f, Vector3{});
    EXPECT_EQ(order->attackerSerial, 3);
}

// The best target within range has a strictly higher priority than the current one; ties keep the
// earlier candidate and the current target; priority 0 is never picked without a current target.
TEST_F(UnitOrdersTest, BestTargetIsTheFirstOfTheHighestPriorityWithinRange)
{
    AutoAttackOrder* order = StartedAutoAttack();
    struct Enemy
    {
        float x;
        int32_t priority;
    };
    const struct
    {
        const char* what;
        std::vector<Enemy> enemies;
        int current; // index, -1 for none
        int best;    // index, -1 for none
    } cases[] = {
        {"equal priorities: the earlier", {{4.0f, 1}, {3.0f, 1}}, -1, 0},
        {"higher priority later in the list", {{4.0f, 1}, {6.0f, 2}}, -1, 1},
        {"priority 0 is never chosen", {{2.0f, 0}, {3.0f, -1}}, -1, -1},
        {"a better one out of range", {{4.0f, 1}, {12.0f, 5}}, -1, 0},
        {"exactly at the range is out", {{10.0f, 3}, {9.0f, 1}}, -1, 1},
        {"the current target wins a tie", {{4.0f, 2}, {3.0f, 2}}, 1, 1},
        {"the current target out of range stays", {{15.0f, 2}, {3.0f, 2}}, 0, 0},
        {"unless a strictly better one is in range", {{15.0f, 2}, {3.0f, 3}}, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<CombatUnit*> enemies;
        for (const Enemy& e : c.enemies)
            enemies.push_back(MakeEnemy("Enemy", Vector3{e.x, 0.0f, 0.0f}, e.priority));
        CombatUnit* current = c.current >= 0 ? enemies[static_cast<size_t>(c.current)] : nullptr;
        CombatUnit* expected = c.best >= 0 ? enemies[static_cast<size_t>(c.best)] : nullptr;
        EXPECT_EQ(order->FindBestTarget(current, order->weaponRange), expected);
        for (CombatUnit* enemy : enemies)
            Kill(enemy);
    }
    // Without a side the current target is the answer.
    order->team = nullptr;
    CombatUnit* near = MakeEnemy("Near", Vector3{1.0f, 0.0f, 0.0f}, 9);
    EXPECT_EQ(order->FindBestTarget(nullptr, 10.0f), nullptr);
    EXPECT_EQ(order->FindFirstInRange(10.0f), nullptr);
    order->team = blue;
    EXPECT_EQ(order->FindFirstInRange(10.0f), near);
    EXPECT_EQ(order->FindEnemyBySerial(near->serial), near);
    EXPECT_EQ(order->FindEnemyBySerial(near->serial + 100), nullptr);
}

TEST_F(UnitOrdersTest, AutoAttackRetargetsEveryHalfSecondAndAttacksItsTargetEachFrame)
{
    AutoAttackOrder* order = StartedAutoAttack();
    CombatUnit* first = MakeEnemy("First", Vector3{4.0f, 0.0f, 0.0f}, 1);
    CombatUnit* second = MakeEnemy("Second", Vector3{0.0f, 0.0f, 3.0f}, 1);
    gametests::TakeLog();
    // Half a second is not yet past the interval.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(Update(order, 0.25f));
    EXPECT_EQ(order->target, nullptr);
    EXPECT_FALSE(Update(order, 0.02f));
    EXPECT_EQ(order->target, first);
    EXPECT_FLOAT_EQ(order->retargetTimer, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    // The next frame attacks; it never reports the frame handled.
    EXPECT_FALSE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), (Log{"aim 4 0 0", "fire First"}));
    // An equal enemy nearer does not take the target over at the next retarget.
    EXPECT_FALSE(Update(order, kRetarget));
    EXPECT_EQ(order->target, first);
    (void)second;
}

TEST_F(UnitOrdersTest, AutoAttackDropsATargetThatLeftPlayOrRangeAndStopsAiming)
{
    for (bool leavesPlay : {true, false})
    {
        SCOPED_TRACE(leavesPlay ? "left play" : "left range");
        AutoAttackOrder* order = StartedAutoAttack();
        CombatUnit* enemy = MakeEnemy("Enemy", Vector3{5.0f, 0.0f, 0.0f}, 1);
        osk::CallVirtual<&Game::TargetOrder::SetTarget>(static_cast<Game::TargetOrder*>(order), enemy);
        Update(order);
        gametests::TakeLog();
        if (leavesPlay)
            Kill(enemy);
        else
            enemy->SetPosition(Vector3{10.5f, 0.0f, 0.0f});
        EXPECT_FALSE(Update(order));
        EXPECT_EQ(order->target, nullptr);
        EXPECT_EQ(gametests::TakeLog(), Log{"stop aiming"});
        if (!leavesPlay)
            Kill(enemy);
    }
}

// Hit from out of range: a unit holding its position stays; otherwise it goes to 80 % of its range
// on the near side of an attacker within 30, once its mover has no path.
TEST_F(UnitOrdersTest, AutoAttackGoesAfterAnAttackerWithinThirtyUnlessItHoldsItsPosition)
{
    const struct
    {
        const char* what;
        bool hold;
        bool hasPath;
        float attackerX;
        Log moves;
        int32_t serialAfter; // -1, or the attacker's serial when it stays set
    } cases[] = {
        {"holds its position", true, false, 20.0f, {}, 1},
        {"goes after it", false, false, 20.0f, {"move 12.000000 0.000000"}, -1},
        {"the attacker is too far", false, false, 31.0f, {}, -1},
        {"the attacker is in range", false, false, 8.0f, {}, -1},
        {"while the mover has a path it waits", false, true, 20.0f, {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mech* mech = nullptr;
        AutoAttackOrder* order = StartedAutoAttack(&mech);
        order->holdPosition = c.hold;
        CombatUnit* attacker = MakeEnemy("Attacker", Vector3{c.attackerX, 0.0f, 0.0f}, 0);
        MoverOf(mech)->hasPath = c.hasPath;
        mech->TakeDamage(attacker->serial, 1.0f, Vector3{});
        ASSERT_EQ(order->attackerSerial, attacker->serial);
        gametests::TakeLog();
        EXPECT_FALSE(Update(order));
        EXPECT_EQ(gametests::TakeLog(), c.moves);
        EXPECT_EQ(order->attackerSerial, c.serialAfter < 0 ? -1 : attacker->serial);
        EXPECT_EQ(order->target, nullptr);
    }
}

TEST_F(UnitOrdersTest, AttackOrderChasesStopsAndFiresAndKeepsItsDistance)
{
    Mech* mech = MakeMech(Vector3{0.0f, 0.0f, 0.0f});
    auto* order = AddOrder<AttackOrder>(mech, "AttackOrder");
    RunFrame();
    EXPECT_FLOAT_EQ(order->weaponRange, 10.0f);
    // No target: nothing to do.
    EXPECT_FALSE(Update(order));
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{0.0f, 0.0f, 15.0f}, 0);
    osk::CallVirtual<&Game::TargetOrder::SetTarget>(static_cast<Game::TargetOrder*>(order), enemy);
    gametests::TakeLog();
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), Log{"move 0.000000 15.000000"});
    enemy->SetPosition(Vector3{0.0f, 0.0f, 8.0f});
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop", "aim 0 0 8", "fire Enemy"}));
    // Keeping a distance: a target at 4 sends the unit to the mirrored point while it fires.
    order->keepDistance = true;
    enemy->SetPosition(Vector3{4.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), (Log{"move -4.000000 0.000000", "aim 4 0 0", "fire Enemy"}));
    // At 6 it stands.
    enemy->SetPosition(Vector3{6.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop", "aim 6 0 0", "fire Enemy"}));
    // A target out of play is dropped, which stops the aim; the frame still counts as handled.
    Kill(enemy);
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(order->target, nullptr);
    EXPECT_EQ(gametests::TakeLog(), Log{"stop aiming"});
    EXPECT_FALSE(Update(order));
}

TEST_F(UnitOrdersTest, MoveOrderSendsTheUnitBackToItsPointWheneverItStrayedOrStopped)
{
    Mech* mech = MakeMech(Vector3{0.0f, 0.0f, 0.0f});
    auto* order = AddOrder<MoveOrder>(mech, "MoveOrder");
    EXPECT_FLOAT_EQ(order->arrivalRadius, 1.0f);
    order->destination = Vector3{10.0f, 0.0f, 0.0f};
    gametests::TakeLog();
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), Log{"move 10.000000 0.000000"});
    // Under way to within the radius of the point: nothing to add.
    MoverOf(mech)->destination = Vector3{10.5f, 0.0f, 0.0f};
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), Log{});
    // Sent elsewhere: called back.
    mech->MoveTo(Vector3{0.0f, 0.0f, 5.0f});
    gametests::TakeLog();
    EXPECT_TRUE(Update(order));
    EXPECT_EQ(gametests::TakeLog(), Log{"move 10.000000 0.000000"});
    // Arrived and idle: the move is given again every frame.
    MoverOf(mech)->SetState(Game::UnitMover::kIdle);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(Update(order));
        EXPECT_EQ(gametests::TakeLog(), Log{"move 10.000000 0.000000"});
        MoverOf(mech)->SetState(Game::UnitMover::kIdle);
    }
}

// The sub-order runs first; when it handles the frame the holder does nothing of its own.
TEST_F(UnitOrdersTest, ASubOrderThatHandlesTheFramePreEmptsItsHolder)
{
    Mech* mech = MakeMech(Vector3{0.0f, 0.0f, 0.0f});
    auto* attack = AddOrder<AttackOrder>(mech, "AttackOrder");
    auto* passive = AddOrder<Game::PassiveOrder>(mech, "PassiveOrder");
    RunFrame();
    EXPECT_EQ(passive->team, blue);
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{3.0f, 0.0f, 0.0f}, 1);
    passive->target = enemy;
    // Without a sub-order the passive order neither handles the frame nor forgets its target.
    EXPECT_FALSE(Update(passive));
    EXPECT_EQ(passive->target, enemy);
    passive->subOrder = attack;
    // The attack order has no target: not handled.
    EXPECT_FALSE(Update(passive));
    EXPECT_EQ(passive->target, enemy);
    attack->SetTarget(enemy);
    gametests::TakeLog();
    EXPECT_TRUE(Update(passive));
    EXPECT_EQ(passive->target, nullptr);
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop", "aim 3 0 0", "fire Enemy"}));

    // A move order under an attack order: the unit keeps going to its point and never fires.
    auto* move = AddOrder<MoveOrder>(mech, "MoveOrder");
    move->destination = Vector3{-20.0f, 0.0f, 0.0f};
    attack->subOrder = move;
    EXPECT_TRUE(Update(attack));
    EXPECT_EQ(gametests::TakeLog(), Log{"move -20.000000 0.000000"});
    // A destroyed sub-order counts as none.
    UnitOrder::Destroy(move);
    RunFrame();
    EXPECT_TRUE(Update(attack));
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop", "aim 3 0 0", "fire Enemy"}));
}

TEST_F(UnitOrdersTest, TheRunnerRunsItsOrderOnceAFrame)
{
    Mech* mech = MakeMech(Vector3{0.0f, 0.0f, 0.0f});
    auto* move = AddOrder<MoveOrder>(mech, "MoveOrder");
    move->destination = Vector3{2.0f, 0.0f, 0.0f};
    auto* runner = AddGame<Game::OrderRunner>(GameObjectOf(mech), "OrderRunner");
    runner->unit = mech;
    RunFrame();
    gametests::TakeLog();
    // Idle at the point: one move per frame. Without an order nothing runs.
    MoverOf(mech)->SetState(Game::UnitMover::kIdle);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Log{});
    runner->order = move;
    for (int i = 0; i < 2; ++i)
    {
        MoverOf(mech)->SetState(Game::UnitMover::kIdle);
        RunFrame();
        EXPECT_EQ(gametests::TakeLog(), Log{"move 2.000000 0.000000"});
    }
}

TEST_F(UnitOrdersTest, SimpleAttackerTakesTheNearestEnemyEveryTwentiethFrameAndChasesIt)
{
    Mech* mech = MakeMech(Vector3{0.0f, 0.0f, 0.0f});
    CombatUnit* far = MakeEnemy("Far", Vector3{30.0f, 0.0f, 0.0f}, 0);
    auto* attacker = AddGame<Game::SimpleAttacker>(GameObjectOf(mech), "SimpleAttacker");
    attacker->unit = mech;
    gametests::TakeLog();
    // Frame 1: started and retargeted: the only enemy, out of range (chased from frame 2).
    RunFrame();
    EXPECT_EQ(attacker->team, blue);
    EXPECT_FLOAT_EQ(attacker->weaponRange, 10.0f);
    EXPECT_EQ(attacker->target, far);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop aiming", "move 30.000000 0.000000"}));
    // A nearer enemy appears: taken at frame 21, not before.
    CombatUnit* near = MakeEnemy("Near", Vector3{0.0f, 0.0f, 6.0f}, 0);
    RunFrames(18);
    EXPECT_EQ(attacker->target, far);
    RunFrame();
    EXPECT_EQ(attacker->target, near);
    gametests::TakeLog();
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop", "aim 0 0 6", "fire Near"}));
    // An equally near enemy does not take over; the target leaving play is forgotten.
    MakeEnemy("Twin", Vector3{6.0f, 0.0f, 0.0f}, 0);
    RunFrames(20);
    EXPECT_EQ(attacker->target, near);
    Kill(near);
    RunFrame();
    EXPECT_EQ(attacker->target, nullptr);
}

// Orders on a mech prefab: a copy that fought, died and came back from the pool has no target,
// no attacker and no point of its earlier life, and retargets as a new unit would.
TEST_F(UnitOrdersTest, OrdersOfAPooledMechComeBackWithoutTheirEarlierLifesTargetAttackerOrPoint)
{
    Mech* prefab = MakeMechPrefab();
    auto* autoPrefab = AddOrder<AutoAttackOrder>(prefab, "AutoAttackOrder");
    autoPrefab->holdPosition = false;
    AddOrder<AttackOrder>(prefab, "AttackOrder");
    AddOrder<MoveOrder>(prefab, "MoveOrder");
    AddOrder<Game::PassiveOrder>(prefab, "PassiveOrder");
    AddGame<Game::SimpleAttacker>(GameObjectOf(prefab), "SimpleAttacker")->unit = prefab;
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{3.0f, 0.0f, 0.0f}, 1);

    Mech* mech = prefab->SpawnCopy(Vector3{1.0f, 0.0f, 1.0f}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_NE(mech, nullptr);
    Track(mech);
    blue->AddUnit(mech);
    auto* autoAttack = te::Component::GetComponent<AutoAttackOrder>(mech);
    auto* attack = te::Component::GetComponent<AttackOrder>(mech);
    auto* move = te::Component::GetComponent<MoveOrder>(mech);
    auto* passive = te::Component::GetComponent<Game::PassiveOrder>(mech);
    auto* simple = te::Component::GetComponent<Game::SimpleAttacker>(mech);
    ASSERT_TRUE(autoAttack && attack && move && passive && simple);
    // Each order finds the unit beside it.
    for (UnitOrder* order : {static_cast<UnitOrder*>(autoAttack), static_cast<UnitOrder*>(attack),
                             static_cast<UnitOrder*>(move), static_cast<UnitOrder*>(passive)})
    {
        ASSERT_TRUE(order->HasUnit());
        ASSERT_EQ(order->unit, mech);
    }
    RunFrame();
    autoAttack->SetTarget(enemy);
    mech->TakeDamage(enemy->serial, 1.0f, Vector3{});
    attack->SetTarget(enemy);
    move->destination = Vector3{40.0f, 0.0f, 40.0f};
    passive->target = enemy;
    EXPECT_EQ(simple->target, enemy);
    EXPECT_EQ(autoAttack->attackerSerial, enemy->serial);

    Kill(mech);
    Mech* again = prefab->SpawnCopy(Vector3{-5.0f, 0.0f, 2.0f}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(again, mech);
    EXPECT_EQ(autoAttack->target, nullptr);
    EXPECT_EQ(autoAttack->attackerSerial, -1);
    EXPECT_FLOAT_EQ(autoAttack->retargetTimer, 0.0f);
    EXPECT_EQ(attack->target, nullptr);
    EXPECT_EQ(passive->target, nullptr);
    EXPECT_EQ(simple->target, nullptr);
    // The move order holds the place where the unit reappeared.
    EXPECT_FLOAT_EQ(move->destination.x, -5.0f);
    EXPECT_FLOAT_EQ(move->destination.z, 2.0f);
    // Nothing happens until a target is found again: no chase, no fire.
    MoverOf(mech)->destination = mech->GetPosition();
    MoverOf(mech)->SetState(Game::UnitMover::kMoving);
    gametests::TakeLog();
    EXPECT_FALSE(Update(autoAttack));
    EXPECT_FALSE(Update(attack));
    EXPECT_EQ(gametests::TakeLog(), Log{});
    // The simple attacker retargets on the copy's first frame back.
    RunFrame();
    EXPECT_EQ(simple->target, enemy);
}

// Both sides' mechs come off one pooled body: a copy that fought for blue and comes back enlisted
// for red (red's tag, on red's list) chooses its targets among red's enemies, never among its new
// side's own units.
TEST_F(UnitOrdersTest, AutoAttackOfAPooledMechEnlistedForTheOtherSideFightsForThatSide)
{
    Mech* prefab = MakeMechPrefab();
    AddOrder<AutoAttackOrder>(prefab, "AutoAttackOrder");
    Mech* mech = prefab->SpawnCopy(Vector3{}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_NE(mech, nullptr);
    Track(mech);
    blue->AddUnit(mech);
    auto* order = te::Component::GetComponent<AutoAttackOrder>(mech);
    ASSERT_NE(order, nullptr);
    RunFrame();
    ASSERT_EQ(order->team, blue);

    Kill(mech);
    Mech* again = prefab->SpawnCopy(Vector3{}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(again, mech);
    te::Component::set_tag(mech, te::Component::get_tag(red));
    red->AddUnit(mech);
    order->weaponRange = 10.0f; // the body has no weapon of its own here; the assembly brings it
    // A red unit (now a friend) and a blue mech (now an enemy) in range, the friend of higher
    // priority.
    CombatUnit* friendUnit = MakeEnemy("Friend", Vector3{3.0f, 0.0f, 0.0f}, 3);
    Mech* foe = MakeMech(Vector3{0.0f, 0.0f, 4.0f}, "Foe");
    foe->targetPriority = 1;
    EXPECT_FALSE(Update(order, kRetarget));
    EXPECT_EQ(order->team, red);
    EXPECT_EQ(order->target, foe);
    (void)friendUnit;
}
} // namespace
