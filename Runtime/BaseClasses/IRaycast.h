#pragma once
// The physics module's ray casts for other subsystems (particle collision, lens-flare occlusion,
// camera picking). Fetched with GetRaycastInterface (ModuleInterfaces.h) each time; null while
// no physics module runs, and every caller checks. Callers pass unit directions. Main thread.
//
//   if (IRaycast* raycast = GetRaycastInterface())
//       if (raycast->Raycast(scene, origin, direction, ~0u, kQueryTriggerUseGlobal, hit, 100.0f))
//           GameObject* picked = raycast->GetHitGameObject(hit);
#include <cstdint>
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Containers/DynamicArray.h"

class Collider;
class GameObject;

class IRaycast
{
public:
    IRaycast() = default;
    IRaycast(const IRaycast&) = delete;
    IRaycast& operator=(const IRaycast&) = delete;
    virtual ~IRaycast() {}

    // Sweeps each particle (lane) of the groups whose index is below particleCount and whose
    // lane time step is not below 1e-6 against the scene's colliders (at most
    // query.maxCandidateShapes of them, found once for all groups); appends one hit per particle
    // that meets a non-trigger collider, and a push for each hit body that is not kinematic
    // while the simulation runs and the query's force is above 0.
    virtual void BatchIntersect(int32_t sceneHandle, const float timeSteps[4],
                                const dynamic_array<ParticleCollisionGroup>& groups, uint32_t particleCount,
                                const ParticleCollisionQuery& query, dynamic_array<ParticleCollisionHit>& hits,
                                dynamic_array<ParticleColliderForce>& forces) = 0;
    // Applies each push to its body as a force at its point.
    virtual void BatchAddForceAtPosition(const dynamic_array<ParticleColliderForce>& forces) = 0;
    // Writes each lane's result: 1 when its swept sphere touches one of the colliders (active and
    // with a shape), else 0; groups that come near none of them keep their results.
    virtual void BatchTestColliders(dynamic_array<ParticleTriggerGroup>& groups, Collider* const* colliders,
                                    uint32_t colliderCount) = 0;

    // The closest hit; `hit` is written only when something is hit.
    virtual bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                         int32_t queryTriggerInteraction, RaycastHit& hit, float maxDistance) = 0;
    // Appends every hit, in the kit's order.
    virtual void RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                            int32_t queryTriggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) = 0;
    // The game object of the hit collider's body, else of the collider; null when the collider
    // is gone.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
