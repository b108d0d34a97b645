// The emitter frame over time: the rigidbody the emitter velocity follows, the transform-change
// interest through which only moved systems refresh their matrices, the play-on-awake setting
// shared down the hierarchy, and the update that follows a scene load.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleTransformInterest.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// A physics interface whose rigidbodies all move at one velocity, kinematic or not.
class EmitterTestPhysics : public IPhysics
{
public:
    Vector3f GetRigidbodyVelocity(const Rigidbody&) override { return velocity; }
    bool IsRigidbodyKinematic(const Rigidbody&) override { return kinematic; }
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    int32_t CreatePhysicsScene() override { return 1; }
    void ReleasePhysicsScene(int32_t) override {}
    int32_t GetDefaultPhysicsSceneHandle() override { return 1; }
    void DeleteBuffer(void*) override {}
    bool GetAutoSyncTransforms() override { return false; }
    void SetAutoSyncTransforms(bool) override {}
    bool IsDefaultPhysicsScene(int32_t handle) override { return handle == 1; }
    int32_t GetPhysicsSceneHandle(const GameObject&) override { return 1; }
    void OverlapBoxWithCallback(int32_t, const Vector3f&, const Vector3f&, const Quaternionf&, uint32_t, int32_t,
                                IOverlapCallback&) override
    {
    }
    bool DescribeColliderShape(Object*, ColliderDescription&) override { return false; }
    void GetCollidersInChildren(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(const Rigidbody&, RigidbodyState&) override {}
    void SetCapsuleHeight(Collider&, float) override {}
    osk::Object* CreateCollisionObject(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(const Collider&) override { return 0; }
    int32_t GetMeshColliderMeshID(const Collider&) override { return 0; }
    physx::PxBase* CreateCollisionMesh(const Mesh&, bool, int32_t, const Matrix4x4f&, int32_t) override
    {
        return nullptr;
    }
    void CookCollisionMesh(const Mesh&, bool, int32_t, int32_t, dynamic_array<uint8_t>&) override {}
    void ReservedOperation() override {}
    void ReleaseHeightField(physx::PxHeightField&) override {}
    physx::PxHeightField* CreateHeightField(const physx::PxHeightFieldDesc&) override { return nullptr; }
    void ReleaseTriangleMesh(physx::PxTriangleMesh&) override {}
    void ReleaseConvexMesh(physx::PxConvexMesh&) override {}
    physx::PxBase* CreateMeshFromCookedData(bool, const void*, uint32_t) override { return nullptr; }
    void SyncTransformsIfAutoSync() override {}

    Vector3f velocity{0.0f, 0.0f, 0.0f};
    bool kinematic = false;
};

class ParticleEmitterFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }
    GameObject& MakeObject(const char* name, const char* component = nullptr, Transform* parent = nullptr)
    {
        GameObject* object = CreateGameObject(name, "Transform", component, nullptr);
        if (parent != nullptr)
            object->QueryComponent<Transform>()->SetParent(parent);
        else
            m_Objects.push_back(object);
        return *object;
    }
    ParticleSystem& MakeSystem(const char* name, Transform* parent = nullptr)
    {
        ParticleSystem& system = *MakeObject(name, "ParticleSystem", parent).QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().playOnAwake = false;
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
        return system;
    }
    static Transform& TransformOf(ParticleSystem& system) { return *system.QueryComponent<Transform>(); }

