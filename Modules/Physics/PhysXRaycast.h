#pragma once
// The physics module's IRaycast: ray casts of the physics manager's queries for other
// subsystems. Installed by the module's start-up, removed (and freed) by its cleanup.
#include "Runtime/BaseClasses/IRaycast.h"

class PhysXRaycast : public IRaycast
{
public:
    bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                 int32_t queryTriggerInteraction, RaycastHit& hit, float maxDistance) override;
    void RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                    int32_t queryTriggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;
};

// Start-up and cleanup of the installed instance.
void InstallRaycastInterface();
void RemoveRaycastInterface();
