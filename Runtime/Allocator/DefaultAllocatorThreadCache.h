#pragma once
// The default allocator's per-thread side: each thread keeps a few of the blocks of up to 4 KB it
// freed for its next requests, and counts the blocks it allocates and frees, so that the common
// allocate/free pair takes no lock and writes no memory other threads write.
//
// A kept block stays registered in the allocator's page table and keeps its system block; its
// header word carries kKeptBit, so that the allocator reports it neither as contained nor as
// live, and a second free of it is refused. A block is kept by the thread that frees it,
// whichever thread allocated it.
//
// Threads get one of kThreadSlots slots on their first use of any default allocator and give it
// back when they end; a thread beyond the last slot (or one whose thread-local storage is
// already being torn down) allocates and frees without keeping blocks, and counts in shared
// counters. Kept blocks go back to the system when their thread ends, when the thread asks for
// the overhead figure or runs frame maintenance, and when the allocator is destroyed.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class DefaultAllocatorThreadCaches
{
public:
    enum
    {
        kThreadSlots = 256,
        // Size classes: class k (1 to 32) serves requests of up to 16 * k bytes, class 32 + j
        // (j 1 to 28) requests of up to 512 + 128 * j bytes.
        kSmallClasses = 32,
        kSizeClasses = 61,
        // Blocks kept per class: 8 of each small class, 1 of each larger one (at most about
        // 130 KB per thread and allocator).
        kKeptPerSmallClass = 8,
        kKeptPerLargeClass = 1
    };
    static constexpr size_t kMaxKeptSize = 4096;
    static constexpr uint64_t kKeptBit = uint64_t(1) << 63;
    // A thread re-reads the total for the peak each time its own count grew by this much.
    static constexpr int64_t kPeakGranularity = 16 * 1024;

    // `release` unregisters a kept block and gives it back to the system; `owner` is passed to it.
    using ReleaseFunction = void (*)(void* owner, void* ptr);

    struct alignas(64) ThreadCache
    {
        // Written by the owning thread alone (loads and stores, no locked instruction), read by
        // the statistics on any thread.
        std::atomic<int64_t> liveBlocks{0};
        std::atomic<int64_t> liveBytes{0};
        // The count above which the owner next re-reads the total; lowered by ResetPeak from
        // any thread.
        std::atomic<int64_t> peakCheckpoint{0};
        // How many more blocks each class may keep.
        uint8_t room[kSizeClasses];
        void* kept[kSizeClasses] = {};

        ThreadCache()
        {
            for (int sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass)
                room[sizeClass] = sizeClass == 0               ? 0
                                  : sizeClass <= kSmallClasses ? kKeptPerSmallClass
                                                               : kKeptPerLargeClass;
        }
    };

    DefaultAllocatorThreadCaches(void* owner, ReleaseFunction release);
    // Gives every kept block back: no thread may use the allocator any more.
    ~DefaultAllocatorThreadCaches();
    DefaultAllocatorThreadCaches(const DefaultAllocatorThreadCaches&) = delete;
    DefaultAllocatorThreadCaches& operator=(const DefaultAllocatorThreadCaches&) = delete;

    // The calling thread's cache, made on first use; null for a thread without a slot.
    ThreadCache* Current()
    {
        if (ThreadCache* cache = Existing())
            return cache;
        return CurrentSlow();
    }
    // The calling thread's cache when it has been made already.
    ThreadCache* Existing() const
    {
        const int slot = t_Slot;
        return slot > 0 ? m_Caches[slot - 1].load(std::memory_order_relaxed) : nullptr;
    }

    // A kept block for a request of `size` bytes (1 to kMaxKeptSize), aligned to 16; null when
    // the thread keeps none of its class.
    static void* Take(ThreadCache& cache, size_t size) { return TakeOfClass(cache, kClassServing[(size + 15) >> 4]); }
    static void* TakeOfClass(ThreadCache& cache, size_t sizeClass)
    {
        void* ptr = cache.kept[sizeClass];
        if (ptr == nullptr)
            return nullptr;
        void* next;
        __builtin_memcpy(&next, ptr, sizeof(next));
        cache.kept[sizeClass] = next;
        ++cache.room[sizeClass];
        return ptr;
    }
    // Keeps a block whose system block holds `capacity` bytes (at most kMaxKeptSize + 15) from the
    // user pointer on; false when it is too small to keep or the thread keeps enough of its class.
    static bool Keep(ThreadCache& cache, void* ptr, size_t capacity)
    {
        const size_t sizeClass = kClassWithin[capacity >> 4];
        if (cache.room[sizeClass] == 0)
            return false;
        void* next = cache.kept[sizeClass];
        __builtin_memcpy(ptr, &next, sizeof(next));
        cache.kept[sizeClass] = ptr;
        --cache.room[sizeClass];
        return true;
    }

    // Live-block statistics, in the calling thread's cache or in the shared counters without one.
    void CountAllocation(ThreadCache* cache, int64_t bytes)
    {
        if (cache == nullptr)
        {
            CountShared(1, bytes);
            return;
        }
        const int64_t live = Add(*cache, 1, bytes);
        if (live > cache->peakCheckpoint.load(std::memory_order_relaxed))
        {
            cache->peakCheckpoint.store(live + kPeakGranularity, std::memory_order_relaxed);
            UpdatePeak();
        }
    }
    void CountFree(ThreadCache* cache, int64_t bytes)
    {
        if (cache == nullptr)
            CountShared(-1, -bytes);
        else
            Add(*cache, -1, -bytes);
    }
    // A resize: only the bytes change.
    void CountResize(ThreadCache* cache, int64_t delta)
    {
        if (cache == nullptr)
            CountShared(0, delta);
        else if (Add(*cache, 0, delta) > cache->peakCheckpoint.load(std::memory_order_relaxed))
        {
            cache->peakCheckpoint.store(cache->liveBytes.load(std::memory_order_relaxed) + kPeakGranularity,
                                        std::memory_order_relaxed);
            UpdatePeak();
        }
    }

    // Gives the calling thread's kept blocks back to the system.
    void ReleaseCurrentThread();

    int64_t GetLiveBlocks() const;
    uint64_t GetLiveBytes() const;
    uint64_t GetPeakBytes() const;
    // Lowers the peak to the bytes live now, and every thread's checkpoint to its own count, so
    // that the next growth anywhere raises the peak again.
    void ResetPeak();

private:
    // By n = size / 16 rounded up: the smallest class that serves n * 16 bytes.
    static const std::array<uint8_t, kMaxKeptSize / 16 + 1> kClassServing;
    // By n = capacity / 16 rounded down: the largest class whose requests fit n * 16 bytes
    // (0: none).
    static const std::array<uint8_t, kMaxKeptSize / 16 + 2> kClassWithin;

    // The owning thread's update: loads and stores, no locked instruction. Returns the bytes.
    static int64_t Add(ThreadCache& cache, int64_t blocks, int64_t bytes)
    {
        cache.liveBlocks.store(cache.liveBlocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
        const int64_t live = cache.liveBytes.load(std::memory_order_relaxed) + bytes;
        cache.liveBytes.store(live, std::memory_order_relaxed);
        return live;
    }
    ThreadCache* CurrentSlow();
    void CountShared(int64_t blocks, int64_t bytes);
    void UpdatePeak();
    void ReleaseSlot(int slot);
    // A thread that ends gives back its kept blocks of every allocator, then its slot.
    static void EndThread(int slot);
    friend struct DefaultAllocatorThreadSlot;

    // 0: no slot yet; n > 0: slot n - 1; -1: none (all taken, or the thread is ending). Defined
    // here with its constant initial value, so that reading it is a plain thread-local load.
    static inline constinit thread_local int t_Slot = 0;

    void* m_Owner;
    ReleaseFunction m_Release;
    // Allocators with caches, linked under the process-wide registry lock.
    DefaultAllocatorThreadCaches* m_Next = nullptr;
    DefaultAllocatorThreadCaches* m_Previous = nullptr;
    std::atomic<int64_t> m_SharedBlocks{0};
    std::atomic<int64_t> m_SharedBytes{0};
    std::atomic<uint64_t> m_PeakBytes{0};
    std::atomic<ThreadCache*> m_Caches[kThreadSlots] = {};
};
