#pragma once
// Test support: how far the memory manager's allocators rose while a piece of code ran, from
// their own statistics. Each allocator's peak is first lowered to what it holds, so that the
// check measures its own peak whatever ran before it in the process; the result is, summed over
// the allocators, each one's peak during the run less what it held before (an upper bound on the
// peak of everything together).
//
//   const size_t grown = PeakAllocationGrowth([&] { reader.Read(bytes); });
//   EXPECT_LT(grown, size_t(100) << 20);
#include <cstddef>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

template <class Run>
size_t PeakAllocationGrowth(Run&& run)
{
    MemoryManager& manager = GetMemoryManager();
    size_t before[MemoryManager::kMaxAllocators] = {};
    const int count = manager.GetAllocatorCount();
    for (int i = 0; i < count && i < MemoryManager::kMaxAllocators; ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorByIndex(i))
        {
            allocator->ResetPeakAllocatedMemorySize();
            before[i] = allocator->GetAllocatedMemorySize();
        }
    run();
    size_t grown = 0;
    for (int i = 0; i < count && i < MemoryManager::kMaxAllocators; ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorByIndex(i))
        {
            const size_t peak = allocator->GetPeakAllocatedMemorySize();
            grown += peak > before[i] ? peak - before[i] : 0;
        }
    return grown;
}
