/*
 * Answers ray and overlap queries by turning engine arguments into kit calls and kit hits into
 * engine results. The methods look up the kit scene, sync pending transforms and, for rays,
 * shorten the distance to the scene's content bounds before asking the kit. The hit type given to
 * the filter shapes a ray's answer: blocking yields a single hit, while touching lets the kit go
 * on and hand its hits to a collector. The box overlap differs in that its collector takes the
 * filter's place.
 */
#include "Modules/Physics/PhysicsQuery.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/QueryHitCollectors.h"
#include "Modules/Physics/RayClipping.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxScene.h"

namespace
{
using namespace physx;

// Any-hit gives up the promise of the nearest hit, which a yes-or-no answer does not need.
constexpr PxQueryFlags kRaycastTestFlags =
    PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER |
    PxQueryFlag::eANY_HIT;
// Shared by the closest-hit and the collecting casts; the hit type given to CastFilter, not these
// flags, decides between them.
constexpr PxQueryFlags kRaycastFlags =
    PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;
constexpr PxQueryFlags kOverlapSphereFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
// Unlike the sphere's flags, these ask for the post-filter alone: shapes go straight to the
// overlap test and then to the collector's hook.
constexpr PxQueryFlags kOverlapBoxFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePOSTFILTER;
constexpr float kMaxOverlapRadius = 1.5811388e16f;

// Null both for a handle without a scene and for a scene whose kit scene does not exist, so
// callers need a single check.
PxScene* KitScene(int32_t handle)
{
    PhysicsScene* scene = GetPhysicsScene(handle);
    return scene != nullptr ? scene->kitScene : nullptr;
}

// Built anew for each cast, so a change of the back-face setting applies from the next query.
// Without a manager the back-face flag stays off.
PxHitFlags RaycastHitFlags()
{
    PxHitFlags flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->m_QueriesHitBackfaces)
        flags |= PxHitFlag::eMESH_BOTH_SIDES;
    return flags;
}

// The scene of a closest-hit ray cast, transforms synced and the distance clipped; null when
// there is nothing to ask the kit.
PxScene* PrepareRay(int32_t handle, const Vector3f& origin, const Vector3f& direction, float& distance)
{
    PxScene* scene = KitScene(handle);
    if (scene == nullptr)
        return nullptr;
    // Has to come before the bounds are read: a collider moved since the last sync could lie
    // outside the old bounds, and the clipped ray would miss it.
    SyncTransformsIfAutoSync();
    // The clipped length goes back through the reference. Callers pass their own by-value
    // parameter, which they then hand to the kit.
    return ClipRayToBounds(scene->getContentBounds(), origin, direction, distance) ? scene : nullptr;
}

PxVec3 ToKit(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}
} // namespace

bool PhysicsQuery::RaycastTest(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                               float maxDistance, uint32_t layerMask, int32_t queryTriggerInteraction) const
{
    PxScene* scene = PrepareRay(sceneHandle, origin, direction, maxDistance);
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, HitsTriggers(queryTriggerInteraction));
    PxRaycastBuffer buffer;
    // The hit flags are 0 because only hasBlock is read; a position or normal would be computed
    // for nothing.
    scene->raycast(ToKit(origin), ToKit(direction), maxDistance, buffer, 0, PxQueryFilterData(kRaycastTestFlags),
                   &filter);
    return buffer.hasBlock;
}

bool PhysicsQuery::Raycast(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, int32_t queryTriggerInteraction) const
{
    PxScene* scene = PrepareRay(sceneHandle, origin, direction, maxDistance);
    if (scene == nullptr)
        return false;
    // Each blocking hit shortens the search, so the buffer ends up with the nearest accepted one
    // in its block member and needs no room for touches.
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, HitsTriggers(queryTriggerInteraction));
    PxRaycastBuffer buffer;
    scene->raycast(ToKit(origin), ToKit(direction), maxDistance, buffer, RaycastHitFlags(),
                   PxQueryFilterData(kRaycastFlags), &filter);
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    hit = ConvertRaycastHit(buffer.block);
    return true;
}

