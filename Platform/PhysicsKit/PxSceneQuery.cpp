// The scene's queries: candidates from the broad phase, the host's filter, exact tests per
// shape, and delivery of blocks and touches to the caller's hit callback.
#include <cmath>
#include <btBulletDynamicsCommon.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/ShapeQueries.h"

namespace physx
{
namespace
{
// Overlaps have no distance: every one is as near as the others.
float HitDistance(const PxLocationHit& hit)
{
    // The query's distance along the ray, which Offer compares to choose the nearest block and to
    // drop touches behind it.
    return hit.distance;
}

float HitDistance(const PxOverlapHit&)
{
    return 0.0f;
}

// Hands hits to the caller's callback the way the query flags ask.
template <class Hit>
class HitDelivery
{
public:
    HitDelivery(PxHitCallback<Hit>& callback, PxQueryFlags flags) : m_Callback(callback), m_Flags(flags)
    {
        // A callback object may be used for several queries, so the last result is cleared before
        // anything else. A refused query then reaches Finish with no block and no touches instead
        // of old ones.
        m_Callback.hasBlock = false;
        m_Callback.nbTouches = 0;
    }

    // Once true it stays true for the rest of the query. The shape loops test it before each
    // shape, so no further filter call or exact test runs.
    bool Stopped() const { return m_Stopped; }

