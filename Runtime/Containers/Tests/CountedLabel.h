#pragma once
// Test helper: routes one custom label to an allocator of its own, so a test can see every
// block allocated and freed under that label.
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TevraDefaultAllocator.h"

struct CountedLabel
{
    TevraDefaultAllocator<LowLevelAllocator> allocator{"ALLOC_CONTAINER_TEST"};
    MemLabelId label = GetMemoryManager().AddCustomAllocator(&allocator);

    CountedLabel() = default;
    CountedLabel(const CountedLabel&) = delete;
    CountedLabel& operator=(const CountedLabel&) = delete;
    ~CountedLabel() { GetMemoryManager().RemoveCustomAllocator(label); }

    int Allocations() const { return allocator.GetNumberOfAllocations(); }
    size_t SizeOf(const void* block) const { return allocator.GetPtrSize(block); }
};
