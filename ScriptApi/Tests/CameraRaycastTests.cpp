// The camera ray test of the mouse-event dispatch against the physics module: the nearest
// collider along the ray within the distance, seen through the camera's own masks (never the
// mask given, never layer 2), and nothing for a ray without direction or a distance of nothing.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/InputLegacyModule/CameraRaycastHelper.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"

namespace
{
namespace te = TevraEngine;

// Gives each test a camera at z = -10 and puts boxes on the z axis in front of it. Cast sends its
// rays from the camera's own position, so a box at z stands z + 10 units along a ray that runs
// straight ahead.
class CameraRaycastTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {te::kPhysicsModuleImageName, te::kInputLegacyModuleImageName};
    }
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        RegisterModule_Physics();
        RegisterModule_InputLegacy();
        InitializePhysicsModule();
        // The manager goes into its slot only after the module is registered and initialised, and
        // before the first object is made, so colliders added by a test find it in place.
        m_Physics.Install();
        ::GameObject* eye = MakeGameObject("Eye");
        eye->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        m_Camera = static_cast<::Camera*>(AddComponent(*eye, "Camera"));
    }
    void TearDown() override
    {
        // The scene goes first, while the physics manager is still installed for the colliders
        // being destroyed; the module is cleaned up last.
        CoroutineSceneTest::TearDown();
        m_Physics.Remove();
        CleanupPhysicsModule();
    }
    ::GameObject& BoxAt(const char* name, float z, int layer = 0)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        gameObject->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, z));
        gameObject->SetLayer(layer);
        AddComponent(*gameObject, "BoxCollider");
        // Synchronising comes last, once the position, the layer and the collider are all in
        // place, so a cast right after this call meets the box where it was put.
        SyncTransforms();
        return *gameObject;
    }
    // The mask defaults to 0, which names no layer at all, so a hit in a call that leaves it out
    // already shows that the argument does not filter.
    te::GameObject* Cast(te::Vector3 direction, float distance, int32_t mask = 0)
    {
        te::Ray ray;
        ray.m_Origin = te::Vector3{0.0f, 0.0f, -10.0f};
        ray.m_Direction = direction;
        return te::CameraRaycastHelper::RaycastTry(Wrap<te::Camera>(m_Camera), ray, distance, mask);
    }

    TestManagerSlot<PhysicsManager> m_Physics{ManagerContext::kPhysicsManager};
    ::Camera* m_Camera = nullptr;
};

// The boxes stand 5, 8, 10 and 15 units from the ray's origin. Ignored is nearest but on layer 2,
// so Hidden answers first; with layer 9 masked out, Wall is next, and Behind must never win over
// it.
TEST_F(CameraRaycastTest, TheNearestColliderThroughTheCamerasMasksWithinTheDistance)
{
    ::GameObject& ignored = BoxAt("Ignored", -5.0f, 2);
    ::GameObject& hidden = BoxAt("Hidden", -2.0f, 9);
    ::GameObject& wall = BoxAt("Wall", 0.0f);
    BoxAt("Behind", 5.0f);
    const te::Vector3 ahead{0.0f, 0.0f, 1.0f};
    te::GameObject* seen = Wrap<te::GameObject>(&wall);
    // Layer 2 never answers; the mask argument is not used.
    EXPECT_EQ(Cast(ahead, INFINITY), Wrap<te::GameObject>(&hidden));
    m_Camera->SetCullingMask(~(1u << 9));
    EXPECT_EQ(Cast(ahead, INFINITY), seen);
    // This mask names only Hidden's layer, yet Wall still answers.
    EXPECT_EQ(Cast(ahead, INFINITY, 1 << 9), seen);
    // A direction of any length is made a unit one.
    EXPECT_EQ(Cast(te::Vector3{0.0f, 0.0f, 40.0f}, 20.0f), seen);
    // All culling bits come back first, so that the event mask alone accounts for Hidden being
    // passed over.
    m_Camera->SetCullingMask(~0u);
    m_Camera->SetEventMask(~(1u << 9));
    EXPECT_EQ(Cast(ahead, INFINITY), seen) << "the event mask counts as the culling mask does";

    // Layer 9 is still off in the event mask here. A distance of 4 ends at z = -6, short of every
    // box's centre. The tiny distance and the tiny direction are not exactly zero, so the rows
    // check a threshold and not a comparison with zero.
    const struct
    {
        const char* what;
        te::Vector3 direction;
        float distance;
    } misses[] = {
        {"too short to reach", ahead, 4.0f},
        {"no distance", ahead, 1e-8f},
        {"no direction", te::Vector3{0.0f, 0.0f, 1e-6f}, INFINITY},
        {"away from everything", te::Vector3{0.0f, 1.0f, 0.0f}, INFINITY},
    };
    for (const auto& miss : misses)
        EXPECT_EQ(Cast(miss.direction, miss.distance), nullptr) << miss.what;
    // The distance is unlimited and every mask bit is set, so neither of these arguments accounts
    // for the null.
    EXPECT_EQ(te::CameraRaycastHelper::RaycastTry2D(Wrap<te::Camera>(m_Camera), te::Ray{}, INFINITY, -1), nullptr);
    (void)ignored;
}
} // namespace
