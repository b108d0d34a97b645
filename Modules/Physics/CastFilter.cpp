/*
 * Decides, shape by shape, what a physics query may report, and gathers what the collecting
 * queries find. The kit calls preFilter before its exact test and postFilter with the hit after
 * it. A collider is named in the filter data by its address, which Collider writes there when it
 * makes a shape, while a shape's user data leads straight back to its Collider. The two collecting
 * filters keep or pass on results themselves and answer eNONE.
 */
#include "Modules/Physics/CastFilter.h"
#include <algorithm>
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/RaycastHit.h"

namespace
{
const Collider* ColliderNamedBy(const physx::PxFilterData& data)
{
    // word1 holds the low half of the address and word3 the high half: 0x34567890 and 0x7F12 join
    // to 0x7F1234567890. Two zero words give null, which preFilter takes as no collider to
    // compare.
    return reinterpret_cast<const Collider*>(static_cast<uintptr_t>(data.word1) |
                                             static_cast<uintptr_t>(data.word3) << 32);
}
} // namespace

bool HitsTriggers(int32_t queryTriggerInteraction)
{
    switch (queryTriggerInteraction)
    {
        case kQueryTriggerUseGlobal:
        {
            const PhysicsManager* manager = GetPhysicsManagerPtr();
            return manager != nullptr && manager->m_QueriesHitTriggers;
        }
        case kQueryTriggerCollide: return true;
        default: return false;
    }
}

Collider* ColliderOfShape(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

physx::PxQueryHitType::Enum CastFilter::preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                                  const physx::PxRigidActor* actor, physx::PxHitFlags&)
{
    // m_IgnoredActor starts as null, which matches no shape's actor, so this test does nothing
    // until a derived filter sets it.
    if (actor == m_IgnoredActor)
        return physx::PxQueryHitType::eNONE;
    if ((shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE) != 0 && !m_HitTriggers)
        return physx::PxQueryHitType::eNONE;
    // A static collider's actor has null user data, so only a shape on a body can be refused here.
    if (const Rigidbody* body = static_cast<const Rigidbody*>(actor->userData); body != nullptr && !body->GetDetectCollisions())
        return physx::PxQueryHitType::eNONE;
    const physx::PxFilterData shapeData = shape->getQueryFilterData();
    const Collider* querying = ColliderNamedBy(filterData);
    const Collider* candidate = ColliderNamedBy(shapeData);
    if (querying != nullptr && candidate != nullptr && querying->IsIgnoring(*candidate))
        return physx::PxQueryHitType::eNONE;
    // Layer 5 tests bit 5, mask value 32. The & 31 keeps the shift in range and drops the contact
    // report bits that LayersChanged may copy into this word.
    if ((m_LayerMask & (1u << (shapeData.word0 & 31))) == 0)
        return physx::PxQueryHitType::eNONE;
    return m_HitKind;
}

physx::PxQueryHitType::Enum CastFilter::postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit)
{
    const physx::PxLocationHit& located = static_cast<const physx::PxLocationHit&>(hit);
    return located.distance > 0.0f ? m_HitKind : physx::PxQueryHitType::eNONE;
}

physx::PxQueryHitType::Enum PostFilteredUserCollector::postFilter(const physx::PxFilterData&,
                                                                  const physx::PxQueryHit& hit)
{
    // A shape without a collider in its user data is passed over.
    if (Collider* collider = ColliderOfShape(hit.shape))
        m_Callback.OnOverlap(*collider);
    return physx::PxQueryHitType::eNONE;
}

CollectBroadphaseTerrain::CollectBroadphaseTerrain(uint32_t layerMask, bool hitTriggers, BroadphaseCandidate* buffer,
                                                   uint32_t capacity)
    : CastFilter(physx::PxQueryHitType::eTOUCH, layerMask, hitTriggers), m_Terrain(kMemTempAlloc), m_Others(buffer),
      m_Capacity(capacity)
{
    m_Terrain.reserve(capacity);
}

physx::PxQueryHitType::Enum CollectBroadphaseTerrain::preFilter(const physx::PxFilterData& filterData,
                                                               const physx::PxShape* shape,
                                                               const physx::PxRigidActor* actor,
                                                               physx::PxHitFlags& flags)
{
    if (CastFilter::preFilter(filterData, shape, actor, flags) == physx::PxQueryHitType::eNONE)
        return physx::PxQueryHitType::eNONE;
    BroadphaseCandidate candidate{const_cast<physx::PxRigidActor*>(actor), const_cast<physx::PxShape*>(shape)};
    if (shape->getGeometryType() == physx::PxGeometryType::eHEIGHTFIELD)
    {
        if (m_Terrain.size() < m_Capacity)
            m_Terrain.push_back(candidate);
    }
    else if (m_OtherCount < m_Capacity)
        m_Others[m_OtherCount++] = candidate;
    return physx::PxQueryHitType::eNONE;
}

uint32_t CollectBroadphaseTerrain::Finish()
{
    // With a capacity of 4, three others and two height fields, count is 4: the height fields land
    // in slots 3 and 2, and the third other is overwritten. count is never below the number of
    // height fields, so the index cannot wrap.
    const uint32_t count = std::min<uint32_t>(m_OtherCount + static_cast<uint32_t>(m_Terrain.size()), m_Capacity);
    for (size_t i = 0; i < m_Terrain.size(); ++i)
        m_Others[count - 1 - i] = m_Terrain[i];
    return count;
}
