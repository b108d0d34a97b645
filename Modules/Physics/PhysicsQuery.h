#pragma once
// The physics scene queries that scripts and the physics interfaces run: ray casts (closest,
// any, all, into a caller's buffer), sphere overlaps and a box overlap with a callback. Each
// takes its scene by handle (a handle naming no scene gives the empty answer), pushes pending
// transform changes into the kit first when automatic syncing is on, and filters with the layer
// mask (bit n: layer n) and the trigger handling (QueryTriggerInteraction). Directions are unit
// vectors; a maximum distance of infinity means the largest float, and rays are clipped to the
// scene's content before the kit sees them (hit distances stay measured from the origin). A
// negative or NaN maximum distance hits nothing. Rays starting inside a collider do not report
// it. Stateless; held by the physics manager.
//
//   RaycastHit hit;
//   if (GetPhysicsManagerPtr()->GetPhysicsQuery().Raycast(scene, origin, direction, INFINITY, hit, ~0u, 0))
//       ... hit.collider ...
#include <cstdint>
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class IOverlapCallback;

class PhysicsQuery
{
public:
    // Whether anything blocks the ray (the kit stops at the first blocking hit).
    bool RaycastTest(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                     uint32_t layerMask, int32_t queryTriggerInteraction) const;
    // The closest hit; `hit` is written only when something is hit.
    bool Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                 RaycastHit& hit, uint32_t layerMask, int32_t queryTriggerInteraction) const;
    // Every hit, in the kit's order (not sorted, nothing dropped).
    dynamic_array<RaycastHit> RaycastAll(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                         float maxDistance, uint32_t layerMask, int32_t queryTriggerInteraction) const;
    // Hits into buffer[0 .. capacity); the rest are dropped. How many were written; entries past
    // them keep their contents. A capacity of 0 queries nothing.
    int32_t RaycastNonAlloc(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, RaycastHit* buffer,
                            int32_t capacity, float maxDistance, uint32_t layerMask,
                            int32_t queryTriggerInteraction) const;
    // The collider of every shape the sphere touches (once per shape); the radius is capped at
    // 1.5811388e16. A negative or NaN radius touches nothing.
    dynamic_array<Collider*> OverlapSphere(int32_t sceneHandle, const Vector3f& center, float radius,
                                           uint32_t layerMask, int32_t queryTriggerInteraction) const;
    // Every shape the box overlaps, handed to the callback; the mask and trigger handling are not
    // applied (no pre-filter runs).
    void OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents,
                                const Quaternionf& rotation, uint32_t layerMask, int32_t queryTriggerInteraction,
                                IOverlapCallback& callback) const;
};
