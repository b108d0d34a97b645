/*
 * Supplies the default behaviour of the allocator interface and the locked half of its statistics.
 * A derived allocator reports its blocks through the header's inline functions, which come here
 * unless it is thread-exclusive; the counters then change between LockStats and UnlockStats. The
 * getters take no lock, so two values read in a row may belong to different moments.
 */
#include "Runtime/Allocator/BaseAllocator.h"

// Allocator identifiers start at 17: the first constructed allocator gets 17.
static std::atomic<int> s_NextAllocatorIdentifier{16};

// Only the pointer to the name is kept, so the string must outlive the allocator.
BaseAllocator::BaseAllocator(const char* name, bool threadExclusive)
    : m_Name(name),
      m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1) + 1),
      m_ThreadExclusive(threadExclusive)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

size_t BaseAllocator::GetAllocatedMemorySize() const
{
    return m_AllocatedBytes.load(std::memory_order_relaxed);
}
size_t BaseAllocator::GetReservedMemorySize() const
{
    return m_ReservedBytes.load(std::memory_order_relaxed);
}
size_t BaseAllocator::GetPeakAllocatedMemorySize() const
{
    return m_PeakAllocatedBytes.load(std::memory_order_relaxed);
}
void BaseAllocator::ResetPeakAllocatedMemorySize()
{
    // Without the lock, an update between the load and the store could raise the peak and be
    // overwritten by the older total.
    LockStats();
    m_PeakAllocatedBytes.store(m_AllocatedBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    UnlockStats();
}
size_t BaseAllocator::GetAllocatorOverhead() const
{
    return m_OverheadBytes.load(std::memory_order_relaxed);
}
int BaseAllocator::GetNumberOfAllocations() const
{
    return m_NumAllocations.load(std::memory_order_relaxed);
}

void BaseAllocator::ThreadInitialize(BaseAllocator*) {}
void BaseAllocator::ThreadCleanup() {}
void BaseAllocator::FrameMaintenance(bool) {}

void BaseAllocator::LockStats() const
{
    if (!m_ThreadExclusive)
        m_StatsLock.WriteLock();
}

void BaseAllocator::UnlockStats() const
{
    if (!m_ThreadExclusive)
        m_StatsLock.WriteUnlock();
}

void BaseAllocator::RegisterAllocationStatsLocked(size_t size, size_t overhead, size_t reserved)
{
    LockStats();
    AddStats(1, static_cast<int64_t>(size), static_cast<int64_t>(overhead), static_cast<int64_t>(reserved));
    UnlockStats();
}

void BaseAllocator::RegisterDeallocationStatsLocked(size_t size, size_t overhead, size_t reserved)
{
    LockStats();
    // The negative values wrap when added to the unsigned counters, which subtracts: 300 bytes
    // with -100 leaves 200.
    AddStats(-1, -static_cast<int64_t>(size), -static_cast<int64_t>(overhead), -static_cast<int64_t>(reserved));
    UnlockStats();
}

void BaseAllocator::AdjustStats(int64_t allocatedDelta, int64_t overheadDelta, int64_t reservedDelta)
{
    LockStats();
    // A count of 0 leaves the number of blocks alone, while a growing allocatedDelta can still
    // raise the peak.
    AddStats(0, allocatedDelta, overheadDelta, reservedDelta);
    UnlockStats();
}
