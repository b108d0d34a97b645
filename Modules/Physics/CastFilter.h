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
