// An avatar block from outside bytes: loaded only when every pointer, count and index is inside,
// then walked as the engine walks one: the global pose of its default pose, every ID look-up and
// the human set-up on its copy.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Modules/Animation/AvatarConstant.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"

using namespace skelvor::animation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (FuzzStartRuntime(), true);
    (void)started;
    skelvor::memory::HeapAllocator allocator(kMemAnimation);
    AvatarConstant* constant = LoadAvatarBlock(data, size, allocator, "fuzz");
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
