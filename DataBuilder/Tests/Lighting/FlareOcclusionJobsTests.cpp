// Lens-flare visibility in jobs: a grid of flares seen through a physics scene where a box hides
// the left half. The occlusion rays run in jobs of up to ten flares, on several workers at once;
// every flare ends where it would with no workers, hidden ones at 0 and the others one fade step
// up. (Run under ThreadSanitizer too: the physics scene's queries take turns.)
#include <gtest/gtest.h>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kFlareJobsGridSide = 6;

// The visibilities of the grid's flares after one step with that many workers (0: none).
std::vector<float> FlareGridVisibilityWithWorkers(int workers)
{
    if (IsJobSystemCreated())
        DestroyJobSystem();
    if (workers > 0)
        CreateJobSystem(workers);
    FlareManager manager;
    const int32_t camera = 9191;
    manager.AddCamera(camera);
    std::vector<int32_t> slots;
    for (int y = 0; y < kFlareJobsGridSide; ++y)
    {
        for (int x = 0; x < kFlareJobsGridSide; ++x)
        {
            const int32_t slot = manager.AddFlare(0);
            manager.UpdateFlare(slot, nullptr, nullptr, false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 0.25f);
            const_cast<FlareRecord*>(manager.GetFlare(slot))->worldPosition =
                Vector3f(-2.5f + float(x), -2.5f + float(y), 10.0f);
            slots.push_back(slot);
        }
    }
    FlareCameraView view;
    view.cameraInstanceID = camera;
    view.position = Vector3f(0, 0, 0);
    view.farClip = 100.0f;
    // Looking down +z: the view flips z so the camera looks down its own -z.
    view.worldToCamera.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    view.worldToClip = projection * view.worldToCamera;
    view.physicsScene = GetPhysicsInterface()->GetDefaultPhysicsSceneHandle();
    manager.UpdateVisibility(view, 0.0f);
    std::vector<float> result;
    for (int32_t slot : slots)
        result.push_back((*manager.GetVisibility(camera))[size_t(slot)]);
    return result;
}

TEST(FlareOcclusionJobs, SeveralWorkersHideTheSameFlaresAsNone)
{
    StartObjectModelForTests();
    RegisterModule_Physics();
    InitializePhysicsModule();
    const bool hadJobs = IsJobSystemCreated();
    const bool wasSimulating = IsSimulationActive();
    SetSimulationActive(false);
    {
        TestManagerSlot<PhysicsManager> physicsSlot{ManagerContext::kPhysicsManager};
        physicsSlot.Install();
        // A wall in front of the grid's left half (x below 0 at the grid's depth).
        GameObject* wall = CreateGameObject("FlareWall", "Transform", nullptr);
        wall->QueryComponent<Transform>()->SetPosition(Vector3f(-2.0f, 0.0f, 5.0f));
        BoxCollider* collider = static_cast<BoxCollider*>(AddComponent(*wall, "BoxCollider"));
        ASSERT_NE(nullptr, collider);
        collider->SetSize(Vector3f(4.0f, 10.0f, 0.5f));

        const std::vector<float> alone = FlareGridVisibilityWithWorkers(0);
        const std::vector<float> shared = FlareGridVisibilityWithWorkers(4);
        EXPECT_EQ(alone, shared);
        ASSERT_EQ(alone.size(), size_t(kFlareJobsGridSide * kFlareJobsGridSide));
        for (int y = 0; y < kFlareJobsGridSide; ++y)
        {
            for (int x = 0; x < kFlareJobsGridSide; ++x)
            {
                const float expected = x < kFlareJobsGridSide / 2 ? 0.0f : 0.25f;
                EXPECT_FLOAT_EQ(alone[size_t(y * kFlareJobsGridSide + x)], expected) << "flare " << x << ", " << y;
            }
        }
        DestroyObjectHighLevel(wall);
    }
    if (IsJobSystemCreated())
        DestroyJobSystem();
    if (hadJobs)
        CreateJobSystem();
    SetSimulationActive(wasSimulating);
    CleanupPhysicsModule();
}
} // namespace
