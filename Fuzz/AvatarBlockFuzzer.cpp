// An avatar block from outside bytes: loaded only when every pointer, count and index is inside,
// then walked as the engine walks one: the global pose of its default pose, every ID look-up and
// the human set-up on its copy. First byte bit 0 set: the rest is the block; clear: the rest is
// laid over a valid humanoid block (so that damage reaches past the first checks), byte i going
// to offset (2 * i) of it.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Modules/Animation/AvatarConstant.h"
#include <cstring>
#include <new>
#include <vector>
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Modules/Animation/skelvor/memory/InPlaceAllocator.h"

using namespace skelvor::animation;

namespace
{
// A humanoid of one node per required bone under a root, in 16-byte aligned bytes.
std::vector<uint8_t> ValidBlock()
{
    alignas(16) static uint8_t buffer[1 << 14];
    std::memset(buffer, 0, sizeof(buffer));
    skelvor::memory::InPlaceAllocator allocator(buffer, sizeof(buffer));
    auto* constant = new (allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant))) AvatarConstant();
    constexpr int32_t kNodes = 16;
    Skeleton* skeleton = CreateSkeleton(kNodes, kNodes, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* humanPose = CreateSkeletonPose(*skeleton, allocator);
    auto* ids = static_cast<uint32_t*>(allocator.Allocate(sizeof(uint32_t) * kNodes, 4));
    auto* bones = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * skelvor::human::kHumanBoneCount, 4));
    skelvor::human::Human* human = skelvor::human::CreateHuman(skeleton, humanPose, allocator);
    int32_t node = 1;
    for (int32_t bone = 0; bone < skelvor::human::kHumanBoneCount; ++bone)
    {
        bones[bone] = skelvor::human::IsRequiredBone(bone) ? node++ : -1;
        human->m_HumanBoneIndex[bone] = bones[bone];
    }
    for (int32_t i = 0; i < kNodes; ++i)
    {
        skeleton->m_Node[i].m_ParentId = i - 1;
        skeleton->m_Node[i].m_AxesId = i;
        skeleton->m_ID[i] = ids[i] = 0x1000u + static_cast<uint32_t>(i);
        local->m_X[i].t = skelvor::math::float3(0.1f * static_cast<float>(i), 0.2f, 0.0f);
    }
    ComputeGlobalPose(*skeleton, *local, *global);
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(local);
    constant->m_DefaultPose.Set(global);
    constant->m_SkeletonNameIDCount = kNodes;
    constant->m_SkeletonNameIDArray.Set(ids);
    constant->m_Human.Set(human);
    constant->m_HumanSkeletonIndexCount = skelvor::human::kHumanBoneCount;
    constant->m_HumanSkeletonIndexArray.Set(bones);
    return std::vector<uint8_t>(buffer, allocator.GetCursor());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (FuzzStartRuntime(), true);
    (void)started;
    if (size < 1)
        return 0;
    std::vector<uint8_t> block;
    if ((data[0] & 1) != 0)
        block.assign(data + 1, data + size);
    else
    {
        static const std::vector<uint8_t> valid = ValidBlock();
        block = valid;
        for (size_t i = 1; i < size && 2 * (i - 1) < block.size(); ++i)
            block[2 * (i - 1)] ^= data[i];
    }
    skelvor::memory::HeapAllocator allocator(kMemAnimation);
    AvatarConstant* constant = LoadAvatarBlock(block.data(), block.size(), allocator, "fuzz");
    if (constant == nullptr)
        return 0;
    if (Skeleton* skeleton = constant->m_AvatarSkeleton.Get())
    {
        SkeletonPose* local = constant->m_AvatarSkeletonPose.Get();
        SkeletonPose* global = constant->m_DefaultPose.Get();
        if (local != nullptr && global != nullptr)
        {
            ComputeGlobalPose(*skeleton, *local, *global);
            ComputeLocalPose(*skeleton, *global, *local);
            for (int32_t i = 0; i < skeleton->m_Count; ++i)
            {
                SkeletonGlobalRotation(*skeleton, *local, i);
                SkeletonFindNode(*skeleton, skeleton->m_ID[i]);
            }
        }
        if (skelvor::human::Human* human = constant->m_Human.Get(); human != nullptr && global != nullptr)
        {
            skelvor::human::AdjustHumanMass(*human);
            skelvor::human::SetupHuman(*human, *global);
        }
    }
    allocator.Deallocate(constant);
    return 0;
}