    std::vector<GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace

TEST_F(ParticleEmitterFrameTest, TheEmitterVelocityFollowsANonKinematicRigidbodyAbove)
{
    EmitterTestPhysics physics;
    IPhysics* saved = GetPhysicsInterface();
    SetPhysicsInterface(&physics);
    GameObject& body = MakeObject("Body", "Rigidbody");
    ParticleSystem& system = MakeSystem("Exhaust", body.QueryComponent<Transform>());
    TransformOf(system).SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    system.PlaySelf(false);
    physics.velocity = Vector3f(3.0f, 0.0f, 0.0f);

    // The body moves 0.3 along x in the frame and the system 0.1 along z relative to it: the
    // emitter velocity is the body's reported velocity plus the relative motion.
    ParticleSystem::UpdateImmediate(system, 0, 0, 0.1f);
    body.QueryComponent<Transform>()->SetPosition(Vector3f(0.3f, 0.0f, 0.0f));
    TransformOf(system).SetLocalPosition(Vector3f(0.0f, 1.0f, 0.1f));
    ParticleSystem::UpdateImmediate(system, 0, 0, 0.1f);
    const ParticleRuntimeState& state = system.GetRuntimeState();
    EXPECT_TRUE(state.hasRigidbody);
    EXPECT_NEAR(state.emitterVelocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(state.emitterVelocity.z, 1.0f, 1e-4f);

    // A kinematic body is not followed: the emitter's own displacement gives the velocity.
    physics.kinematic = true;
    body.QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    ParticleSystem::UpdateImmediate(system, 0, 0, 0.1f);
    EXPECT_FALSE(state.hasRigidbody);
    EXPECT_NEAR(state.emitterVelocity.x, 2.0f, 1e-4f);

    // Nor is any body with the setting off.
    physics.kinematic = false;
    system.GetReadOnlyState().useRigidbodyForVelocity = false;
    ParticleSystem::UpdateImmediate(system, 0, 0, 0.1f);
    EXPECT_FALSE(state.hasRigidbody);
    SetPhysicsInterface(saved);
}

TEST_F(ParticleEmitterFrameTest, OnlySystemsWhoseTransformMovedRefreshTheirMatrices)
{
    ParticleSystem& moving = MakeSystem("Moving");
    ParticleSystem& still = MakeSystem("Still");
    ParticleUpdateManager& manager = GetParticleUpdateManager();
    for (ParticleSystem* system : {&moving, &still})
    {
        system->PlaySelf(false);
        system->GetRuntimeState().firstUpdate = false;
    }
    manager.RefreshChangedTransforms();
    // A marker in both: only the system whose transform changes loses it.
    const Vector3f marker(-7.0f, -7.0f, -7.0f);
    for (ParticleSystem* system : {&moving, &still})
        system->GetRuntimeState().simulationToWorld.SetPosition(marker);
    TransformOf(moving).SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    manager.RefreshChangedTransforms();
    EXPECT_EQ(moving.GetRuntimeState().simulationToWorld.GetPosition(), Vector3f(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(still.GetRuntimeState().simulationToWorld.GetPosition(), marker);

    // A system about to start its first update refreshes whatever its transform did.
    still.GetRuntimeState().firstUpdate = true;
    manager.RefreshChangedTransforms();
    EXPECT_EQ(still.GetRuntimeState().simulationToWorld.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));

    // A parent's move reaches the system below it.
    GameObject& parent = MakeObject("Parent");
    ParticleSystem& child = MakeSystem("Child", parent.QueryComponent<Transform>());
    child.PlaySelf(false);
    child.GetRuntimeState().firstUpdate = false;
    manager.RefreshChangedTransforms();
    parent.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    manager.RefreshChangedTransforms();
    EXPECT_EQ(child.GetRuntimeState().simulationToWorld.GetPosition(), Vector3f(0.0f, 2.0f, 0.0f));

    // A deactivated system hears of its transform no more.
    const TransformAccess access = TransformOf(still).GetTransformAccess();
    ASSERT_NE(GetParticleTransformInterests().trs, -1);
    EXPECT_TRUE(GetTransformChangeDispatch().GetSystemInterested(*access.hierarchy, access.index,
                                                                 GetParticleTransformInterests().trs));
    still.GetGameObject().SetActive(false);
    const TransformAccess after = TransformOf(still).GetTransformAccess();
    EXPECT_FALSE(GetTransformChangeDispatch().GetSystemInterested(*after.hierarchy, after.index,
                                                                  GetParticleTransformInterests().trs));
}

TEST_F(ParticleEmitterFrameTest, PlayOnAwakeGoesDownTheHierarchy)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& middle = MakeSystem("Middle", &TransformOf(root));
    ParticleSystem& leaf = MakeSystem("Leaf", &TransformOf(middle));
    GameObject& plain = MakeObject("Plain", nullptr, &TransformOf(root));
    ParticleSystem& belowPlain = MakeSystem("BelowPlain", plain.QueryComponent<Transform>());

    // The setter starts from the top-most system of the chain; a child without a system ends a
    // branch.
    leaf.SetPlayOnAwake(true);
    EXPECT_TRUE(root.GetPlayOnAwake());
    EXPECT_TRUE(middle.GetPlayOnAwake());
    EXPECT_TRUE(leaf.GetPlayOnAwake());
    EXPECT_FALSE(belowPlain.GetPlayOnAwake());

    // A system moved under a playing one takes its setting.
    root.PlaySelf(false);
    ParticleSystem& newcomer = MakeSystem("Newcomer");
    newcomer.GetReadOnlyState().playOnAwake = false;
    TransformOf(newcomer).SetParent(&TransformOf(root));
    m_Objects.pop_back(); // destroyed with the root now
    EXPECT_TRUE(newcomer.GetPlayOnAwake());
}

TEST_F(ParticleEmitterFrameTest, ASceneLoadRunsOneUpdateOfTheListedSystems)
{
    // A cleared system stays listed until an end pass finds it finished; the update that
    // follows a scene load is such a pass.
    ParticleSystem& system = MakeSystem("Loaded");
    system.PlaySelf(false);
    system.StopSelf(ParticleSystem::kStopEmittingAndClear);
    ASSERT_GE(system.managerIndex, 0);
    GlobalCallbacks::Get().levelLoaded.Invoke();
    EXPECT_EQ(system.managerIndex, -1);
    EXPECT_TRUE(system.IsStopped());
}
