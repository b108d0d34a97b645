#include "Modules/Animation/AnimationSetBinding.h"
#include <new>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"

AnimationSetBinding* CreateAnimationSetBinding(AnimationClip* const* clips, uint32_t count,
                                               RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationSetBinding), alignof(AnimationSetBinding));
    if (memory == nullptr)
        return nullptr;
    auto* binding = new (memory) AnimationSetBinding();
    if (count > 0)
    {
        void* array = allocator.Allocate(sizeof(AnimationClip*) * count, alignof(AnimationClip*));
        if (array == nullptr)
        {
            allocator.Deallocate(binding);
            return nullptr;
        }
        binding->m_Clips = static_cast<AnimationClip**>(array);
        for (uint32_t i = 0; i < count; ++i)
            binding->m_Clips[i] = clips[i];
        binding->m_ClipCount = count;
    }
    return binding;
}

void DestroyAnimationSetBinding(AnimationSetBinding* binding, RuntimeBaseAllocator& allocator)
{
    if (binding == nullptr)
        return;
    if (binding->m_Clips != nullptr)
        allocator.Deallocate(binding->m_Clips);
    allocator.Deallocate(binding);
}
