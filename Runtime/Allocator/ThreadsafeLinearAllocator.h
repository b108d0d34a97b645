#pragma once
// Frame-lifetime scratch memory for jobs: large blocks filled by a lock-free bump pointer,
// where a block becomes reusable once every allocation in it has been freed. Any thread may
// allocate and any other may free. Each allocation records its frame and the lifetime the
// allocator permits, and late frees or allocations left alive across frames are reported.
#include <atomic>
#include <cstdint>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Allocator/BaseAllocator.h"

class MemoryManager;

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    // `manager` serves the "TempOverflow" label that takes what the blocks cannot.
    ThreadsafeLinearAllocator(const char* name, int blockSize, int maxBlocks, int lifetimeFrames, bool leakChecks,
                              MemoryManager* manager);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetAllocatedMemorySize() const override;
    int GetNumberOfAllocations() const override;
    void FrameMaintenance(bool cleanup) override;

    virtual void* AllocateOverflow(size_t size);
    virtual void DeallocateOverflow(void* ptr);
    virtual bool OverflowContains(const void* ptr) const;

    // State for reports and tests.
    int GetBlockCount() const { return static_cast<int>(m_BlockCount.load(std::memory_order_acquire)); }
    int GetCurrentBlockIndex() const { return static_cast<int>(m_CurrentBlock.load(std::memory_order_acquire)); }
    int GetBlockLiveAllocations(int index) const;
    int GetBlockSize(int index) const;
    int64_t GetOverflowAllocationCount() const { return m_OverflowCount.load(std::memory_order_relaxed); }
    int GetFrameCounter() const { return m_FrameCounter.load(std::memory_order_relaxed); }
    int GetLifetimeFrames() const { return m_LifetimeFrames; }
    int GetStandardBlockSize() const { return m_StandardBlockSize; }
    int GetLargestBlockSize() const { return m_LargestBlockSize; }
    // Whether the block header of `ptr` marks it an overflow allocation.
    static bool IsOverflowAllocation(const void* ptr);
    // Hands the calling thread's reservation back to its block (when a thread ends).
    void ReleaseThreadReservation();

private:
    // The used-and-live word of the current block is what every thread changes: it lives on
    // a second cache line with the wasted bytes (changed as reservations end), apart from the
    // block's memory and size, which every allocation reads and which change only when the
    // block is replaced. Sharing the line would make each reader miss again on a line the
    // other threads keep taking.
    struct alignas(64) Block
    {
        std::atomic<uint8_t*> memory;
        std::atomic<int> size;
        // Low half: used bytes; high half: live allocations. One add reserves and counts.
        alignas(64) std::atomic<uint64_t> usedAndLive;
        std::atomic<int> wasted;
    };

    bool AcquireBlock(uint64_t request);
    bool TryResetBlock(int index);
    // `threadRecord`: the calling thread's counts (CountingRecord). `reservationEnd`: the end
    // offset of the thread reservation the bytes were carved from, when a free may give them
    // back to it (0: never).
    void* FinishAllocation(void* threadRecord, uint8_t* reservation, size_t size, size_t alignment, uint64_t blockBits,
                           uint64_t reservationEnd = 0);
    // Small requests are carved from the calling thread's reservation, without a locked
    // instruction; null when the current block has no room for a new reservation.
    void* AllocateFromReservation(void* threadRecord, uint64_t request, size_t size, size_t alignment);
    // When the reservation has no room or was taken back: hands it back and carves from a new one.
    void* AllocateFromNewReservation(void* threadRecord, uint64_t request, size_t size, size_t alignment);
    // The shared path: one add on the current block's word, moving on to another block when it
    // is full, and the "TempOverflow" label when none has room. Kept out of Allocate so that
    // the path through a reservation saves and restores few registers.
    void* AllocateFromBlocks(uint64_t request, size_t size, size_t alignment);
    // The bytes a free by the reserving thread gives back to its `reservation` (a word of its
    // state): the whole carve of `ptr` when it was the reservation's last, otherwise 0.
    uint64_t ReusableBytes(uint64_t reservation, const void* ptr, const void* header, uint64_t tag, int index) const;
    // Takes `count` live allocations off a block; an emptied block is made current when there
    // is none.
    void ReleaseLiveCounts(int index, uint64_t count);
    // While no block is current, makes block `index` current once it holds no allocation
    // (`usedAndLive`: its word as last changed by the caller).
    void MakeCurrentIfEmpty(int index, uint64_t usedAndLive);
    // Under the mutex: takes back every thread's reservation in block `index`.
    void TakeBackReservations(int index);
    // Takes back the reservation in `state` (a word of a thread's record) if it is in block
    // `index`, once its thread cannot be changing it with a plain store.
    void TakeBackReservation(std::atomic<uint64_t>& state, int index);
    // Gives a reservation's tokens and uncarved bytes back to its block.
    void ReturnReservation(uint64_t reservation);
    // Adds the tokens threads' reservations hold to each block's entry (256 entries).
    void TokensHeldByThreads(int64_t* tokensByBlock) const;
    // Tokens and uncarved bytes that threads' reservations hold in a block.
    void HeldByThreads(int index, int64_t& tokens, int64_t& unusedBytes) const;
    // The calling thread's record of counts, or null when this allocator counts only in its own
    // shared counters.
    void* CountingRecord() const;
    // The per-frame live counts are kept per thread (each thread writes only its own, so
    // counting an allocation or a free takes no locked instruction) and summed when asked.
    void CountFrameAllocation(void* threadRecord, int frame, int delta);
    int SumFrameAllocations(int frame) const;

    Block* m_Blocks;
    // Read on every allocation and written only when the block changes: kept off the lines
    // that other fields change on.
    alignas(64) std::atomic<int64_t> m_CurrentBlock;
    std::atomic<int64_t> m_BlockCount;
    std::atomic<int64_t> m_OverflowCount;
    int m_StandardBlockSize;
    int m_LargestBlockSize;
    int m_MaxBlocks;
    int m_LifetimeFrames;
    Mutex m_Mutex;
    std::atomic<int> m_FrameCounter;
    // Counts of threads that have no per-thread counts (all taken, or the thread is ending),
    // and of every thread when the allocator has no slot among them.
    std::atomic<int> m_FrameAllocations[16];
    // This allocator's column in every thread's counts; -1 when none was free.
    int m_CounterSlot;
    int m_ReservationSize; // bytes of one thread reservation; 0: no reservations
    bool m_LeakChecks;
    MemoryManager* m_Manager;
};
