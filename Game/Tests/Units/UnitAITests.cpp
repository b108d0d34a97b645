// The unit AI component: state, target, destination and health as the battle logic reads them,
// the recent-damage samples, moves that clear the attack and attacks handed to the attack order,
// commands to a unit out of play, the order tree run every frame (choosing, chasing and firing at
// targets, dropping one that died), the selection marker, and the Lost event of a pooled unit that
// comes back out of its group without its earlier target or samples.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Orders/AutoAttackOrder.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.LostWatcher: logs "lost <object name>" for each Lost it hears.
struct LostWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnLost(Game::UnitAI* ai)
    {
        Log().push_back("lost " + osk::ToUtf8(TevraEngine::Object::get_name(ai)));
    }
};

OSK_DEFINE_CLASS(LostWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnLost, "ai");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::AttackOrder;
using Game::AutoAttackOrder;
using Game::CombatUnit;
using Game::Mech;
using Game::UnitAI;
using te::Vector3;
using Log = std::vector<std::string>;

const te::Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

bool Contains(const Log& log, const std::string& line)
{
    for (const std::string& entry : log)
    {
        if (entry == line)
            return true;
    }
    return false;
}

class UnitAITest : public UnitOrderTest
{
protected:
    // The order tree of a combat mech: the attack order under the standing auto-attack order, so
    // that a given target pre-empts the unit's own choice.
    UnitAI* AddAI(Mech* mech)
    {
        auto* ai = AddGame<UnitAI>(GameObjectOf(mech), "UnitAI");
        ai->unit = mech;
        auto* autoAttack = AddOrder<AutoAttackOrder>(mech, "AutoAttackOrder");
        auto* attack = AddOrder<AttackOrder>(mech, "AttackOrder");
        autoAttack->subOrder = attack;
        ai->order = autoAttack;
        ai->attackOrder = attack;
        return ai;
    }
    UnitAI* StartedAI(Vector3 position = Vector3{})
    {
        UnitAI* ai = AddAI(MakeMech(position));
        RunFrame();
        gametests::TakeLog();
        return ai;
    }
    void Watch(UnitAI* ai)
    {
        auto* watcher = static_cast<gametests::LostWatcher*>(osk::AllocateObject(gametests::LostWatcher::GetClass()));
        Keep(watcher);
        ai->Lost.Subscribe<&gametests::LostWatcher::OnLost>(watcher);
    }
};

TEST_F(UnitAITest, StateIsAttackingWithATargetElseMovingWithAPathElseIdle)
{
    UnitAI* ai = StartedAI();
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{40.0f, 0.0f, 0.0f}, 1);
    const struct
    {
        bool target, path;
        int32_t state;
    } cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " path " << c.path);
        ai->attackOrder->target = c.target ? enemy : nullptr;
        MoverOf(ai->unit)->hasPath = c.path;
        EXPECT_EQ(ai->GetState(), c.state);
        EXPECT_EQ(ai->GetTarget(), c.target ? enemy : nullptr);
    }
    // A target that was destroyed counts as none.
    ai->attackOrder->target = enemy;
    MoverOf(ai->unit)->hasPath = false;
    te::Object::Destroy(te::Component::get_gameObject(enemy));
    RunFrame();
    EXPECT_EQ(ai->GetState(), 0);
    // Without an attack order there is never a target.
    ai->attackOrder = nullptr;
    EXPECT_EQ(ai->GetTarget(), nullptr);
}

