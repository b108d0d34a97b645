/*
 * Runs the physics module under the pooled scene and adds ready-made colliders and bodies to
 * engine objects. Set-up brings the scene up first, then the module, its player loop systems and
 * the fixture's own physics manager slot. Teardown ends the scene before it takes the physics
 * away.
 */
#include "Game/Tests/Fixtures/PhysicsSceneFixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsPlayerLoop.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace gametests
{
void Target::TakeDamage(int32_t sourceSerial, float amount, TevraEngine::Vector3 point)
{
    // The hit is recorded first and then passed on, so the unit still takes the damage as usual.
    // Two hits of 5 and 10 leave damageTaken at 15 and hits at 2, while the source and point are
    // those of the second.
    damageTaken += amount;
    ++hits;
    lastSource = sourceSerial;
    lastPoint = point;
    Game::CombatUnit::TakeDamage(sourceSerial, amount, point);
}

OSK_DEFINE_CLASS(Target, kImageName, kNamespace)
{
    OSK_FIELD(damageTaken);
    OSK_FIELD(hits);
    OSK_FIELD(lastSource);
    OSK_FIELD(lastPoint);
    OSK_METHOD(TakeDamage, "sourceSerial", "amount", "point", osk::kVirtual);
}
} // namespace gametests

std::vector<const char*> PhysicsSceneTest::ModuleAssemblies() const
{
    // This list replaces the base fixture's, so the game and test images have to be named again.
    return {Game::kGameImageName, gametests::kImageName, TevraEngine::kPhysicsModuleImageName};
}

void PhysicsSceneTest::SetUp()
{
    PooledSceneTest::SetUp();
    RegisterModule_Physics();
    // Must be asked before the module is initialised, because afterwards the answer would be the
    // same whoever started it.
    m_StartedPhysics = !IsPhysicsModuleReady();
    InitializePhysicsModule();
    ASSERT_TRUE(IsPhysicsModuleReady());
    // The scene fixture emptied the player loop's slots; the module may have started before.
    InstallPhysicsPlayerLoopSystems();
    m_Physics.Install();
}

void PhysicsSceneTest::TearDown()
{
    // Colliders and bodies go with the scene, so the physics manager stays installed until they
    // are gone.
    PooledSceneTest::TearDown();
    m_Physics.Remove();
    // A module that was already running before the test is left running for whoever started it.
    if (m_StartedPhysics)
        CleanupPhysicsModule();
}

BoxCollider& PhysicsSceneTest::AddBox(::GameObject& gameObject, const Vector3f& size, bool trigger)
{
    auto& box = *static_cast<BoxCollider*>(AddComponent(gameObject, TypeOf<BoxCollider>()));
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return box;
}

SphereCollider& PhysicsSceneTest::AddSphere(::GameObject& gameObject, float radius, bool trigger)
{
    auto& sphere = *static_cast<SphereCollider*>(AddComponent(gameObject, TypeOf<SphereCollider>()));
    sphere.SetRadius(radius);
    sphere.SetIsTrigger(trigger);
    return sphere;
}

Rigidbody& PhysicsSceneTest::AddKinematicBody(::GameObject& gameObject)
{
    auto& body = *static_cast<Rigidbody*>(AddComponent(gameObject, TypeOf<Rigidbody>()));
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    return body;
}
