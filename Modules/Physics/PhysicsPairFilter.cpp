/*
 * Decides for a pair of shapes whether the kit drops it, reports it as a trigger or solves it as a
 * contact. Scene creation installs PhysicsPairFilter as the filter shader; it works from each
 * shape's attributes and four data words and asks the manager which layers ignore each other.
 */
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"

namespace
{
const Collider* ColliderOf(const physx::PxFilterData& data)
{
    // word3 holds the upper half of the pointer and word1 the lower: 0x7F12 and 0x34567890 make
    // 0x7F1234567890. The cast comes first because shifting a 32-bit value by 32 is undefined.
    return reinterpret_cast<const Collider*>((uint64_t(data.word3) << 32) | data.word1);
}

// Either collider naming the other in its ignore set is enough; the sets are kept symmetric,
// but a pair must never collide because one side forgot.
bool CollidersIgnoreEachOther(const physx::PxFilterData& data0, const physx::PxFilterData& data1)
{
    const Collider* first = ColliderOf(data0);
    const Collider* second = ColliderOf(data1);
    if (first == nullptr || second == nullptr)
        return false;
    return first->IsIgnoring(*second) || second->IsIgnoring(*first);
}
} // namespace

physx::PxFilterFlags PhysicsPairFilter(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData data0,
                                       physx::PxFilterObjectAttributes attributes1, physx::PxFilterData data1,
                                       physx::PxPairFlags& pairFlags, const void*, uint32_t)
{
    using namespace physicsfilter;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool layersIgnored =
        manager != nullptr && manager->GetIgnoreLayerCollision(data0.word0 & 0xFF, data1.word0 & 0xFF);
    if ((data0.word2 & kDetectCollisionsOff) != 0 || (data1.word2 & kDetectCollisionsOff) != 0 ||
        ((data0.word2 & kMeshGeometry) != 0 && (data1.word2 & kMeshGeometry) != 0) || layersIgnored ||
        CollidersIgnoreEachOther(data0, data1))
        return physx::PxFilterFlag::eSUPPRESS;

    const bool trigger = ((attributes0 | attributes1) & physx::PxFilterObjectFlag::eTRIGGER) != 0;
    // word0 keeps the layer in its low 8 bits and pair flags above them: 0x1205 is layer 5 with
    // flags 0x12. A flag carried by either shape applies to the pair.
    pairFlags = (data0.word0 >> 8) | (data1.word0 >> 8);
    pairFlags |= trigger ? (physx::PxPairFlag::eNOTIFY_TOUCH_FOUND | physx::PxPairFlag::eNOTIFY_TOUCH_LOST |
                            physx::PxPairFlag::eDETECT_DISCRETE_CONTACT)
                         : (physx::PxPairFlag::eSOLVE_CONTACT | physx::PxPairFlag::eDETECT_DISCRETE_CONTACT);
    // Matches a bit in one shape's word2 with the bit two places lower in the other's, both ways
    // round, so argument order does not matter: 0x40 against 0x10 matches at 0x10, 0x40 against
    // 0x40 does not. The mask below ignores matches at bits 2 and 3.
    const uint32_t continuous = ((data0.word2 >> 2) & data1.word2) | ((data1.word2 >> 2) & data0.word2);
    if ((continuous & 0x3FF3) != 0)
        pairFlags |= physx::PxPairFlag::eSOLVE_CONTACT | physx::PxPairFlag::eDETECT_CCD_CONTACT;
    return physx::PxFilterFlag::eDEFAULT;
}
