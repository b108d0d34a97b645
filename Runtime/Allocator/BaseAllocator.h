#pragma once
// The interface every allocator the memory manager hands labels to implements, with the
// statistics block they all keep.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Threads/ReadWriteSpinLock.h"

class BaseAllocator
{
public:
    // `threadExclusive`: only one thread ever uses the allocator, so the statistics are
    // updated without their lock.
    BaseAllocator(const char* name, bool threadExclusive);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Sizes in bytes; alignments are powers of two of at least 16 as the manager passes them.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees the block when this allocator owns it; true when it did.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) const = 0;
    // The requested size of a block this allocator owns.
    virtual size_t GetPtrSize(const void* ptr) const = 0;
    // Whether the allocator can own blocks for the calling thread.
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const;
    virtual size_t GetReservedMemorySize() const;
    virtual size_t GetPeakAllocatedMemorySize() const;
    // Lowers the peak to what is allocated now: a later peak is that of what ran since.
    virtual void ResetPeakAllocatedMemorySize();
    virtual size_t GetAllocatorOverhead() const;
    virtual int GetNumberOfAllocations() const;

    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup();
    virtual void FrameMaintenance(bool cleanup);

    const char* GetName() const { return m_Name; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    bool IsThreadExclusive() const { return m_ThreadExclusive; }

protected:
    // Statistics updates. `size` is the requested size, `overhead` headers and bookkeeping,
    // `reserved` what was taken from the system.
    // Inline for thread-exclusive allocators, whose statistics take no lock.
    void RegisterAllocationStats(size_t size, size_t overhead, size_t reserved)
    {
        if (m_ThreadExclusive)
            AddStats(1, static_cast<int64_t>(size), static_cast<int64_t>(overhead), static_cast<int64_t>(reserved));
        else
            RegisterAllocationStatsLocked(size, overhead, reserved);
    }
    void RegisterDeallocationStats(size_t size, size_t overhead, size_t reserved)
    {
        if (m_ThreadExclusive)
            AddStats(-1, -static_cast<int64_t>(size), -static_cast<int64_t>(overhead), -static_cast<int64_t>(reserved));
        else
            RegisterDeallocationStatsLocked(size, overhead, reserved);
    }
    // Signed adjustments for resizes and for reservations made apart from single blocks.
    void AdjustStats(int64_t allocatedDelta, int64_t overheadDelta, int64_t reservedDelta);

private:
    void RegisterAllocationStatsLocked(size_t size, size_t overhead, size_t reserved);
    void RegisterDeallocationStatsLocked(size_t size, size_t overhead, size_t reserved);
    // The counters are atomics so that readers on other threads see whole values; writers
    // are serialised (by the statistics lock, or by being the one thread), so plain loads and
    // stores are enough.
    void AddStats(int count, int64_t allocated, int64_t overhead, int64_t reserved)
    {
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        const uint64_t total = m_AllocatedBytes.load(std::memory_order_relaxed) + static_cast<uint64_t>(allocated);
        m_AllocatedBytes.store(total, std::memory_order_relaxed);
        m_OverheadBytes.store(m_OverheadBytes.load(std::memory_order_relaxed) + static_cast<uint64_t>(overhead),
                              std::memory_order_relaxed);
        if (reserved != 0)
            m_ReservedBytes.store(m_ReservedBytes.load(std::memory_order_relaxed) + static_cast<uint64_t>(reserved),
                                  std::memory_order_relaxed);
        if (allocated >= 0 && total > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(total, std::memory_order_relaxed);
    }
    void LockStats() const;
    void UnlockStats() const;

    const char* m_Name;
    int m_AllocatorIdentifier;
    mutable ReadWriteSpinLock m_StatsLock;
    std::atomic<int> m_NumAllocations{0};
    std::atomic<uint64_t> m_AllocatedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakAllocatedBytes{0};
    std::atomic<uint64_t> m_OverheadBytes{0};
    bool m_ThreadExclusive;
};
