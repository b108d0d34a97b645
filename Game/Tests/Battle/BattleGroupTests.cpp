// Battle groups: members joining and leaving (also when their unit leaves play), the group's
// centre, assembled and arrived fractions, facing, health and ratings; the best enemy near a
// point; the order pass (formation places around the target, attacks on enemies in reach, closing
// in, the wounded falling back, the group's choice of enemy shared with later members) and the
// order task that spaces out the passes; and the two comparers.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Battle/Commanders/GroupSizeComparer.h"
#include "Game/Battle/Commanders/GroupTargetDistanceComparer.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace
{
namespace te = TevraEngine;
using Game::BattleGroup;
using Game::CombatUnit;
using Game::Mech;
using Game::UnitAI;
using te::Vector3;
using Log = std::vector<std::string>;

std::string Move(float x, float z)
{
    return "move " + std::to_string(x) + " " + std::to_string(z);
}

// The mover's lines of the log.
Log Moves(const Log& log)
{
    Log moves;
    for (const std::string& line : log)
    {
        if (line.rfind("move ", 0) == 0)
            moves.push_back(line);
    }
    return moves;
}

class BattleGroupTest : public UnitOrderTest
{
protected:
    BattleGroup* NewGroup(int32_t capacity, float nearRadius = 8.0f, float searchRadius = 30.0f)
    {
        BattleGroup* group = BattleGroup::New(blue, capacity, nearRadius, searchRadius);
        Keep(group);
        return group;
    }
    // A blue mech with an AI and an attack order, of the given rating (a chassis of that rating
    // beside its weapon of the same).
    UnitAI* Member(Vector3 position, float rating = 0.0f)
    {
        Mech* mech = MakeMech(position);
        auto* chassis = AddGame<Game::ChassisPart>(*MakeGameObject("Chassis"), "ChassisPart");
        chassis->rating = rating;
        mech->weapon->rating = rating;
        mech->chassis = chassis;
        auto* attack = AddOrder<Game::AttackOrder>(mech, "AttackOrder");
        auto* ai = AddGame<UnitAI>(GameObjectOf(mech), "UnitAI");
        ai->unit = mech;
        ai->order = attack;
        ai->attackOrder = attack;
        return ai;
    }
    CombatUnit* RatedEnemy(Vector3 position, int32_t priority, float rating)
    {
        ::GameObject& object = *MakeGameObject("Rated");
        SetTag(object, "Finish");
        auto* unit = AddTestScript<gametests::RatedUnit>(object, "RatedUnit");
        unit->kind = 2;
        unit->targetPriority = priority;
        unit->rating = rating;
        unit->SetPosition(position);
        red->AddUnit(unit);
        return unit;
    }
};

TEST_F(BattleGroupTest, MembersJoinAndLeaveAndTheGroupMeasuresWhereTheyStand)
{
    BattleGroup* group = NewGroup(4);
    EXPECT_EQ(group->orderTask->priority, 10);
    EXPECT_FLOAT_EQ(group->orderTask->duration, 0.5f);
    // Empty: no centre, everyone arrived, no health.
    group->UpdateCentre();
    EXPECT_FLOAT_EQ(group->centre.x, 0.0f);
    EXPECT_FLOAT_EQ(group->ArrivedFraction(), 1.0f);
    EXPECT_FLOAT_EQ(group->MeanHealth(), 0.0f);
    EXPECT_FLOAT_EQ(group->MeanRating(false), 0.0f);

    UnitAI* a = Member(Vector3{0.0f, 0.0f, 0.0f}, 0.5f);
    UnitAI* b = Member(Vector3{5.0f, 0.0f, 0.0f}, 0.25f);
    UnitAI* c = Member(Vector3{20.0f, 0.0f, 0.0f}, 0.0f);
    group->Add(a);
    EXPECT_EQ(a->GetGroup(), group);
    osk::ListObject* list = osk::NewList(osk::GetListClass(UnitAI::GetClass()));
    osk::ListAdd(list, &b);
    osk::ListAdd(list, &c);
    group->AddRange(list);
    RunFrame(); // the members start listening to their units
    EXPECT_EQ(group->Count(), 3);
    EXPECT_EQ(group->FreeSlots(), 1);
    group->SetTarget(Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(group->ArrivedFraction(), 2.0f / 3.0f, 1e-6f);
    group->SetCentre(Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(group->AssembledFraction(), 0.5f);
    group->UpdateCentre();
    EXPECT_NEAR(group->centre.x, 25.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(group->MeanRating(true), 0.75f, 1e-6f);
    EXPECT_NEAR(group->MeanRating(false), 0.25f, 1e-6f);
    a->unit->health->SetFraction(0.4f);
    EXPECT_NEAR(group->MeanHealth(), 0.8f, 1e-6f);
    // All facing forward; then two facing each other cancel out.
    Vector3 facing = group->MeanFacing();
    EXPECT_FLOAT_EQ(facing.z, 1.0f);
    c->unit->SetForward(Vector3{0.0f, 0.0f, -1.0f});
    group->Remove(b);
    facing = group->MeanFacing();
    EXPECT_FLOAT_EQ(facing.x, 0.0f);
    EXPECT_FLOAT_EQ(facing.z, 0.0f);
    EXPECT_EQ(b->GetGroup(), nullptr);
    EXPECT_EQ(group->Count(), 2);

    // Over-filled groups have negative free slots; a member whose unit leaves play leaves.
    group->AddCapacity(-3);
    EXPECT_EQ(group->FreeSlots(), -1);
    Kill(a->unit);
    EXPECT_EQ(group->Count(), 1);
    EXPECT_EQ(group->MemberAt(0), c);
    EXPECT_EQ(a->GetGroup(), nullptr);
    group->RemoveAll();
    EXPECT_EQ(group->Count(), 0);
    EXPECT_EQ(c->GetGroup(), nullptr);
}

// The highest priority wins over distance; among equal priorities the nearest, the first of
// equally near; nothing outside the radius (exactly at it is outside).
TEST_F(BattleGroupTest, BestTargetNearPrefersPriorityThenNearness)
{
    BattleGroup* group = NewGroup(4);
    CombatUnit* low = MakeEnemy("Low", Vector3{2.0f, 0.0f, 0.0f}, 0);
    CombatUnit* high = MakeEnemy("High", Vector3{0.0f, 0.0f, 25.0f}, 1);
    EXPECT_EQ(group->BestTargetNear(Vector3{}, 30.0f), high);
    EXPECT_EQ(group->BestTargetNear(Vector3{}, 25.0f), low);
    EXPECT_EQ(group->BestTargetNear(Vector3{0.0f, 0.0f, 100.0f}, 30.0f), nullptr);
    CombatUnit* nearer = MakeEnemy("Nearer", Vector3{0.0f, 0.0f, 20.0f}, 1);
    EXPECT_EQ(group->BestTargetNear(Vector3{}, 30.0f), nearer);
    MakeEnemy("Twin", Vector3{20.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(group->BestTargetNear(Vector3{}, 30.0f), nearer);
    (void)low;
    // Ratings near a point: their mean, 0 when none.
    BattleGroup* other = NewGroup(4);
    RatedEnemy(Vector3{100.0f, 0.0f, 0.0f}, 0, 0.5f);
    RatedEnemy(Vector3{104.0f, 0.0f, 0.0f}, 0, 0.25f);
    EXPECT_NEAR(other->EnemyRatingNear(Vector3{100.0f, 0.0f, 0.0f}, 10.0f), 0.375f, 1e-6f);
    EXPECT_FLOAT_EQ(other->EnemyRatingNear(Vector3{-100.0f, 0.0f, 0.0f}, 10.0f), 0.0f);
}

// No enemy near the target or any member: each member goes to its formation place, three units
// from the target in the direction of its index (modulo 8); members already heading within the
// near radius of the target get no order.
TEST_F(BattleGroupTest, WithoutEnemiesMembersTakeTheirFormationPlacesAroundTheTarget)
{
    BattleGroup* group = NewGroup(9);
    for (int i = 0; i < 9; ++i)
        group->Add(Member(Vector3{100.0f + static_cast<float>(i), 0.0f, 100.0f}));
    MakeEnemy("FarAway", Vector3{-200.0f, 0.0f, 0.0f}, 1);
    group->SetTarget(Vector3{10.0f, 0.0f, 10.0f});
    // Member 1 is already on its way to a point near the target.
    group->MemberAt(1)->MoveTo(Vector3{12.0f, 0.0f, 10.0f});
    gametests::TakeLog();
    group->Update(nullptr);
    EXPECT_EQ(Moves(gametests::TakeLog()), (Log{Move(10.0f, 13.0f), Move(10.0f, 7.0f), Move(7.0f, 10.0f), Move(7.0f, 13.0f),
                                     Move(13.0f, 13.0f), Move(13.0f, 7.0f), Move(7.0f, 7.0f), Move(10.0f, 13.0f)}));
    EXPECT_NEAR(group->centre.x, 104.0f, 1e-4f);
}

// After a pass the order task is queued (and handed to the manager); until it has run and gone
// idle again no orders are given, even with an enemy in reach.
TEST_F(BattleGroupTest, NoOrdersWhileTheOrderTaskIsQueuedOrRunning)
{
    BattleGroup* group = NewGroup(2);
    UnitAI* member = Member(Vector3{0.0f, 0.0f, 0.0f}, 0.5f);
    group->Add(member);
    group->SetTarget(Vector3{50.0f, 0.0f, 0.0f});
    auto* manager = AddGame<Game::TaskManager>(*MakeGameObject("Tasks"), "TaskManager");
    gametests::TakeLog();
    group->Update(manager);
    EXPECT_EQ(Moves(gametests::TakeLog()), Log{Move(50.0f, 3.0f)});
    EXPECT_EQ(group->orderTask->state, Game::TimedTask::kQueued);
    ASSERT_NE(manager->tasks, nullptr);
    ASSERT_EQ(manager->tasks->size, 1);
    EXPECT_EQ(*static_cast<Game::TimedTask**>(osk::ListElementAddress(manager->tasks, 0)), group->orderTask.Get());

    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{2.0f, 0.0f, 0.0f}, 1);
    for (int32_t state : {Game::TimedTask::kQueued, Game::TimedTask::kRunning})
    {
        group->orderTask->SetState(state);
        group->Update(manager);
        EXPECT_EQ(gametests::TakeLog(), Log{});
        EXPECT_EQ(member->GetTarget(), nullptr);
    }
    group->orderTask->Finish();
    group->Update(nullptr);
    EXPECT_EQ(member->GetTarget(), enemy);
    // An empty group gives no orders and queues nothing.
    BattleGroup* empty = NewGroup(2);
    empty->Update(nullptr);
    EXPECT_EQ(empty->orderTask->state, Game::TimedTask::kIdle);
}

// Members in reach of the chosen enemy attack it (once: a member already on it gets no new
// order); members out of reach close in unless already heading there; a wounded member that lost
// health since its last sample falls back behind the group even with an enemy in reach.
TEST_F(BattleGroupTest, MembersAttackInReachCloseInOrFallBackWhenWounded)
{
    BattleGroup* group = NewGroup(5);
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{0.0f, 0.0f, 10.0f}, 1);
    UnitAI* near = Member(Vector3{0.0f, 0.0f, 5.0f});
    UnitAI* far = Member(Vector3{0.0f, 0.0f, -10.0f});
    UnitAI* heading = Member(Vector3{0.0f, 0.0f, -10.0f});
    UnitAI* wounded = Member(Vector3{0.0f, 0.0f, 4.0f});
    UnitAI* sound = Member(Vector3{2.0f, 0.0f, 6.0f});
    for (UnitAI* m : {near, far, heading, wounded, sound})
        group->Add(m);
    group->SetTarget(Vector3{0.0f, 0.0f, 10.0f});
    heading->MoveTo(Vector3{0.0f, 0.0f, 14.0f});
    // Health 1.0 sampled, then 0.4: the group's mean is 0.88 and the wounded member is below half
    // of it and losing health.
    wounded->RecentDamage();
    wounded->unit->health->SetFraction(0.4f);
    sound->Attack(enemy);
    gametests::TakeLog();
    group->Update(nullptr);
    // Centre (0.4, 0, -1), all facing forward: the wounded fall back to (0.4, 0, -4).
    EXPECT_EQ(Moves(gametests::TakeLog()), (Log{Move(0.0f, 10.0f), Move(0.4f, -4.0f)}));
    EXPECT_EQ(near->GetTarget(), enemy);
    EXPECT_EQ(far->GetTarget(), nullptr);
    EXPECT_EQ(heading->GetTarget(), nullptr);
    EXPECT_EQ(wounded->GetTarget(), nullptr);
    EXPECT_EQ(sound->GetTarget(), enemy);
}

// The group's own choice is the best enemy near its target. A member with an enemy of its own
// near it keeps that one only when the group outrates the enemies there; the first such enemy
// becomes the choice of the later members when the group had none.
TEST_F(BattleGroupTest, AStrongGroupTakesOnTheEnemiesNearItsMembers)
{
    for (bool strong : {true, false})
    {
        SCOPED_TRACE(strong ? "strong" : "weak");
        BattleGroup* group = NewGroup(2, 8.0f, 20.0f);
        const float x = strong ? 0.0f : 500.0f;
        UnitAI* first = Member(Vector3{x, 0.0f, 0.0f}, 0.5f);
        UnitAI* second = Member(Vector3{x, 0.0f, -40.0f}, 0.5f);
        group->Add(first);
        group->Add(second);
        CombatUnit* enemy = RatedEnemy(Vector3{x + 4.0f, 0.0f, 0.0f}, 1, strong ? 0.25f : 0.75f);
        group->SetTarget(Vector3{x, 0.0f, 200.0f});
        gametests::TakeLog();
        group->Update(nullptr);
        if (strong)
        {
            EXPECT_EQ(first->GetTarget(), enemy);
            EXPECT_EQ(Moves(gametests::TakeLog()), Log{Move(x + 4.0f, 0.0f)});
        }
        else
        {
            // Outrated: both take their formation places around the target instead.
            EXPECT_EQ(first->GetTarget(), nullptr);
            EXPECT_EQ(Moves(gametests::TakeLog()), (Log{Move(x, 203.0f), Move(x + 3.0f, 200.0f)}));
        }
    }
}

TEST_F(BattleGroupTest, ComparersOrderByTargetDistanceAndBySize)
{
    BattleGroup* a = NewGroup(4);
    BattleGroup* b = NewGroup(4);
    a->SetTarget(Vector3{3.0f, 0.0f, 0.0f});
    b->SetTarget(Vector3{0.0f, 0.0f, -5.0f});
    auto* byTarget = Game::GroupTargetDistanceComparer::New(Vector3{});
    Keep(byTarget);
    EXPECT_EQ(byTarget->Compare(a, b), -1);
    EXPECT_EQ(byTarget->Compare(b, a), 1);
    byTarget->point = Vector3{0.0f, 0.0f, -3.0f};
    EXPECT_EQ(byTarget->Compare(a, b), 1);
    b->SetTarget(Vector3{3.0f, 0.0f, 0.0f});
    EXPECT_EQ(byTarget->Compare(a, b), 0);

    auto* bySize = static_cast<Game::GroupSizeComparer*>(osk::AllocateObject(Game::GroupSizeComparer::GetClass()));
    Keep(bySize);
    a->Add(Member(Vector3{}));
    EXPECT_EQ(bySize->Compare(a, b), -1);
    EXPECT_EQ(bySize->Compare(b, a), 1);
    b->Add(Member(Vector3{}));
    EXPECT_EQ(bySize->Compare(a, b), 0);
}
} // namespace
