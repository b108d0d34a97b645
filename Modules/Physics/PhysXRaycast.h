#pragma once
// The physics module's IRaycast: ray casts of the physics manager's queries for other
// subsystems. Installed by the module's start-up, removed (and freed) by its cleanup.
#include "Runtime/BaseClasses/IRaycast.h"

class PhysXRaycast : public IRaycast
{
public:
    void BatchIntersect(int32_t sceneHandle, const float timeSteps[4], const dynamic_array<ParticleCollisionGroup>& groups,
                        uint32_t particleCount, const ParticleCollisionQuery& query,
                        dynamic_array<ParticleCollisionHit>& hits, dynamic_array<ParticleColliderForce>& forces) override;
    void BatchAddForceAtPosition(const dynamic_array<ParticleColliderForce>& forces) override;
    void BatchTestColliders(dynamic_array<ParticleTriggerGroup>& groups, Collider* const* colliders,
                            uint32_t colliderCount) override;
    bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                 int32_t queryTriggerInteraction, RaycastHit& hit, float maxDistance) override;
    void RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                    int32_t queryTriggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;
};

// Start-up and cleanup of the installed instance.
void InstallRaycastInterface();
void RemoveRaycastInterface();