TEST_F(UnitAITest, MovingToIsTheMoversDestinationWhileItHasAPathElseTheUnitsPosition)
{
    UnitAI* ai = StartedAI(Vector3{3.0f, 0.0f, -2.0f});
    MoverOf(ai->unit)->destination = Vector3{9.0f, 0.0f, 9.0f};
    Vector3 at = ai->MovingTo();
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    ai->MoveTo(Vector3{7.0f, 0.0f, 1.0f});
    at = ai->MovingTo();
    EXPECT_FLOAT_EQ(at.x, 7.0f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
}

// Health falling 1.0, 0.9, ... at the calls: the sample taken at the first call stands until the
// sixth, which still reports against it and then takes a new one.
TEST_F(UnitAITest, RecentDamageReportsAgainstASampleRefreshedEveryFifthCall)
{
    UnitAI* ai = StartedAI();
    const struct
    {
        float health, expected;
    } calls[] = {{1.0f, -1.0f}, {0.9f, 0.1f}, {0.8f, 0.2f}, {0.7f, 0.3f},
                 {0.6f, 0.4f},  {0.5f, 0.5f}, {0.5f, 0.0f}, {0.45f, 0.05f}};
    int call = 0;
    for (const auto& c : calls)
    {
        SCOPED_TRACE(testing::Message() << "call " << ++call);
        ai->unit->health->SetFraction(c.health);
        EXPECT_NEAR(ai->HealthFraction(), c.health, 1e-6f);
        EXPECT_NEAR(ai->RecentDamage(), c.expected, 1e-5f);
    }
    EXPECT_FLOAT_EQ(ai->sampleCounter, 8.0f);
    EXPECT_FLOAT_EQ(ai->healthSample, 0.5f);
}

TEST_F(UnitAITest, AMoveClearsTheAttackFirstAndAnAttackGoesToTheAttackOrder)
{
    UnitAI* ai = StartedAI();
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{0.0f, 0.0f, 20.0f}, 1);
    ai->Attack(enemy);
    EXPECT_EQ(ai->GetTarget(), enemy);
    EXPECT_EQ(ai->GetState(), 2);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    // The attack order chases and fires in the following frames.
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"move 0.000000 20.000000"}));
    enemy->SetPosition(Vector3{0.0f, 0.0f, 5.0f});
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop", "aim 0 0 5", "fire Enemy"}));
    // A move: the target goes (and the aim with it), then the unit is sent off.
    ai->MoveTo(Vector3{-6.0f, 0.0f, 0.0f});
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop aiming", "move -6.000000 0.000000"}));
    EXPECT_EQ(ai->GetTarget(), nullptr);
    EXPECT_EQ(ai->GetState(), 1);
    // Without an attack order an attack is ignored and a move clears nothing.
    ai->attackOrder = nullptr;
    ai->Attack(enemy);
    ai->MoveTo(Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_EQ(gametests::TakeLog(), Log{"move 1.000000 0.000000"});
}

TEST_F(UnitAITest, CommandsToAUnitOutOfPlayAreIgnored)
{
    UnitAI* ai = StartedAI();
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{0.0f, 0.0f, 5.0f}, 1);
    SetInPlay(ai->unit, false);
    ai->Attack(enemy);
    ai->MoveTo(Vector3{4.0f, 0.0f, 4.0f});
    EXPECT_EQ(ai->GetTarget(), nullptr);
    EXPECT_EQ(gametests::TakeLog(), Log{});
}

// Left to its standing order the unit finds the enemy in range within a little over half a second
// and fires at it every frame; when the enemy dies it stops aiming and stands idle.
TEST_F(UnitAITest, TheOrderTreeChoosesAndFiresAtAnEnemyInRangeAndLetsGoWhenItDies)
{
    UnitAI* ai = StartedAI();
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{6.0f, 0.0f, 0.0f}, 1);
    MakeEnemy("Distant", Vector3{60.0f, 0.0f, 0.0f}, 5);
    RunFrames(20);
    EXPECT_FALSE(Contains(gametests::TakeLog(), "fire Enemy"));
    RunFrames(10);
    EXPECT_TRUE(Contains(gametests::TakeLog(), "fire Enemy"));
    // The unit's own choice is not an attack order's target: the state reads idle.
    EXPECT_EQ(ai->GetState(), 0);
    Kill(enemy);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop aiming"}));
    RunFrames(40);
    EXPECT_FALSE(Contains(gametests::TakeLog(), "fire Distant"));
}

