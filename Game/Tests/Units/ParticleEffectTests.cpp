// Effects around particle systems: a pooled particle effect restarts its system from clear each
// time it is taken, a systems effect collects its active child systems and starts them itself,
// the restarter clears and replays its list, and a damaged unit smokes until it is repaired.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Effects/DamageSmoke.h"
#include "Game/Units/Effects/ParticleEffect.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Game/Units/Effects/ParticleRestarter.h"
#include "Game/Units/Effects/ParticleSystemsEffect.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"

namespace
{
namespace te = TevraEngine;
using Game::ObjectPool;
using Game::PooledEffect;

// Runs the effect behaviours on real particle systems and checks the native side: particle counts,
// playing and emitting. SetUp adds the particle module and an object pool to the base scene, and
// MakeSystem supplies systems that do not play on awake, alone or as children of another object.
// The behaviours are driven by spawning, by switching objects off and on, by direct calls or by
// running frames. Script code sees a system through Wrap, while the assertions read the native
// object behind it.
const te::Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

class ParticleEffectTest : public GameSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        // The particle module's image joins those of the game and the tests, since the tests wrap
        // native systems in that module's script class.
        return {Game::kGameImageName, gametests::kImageName, te::kParticleSystemModuleImageName};
    }
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The particle module is set up after the base scene and before any test adds a system.
        // The smoke test also needs frames to advance the systems, as its particles come from an
        // emission rate and not from Emit calls.
        RegisterParticleSystemBindings();
        InitializeParticlesModule();
        InstallParticlePlayerLoopSystems();
        // PooledEffect::Spawn takes its copies from the scene's pool, so one has to exist before a
        // test spawns.
        AddGame<ObjectPool>(*MakeGameObject("Pool"), "ObjectPool");
    }
    void TearDown() override
    {
        // The static pointer outlives the scene. Clearing it keeps the next test from reaching a
        // pool that has been destroyed.
        ObjectPool::instance = nullptr;
        GameSceneTest::TearDown();
    }
    ::ParticleSystem& MakeSystem(const char* name, ::GameObject* parent = nullptr)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        // A parent makes the new system a child of the parent's, which is how calls that include
        // children reach it.
        if (parent != nullptr)
            gameObject->QueryComponent<::Transform>()->SetParent(parent->QueryComponent<::Transform>());
        auto* system = static_cast<::ParticleSystem*>(AddComponent(*gameObject, "ParticleSystem"));
        // Off by default, so that a system found playing was started by the behaviour under test
        // and not by its own activation.
        system->SetPlayOnAwake(false);
        return *system;
    }
};

TEST_F(ParticleEffectTest, AParticleEffectTakenAgainRestartsItsSystemFromClear)
{
    ::GameObject* prefabObject = MakeGameObject("Blast");
    auto* prefab = AddGame<Game::ParticleEffect>(*prefabObject, "ParticleEffect");
    te::GameObject::SetActive(te::Component::get_gameObject(prefab), false);
    // Three frames of 0.02 s are 0.06 s, just past this lifetime.
    prefab->lifetime = 0.05f;
    auto* copy = static_cast<Game::ParticleEffect*>(PooledEffect::Spawn(prefab, te::Vector3{}, kNoTurn));
    ASSERT_NE(copy, nullptr);
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(copy)));
    ::ParticleSystem& system = MakeSystem("Smoke");
    ::ParticleSystem& child = MakeSystem("Sparks", &system.GetGameObject());
    // Assigned after the first spawn, so the restart checked below comes from the second one. The
    // system is not a child of the copy, so switching the copy off leaves it alone.
    copy->system = Wrap<te::ParticleSystem>(&system);
    te::ParticleSystem::Emit(copy->system, 6);
    te::ParticleSystem::Emit(Wrap<te::ParticleSystem>(&child), 4);
    // Leaves six and four particles alive with emission off. Both have to change on the next
    // spawn: the counts to zero, emission to on.
    te::ParticleSystem::Stop(copy->system); // stopped, its particles live on

    RunFrames(3); // past its lifetime: back in the pool
    EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(copy)));
    // Getting the same copy back shows that it had returned to the pool when its lifetime ended.
    EXPECT_EQ(PooledEffect::Spawn(prefab, te::Vector3{}, kNoTurn), copy);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_EQ(child.GetParticleCount(), 0);
    EXPECT_TRUE(system.IsEmitting());
    EXPECT_TRUE(child.IsEmitting());
    EXPECT_FLOAT_EQ(copy->elapsed, 0.0f);
}

