#pragma once
// The filter every physics query hands the kit: a candidate shape counts when its collider's
// layer is in the mask, it is not a trigger the query may not hit, its body (if any) detects
// collisions, and the query's collider does not ignore it; a hit at distance 0 or less (a ray
// starting inside or on the shape) never counts. Passing shapes report the filter's hit kind.
//
//   CastFilter filter(physx::PxQueryHitType::eBLOCK, layerMask, HitsTriggers(interaction));
//   scene->raycast(origin, direction, distance, buffer, flags, filterData, &filter);
#include <cstdint>
#include "Platform/PhysicsKit/PxQuery.h"
#include "Runtime/Containers/DynamicArray.h"

class Collider;

class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(physx::PxQueryHitType::Enum hitKind, uint32_t layerMask, bool hitTriggers)
        : m_HitKind(hitKind), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& flags) override;
    // For location hits (ray casts and sweeps).
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData, const physx::PxQueryHit& hit) override;

protected:
    physx::PxQueryHitType::Enum m_HitKind;
    const physx::PxRigidActor* m_IgnoredActor = nullptr;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// The trigger flag a QueryTriggerInteraction value gives (0 reads the physics settings).
bool HitsTriggers(int32_t queryTriggerInteraction);

// The collider whose shape carries it (its user data), or null.
Collider* ColliderOfShape(const physx::PxShape* shape);

// Receives the colliders a filtered overlap finds.
class IOverlapCallback;

// A filter that is its own collector: its post-filter hands every hit's collider to the callback
// and answers "no hit", so that the kit records nothing.
class PostFilteredUserCollector : public CastFilter
{
public:
    PostFilteredUserCollector(uint32_t layerMask, bool hitTriggers, IOverlapCallback& callback)
        : CastFilter(physx::PxQueryHitType::eNONE, layerMask, hitTriggers), m_Callback(callback)
    {
    }
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData, const physx::PxQueryHit& hit) override;

private:
    IOverlapCallback& m_Callback;
};

// A shape a broad-phase pass found for an exact test later.
struct BroadphaseCandidate
{
    physx::PxRigidActor* actor;
    physx::PxShape* shape;
    int32_t reserved = -1;
};

// A filter that only gathers: every shape that passes the cast tests goes to one of two lists
// of `capacity` entries each (height fields, everything else: written straight into the
// caller's buffer), further shapes of a full list are dropped, and the kit is told "no hit".
// Finish then makes one list of them in the caller's buffer.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    CollectBroadphaseTerrain(uint32_t layerMask, bool hitTriggers, BroadphaseCandidate* buffer, uint32_t capacity);
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& flags) override;
    // The number of candidates, at most the capacity: the other shapes first in the kit's
    // order, the height fields from the last slot downwards, over the last of the others when
    // both together do not fit.
    uint32_t Finish();

private:
    dynamic_array<BroadphaseCandidate> m_Terrain;
    BroadphaseCandidate* m_Others;
    uint32_t m_OtherCount = 0;
    uint32_t m_Capacity;
};
