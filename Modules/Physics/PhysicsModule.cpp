/*
 * Keeps one PhysicsModule installed as the engine's IPhysics and carries calls made through that
 * interface to the physics code. A static start-up node calls RegisterModule_Physics, which
 * registers the module once and then installs the object; PhysicsModuleCleanup, registered for the
 * cleanup phase, takes it out and frees it. Operations forward to the physics manager, the scene
 * registry or the kit, and those that look up the manager or the kit fall back to a default when
 * it is null. Shape description and the collider search do their work here.
 */
#include "Modules/Physics/PhysicsModule.h"
#include <algorithm>
#include <cmath>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/CollisionObject.h"
#include "Modules/Physics/PhysicsBindings.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsContactPair.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const ModuleRegistrationInfo s_PhysicsModuleInfo = {nullptr, 0};
bool s_PhysicsModuleInitialized = false;
// Owned here; null means nothing is installed, which lets install and cleanup both run repeatedly.
PhysicsModule* s_Module = nullptr;

void InstallPhysicsModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = TEVRA_NEW(PhysicsModule, kMemPhysics)();
    SetPhysicsInterface(s_Module);
}

// The engine's modules start with the static start-up walk.
void StartPhysicsModule(void*)
{
    RegisterModule_Physics();
}
StaticCallbackNode s_StartNode(&StartPhysicsModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterModule_Physics()
{
    ModuleRegistry& registry = GetModuleRegistry();
    // The address of s_PhysicsModuleInfo is the module's identity; this test keeps the cleanup
    // callback and the bindings from being registered twice.
    if (!registry.ContainsModule(&s_PhysicsModuleInfo))
    {
        registry.RegisterModule(&s_PhysicsModuleInfo, nullptr, &s_PhysicsModuleInitialized);
        registry.GetCleanupPhase().Register(&PhysicsModuleCleanup);
        RegisterPhysicsBindings();
    }
    // Stands outside the test so that a call after a cleanup installs a new object even when the
    // registry already holds the module.
    InstallPhysicsModule();
}

void PhysicsModuleCleanup()
{
    if (s_Module == nullptr)
        return;
    // Another implementation may have been installed since, and that one must stay. Clearing comes
    // before the delete so that the interface does not point at freed memory.
    if (GetPhysicsInterface() == s_Module)
        SetPhysicsInterface(nullptr);
    DeleteWithLabel(s_Module, kMemPhysics);
    s_Module = nullptr;
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The fallback equals the gravity CreatePhysicsSceneKitObjects uses when it finds no manager,
    // so both answers agree.
    return manager != nullptr ? manager->m_Gravity : Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsModule::OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents,
                                           const Quaternionf& rotation, uint32_t layerMask,
                                           int32_t queryTriggerInteraction, IOverlapCallback& callback)
{
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->GetPhysicsQuery().OverlapBoxWithCallback(sceneHandle, center, halfExtents, rotation, layerMask,
                                                          queryTriggerInteraction, callback);
}

// Fills a world-space description for box and sphere colliders and returns false for everything
// else. Callers must test the result: for another collider kind the collider, pose and null mesh
// are already written by then, while kind and size keep their old values.
bool PhysicsModule::DescribeColliderShape(Object* object, ColliderDescription& description)
{
    if (object == nullptr || !object->Is<Collider>())
        return false;
    Collider& collider = static_cast<Collider&>(*object);
    const Transform* transform = collider.GetGameObjectPtr() != nullptr ? collider.GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return false;
    description.collider = &collider;
    description.center = transform->TransformPoint(collider.GetCenter());
    description.rotation = transform->GetRotation();
    description.mesh = nullptr;
    if (object->Is<BoxCollider>())
    {
        description.kind = ColliderDescription::kBox;
        description.size = static_cast<BoxCollider&>(collider).ComputeHalfExtents() * 2.0f;
        return true;
    }
    if (object->Is<SphereCollider>())
    {
        const Vector3f scale = transform->GetWorldScaleLossy();
        // A sphere cannot stretch, so the largest absolute axis scale applies to all axes. Radius
        // 0.5 under scale (1, -3, 2) gives largest 3 and diameter 2 * 0.5 * 3 = 3; the absolute
        // values keep mirrored scales from giving a negative size.
        const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
        const float diameter = 2.0f * std::fabs(static_cast<SphereCollider&>(collider).GetRadius()) * largest;
        description.kind = ColliderDescription::kSphere;
        description.size = Vector3f(diameter, diameter, diameter);
        return true;
    }
    return false;
}

namespace
{
void AppendColliders(GameObject& gameObject, bool includeInactive, dynamic_array<Collider*>& colliders)
{
    // Returning before the recursion leaves out the whole subtree below an inactive object, not
    // just the object itself.
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && component->Is<Collider>())
            colliders.push_back(static_cast<Collider*>(component));
    }
    const Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(i); child != nullptr && child->GetGameObjectPtr() != nullptr)
            AppendColliders(child->GetGameObject(), includeInactive, colliders);
}
} // namespace