dynamic_array<RaycastHit> PhysicsQuery::RaycastAll(int32_t sceneHandle, const Vector3f& origin,
                                                   const Vector3f& direction, float maxDistance, uint32_t layerMask,
                                                   int32_t queryTriggerInteraction) const
{
    SyncTransformsIfAutoSync();
    PxScene* scene = KitScene(sceneHandle);
    if (scene == nullptr || !ClipRayToBounds(scene->getContentBounds(), origin, direction, maxDistance))
        return dynamic_array<RaycastHit>(kMemTempAlloc);
    // Touching hits do not end the ray, so shapes behind the first are reported too; with eBLOCK
    // the kit would keep just the nearest.
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, HitsTriggers(queryTriggerInteraction));
    RaycastCallback collector;
    scene->raycast(ToKit(origin), ToKit(direction), maxDistance, collector, RaycastHitFlags(),
                   PxQueryFilterData(kRaycastFlags), &filter);
    // The collector is local, so its hits are copied into an array that can be returned.
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    hits.assign(collector.GetHits().begin(), collector.GetHits().end());
    return hits;
}

int32_t PhysicsQuery::RaycastNonAlloc(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                      RaycastHit* buffer, int32_t capacity, float maxDistance, uint32_t layerMask,
                                      int32_t queryTriggerInteraction) const
{
    PxScene* scene = KitScene(sceneHandle);
    // The capacity is checked before the cast below, which would turn -1 into an enormous size.
    if (scene == nullptr || buffer == nullptr || capacity <= 0)
        return 0;
    SyncTransformsIfAutoSync();
    if (!ClipRayToBounds(scene->getContentBounds(), origin, direction, maxDistance))
        return 0;
    // Hits land in scratch storage first and only the counted ones are copied out: with a capacity
    // of 8 and 3 hits, buffer[3] to buffer[7] are not touched.
    dynamic_array<RaycastHit> found(static_cast<size_t>(capacity), kMemTempAlloc);
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, HitsTriggers(queryTriggerInteraction));
    RaycastCallbackNonAlloc collector(found.data(), capacity);
    scene->raycast(ToKit(origin), ToKit(direction), maxDistance, collector, RaycastHitFlags(),
                   PxQueryFilterData(kRaycastFlags), &filter);
    std::copy(found.begin(), found.begin() + collector.GetCount(), buffer);
    return collector.GetCount();
}

dynamic_array<Collider*> PhysicsQuery::OverlapSphere(int32_t sceneHandle, const Vector3f& center, float radius,
                                                     uint32_t layerMask, int32_t queryTriggerInteraction) const
{
    SyncTransformsIfAutoSync();
    PxScene* scene = KitScene(sceneHandle);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    // Written as a negated >= because that comparison is false for NaN, which is thus refused
    // along with negative values. Infinity passes and is clamped to the cap below.
    if (scene == nullptr || !(radius >= 0.0f))
        return colliders;
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, HitsTriggers(queryTriggerInteraction));
    OverlapCallback collector;
    // A zero radius tests a point: the smallest sphere the kit takes.
    const PxSphereGeometry sphere(std::clamp(radius, 1e-6f, kMaxOverlapRadius));
    scene->overlap(sphere, PxTransform(ToKit(center)), collector, PxQueryFilterData(kOverlapSphereFlags), &filter);
    colliders.assign(collector.GetColliders().begin(), collector.GetColliders().end());
    return colliders;
}

void PhysicsQuery::OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents,
                                          const Quaternionf& rotation, uint32_t layerMask,
                                          int32_t queryTriggerInteraction, IOverlapCallback& callback) const
{
    PxScene* scene = KitScene(sceneHandle);
    if (scene == nullptr)
        return;
    SyncTransformsIfAutoSync();
    // Passed as the filter callback, the collector meets the overlapping shapes in its post-filter
    // hook while the query is still running.
    PostFilteredUserCollector collector(layerMask, HitsTriggers(queryTriggerInteraction), callback);
    // The overlap call needs a buffer, but nothing reads it afterwards: the results leave through
    // the collector.
    PxOverlapBufferN<1> buffer;
    scene->overlap(PxBoxGeometry(ToKit(halfExtents)),
                   PxTransform(ToKit(center), PxQuat(rotation.x, rotation.y, rotation.z, rotation.w)), buffer,
                   PxQueryFilterData(kOverlapBoxFlags), &collector);
}
