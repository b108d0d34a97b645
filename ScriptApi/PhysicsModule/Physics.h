#pragma once
// TevraEngine.Physics: the queries game scripts run against the default physics scene (its
// handle fetched afresh by every call). The short forms fill in the trailing arguments: trigger
// handling UseGlobal, then the layer mask DefaultRaycastLayers (every layer but layer 2), then
// an infinite maximum distance.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/PhysicsModule/PhysicsScene.h"

namespace TevraEngine
{
struct Physics : osk::Object
{
    OSK_CLASS(osk::Object);
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static PhysicsScene get_defaultPhysicsScene();

    // Origin and direction: whether anything is hit.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast3(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    static bool Raycast2(Vector3 origin, Vector3 direction, float maxDistance);
    static bool Raycast1(Vector3 origin, Vector3 direction);
    // Origin and direction: the closest hit.
    static bool RaycastHitInfo(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool RaycastHitInfo3(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                int32_t layerMask);
    static bool RaycastHitInfo2(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance);
    static bool RaycastHitInfo1(Vector3 origin, Vector3 direction, RaycastHit& hitInfo);
    // A ray: as the origin-and-direction forms.
    static bool RaycastRay(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool RaycastRay3(Ray ray, float maxDistance, int32_t layerMask);
    static bool RaycastRay2(Ray ray, float maxDistance);
    static bool RaycastRay1(Ray ray);
    static bool RaycastRayHitInfo(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                                  QueryTriggerInteraction queryTriggerInteraction);
    static bool RaycastRayHitInfo3(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool RaycastRayHitInfo2(Ray ray, RaycastHit& hitInfo, float maxDistance);
    static bool RaycastRayHitInfo1(Ray ray, RaycastHit& hitInfo);
    // Every hit, in the engine's order; an empty array for a degenerate direction.
    static osk::Array* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                  QueryTriggerInteraction queryTriggerInteraction);
    static osk::Array* RaycastAll3(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    static osk::Array* RaycastAll2(Vector3 origin, Vector3 direction, float maxDistance);
    static osk::Array* RaycastAll1(Vector3 origin, Vector3 direction);
    static osk::Array* RaycastAllRay(Ray ray, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    static osk::Array* RaycastAllRay3(Ray ray, float maxDistance, int32_t layerMask);
    static osk::Array* RaycastAllRay2(Ray ray, float maxDistance);
    static osk::Array* RaycastAllRay1(Ray ray);
    // Hits into the caller's array.
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, osk::Array* results, float maxDistance,
                                   int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static int32_t RaycastNonAlloc3(Vector3 origin, Vector3 direction, osk::Array* results, float maxDistance,
                                    int32_t layerMask);
    static int32_t RaycastNonAlloc2(Vector3 origin, Vector3 direction, osk::Array* results, float maxDistance);
    static int32_t RaycastNonAlloc1(Vector3 origin, Vector3 direction, osk::Array* results);
    static int32_t RaycastNonAllocRay(Ray ray, osk::Array* results, float maxDistance, int32_t layerMask,
                                      QueryTriggerInteraction queryTriggerInteraction);
    static int32_t RaycastNonAllocRay3(Ray ray, osk::Array* results, float maxDistance, int32_t layerMask);
    static int32_t RaycastNonAllocRay2(Ray ray, osk::Array* results, float maxDistance);
    static int32_t RaycastNonAllocRay1(Ray ray, osk::Array* results);
    // The colliders the sphere touches; no check of the radius of its own.
    static osk::Array* OverlapSphere(Vector3 position, float radius, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    static osk::Array* OverlapSphere2(Vector3 position, float radius, int32_t layerMask);

    static osk::Array* Internal_RaycastAll(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                           QueryTriggerInteraction queryTriggerInteraction);
    static osk::Array* OverlapSphere_Internal(PhysicsScene physicsScene, Vector3 position, float radius,
                                              int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
};
} // namespace TevraEngine