// Collects first and filters afterwards. The filter runs over the whole array, so disabled
// colliders that were in it on entry are removed too, and the order of the survivors may change.
void PhysicsModule::GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                           dynamic_array<Collider*>& colliders)
{
    AppendColliders(gameObject, includeInactive, colliders);
    if (includeDisabled)
        return;
    for (size_t i = 0; i < colliders.size();)
    {
        if (colliders[i]->GetEnabled())
        {
            ++i;
            continue;
        }
        // Fills the hole with the last element instead of shifting the rest, and leaves i in place
        // so that the moved element is tested next. [A, B, C] with B disabled becomes [A, C] with
        // i still 1. For the last element this is a self-assignment followed by the pop.
        colliders[i] = colliders.back();
        colliders.pop_back();
    }
}

void PhysicsModule::SetRigidbodyState(Rigidbody& body, const RigidbodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(const Rigidbody& body, RigidbodyState& state)
{
    state.position = body.GetPosition();
    state.rotation = body.GetRotation();
    state.velocity = body.GetVelocity();
    state.angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(const Rigidbody& body)
{
    return body.GetVelocity();
}

bool PhysicsModule::IsRigidbodyKinematic(const Rigidbody& body)
{
    return body.GetIsKinematic();
}

void PhysicsModule::SetCapsuleHeight(Collider&, float) {}

// The argument is untyped in the interface and must point to a PhysicsContactPair, as the cast
// checks nothing; null gives null.
osk::Object* PhysicsModule::CreateCollisionObject(const void* contactPair)
{
    if (contactPair == nullptr)
        return nullptr;
    return ::CreateCollisionObject(*static_cast<const PhysicsContactPair*>(contactPair)).Get();
}

int32_t PhysicsModule::GetColliderMaterialID(const Collider& collider)
{
    return collider.GetMaterial();
}

int32_t PhysicsModule::GetMeshColliderMeshID(const Collider&)
{
    return 0;
}

physx::PxBase* PhysicsModule::CreateCollisionMesh(const Mesh& mesh, bool convex, int32_t cookingOptions,
                                                  const Matrix4x4f& transform, int32_t transformOptions)
{
    // The leading :: matters: the unqualified name would find this member first and call itself
    // without end.
    return ::CreateCollisionMesh(mesh, convex, cookingOptions, transform, transformOptions);
}

void PhysicsModule::CookCollisionMesh(const Mesh& mesh, bool convex, int32_t, int32_t,
                                      dynamic_array<uint8_t>& bytes)
{
    ::CookCollisionMesh(mesh, convex, bytes);
}

void PhysicsModule::ReleaseHeightField(physx::PxHeightField& field)
{
    field.release();
}

physx::PxHeightField* PhysicsModule::CreateHeightField(const physx::PxHeightFieldDesc& desc)
{
    physx::PxCooking* cooking = GetKitCooking();
    physx::PxPhysics* physics = GetKitPhysics();
    if (cooking == nullptr || physics == nullptr)
        return nullptr;
    // The insertion callback lets cooking add the height field straight to the kit's physics
    // object, with no cooked bytes in between. Both kit objects are therefore needed, and either
    // one missing gives null.
    return cooking->createHeightField(desc, physics->getPhysicsInsertionCallback());
}

void PhysicsModule::ReleaseTriangleMesh(physx::PxTriangleMesh& mesh)
{
    mesh.release();
}

void PhysicsModule::ReleaseConvexMesh(physx::PxConvexMesh& mesh)
{
    mesh.release();
}

physx::PxBase* PhysicsModule::CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t size)
{
    return ::CreateMeshFromCookedData(convex, bytes, size);
}

// Uses the global operator delete, so the buffer must come from the matching operator new; no
// destructor runs, and null is allowed.
void PhysicsModule::DeleteBuffer(void* buffer)
{
    ::operator delete(buffer);
}

void PhysicsModule::SyncTransformsIfAutoSync()
{
    ::SyncTransformsIfAutoSync();
}

bool PhysicsModule::GetAutoSyncTransforms()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetAutoSyncTransforms();
}

void PhysicsModule::SetAutoSyncTransforms(bool value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetAutoSyncTransforms(value);
}

int32_t PhysicsModule::CreatePhysicsScene()
{
    return CreatePhysicsSceneInRegistry();
}

void PhysicsModule::ReleasePhysicsScene(int32_t handle)
{
    ReleasePhysicsSceneInRegistry(handle);
}

bool PhysicsModule::IsDefaultPhysicsScene(int32_t handle)
{
    return handle == ::GetDefaultPhysicsSceneHandle();
}

int32_t PhysicsModule::GetDefaultPhysicsSceneHandle()
{
    return ::GetDefaultPhysicsSceneHandle();
}

int32_t PhysicsModule::GetPhysicsSceneHandle(const GameObject& gameObject)
{
    return GetPhysicsSceneHandleForGameObject(gameObject);
}