    // The hit kind before the exact test: the pre-filter's answer, or block (touch with
    // eNO_BLOCK) without one.
    PxQueryHitType::Enum PreFilter(const PxQueryFilterData& filterData, PxQueryFilterCallback* filter,
                                   const PxShape& shape, const PxRigidActor& actor, PxHitFlags& hitFlags) const
    {
        // The cheap tests come first: the shape's own query flag, then whether the caller asked
        // for this kind of actor. The host's filter is not called for a shape that fails either.
        if ((shape.getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0)
            return PxQueryHitType::eNONE;
        // Kinematic bodies count as dynamic here, because only the actor type is looked at.
        // Everything that is not a rigid dynamic falls under eSTATIC.
        const PxQueryFlags kind =
            actor.getType() == PxActorType::eRIGID_DYNAMIC ? PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC;
        if ((m_Flags & kind) == 0)
            return PxQueryHitType::eNONE;
        // The filter may change hitFlags for this shape, which is why callers pass a copy.
        // ePREFILTER without a callback falls through to the default answer below.
        if ((m_Flags & PxQueryFlag::ePREFILTER) != 0 && filter != nullptr)
            return filter->preFilter(filterData.data, &shape, &actor, hitFlags);
        return (m_Flags & PxQueryFlag::eNO_BLOCK) != 0 ? PxQueryHitType::eTOUCH : PxQueryHitType::eBLOCK;
    }

    void Offer(const Hit& hit, PxQueryHitType::Enum type, const PxQueryFilterData& filterData,
               PxQueryFilterCallback* filter)
    {
        // The post-filter's answer replaces the earlier type completely, so it can turn a touch
        // into a block or drop the hit. It runs after the exact test because it needs the finished
        // hit.
        if ((m_Flags & PxQueryFlag::ePOSTFILTER) != 0 && filter != nullptr)
            type = filter->postFilter(filterData.data, hit);
        // This comes after the post-filter so that a block from either filter is turned into a
        // touch under eNO_BLOCK.
        if (type == PxQueryHitType::eBLOCK && (m_Flags & PxQueryFlag::eNO_BLOCK) != 0)
            type = PxQueryHitType::eTOUCH;
        if (type == PxQueryHitType::eBLOCK)
        {
            // Candidates do not arrive sorted by distance, so a nearer block replaces a farther
            // one: blocks at 8, 3 and 5 leave the one at 3. The test is strict, so the first of
            // two equal blocks stays; for overlaps, where both distances are 0, that is the first
            // block found.
            if (!m_Callback.hasBlock || HitDistance(hit) < HitDistance(m_Callback.block))
            {
                m_Callback.block = hit;
                m_Callback.hasBlock = true;
            }
            // The first block accepted is enough here, and it need not be the nearest one.
            if ((m_Flags & PxQueryFlag::eANY_HIT) != 0)
                m_Stopped = true;
            return;
        }
        // Touches need a buffer; those past the nearest block do not count.
        if (type != PxQueryHitType::eTOUCH || m_Callback.maxNbTouches == 0 || m_Callback.touches == nullptr)
            return;
        // With a block at 5, a touch at 7 is dropped and one at exactly 5 is kept. Overlaps
        // compare 0 with 0, so a block does not shut out their touches.
        if (m_Callback.hasBlock && HitDistance(hit) > HitDistance(m_Callback.block))
            return;
        // There is always a free slot here, because a full buffer is handed over below before the
        // next touch can arrive. With room for two, touches A and B go out together, the count
        // returns to 0, and C lands in slot 0 for Finish to deliver.
        m_Callback.touches[m_Callback.nbTouches++] = hit;
        m_Delivered = true;
        if (m_Callback.nbTouches == m_Callback.maxNbTouches)
        {
            if (!m_Callback.processTouches(m_Callback.touches, m_Callback.nbTouches))
            {
                // The host wants no more touches. The count is left as it is, and m_Flushed keeps
                // Finish from handing over the same buffer a second time.
                m_Stopped = true;
                m_Flushed = true;
                return;
            }
            m_Callback.nbTouches = 0;
        }
    }

    // Every way out of a query goes through here, refused ones included, so finalizeQuery runs
    // once per query.
    bool Finish()
    {
        // Hands over the part-filled last batch. The answer is ignored, since no more hits can
        // follow.
        if (!m_Flushed && m_Callback.nbTouches > 0)
            m_Callback.processTouches(m_Callback.touches, m_Callback.nbTouches);
        m_Callback.finalizeQuery();
        // A full batch sets nbTouches back to 0, so the callback alone could look empty after
        // touches were delivered; m_Delivered remembers them.
        return m_Callback.hasAnyHits() || m_Delivered;
    }

private:
    PxHitCallback<Hit>& m_Callback;
    PxQueryFlags m_Flags;
    bool m_Stopped = false;
    bool m_Flushed = false;
    bool m_Delivered = false;
};

const PxRigidActor* ActorOf(const btBroadphaseProxy* proxy)
{
    // The user pointer comes back through void*, so it must have been stored as a PxRigidActor
    // pointer. An object without one gives null, and the candidate callbacks pass over it.
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != nullptr ? static_cast<const PxRigidActor*>(object->getUserPointer()) : nullptr;
}

template <class Visit>
struct RayCandidates : btBroadphaseRayCallback
{
    RayCandidates(const btVector3& from, const btVector3& to, Visit& visit_) : visit(visit_)
    {
        btVector3 direction = to - from;
        direction.normalize();
        for (int i = 0; i < 3; ++i)
        {
            // The slab test multiplies by these inverses, so a zero component gets a huge value
            // instead of a division by zero. The sign selects which box corner the ray enters
            // first on that axis. A ray straight down, (0, -1, 0), gets signs 0, 1, 0.
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // The ray's length, as the direction has been normalised: from the origin to (0, -10, 0)
        // it is 10. Boxes farther along the ray than this are not candidates.
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (const PxRigidActor* actor = ActorOf(proxy))
            visit(*actor);
        // The traversal is not cut short from here. After a stop, the remaining candidates cost
        // only the Stopped test in the visitor.
        return true;
    }
    Visit& visit;
};

template <class Visit>
struct BoxCandidates : btBroadphaseAabbCallback
{
    explicit BoxCandidates(Visit& visit_) : visit(visit_) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (const PxRigidActor* actor = ActorOf(proxy))
            visit(*actor);
        return true;
    }
    Visit& visit;
};

bool FiniteVector(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hitCall,
                      PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    // Held for the whole query, so the host's filter and touch callbacks run under this lock.
    std::lock_guard<std::recursive_mutex> queryLock(m_QueryMutex);
    HitDelivery<PxRaycastHit> delivery(hitCall, filterData.flags);
    if (m_Simulating)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::raycast: the scene is simulating");
        return delivery.Finish();
    }
    if (!FiniteVector(origin) || !FiniteVector(unitDir) || !std::isfinite(distance) || distance < 0.0f)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::raycast: the ray or its distance is not valid");
        return delivery.Finish();
    }
    const btVector3 from = kit::ToBullet(origin);
    const btVector3 to = from + kit::ToBullet(unitDir) * distance;
    // A zero distance or direction is a query that finds nothing, not an error, so there is no
    // report. It must end here, because RayCandidates normalises the difference and needs a length
    // above zero.
    if (!(distance > 0.0f) || !((to - from).length2() > 0.0f))
        return delivery.Finish();
    auto visit = [&](const PxRigidActor& actor)
    {
        for (uint32_t i = 0; i < actor.getNbShapes() && !delivery.Stopped(); ++i)
        {
            PxShape* shape = nullptr;
            actor.getShapes(&shape, 1, i);
            // A fresh copy for each shape, so a pre-filter's change for one shape does not carry
            // over to the next.
            PxHitFlags flags = hitFlags;
            const PxQueryHitType::Enum type = delivery.PreFilter(filterData, filterCall, *shape, actor, flags);
            if (type == PxQueryHitType::eNONE)
                continue;
            PxRaycastHit hit;
            // The broad phase only compared boxes; this decides whether the ray meets the shape
            // itself and fills in the hit.
            if (!kit::RaycastShape(*shape, kit::ShapeWorldTransform(actor, *shape), origin, unitDir, distance, flags, hit))
                continue;
            hit.actor = const_cast<PxRigidActor*>(&actor);
            hit.shape = shape;
            delivery.Offer(hit, type, filterData, filterCall);
        }
    };
    // Holds only a reference to the visitor, which must therefore live until rayTest returns.
    RayCandidates<decltype(visit)> candidates(from, to, visit);
    m_Broadphase->rayTest(from, to, candidates);
    return delivery.Finish();
}

bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    std::lock_guard<std::recursive_mutex> queryLock(m_QueryMutex);
    HitDelivery<PxOverlapHit> delivery(hitCall, filterData.flags);
    if (m_Simulating)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::overlap: the scene is simulating");
        return delivery.Finish();
    }
    const kit::QueryVolume volume(geometry);
    PxGeometryHolder valid;
    // The holder serves only to check the geometry's values; the volume is what gets tested. It is
    // null for kinds that cannot be used as a query volume.
    if (volume.get() == nullptr || !valid.storeAny(geometry) || !FiniteVector(pose.p))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::overlap: only valid spheres and boxes can overlap");
        return delivery.Finish();
    }
    const btTransform queryPose = kit::ToBullet(pose);
    btVector3 low, high;
    // The volume's world box at this pose picks the candidates, and OverlapShape then tests each
    // of their shapes exactly.
    volume.get()->getAabb(queryPose, low, high);
    auto visit = [&](const PxRigidActor& actor)
    {
        for (uint32_t i = 0; i < actor.getNbShapes() && !delivery.Stopped(); ++i)
        {
            PxShape* shape = nullptr;
            actor.getShapes(&shape, 1, i);
            // Overlaps have no hit flags, but the pre-filter takes a variable to write to. What it
            // leaves there is not used.
            PxHitFlags flags = 0;
            const PxQueryHitType::Enum type = delivery.PreFilter(filterData, filterCall, *shape, actor, flags);
            if (type == PxQueryHitType::eNONE)
                continue;
            if (!kit::OverlapShape(getQueryDispatcher(), volume, queryPose, *shape, kit::ShapeWorldTransform(actor, *shape)))
                continue;
            PxOverlapHit hit;
            hit.actor = const_cast<PxRigidActor*>(&actor);
            hit.shape = shape;
            delivery.Offer(hit, type, filterData, filterCall);
        }
    };
    BoxCandidates<decltype(visit)> candidates(visit);
    m_Broadphase->aabbTest(low, high, candidates);
    return delivery.Finish();
}

PxBounds3 PxScene::getContentBounds() const
{
    std::lock_guard<std::recursive_mutex> queryLock(m_QueryMutex);
    btVector3 low, high;
    // Read from the broad phase instead of being summed over the actors, so the result is only as
    // tight and as current as the boxes stored there.
    m_Broadphase->getBroadphaseAabb(low, high);
    PxBounds3 bounds;
    bounds.minimum = kit::FromBullet(low);
    bounds.maximum = kit::FromBullet(high);
    return bounds;
}
} // namespace physx
