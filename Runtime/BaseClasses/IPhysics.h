#pragma once
// The 3D physics module's interface to the rest of the engine: other subsystems reach physics
// only through it. Fetched with GetPhysicsInterface (ModuleInterfaces.h) each time; null while
// no physics module is registered, and every caller checks. Main thread only.
//
//   if (IPhysics* physics = GetPhysicsInterface())
//       handle = physics->CreatePhysicsScene();
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxBase;
class PxConvexMesh;
class PxHeightField;
class PxTriangleMesh;
struct PxHeightFieldDesc;
} // namespace physx

namespace osk
{
struct Object;
} // namespace osk

class Collider;
class GameObject;
class Matrix4x4f;
class Object;
class Rigidbody;
class Mesh;

// A rigid body's pose and velocities, read and written as one block.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// A collider's world-space description.
struct ColliderDescription
{
    enum Kind : int32_t
    {
        kMesh = 0, // reserved: no mesh collider kind exists
        kBox = 1,
        kSphere = 2,
        kCapsule = 3, // reserved: no capsule collider kind exists
    };
    Collider* collider = nullptr;
    int32_t kind = kBox;
    Vector3f center;     // the world position of the collider's centre
    Quaternionf rotation; // the game object's world rotation
    Vector3f size;       // box: full world edge lengths; sphere: the diameter in every component
    const void* mesh = nullptr;
};

// Receives each collider that a box overlap finds.
class IOverlapCallback
{
public:
    virtual ~IOverlapCallback() {}
    virtual void OnOverlap(Collider& collider) = 0;
};

class IPhysics
{
public:
    IPhysics() = default;
    IPhysics(const IPhysics&) = delete;
    IPhysics& operator=(const IPhysics&) = delete;
    virtual ~IPhysics() {}

    // Every collider whose shape overlaps the box, handed to the callback (the layer mask and
    // trigger setting are not applied).
    virtual void OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents,
                                        const Quaternionf& rotation, uint32_t layerMask, int32_t queryTriggerInteraction,
                                        IOverlapCallback& callback) = 0;
    // False for null, for objects that are not colliders and for kinds it cannot describe.
    virtual bool DescribeColliderShape(Object* object, ColliderDescription& description) = 0;
    // Appends the colliders of the game object and its descendants (depth first, own components
    // first). Inactive game objects are skipped unless asked for; disabled colliders are removed
    // afterwards unless asked for (the order is then not kept).
    virtual void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                        dynamic_array<Collider*>& colliders) = 0;
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(const Rigidbody& body, RigidbodyState& state) = 0;
    // Zero without a kit actor.
    virtual Vector3f GetRigidbodyVelocity(const Rigidbody& body) = 0;

    // The project's gravity.
    virtual Vector3f GetGravity() = 0;
    virtual bool IsRigidbodyKinematic(const Rigidbody& body) = 0;
    // Serves a capsule collider kind, which does not exist: does nothing.
    virtual void SetCapsuleHeight(Collider& collider, float height) = 0;
    // The script Collision object for the contact-pair record a collision message carries, as
    // its current receiver sees it; null when the physics script classes are missing.
    virtual osk::Object* CreateCollisionObject(const void* contactPair) = 0;
    // The instance ID of the collider's physic material (0: the default material).
    virtual int32_t GetColliderMaterialID(const Collider& collider) = 0;
    // Serves a mesh collider kind, which does not exist: 0.
    virtual int32_t GetMeshColliderMeshID(const Collider& collider) = 0;
    // A kit convex or triangle mesh from the mesh's positions and triangles, or null (see
    // CollisionMeshCreation.h for the option bits).
    virtual physx::PxBase* CreateCollisionMesh(const Mesh& mesh, bool convex, int32_t cookingOptions,
                                               const Matrix4x4f& transform, int32_t transformOptions) = 0;
    // The cooked bytes, or an empty array on failure; the two middle arguments are not read.
    virtual void CookCollisionMesh(const Mesh& mesh, bool convex, int32_t, int32_t,
                                   dynamic_array<uint8_t>& bytes) = 0;
    // Keeps its place between cooking and height fields; does nothing.
    virtual void ReservedOperation() = 0;
    virtual void ReleaseHeightField(physx::PxHeightField& field) = 0;
    // Null when the kit refuses the descriptor.
    virtual physx::PxHeightField* CreateHeightField(const physx::PxHeightFieldDesc& desc) = 0;
    virtual void ReleaseTriangleMesh(physx::PxTriangleMesh& mesh) = 0;
    virtual void ReleaseConvexMesh(physx::PxConvexMesh& mesh) = 0;
    // A kit convex (convex true) or triangle mesh read from cooked bytes, which are not copied;
    // null when the bytes are refused.
    virtual physx::PxBase* CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t size) = 0;
    // Frees a block of the global allocation operator; nothing for null.
    virtual void DeleteBuffer(void* buffer) = 0;
    // Pushes pending transform changes into the kit when automatic syncing is on.
    virtual void SyncTransformsIfAutoSync() = 0;
    // Whether readers of kit poses first push pending transform changes into the kit.
    virtual bool GetAutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
    // A new empty physics scene (a scene that asks for its own); its handle.
    virtual int32_t CreatePhysicsScene() = 0;
    // Releases a scene made by CreatePhysicsScene; unknown handles do nothing.
    virtual void ReleasePhysicsScene(int32_t handle) = 0;
    virtual bool IsDefaultPhysicsScene(int32_t handle) = 0;
    // The handle of the scene that objects without a scene of their own live in.
    virtual int32_t GetDefaultPhysicsSceneHandle() = 0;
    // The handle stored in the runtime scene that holds the game object; the default scene's
    // handle when it belongs to none.
    virtual int32_t GetPhysicsSceneHandle(const GameObject& gameObject) = 0;
};