TEST_F(ParticleEffectTest, ASystemsEffectCollectsItsActiveSystemsAndStartsThemItself)
{
    ::GameObject* root = MakeGameObject("Explosion");
    auto* effect = AddGame<Game::ParticleSystemsEffect>(*root, "ParticleSystemsEffect");
    ::ParticleSystem& fire = MakeSystem("Fire", root);
    ::ParticleSystem& smoke = MakeSystem("Smoke", root);
    ::ParticleSystem& hidden = MakeSystem("Hidden", root);
    // Turned on so that the check below can see CollectSystems turn it off; MakeSystem had left it
    // off.
    fire.SetPlayOnAwake(true);
    // Systems made in a playing scene start at once; these wait for the effect.
    for (::ParticleSystem* system : {&fire, &smoke, &hidden})
        te::ParticleSystem::StopWithBehavior(Wrap<te::ParticleSystem>(system), true,
                                             te::ParticleSystem::kStopEmittingAndClear);
    // Has to come before the collection, which skips inactive systems: three children, two
    // collected.
    te::GameObject::SetActive(Wrap<te::GameObject>(&hidden.GetGameObject()), false);
    effect->CollectSystems();
    ASSERT_NE(effect->systems, nullptr);
    ASSERT_EQ(effect->systems->length, 2u);
    EXPECT_FALSE(fire.GetPlayOnAwake());
    // Collecting alone starts nothing; that waits for the effect to be enabled.
    EXPECT_FALSE(fire.IsPlaying());

    te::GameObject* object = Wrap<te::GameObject>(root);
    // Off and on again enables the effect once more. Fire no longer plays on awake, so the effect
    // must be what starts it.
    te::GameObject::SetActive(object, false);
    te::GameObject::SetActive(object, true);
    EXPECT_TRUE(fire.IsPlaying());
    EXPECT_TRUE(smoke.IsPlaying());
    EXPECT_FALSE(hidden.IsPlaying());
}

TEST_F(ParticleEffectTest, TheRestarterClearsAndReplaysEachSystemWithItsChildren)
{
    auto* restarter = AddGame<Game::ParticleRestarter>(*MakeGameObject("Restarter"), "ParticleRestarter");
    ::ParticleSystem& first = MakeSystem("First");
    ::ParticleSystem& child = MakeSystem("Child", &first.GetGameObject());
    ::ParticleSystem& second = MakeSystem("Second");
    // The child is left out of the list on purpose: it can only be cleared and replayed through
    // its parent.
    for (::ParticleSystem* system : {&first, &second})
    {
        // The list takes the address of the element to add, so the pointer needs a variable of its
        // own.
        te::ParticleSystem* script = Wrap<te::ParticleSystem>(system);
        osk::ListAdd(restarter->systems, &script);
    }
    te::ParticleSystem::Emit(Wrap<te::ParticleSystem>(&child), 5);
    te::ParticleSystem::Emit(Wrap<te::ParticleSystem>(&second), 5);
    restarter->Restart();
    for (::ParticleSystem* system : {&first, &child, &second})
    {
        EXPECT_EQ(system->GetParticleCount(), 0);
        EXPECT_TRUE(system->IsPlaying());
    }
}
} // namespace

TEST_F(ParticleEffectTest, ADamagedUnitSmokesUntilItIsRepaired)
{
    ::GameObject& body = *MakeGameObject("Depot");
    ::ParticleSystem& smoke = MakeSystem("Smoke", &body);
    // At 20 a second, the ten frames run below (0.2 s) give about four particles.
    smoke.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 20.0f);
    auto* unit = AddGame<Game::CombatUnit>(body, "CombatUnit");
    // The health is a plain script object and not a component, so it is allocated directly and
    // attached by hand.
    unit->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    unit->health->maximum = 100.0f;
    auto* watcher = AddGame<Game::DamageSmoke>(body, "DamageSmoke");
    watcher->unit = unit;
    watcher->system = Wrap<te::ParticleSystem>(&smoke);
    EXPECT_FLOAT_EQ(watcher->threshold, 0.5f);
    // Stopped and emptied, so the first frame shows that the watcher does not start it for an
    // undamaged unit.
    smoke.Stop(true, ::ParticleSystem::kStopEmittingAndClear);

    RunFrame();
    EXPECT_FALSE(smoke.IsPlaying()) << "a sound unit does not smoke";
    // Leaves 40 of 100, a share of 0.4, under the threshold of 0.5.
    unit->health->ApplyDamage(60.0f);
    RunFrame();
    EXPECT_TRUE(smoke.IsEmitting()) << "below half its health it smokes";
    for (int i = 0; i < 10; ++i)
        RunFrame();
    EXPECT_GT(smoke.GetParticleCount(), 0);
    unit->health->RepairFully();
    RunFrame();
    // Repair ends emission without clearing, so the particles already out live on and the count
    // stays above zero.
    EXPECT_FALSE(smoke.IsEmitting()) << "repaired, it stops emitting";
    EXPECT_GT(smoke.GetParticleCount(), 0) << "and its smoke thins out";
}
