/*
 * Loads an avatar constant from a flat block of bytes and checks it before anyone uses it.
 * LoadAvatarBlock copies the data into one allocation and runs CheckAvatarBlock on the copy, which
 * follows the offset pointers and verifies that each target, count and node index stays within the
 * block and the skeleton. The checks build on one another, so a count or table is verified before
 * it is used to read further.
 */
#include "Modules/Animation/AvatarConstant.h"
#include <cstring>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/Logging/LogAssert.h"

namespace skelvor::animation
{
bool CheckAvatarBlock(const uint8_t* begin, const uint8_t* end, const char* what)
{
    // Nothing may be read through this pointer until the next check has shown that a whole
    // AvatarConstant fits in the block.
    const auto* constant = reinterpret_cast<const AvatarConstant*>(begin);
    FAIL_IF_V(!IsArrayInBlock(constant, 1, sizeof(AvatarConstant), alignof(AvatarConstant), begin, end), false,
              "%s: the data is too short for an avatar (%zu bytes)", what, static_cast<size_t>(end - begin));
    const Skeleton* skeleton = OffsetTargetInBlock(constant->m_AvatarSkeleton, begin, end);
    if (skeleton != nullptr && !CheckSkeletonBlock(skeleton, begin, end, what))
        return false;
    // Without a skeleton the node count is 0, so the hash counts must be 0 and the bone indices
    // below can only be -1.
    const int32_t nodes = skeleton != nullptr ? skeleton->m_Count : 0;
    for (const OffsetPtr<SkeletonPose>* posePointer : {&constant->m_AvatarSkeletonPose, &constant->m_DefaultPose})
    {
        const SkeletonPose* pose = OffsetTargetInBlock(*posePointer, begin, end);
        if (pose != nullptr && !CheckSkeletonPoseBlock(pose, nodes, begin, end, what))
            return false;
    }
    // A count of 0 means the table is absent; otherwise there must be one hash per node. For 30
    // nodes, 0 and 30 pass and 29 fails.
    FAIL_IF_V(constant->m_SkeletonNameIDCount != 0 && constant->m_SkeletonNameIDCount != nodes, false,
              "%s: %d node path hashes for %d nodes", what, constant->m_SkeletonNameIDCount, nodes);
    FAIL_IF_V(constant->m_NameHashCount != 0 && constant->m_NameHashCount != nodes, false,
              "%s: %d node name hashes for %d nodes", what, constant->m_NameHashCount, nodes);
    FAIL_IF_V(!IsArrayInBlock(OffsetTargetInBlock(constant->m_SkeletonNameIDArray, begin, end),
                              constant->m_SkeletonNameIDCount, sizeof(uint32_t), alignof(uint32_t), begin, end),
              false, "%s: the node path hashes run past the data", what);
    FAIL_IF_V(!IsArrayInBlock(OffsetTargetInBlock(constant->m_NameHashArray, begin, end), constant->m_NameHashCount,
                              sizeof(uint32_t), alignof(uint32_t), begin, end),
              false, "%s: the node name hashes run past the data", what);
    const int32_t* bones = OffsetTargetInBlock(constant->m_HumanSkeletonIndexArray, begin, end);
    FAIL_IF_V(constant->m_HumanSkeletonIndexCount < 0 || constant->m_HumanSkeletonIndexCount > human::kHumanBoneCount,
              false, "%s: %d human bones", what, constant->m_HumanSkeletonIndexCount);
    FAIL_IF_V(!IsArrayInBlock(bones, constant->m_HumanSkeletonIndexCount, sizeof(int32_t), alignof(int32_t), begin, end),
              false, "%s: the human bone table runs past the data", what);
    // Reads the table only after its count and extent have passed. The value -1 marks a human bone
    // without a node.
    for (int32_t i = 0; i < constant->m_HumanSkeletonIndexCount; ++i)
        FAIL_IF_V(bones[i] < -1 || bones[i] >= nodes, false, "%s: human bone %d names node %d of %d", what, i, bones[i],
                  nodes);
    FAIL_IF_V(constant->m_RootMotionBoneIndex < -1 || constant->m_RootMotionBoneIndex >= nodes, false,
              "%s: the root motion bone %d is not a node", what, constant->m_RootMotionBoneIndex);
    const human::Human* human = OffsetTargetInBlock(constant->m_Human, begin, end);
    if (human != nullptr && !human::CheckHumanBlock(human, begin, end, what))
        return false;
    // The human is set up from the avatar's poses: it must stand on the avatar's skeleton.
    FAIL_IF_V(human != nullptr && human->m_Skeleton.Get() != skeleton, false,
              "%s: the human stands on another skeleton than the avatar's", what);
    return true;
}

AvatarConstant* LoadAvatarBlock(const void* data, size_t size, RuntimeBaseAllocator& allocator, const char* what)
{
    FAIL_IF_V(data == nullptr || size < sizeof(AvatarConstant), nullptr,
              "%s: the data is too short for an avatar (%zu bytes)", what, size);
    // The whole avatar lives in this one allocation, so the caller releases it with a single
    // Deallocate on the returned pointer. The 16-byte alignment of the start matters because the
    // checks test the alignment of the records inside.
    void* copy = allocator.Allocate(size, 16);
    FAIL_IF_V(copy == nullptr, nullptr, "%s: out of memory for an avatar of %zu bytes", what, size);
    std::memcpy(copy, data, size);
    const uint8_t* begin = static_cast<const uint8_t*>(copy);
    // The copy is checked rather than the source, so the bytes that were verified are the ones
    // handed out, and a failed check frees them again.
    if (!CheckAvatarBlock(begin, begin + size, what))
    {
        allocator.Deallocate(copy);
        return nullptr;
    }
    return static_cast<AvatarConstant*>(copy);
}
} // namespace skelvor::animation
