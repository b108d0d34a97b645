#pragma once
// The pooled playing scene with the physics module running: each frame's fixed update simulates
// the default physics scene and delivers trigger messages. Game objects the test made in any way
// (pooled copies included) are destroyed after it. Colliders and bodies are added to
// engine game objects; Target is a combat unit that records the hits it takes.
//
//   auto* target = AddTestScript<gametests::Target>(*MakeGameObject("Target"), "Target");
//   AddBox(*gameObject, Vector3f(2.0f, 2.0f, 2.0f), false);
#include <cstdint>
#include <vector>
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/TestManagerSlot.h"

class BoxCollider;
class Rigidbody;
class SphereCollider;

namespace gametests
{
// GameTests.Target: a combat unit that records every hit: the damage summed, the serial and point
// of the last one, and their count.
struct Target : Game::CombatUnit
{
    OSK_CLASS(Game::CombatUnit);
    float damageTaken;
    int32_t hits;
    int32_t lastSource;
    TevraEngine::Vector3 lastPoint;

    void TakeDamage(int32_t sourceSerial, float amount, TevraEngine::Vector3 point);
};
} // namespace gametests

class PhysicsSceneTest : public PooledSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override;
    void SetUp() override;
    void TearDown() override;

    BoxCollider& AddBox(::GameObject& gameObject, const Vector3f& size, bool trigger);
    SphereCollider& AddSphere(::GameObject& gameObject, float radius, bool trigger);
    // A kinematic body: moved by its transform, not by the simulation.
    Rigidbody& AddKinematicBody(::GameObject& gameObject);

private:
    TestManagerSlot<PhysicsManager> m_Physics{ManagerContext::kPhysicsManager};
    bool m_StartedPhysics = false;
};
