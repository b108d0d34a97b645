#pragma once
// The animation set of a controller's clips, built from its effective clips through a skelvor
// allocator and freed through it. For now the set holds the clips in order (see STANDINS.md):
// the common value slots and per-clip curve tables come with the set binding's own builder.
#include <cstdint>

class AnimationClip;
class RuntimeBaseAllocator;

struct AnimationSetBinding
{
    uint32_t m_ClipCount = 0;
    AnimationClip** m_Clips = nullptr; // null entries for clips that did not resolve
};

// Null when the allocator runs out.
AnimationSetBinding* CreateAnimationSetBinding(AnimationClip* const* clips, uint32_t count,
                                               RuntimeBaseAllocator& allocator);
void DestroyAnimationSetBinding(AnimationSetBinding* binding, RuntimeBaseAllocator& allocator);