TEST_F(UnitAITest, AnAttackedTargetThatDiesIsDroppedOnTheNextFrame)
{
    UnitAI* ai = StartedAI();
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{0.0f, 0.0f, 5.0f}, 0);
    ai->Attack(enemy);
    RunFrame();
    gametests::TakeLog();
    Kill(enemy);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"stop aiming"}));
    EXPECT_EQ(ai->GetTarget(), nullptr);
    EXPECT_EQ(ai->GetState(), 0);
}

TEST_F(UnitAITest, TheMarkerIsShownHiddenAndFlashedThroughTheStatusDisplay)
{
    UnitAI* ai = StartedAI();
    ai->FlashMarker(); // no display: nothing happens
    ai->ShowMarker(true);
    auto* markerRenderer = static_cast<::Renderer*>(AddComponent(*MakeGameObject("Marker"), "MeshRenderer"));
    auto* display = AddGame<Game::UnitStatusDisplay>(*MakeGameObject("Status"), "UnitStatusDisplay");
    display->marker = Wrap<te::Renderer>(markerRenderer);
    ai->marker = display;
    ai->ShowMarker(false);
    EXPECT_FALSE(markerRenderer->GetEnabled());
    ai->ShowMarker(true);
    EXPECT_TRUE(markerRenderer->GetEnabled());
    ai->ShowMarker(false);
    ai->FlashMarker();
    EXPECT_TRUE(markerRenderer->GetEnabled());
    RunFrames(53); // 1.06 s
    EXPECT_FALSE(markerRenderer->GetEnabled());
}

// A pooled unit: Lost on each removal, and each time it comes back it is in no group, has no
// target and starts its damage samples afresh.
TEST_F(UnitAITest, APooledUnitIsLostAtEachRemovalAndComesBackFresh)
{
    Mech* prefab = MakeMechPrefab();
    AddAI(prefab);
    CombatUnit* enemy = MakeEnemy("Enemy", Vector3{3.0f, 0.0f, 0.0f}, 1);
    Game::BattleGroup* group = Game::BattleGroup::New(blue, 4, 8.0f, 30.0f);
    Keep(group);

    Mech* mech = prefab->SpawnCopy(Vector3{1.0f, 0.0f, 0.0f}, kNoTurn);
    ASSERT_NE(mech, nullptr);
    Track(mech);
    auto* ai = te::Component::GetComponent<UnitAI>(mech);
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(ai->GetUnit(), mech);
    ASSERT_NE(ai->attackOrder, nullptr);
    Watch(ai);
    RunFrame();

    for (int life = 0; life < 2; ++life)
    {
        SCOPED_TRACE(testing::Message() << "life " << life);
        blue->AddUnit(mech);
        group->Add(ai);
        ai->Attack(enemy);
        ai->RecentDamage();
        ai->RecentDamage();
        gametests::TakeLog();
        Kill(mech);
        Log log = gametests::TakeLog();
        EXPECT_TRUE(Contains(log, "lost " + osk::ToUtf8(te::Object::get_name(ai)))) << testing::PrintToString(log);
        // The group heard it and let the unit go.
        EXPECT_EQ(group->Count(), 0);
        EXPECT_EQ(ai->GetGroup(), nullptr);

        ASSERT_EQ(prefab->SpawnCopy(Vector3{-2.0f, 0.0f, 0.0f}, kNoTurn), mech);
        EXPECT_EQ(ai->GetTarget(), nullptr);
        EXPECT_EQ(ai->GetState(), 0);
        EXPECT_FLOAT_EQ(ai->healthSample, 0.0f);
        EXPECT_FLOAT_EQ(ai->sampleCounter, 0.0f);
        EXPECT_NEAR(ai->RecentDamage(), -1.0f, 1e-6f);
        RunFrame();
    }

    // Returned to the pool without leaving play through its removal (no Lost): it still comes
    // back out of its group.
    group->Add(ai);
    ASSERT_EQ(group->Count(), 1);
    SetInPlay(mech, false);
    SetInPlay(mech, true);
    EXPECT_EQ(group->Count(), 0);
    EXPECT_EQ(ai->GetGroup(), nullptr);
}
} // namespace
