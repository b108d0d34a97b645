#pragma once
// The physics module's ray casts for other subsystems (particle collision, lens-flare occlusion,
// camera picking). Fetched with GetRaycastInterface (ModuleInterfaces.h) each time; null while
// no physics module runs, and every caller checks. Callers pass unit directions. Main thread.
//
//   if (IRaycast* raycast = GetRaycastInterface())
//       if (raycast->Raycast(scene, origin, direction, ~0u, kQueryTriggerUseGlobal, hit, 100.0f))
//           GameObject* picked = raycast->GetHitGameObject(hit);
#include <cstdint>
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Containers/DynamicArray.h"

class GameObject;

class IRaycast
{
public:
    IRaycast() = default;
    IRaycast(const IRaycast&) = delete;
    IRaycast& operator=(const IRaycast&) = delete;
    virtual ~IRaycast() {}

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
