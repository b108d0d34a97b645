#pragma once
// Test support: how far the memory manager's allocators rose while a piece of code ran, from
// their own statistics. For each allocator whose peak rose during the run it is the new peak less
// what the allocator held before. An allocator that stayed under a higher peak of an earlier test
// counts nothing, so a whole executable run in one process never fails a ceiling for another
// test's peak; the suite's own process, which starts from nothing, measures the test exactly.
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
    size_t peakBefore[MemoryManager::kMaxAllocators] = {};
    const int count = manager.GetAllocatorCount();
    for (int i = 0; i < count && i < MemoryManager::kMaxAllocators; ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorByIndex(i))
        {
            before[i] = allocator->GetAllocatedMemorySize();
            peakBefore[i] = allocator->GetPeakAllocatedMemorySize();
        }
    run();
    size_t grown = 0;
    for (int i = 0; i < count && i < MemoryManager::kMaxAllocators; ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorByIndex(i))
        {
            const size_t peak = allocator->GetPeakAllocatedMemorySize();
            grown += peak > peakBefore[i] && peak > before[i] ? peak - before[i] : 0;
        }
    return grown;
}
