#pragma once
// The built avatar: one relocatable block (every record and array from one allocator, linked by
// offset pointers) holding the avatar skeleton with one node per transform (path hashes as node
// IDs), its local and global default poses, the CRC-32 of each node's own name, and for a
// humanoid the human set-up with the skeleton node of each human bone. CheckAvatarBlock tells
// whether bytes from outside hold a constant every reader here may walk.
#include <cstddef>
#include <cstdint>
#include "Modules/Animation/human/Human.h"
#include "Modules/Animation/skelvor/OffsetPtr.h"
#include "Modules/Animation/skelvor/animation/Skeleton.h"

class RuntimeBaseAllocator;

namespace skelvor::animation
{
struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose; // local default pose
    OffsetPtr<SkeletonPose> m_DefaultPose;        // global default pose
    int32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray; // path hash of each node (the node IDs)
    int32_t m_NameHashCount = 0;
    OffsetPtr<uint32_t> m_NameHashArray; // CRC-32 of each node's own name
    OffsetPtr<human::Human> m_Human;
    int32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray; // node of each human bone, -1 unmapped
    int32_t m_RootMotionBoneIndex = -1;
};

// Whether the constant's human part holds bone data (a non-zero count).
inline bool AvatarConstantIsHuman(const AvatarConstant& constant)
{
    return !constant.m_Human.IsNull() && constant.m_HumanSkeletonIndexCount > 0;
}

// Whether [begin, end) holds the constant at its start, with every record and array inside,
// table counts matching the skeleton, node and bone indices in range. Logs the first fault.
bool CheckAvatarBlock(const uint8_t* begin, const uint8_t* end, const char* what);
// A copy of size bytes of outside data in 16-byte aligned memory of the allocator, returned as
// the constant at its start once CheckAvatarBlock passes it; null (the copy freed) otherwise.
// The block keeps the byte order and offsets it was written with.
AvatarConstant* LoadAvatarBlock(const void* data, size_t size, RuntimeBaseAllocator& allocator, const char* what);
} // namespace skelvor::animation
