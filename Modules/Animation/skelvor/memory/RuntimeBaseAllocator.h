#pragma once
// The allocator interface through which the animation runtime builds its relocatable data
// (clip data, skeletons, poses, binding tables): the same building code places its output on the
// heap, in one pre-sized buffer or in a chain of blocks owned by an asset. No implementation
// frees single allocations; memory goes back all at once through whoever owns it.
#include <cstddef>

// The source the skelvor allocators name for their allocations from the memory manager.
inline constexpr const char* kSkelvorMemorySource = "Modules/Animation/skelvor/memory";

class RuntimeBaseAllocator
{
public:
    virtual ~RuntimeBaseAllocator() = default;
    // alignment: a power of two. Null when no memory is left; callers check.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};
