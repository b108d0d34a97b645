#pragma once
// The physics module's implementation of IPhysics: it holds nothing and forwards each operation
// to the physics manager and the scene registry. A start-up callback of the engine's modules
// installs one (physics label) with SetPhysicsInterface; the module's cleanup removes it.
#include "Runtime/BaseClasses/IPhysics.h"

class PhysicsModule : public IPhysics
{
public:
    void OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents,
                                const Quaternionf& rotation, uint32_t layerMask, int32_t queryTriggerInteraction,
                                IOverlapCallback& callback) override;
    bool DescribeColliderShape(Object* object, ColliderDescription& description) override;
    void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                dynamic_array<Collider*>& colliders) override;
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override;
    void GetRigidbodyState(const Rigidbody& body, RigidbodyState& state) override;
    Vector3f GetRigidbodyVelocity(const Rigidbody& body) override;
    Vector3f GetGravity() override;
    bool IsRigidbodyKinematic(const Rigidbody& body) override;
    void SetCapsuleHeight(Collider& collider, float height) override;
    osk::Object* CreateCollisionObject(const void* contactPair) override;
    int32_t GetColliderMaterialID(const Collider& collider) override;
    int32_t GetMeshColliderMeshID(const Collider& collider) override;
    physx::PxBase* CreateCollisionMesh(const Mesh& mesh, bool convex, int32_t cookingOptions,
                                       const Matrix4x4f& transform, int32_t transformOptions) override;
    void CookCollisionMesh(const Mesh& mesh, bool convex, int32_t, int32_t,
                           dynamic_array<uint8_t>& bytes) override;
    void ReservedOperation() override {}
    void ReleaseHeightField(physx::PxHeightField& field) override;
    physx::PxHeightField* CreateHeightField(const physx::PxHeightFieldDesc& desc) override;
    void ReleaseTriangleMesh(physx::PxTriangleMesh& mesh) override;
    void ReleaseConvexMesh(physx::PxConvexMesh& mesh) override;
    physx::PxBase* CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t size) override;
    void DeleteBuffer(void* buffer) override;
    void SyncTransformsIfAutoSync() override;
    bool GetAutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool value) override;
    int32_t CreatePhysicsScene() override;
    void ReleasePhysicsScene(int32_t handle) override;
    bool IsDefaultPhysicsScene(int32_t handle) override;
    int32_t GetDefaultPhysicsSceneHandle() override;
    int32_t GetPhysicsSceneHandle(const GameObject& gameObject) override;
};

// Adds the module to the module registry and installs the interface; later calls do nothing.
void RegisterModule_Physics();
// Removes and frees the interface (the module registry's cleanup phase).
void PhysicsModuleCleanup();
