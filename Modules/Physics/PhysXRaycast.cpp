/*
 * Forwards other subsystems' ray and particle requests to the physics code and turns a hit's
 * collider ID back into an object. One instance is held here and handed to the engine as its
 * raycast interface; a second install does nothing, and installing again after removal makes a new
 * one.
 */
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/ParticleQueries.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"

void PhysXRaycast::BatchIntersect(int32_t sceneHandle, const float timeSteps[4],
                                  const dynamic_array<ParticleCollisionGroup>& groups, uint32_t particleCount,
                                  const ParticleCollisionQuery& query, dynamic_array<ParticleCollisionHit>& hits,
                                  dynamic_array<ParticleColliderForce>& forces)
{
    ParticleBatchIntersect(sceneHandle, timeSteps, groups, particleCount, query, hits, forces);
}

void PhysXRaycast::BatchAddForceAtPosition(const dynamic_array<ParticleColliderForce>& forces)
{
    ParticleBatchAddForceAtPosition(forces);
}

void PhysXRaycast::BatchTestColliders(dynamic_array<ParticleTriggerGroup>& groups, Collider* const* colliders,
                                      uint32_t colliderCount)
{
    ParticleBatchTestColliders(groups, colliders, colliderCount);
}

bool PhysXRaycast::Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                           int32_t queryTriggerInteraction, RaycastHit& hit, float maxDistance)
{
    // Without a manager the answer is false and hit is left alone.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetPhysicsQuery().Raycast(sceneHandle, origin, direction, maxDistance, hit,
                                                                    layerMask, queryTriggerInteraction);
}

void PhysXRaycast::RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                              uint32_t layerMask, int32_t queryTriggerInteraction, dynamic_array<RaycastHit>& hits,
                              float maxDistance)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // maxDistance comes last in this interface but before the mask in the query. The numbers
    // convert to one another silently, so a mix-up would still compile.
    const dynamic_array<RaycastHit> found = manager->GetPhysicsQuery().RaycastAll(
        sceneHandle, origin, direction, maxDistance, layerMask, queryTriggerInteraction);
    // Added after whatever the caller's array already holds.
    hits.insert(hits.end(), found.begin(), found.end());
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    // The hit holds an ID rather than a pointer; one that no longer leads to a collider gives
    // null.
    Object* object = Object::IDToPointer(hit.collider);
    if (object == nullptr || !object->Is<Collider>())
        return nullptr;
    Collider& collider = static_cast<Collider&>(*object);
    // A collider attached to a body reports the body's object, which need not be its own.
    if (Rigidbody* body = collider.GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider.GetGameObjectPtr();
}

namespace
{
PhysXRaycast* s_Raycast = nullptr;
}

void InstallRaycastInterface()
{
    if (s_Raycast != nullptr)
        return;
    s_Raycast = TEVRA_NEW(PhysXRaycast, kMemPhysics)();
    SetRaycastInterface(s_Raycast);
}

void RemoveRaycastInterface()
{
    if (s_Raycast == nullptr)
        return;
    // Cleared before the delete so that no caller is handed a freed object; an interface someone
    // else installed meanwhile stays.
    if (GetRaycastInterface() == s_Raycast)
        SetRaycastInterface(nullptr);
    DeleteWithLabel(s_Raycast, kMemPhysics);
    s_Raycast = nullptr;
}
