#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include <cstdlib>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AsymmetricFence.h"
#include "Runtime/Threads/SpinWait.h"

namespace
{
constexpr uint64_t kLiveUnit = uint64_t(1) << 32;
constexpr uint64_t kUsedMask = 0xFFFFFFFFu;
// Used-bytes value that marks a block as being replaced: larger than any block, so a
// thread still reserving in it takes the slow path, and small enough that concurrent adds
// never carry into the live count.
constexpr uint64_t kBlockBeingReplaced = uint64_t(1) << 31;

constexpr uint64_t kLiveMagic = 0xD06F0D;
constexpr uint64_t kFreedMagic = 0xCDCDCD;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
constexpr size_t kMaxOffset = (size_t(1) << 23) - 1;

// The size word keeps the requested size in its low 40 bits. An allocation carved from a
// thread's reservation with an alignment of at most 16 also keeps the reservation's end offset
// in the high 24 bits (0 otherwise): a free by that thread that finds it was the reservation's
// last carve gives its bytes back to the reservation, so that scratch memory freed newest first
// is reused while it is still in the cache instead of the reservation moving on to fresh lines.
struct TagFields
{
    uint64_t sizeAndEnd;
    uint64_t tag;
};
constexpr int kTagSizeBits = 40;
constexpr uint64_t kTagSizeMask = (uint64_t(1) << kTagSizeBits) - 1;
constexpr size_t kMaxReusableAlignment = 16;
inline uint64_t TagSize(const TagFields* header)
{
    return header->sizeAndEnd & kTagSizeMask;
}
inline uint64_t TagReservationEnd(const TagFields* header)
{
    return header->sizeAndEnd >> kTagSizeBits;
}
inline TagFields* HeaderOf(const void* ptr)
{
    return reinterpret_cast<TagFields*>(static_cast<uint8_t*>(const_cast<void*>(ptr)) - 16);
}
inline uint64_t TagBlock(uint64_t tag)
{
    return tag & 0xFF;
}
inline uint64_t TagOffset(uint64_t tag)
{
    return (tag >> 9) & 0x7FFFFF;
}
inline uint64_t TagMagic(uint64_t tag)
{
    return (tag >> 32) & 0xFFFFFF;
}
inline int TagFrame(uint64_t tag)
{
    return static_cast<int>((tag >> 56) & 15);
}

// ---- per-thread per-frame live counts ----
//
// Every thread has one record of counts, a column of 16 per-frame counters per allocator slot.
// Only the owning thread writes its record, with plain loads and stores; readers sum the
// records. Records are never freed: a thread that ends leaves its record, counts included, for
// the next thread to take, since its allocations may still be freed by others (whose records
// then go below zero). So the sum over all records stays exact.
constexpr int kCounterSlots = 16;

// A thread's reservation in one block of one allocator: bytes it carves its small
// allocations from, and live counts ("tokens") it added to the block ahead of them. The block's
// live count is its live allocations plus the tokens threads hold in it, so it cannot be reused
// while a thread still carves from it. An allocation spends a token and a free by the same
// thread in the same block gives one back, without touching the block's shared word.
//
// The reservation is one word on a line no other thread writes, so that the allocator can take
// it back whole (under its mutex) when the block holds no allocation any more: a reservation
// never keeps an emptied block from being reused. Its thread changes it with plain stores inside
// a handshake with the threads that take reservations back (see ChangeOwnReservation), so that
// an allocation or a free takes no locked instruction.
//   bits 0-23: cursor (offset in the block); 24-47: end offset; 48-55: tokens; 56-63: block.
// No tokens: no reservation.
struct ThreadReservation
{
    std::atomic<uint64_t> state;
};
constexpr int kReservationOffsetBits = 24;
constexpr uint64_t kReservationOffsetMask = (uint64_t(1) << kReservationOffsetBits) - 1;
constexpr uint64_t kTokenUnit = uint64_t(1) << 48;
inline uint64_t ReservationCursor(uint64_t state)
{
    return state & kReservationOffsetMask;
}
inline uint64_t ReservationEnd(uint64_t state)
{
    return (state >> kReservationOffsetBits) & kReservationOffsetMask;
}
inline int64_t ReservationTokens(uint64_t state)
{
    return static_cast<int64_t>((state >> 48) & 0xFF);
}
inline int ReservationBlock(uint64_t state)
{
    return static_cast<int>(state >> 56);
}
inline uint64_t MakeReservation(uint64_t cursor, uint64_t end, int64_t tokens, int64_t block)
{
    return cursor | (end << kReservationOffsetBits) | (static_cast<uint64_t>(tokens) << 48) |
           (static_cast<uint64_t>(block) << 56);
}

struct alignas(64) ThreadFrameCounts
{
    std::atomic<int> counts[kCounterSlots][16];
    ThreadReservation reservations[kCounterSlots];
    // Set by the owning thread while it changes one of its reservations with plain stores.
    std::atomic<bool> ownerChanging;
    // Threads taking one of this record's reservations back right now.
    std::atomic<uint32_t> takers;
    std::atomic<bool> inUse;
    ThreadFrameCounts* next;
};

// The owning thread's change of one of its reservations: `change` maps the word to its new
// value, or to 0 to leave it. Returns the word changed, or 0 when it was left.
//
// The owner announces the change, then looks for takers; a taker announces itself, then waits
// for the owner's change to end. The asymmetric fences make at least one of them see the
// other: either the owner sees no taker, and the taker that comes meanwhile waits until the
// plain store is visible before it reads the word, or the owner sees a taker and changes the
// word with a compare-and-swap, which the taker's own compare-and-swap is ordered with.
template <class Change>
inline uint64_t ChangeOwnReservation(ThreadFrameCounts* record, std::atomic<uint64_t>& state, Change change)
{
    record->ownerChanging.store(true, std::memory_order_relaxed);
    AsymmetricLightFence();
    if (__builtin_expect(record->takers.load(std::memory_order_acquire) == 0, 1))
    {
        const uint64_t value = state.load(std::memory_order_relaxed);
        const uint64_t desired = change(value);
        if (desired != 0)
            state.store(desired, std::memory_order_release);
        record->ownerChanging.store(false, std::memory_order_release);
        return desired != 0 ? value : 0;
    }
    record->ownerChanging.store(false, std::memory_order_release);
    uint64_t value = state.load(std::memory_order_relaxed);
    const uint64_t desired = change(value);
    if (desired != 0 &&
        state.compare_exchange_strong(value, desired, std::memory_order_acq_rel, std::memory_order_relaxed))
        return value;
    return 0;
}

std::atomic<ThreadFrameCounts*> s_CountRecords{nullptr};
std::atomic<uint32_t> s_UsedCounterSlots{0};
// The allocator holding each slot, so that a thread ending hands its reservations back.
std::atomic<ThreadsafeLinearAllocator*> s_SlotOwners[kCounterSlots];

constinit thread_local ThreadFrameCounts* t_Counts = nullptr;
// Set once the thread's record was handed back at thread exit: frees made by later exit-time
// code go to the allocator's shared counts.
constinit thread_local bool t_CountsReleased = false;

struct ThreadCountsOwner
{
    bool armed = false;
    ~ThreadCountsOwner()
    {
        if (t_Counts != nullptr)
        {
            for (int slot = 0; slot < kCounterSlots; ++slot)
                if (ReservationTokens(t_Counts->reservations[slot].state.load(std::memory_order_relaxed)) != 0)
                    if (ThreadsafeLinearAllocator* owner = s_SlotOwners[slot].load(std::memory_order_acquire))
                        owner->ReleaseThreadReservation();
            t_Counts->inUse.store(false, std::memory_order_release);
        }
        t_Counts = nullptr;
        t_CountsReleased = true;
    }
};
thread_local ThreadCountsOwner t_CountsOwner;

ThreadFrameCounts* AcquireThreadCounts()
{
    for (ThreadFrameCounts* record = s_CountRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
    {
        bool expected = false;
        if (!record->inUse.load(std::memory_order_relaxed) &&
            record->inUse.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return record;
    }
    // System heap: the counts serve the allocators themselves and outlive every label.
    void* memory = aligned_alloc(alignof(ThreadFrameCounts), sizeof(ThreadFrameCounts));
    if (memory == nullptr)
        return nullptr;
    ThreadFrameCounts* record = static_cast<ThreadFrameCounts*>(memset(memory, 0, sizeof(ThreadFrameCounts)));
    record->inUse.store(true, std::memory_order_relaxed);
    ThreadFrameCounts* head = s_CountRecords.load(std::memory_order_relaxed);
    do
        record->next = head;
    while (!s_CountRecords.compare_exchange_weak(head, record, std::memory_order_release, std::memory_order_relaxed));
    return record;
}

// Gives the calling thread a record on its first count.
__attribute__((noinline)) ThreadFrameCounts* AdoptThreadCounts()
{
    ThreadFrameCounts* record = AcquireThreadCounts();
    if (record != nullptr)
    {
        t_Counts = record;
        t_CountsOwner.armed = true; // the owner hands the record back at thread exit
    }
    return record;
}

// The calling thread's record, or null when it has none (any more).
inline ThreadFrameCounts* ThreadCounts()
{
    ThreadFrameCounts* record = t_Counts;
    if (__builtin_expect(record != nullptr, 1) || t_CountsReleased)
        return record;
    return AdoptThreadCounts();
}

int AcquireCounterSlot()
{
    uint32_t used = s_UsedCounterSlots.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint32_t freeSlots = ~used & ((uint64_t(1) << kCounterSlots) - 1);
        if (freeSlots == 0)
            return -1;
        const int slot = __builtin_ctz(freeSlots);
        if (s_UsedCounterSlots.compare_exchange_weak(used, used | (1u << slot), std::memory_order_acq_rel))
            return slot;
    }
}

// Zeroes a slot's column in every record; nobody counts in it while it is free.
void ClearCounterSlot(int slot)
{
    for (ThreadFrameCounts* record = s_CountRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
    {
        for (std::atomic<int>& count : record->counts[slot])
            count.store(0, std::memory_order_relaxed);
        record->reservations[slot].state.store(0, std::memory_order_relaxed);
    }
}

void ReleaseCounterSlot(int slot)
{
    s_SlotOwners[slot].store(nullptr, std::memory_order_release);
    ClearCounterSlot(slot);
    s_UsedCounterSlots.fetch_and(~(1u << slot), std::memory_order_release);
}

// Tokens a reservation takes. A reservation holding twice as many (frees of other threads'
// allocations in its block) sends further frees to the block's shared word.
constexpr int64_t kReservationTokens = 96;
// A reservation is this part of a standard block; requests up to a quarter of it are carved.
constexpr int kReservationsPerBlock = 16;

const char* const kLeakHint = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.cpp. "
                              "This will output the callstacks of the leaked allocations";
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(const char* name, int blockSize, int maxBlocks, int lifetimeFrames,
                                                     bool leakChecks, MemoryManager* manager)
    : BaseAllocator(name, false),
      m_Blocks(nullptr),
      m_CurrentBlock(-1),
      m_BlockCount(0),
      m_OverflowCount(0),
      m_StandardBlockSize(blockSize),
      m_LargestBlockSize(blockSize * 8),
      m_MaxBlocks(maxBlocks),
      m_LifetimeFrames(lifetimeFrames),
      m_FrameCounter(0),
      m_FrameAllocations(),
      m_CounterSlot(AcquireCounterSlot()),
      m_LeakChecks(leakChecks),
      m_Manager(manager)
{
    // A reservation's offsets and block index must fit its word.
    const bool reserving = m_LargestBlockSize > 0 &&
                           static_cast<uint64_t>(m_LargestBlockSize) <= kReservationOffsetMask && maxBlocks <= 256;
    m_ReservationSize = reserving && m_CounterSlot >= 0 ? blockSize / kReservationsPerBlock : 0;
    if (m_CounterSlot >= 0)
    {
        ClearCounterSlot(m_CounterSlot);
        s_SlotOwners[m_CounterSlot].store(this, std::memory_order_release);
    }
    void* table =
        maxBlocks > 0 ? aligned_alloc(alignof(Block), static_cast<size_t>(maxBlocks) * sizeof(Block)) : nullptr;
    if (table == nullptr)
    {
        TEVRA_LOG_ERROR("%s: could not allocate its block table", GetName());
        m_MaxBlocks = 0;
        return;
    }
    m_Blocks = static_cast<Block*>(table);
    memset(table, 0, static_cast<size_t>(maxBlocks) * sizeof(Block));
    for (int i = 0; i < maxBlocks; ++i)
        new (&m_Blocks[i]) Block{{nullptr}, {0}, {0}, {0}};
    Mutex::AutoLock lock(m_Mutex);
    AcquireBlock(static_cast<uint64_t>(blockSize));
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    const int64_t count = m_BlockCount.load();
    for (int64_t i = 0; i < count; ++i)
        free(m_Blocks[i].memory.load());
    m_BlockCount.store(0);
    m_CurrentBlock.store(-1);
    free(m_Blocks);
    m_Blocks = nullptr;
    if (m_CounterSlot >= 0)
        ReleaseCounterSlot(m_CounterSlot);
}

inline void* ThreadsafeLinearAllocator::CountingRecord() const
{
    return m_CounterSlot >= 0 ? ThreadCounts() : nullptr;
}

inline void ThreadsafeLinearAllocator::CountFrameAllocation(void* threadRecord, int frame, int delta)
{
    if (threadRecord == nullptr)
    {
        m_FrameAllocations[frame].fetch_add(delta, std::memory_order_relaxed);
        return;
    }
    std::atomic<int>& count = static_cast<ThreadFrameCounts*>(threadRecord)->counts[m_CounterSlot][frame];
    count.store(count.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

int ThreadsafeLinearAllocator::SumFrameAllocations(int frame) const
{
    int total = m_FrameAllocations[frame].load(std::memory_order_relaxed);
    if (m_CounterSlot < 0)
        return total;
    for (const ThreadFrameCounts* record = s_CountRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
        total += record->counts[m_CounterSlot][frame].load(std::memory_order_relaxed);
    return total;
}

bool ThreadsafeLinearAllocator::TryResetBlock(int index)
{
    // Only a block with no live allocation is reset, and the check and the reset are one
    // step: a thread that still holds the block's index and reserves in it meanwhile keeps
    // its reservation.
    Block& block = m_Blocks[index];
    TakeBackReservations(index);
    uint64_t value = block.usedAndLive.load();
    while ((value >> 32) == 0)
    {
        if (block.usedAndLive.compare_exchange_weak(value, 0))
        {
            block.wasted.store(0, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

bool ThreadsafeLinearAllocator::AcquireBlock(uint64_t request)
{
    const int64_t current = m_CurrentBlock.load();
    const int64_t count = m_BlockCount.load();
    // A block whose live count is only the tokens of threads' reservations holds no allocation:
    // it is free, and the reservations are taken back when it is reused.
    int64_t held[256] = {};
    if (m_ReservationSize > 0)
        TokensHeldByThreads(held);
    int smallestFree = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        if (i == current || static_cast<int64_t>(m_Blocks[i].usedAndLive.load() >> 32) > (i < 256 ? held[i] : 0))
            continue;
        if (static_cast<uint64_t>(m_Blocks[i].size.load()) >= request)
        {
            if (TryResetBlock(static_cast<int>(i)))
            {
                m_CurrentBlock.store(i);
                return true;
            }
            continue;
        }
        if (smallestFree < 0 || m_Blocks[i].size.load() < m_Blocks[smallestFree].size.load())
            smallestFree = static_cast<int>(i);
    }

    uint64_t newSize = static_cast<uint64_t>(m_StandardBlockSize);
    if (request > newSize)
        newSize *= (request + newSize - 1) / newSize;
    if (newSize > 0x7FFFFFFF)
        return false;

    if (count < m_MaxBlocks)
    {
        uint8_t* memory = static_cast<uint8_t*>(malloc(newSize));
        if (memory == nullptr)
            return false;
        Block& block = m_Blocks[count];
        block.memory.store(memory);
        block.size.store(static_cast<int>(newSize));
        block.wasted.store(0);
        block.usedAndLive.store(0);
        m_BlockCount.store(count + 1);
        m_CurrentBlock.store(count);
        AdjustStats(0, 0, static_cast<int64_t>(newSize));
        return true;
    }

    if (smallestFree >= 0 && m_Blocks[smallestFree].size.load() < m_LargestBlockSize)
    {
        Block& block = m_Blocks[smallestFree];
        // Mark the block full before its memory changes, so that a thread still holding its
        // index cannot reserve in the memory being replaced.
        TakeBackReservations(smallestFree);
        uint64_t value = block.usedAndLive.load();
        do
        {
            if ((value >> 32) != 0)
                return false;
        } while (!block.usedAndLive.compare_exchange_weak(value, kBlockBeingReplaced));
        uint8_t* memory = static_cast<uint8_t*>(malloc(newSize));
        if (memory == nullptr)
        {
            block.usedAndLive.fetch_sub(kBlockBeingReplaced);
            return false;
        }
        uint8_t* old = block.memory.exchange(memory);
        const int oldSize = block.size.exchange(static_cast<int>(newSize));
        free(old);
        block.wasted.store(0);
        // Threads that reserved meanwhile see the marker fail and give their bytes back as
        // wasted under the mutex, which this thread holds; remove only the marker.
        block.usedAndLive.fetch_sub(kBlockBeingReplaced);
        m_CurrentBlock.store(smallestFree);
        AdjustStats(0, 0, static_cast<int64_t>(newSize) - oldSize);
        return true;
    }
    return false;
}

__attribute__((always_inline)) inline void*
ThreadsafeLinearAllocator::FinishAllocation(void* threadRecord, uint8_t* reservation, size_t size, size_t alignment,
                                            uint64_t blockBits, uint64_t reservationEnd)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(reservation);
    uint8_t* ptr = reinterpret_cast<uint8_t*>((start + 15 + alignment) & ~(static_cast<uintptr_t>(alignment) - 1));
    const int frame = m_FrameCounter.load(std::memory_order_relaxed) & 15;
    TagFields* header = HeaderOf(ptr);
    header->sizeAndEnd = size | (reservationEnd << kTagSizeBits);
    header->tag = blockBits | (static_cast<uint64_t>(ptr - reservation) << 9) | (kLiveMagic << 32) |
                  (static_cast<uint64_t>(frame) << 56) | (static_cast<uint64_t>(m_LifetimeFrames & 15) << 60);
    CountFrameAllocation(threadRecord, frame, 1);
    return ptr;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    FAIL_IF_V(alignment > kMaxOffset / 2, nullptr, "%s: alignment %zu is too large", GetName(), alignment);
    // The header before the block is read and written as words.
    if (alignment < alignof(TagFields))
        alignment = alignof(TagFields);
    uint64_t request;
    if (__builtin_add_overflow(static_cast<uint64_t>(size), alignment + 15, &request) || size > kTagSizeMask)
        return nullptr;

    if (request * 4 <= static_cast<uint64_t>(m_ReservationSize))
        if (ThreadFrameCounts* record = ThreadCounts())
            if (void* ptr = AllocateFromReservation(record, request, size, alignment))
                return ptr;
    return AllocateFromBlocks(request, size, alignment);
}

void* ThreadsafeLinearAllocator::AllocateFromBlocks(uint64_t request, size_t size, size_t alignment)
{
    if (request <= static_cast<uint64_t>(m_LargestBlockSize))
    {
        for (;;)
        {
            const int64_t index = m_CurrentBlock.load();
            if (index < 0)
                break;
            Block& block = m_Blocks[index];
            const uint64_t before = block.usedAndLive.fetch_add(request + kLiveUnit);
            const uint64_t used = (before & kUsedMask) + request;
            if (used <= static_cast<uint64_t>(block.size.load()))
                return FinishAllocation(CountingRecord(), block.memory.load() + used - request, size, alignment,
                                        static_cast<uint64_t>(index));

            Mutex::AutoLock lock(m_Mutex);
            uint64_t expected = before + request + kLiveUnit;
            if (!block.usedAndLive.compare_exchange_strong(expected, before))
            {
                block.usedAndLive.fetch_sub(kLiveUnit);
                block.wasted.fetch_add(static_cast<int>(request), std::memory_order_relaxed);
            }
            if (m_CurrentBlock.load() != index)
                continue;
            // The block may have been made fresh while this thread waited for the mutex.
            if ((block.usedAndLive.load() & kUsedMask) + request <= static_cast<uint64_t>(block.size.load()))
                continue;
            if (!AcquireBlock(request))
            {
                m_CurrentBlock.store(-1);
                break;
            }
        }
    }

    m_OverflowCount.fetch_add(1);
    uint8_t* reservation = static_cast<uint8_t*>(AllocateOverflow(request));
    if (reservation == nullptr)
    {
        m_OverflowCount.fetch_sub(1);
        return nullptr;
    }
    return FinishAllocation(CountingRecord(), reservation, size, alignment, kOverflowBit);
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    const TagFields* header = HeaderOf(ptr);
    FAIL_IF_V(TagMagic(header->tag) != kLiveMagic, nullptr,
              "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Reallocate!");
    const size_t oldSize = TagSize(header);
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0)
        return ptr;
    void* block = Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    memcpy(block, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return block;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    TagFields* header = HeaderOf(ptr);
    const uint64_t tag = header->tag;
    if (TagMagic(tag) != kLiveMagic)
    {
        // A block that reached this label from another allocator (a reallocation that had to
        // move to "TempOverflow") is still freed by its owner.
        BaseAllocator* owner = m_Manager->GetAllocatorContainingPtr(ptr);
        if (owner != nullptr && owner != this)
        {
            owner->Deallocate(ptr);
            return;
        }
        TEVRA_LOG_ERROR("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }
    const int frame = TagFrame(tag);
    if (m_LeakChecks)
    {
        int now = m_FrameCounter.load(std::memory_order_relaxed) & 15;
        if (now < frame)
            now += 16;
        if (frame + m_LifetimeFrames < now)
            TEVRA_LOG_WARNING(
                "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
                m_LifetimeFrames, now - frame);
    }
    header->tag = (tag & ~(uint64_t(0xFFFFFF) << 32)) | (kFreedMagic << 32);
    ThreadFrameCounts* record = static_cast<ThreadFrameCounts*>(CountingRecord());
    CountFrameAllocation(record, frame, -1);

    if (tag & kOverflowBit)
    {
        DeallocateOverflow(static_cast<uint8_t*>(ptr) - TagOffset(tag));
        m_OverflowCount.fetch_sub(1);
        return;
    }

    const int index = static_cast<int>(TagBlock(tag));
    if (m_ReservationSize > 0 && record != nullptr)
    {
        // A block this thread holds a reservation in keeps its live count: the count
        // becomes a token of the reservation. Not while no block is current: then the
        // count goes back to the block, so that an emptied block is found and reused.
        const uint64_t changed =
            ChangeOwnReservation(record, record->reservations[m_CounterSlot].state,
                                 [&](uint64_t value) -> uint64_t
                                 {
                                     if (ReservationTokens(value) == 0 || ReservationBlock(value) != index ||
                                         ReservationTokens(value) >= 2 * kReservationTokens ||
                                         m_CurrentBlock.load(std::memory_order_relaxed) < 0)
                                         return 0;
                                     return value + kTokenUnit - ReusableBytes(value, ptr, header, tag, index);
                                 });
        if (changed != 0)
            return;
    }
    ReleaseLiveCounts(index, 1);
}

uint64_t ThreadsafeLinearAllocator::ReusableBytes(uint64_t reservation, const void* ptr, const void* header,
                                                  uint64_t tag, int index) const
{
    // Carved from this very reservation (ends are unique within a block's life), with an
    // alignment of at most 16: then the reservation's cursor is less than 16 bytes past the
    // allocation's end exactly when nothing was carved after it, as every carve takes at least
    // 16 bytes. Its bytes then go back to the cursor.
    const TagFields* fields = static_cast<const TagFields*>(header);
    if (TagReservationEnd(fields) != ReservationEnd(reservation))
        return 0;
    const uint8_t* memory = m_Blocks[index].memory.load(std::memory_order_relaxed);
    const uint64_t start = static_cast<uint64_t>(static_cast<const uint8_t*>(ptr) - memory) - TagOffset(tag);
    const uint64_t end = start + TagOffset(tag) + TagSize(fields);
    const uint64_t cursor = ReservationCursor(reservation);
    if (cursor < end || cursor - end >= 16)
        return 0;
    return cursor - start;
}

void ThreadsafeLinearAllocator::ReleaseLiveCounts(int index, uint64_t count)
{
    const uint64_t after = m_Blocks[index].usedAndLive.fetch_sub(count * kLiveUnit) - count * kLiveUnit;
    MakeCurrentIfEmpty(index, after);
}

void ThreadsafeLinearAllocator::MakeCurrentIfEmpty(int index, uint64_t usedAndLive)
{
    // Only while no block is current (the table is full and every block was in use): then the
    // block whose last allocation went becomes current again, whatever reservations of other
    // threads still count in it.
    if (m_CurrentBlock.load() >= 0)
        return;
    const int64_t live = static_cast<int64_t>(usedAndLive >> 32);
    if (live != 0)
    {
        if (m_ReservationSize <= 0)
            return;
        int64_t held[256] = {};
        TokensHeldByThreads(held);
        if (live > held[index])
            return;
    }
    Mutex::AutoLock lock(m_Mutex);
    if (m_CurrentBlock.load() < 0 && TryResetBlock(index))
        m_CurrentBlock.store(index);
}

__attribute__((always_inline)) inline void*
ThreadsafeLinearAllocator::AllocateFromReservation(void* threadRecord, uint64_t request, size_t size, size_t alignment)
{
    ThreadFrameCounts* record = static_cast<ThreadFrameCounts*>(threadRecord);
    std::atomic<uint64_t>& state = record->reservations[m_CounterSlot].state;
    // The last token stays with the reservation until it is handed back, so that a held
    // reservation always pins its block.
    const uint64_t value = ChangeOwnReservation(record, state,
                                                [request](uint64_t word) -> uint64_t
                                                {
                                                    if (ReservationTokens(word) <= 1 ||
                                                        ReservationEnd(word) - ReservationCursor(word) < request)
                                                        return 0;
                                                    return word + request - kTokenUnit;
                                                });
    if (__builtin_expect(value == 0, 0))
        return AllocateFromNewReservation(threadRecord, request, size, alignment);
    const int index = ReservationBlock(value);
    return FinishAllocation(record, m_Blocks[index].memory.load(std::memory_order_relaxed) + ReservationCursor(value),
                            size, alignment, static_cast<uint64_t>(index),
                            alignment <= kMaxReusableAlignment ? ReservationEnd(value) : 0);
}

void* ThreadsafeLinearAllocator::AllocateFromNewReservation(void* threadRecord, uint64_t request, size_t size,
                                                            size_t alignment)
{
    ReleaseThreadReservation();

    // A new reservation in the current block, in one add like any allocation. When the block
    // has no room for a whole one the request takes the ordinary path, which moves on to the
    // next block as it always does.
    const int64_t index = m_CurrentBlock.load();
    if (index < 0)
        return nullptr;
    Block& block = m_Blocks[index];
    const uint64_t bytes = static_cast<uint64_t>(m_ReservationSize);
    const uint64_t add = bytes + static_cast<uint64_t>(kReservationTokens) * kLiveUnit;
    const uint64_t before = block.usedAndLive.fetch_add(add);
    const uint64_t used = (before & kUsedMask) + bytes;
    if (used > static_cast<uint64_t>(block.size.load()))
    {
        // Taken back whole: reservations that failed meanwhile keep their bytes as wasted, and
        // none succeeded past the end. A block emptied meanwhile is made current as a free
        // would have.
        MakeCurrentIfEmpty(static_cast<int>(index), block.usedAndLive.fetch_sub(add) - add);
        return nullptr;
    }
    // A plain store needs no handshake here: the word is empty, takers only ever empty it, and
    // the tokens just added keep the block from being reset under the new reservation.
    const uint64_t start = used - bytes;
    static_cast<ThreadFrameCounts*>(threadRecord)
        ->reservations[m_CounterSlot]
        .state.store(MakeReservation(start + request, used, kReservationTokens - 1, index), std::memory_order_release);
    return FinishAllocation(threadRecord, block.memory.load() + start, size, alignment, static_cast<uint64_t>(index),
                            alignment <= kMaxReusableAlignment ? used : 0);
}

void ThreadsafeLinearAllocator::ReleaseThreadReservation()
{
    ThreadFrameCounts* record = t_Counts;
    if (record == nullptr || m_ReservationSize <= 0)
        return;
    const uint64_t value = record->reservations[m_CounterSlot].state.exchange(0, std::memory_order_acq_rel);
    if (ReservationTokens(value) == 0)
        return;
    ReturnReservation(value);
    if (m_CurrentBlock.load() < 0)
        MakeCurrentIfEmpty(ReservationBlock(value), m_Blocks[ReservationBlock(value)].usedAndLive.load());
}

void ThreadsafeLinearAllocator::ReturnReservation(uint64_t value)
{
    // The bytes never carved are wasted, recorded while the tokens still pin the block.
    Block& block = m_Blocks[ReservationBlock(value)];
    block.wasted.fetch_add(static_cast<int>(ReservationEnd(value) - ReservationCursor(value)),
                           std::memory_order_relaxed);
    block.usedAndLive.fetch_sub(static_cast<uint64_t>(ReservationTokens(value)) * kLiveUnit);
}

void ThreadsafeLinearAllocator::TakeBackReservations(int index)
{
    if (m_ReservationSize <= 0)
        return;
    // Records whose reservation seems to be in the block are taken back in batches, one heavy
    // fence for each. A reservation missed by that first look was made after it: its tokens
    // are already in the block's word, so the block is not reset under it.
    constexpr int kBatch = 32;
    ThreadFrameCounts* batch[kBatch];
    int count = 0;
    const auto takeBatch = [&]
    {
        AsymmetricHeavyFence();
        for (int i = 0; i < count; ++i)
        {
            ThreadFrameCounts* record = batch[i];
            SpinWait wait;
            while (record->ownerChanging.load(std::memory_order_acquire))
                wait.Spin();
            TakeBackReservation(record->reservations[m_CounterSlot].state, index);
            record->takers.fetch_sub(1, std::memory_order_release);
        }
        count = 0;
    };
    ThreadFrameCounts* own = t_Counts;
    for (ThreadFrameCounts* record = s_CountRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
    {
        std::atomic<uint64_t>& state = record->reservations[m_CounterSlot].state;
        const uint64_t value = state.load(std::memory_order_acquire);
        if (ReservationTokens(value) == 0 || ReservationBlock(value) != index)
            continue;
        // This thread is not inside a change of its own reservations.
        if (record == own)
        {
            TakeBackReservation(state, index);
            continue;
        }
        record->takers.fetch_add(1, std::memory_order_acq_rel);
        batch[count++] = record;
        if (count == kBatch)
            takeBatch();
    }
    if (count != 0)
        takeBatch();
}

void ThreadsafeLinearAllocator::TakeBackReservation(std::atomic<uint64_t>& state, int index)
{
    uint64_t value = state.load(std::memory_order_acquire);
    while (ReservationTokens(value) != 0 && ReservationBlock(value) == index)
        if (state.compare_exchange_weak(value, 0, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            ReturnReservation(value);
            return;
        }
}

void ThreadsafeLinearAllocator::TokensHeldByThreads(int64_t* tokensByBlock) const
{
    for (const ThreadFrameCounts* record = s_CountRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
    {
        const uint64_t value = record->reservations[m_CounterSlot].state.load(std::memory_order_acquire);
        if (ReservationTokens(value) != 0)
            tokensByBlock[ReservationBlock(value)] += ReservationTokens(value);
    }
}

void ThreadsafeLinearAllocator::HeldByThreads(int index, int64_t& tokens, int64_t& unusedBytes) const
{
    tokens = 0;
    unusedBytes = 0;
    if (m_ReservationSize <= 0)
        return;
    for (const ThreadFrameCounts* record = s_CountRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
    {
        const uint64_t value = record->reservations[m_CounterSlot].state.load(std::memory_order_acquire);
        if (ReservationTokens(value) == 0 || ReservationBlock(value) != index)
            continue;
        tokens += ReservationTokens(value);
        unusedBytes += static_cast<int64_t>(ReservationEnd(value) - ReservationCursor(value));
    }
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        const uint8_t* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if (p >= memory && p < memory + m_Blocks[i].size.load(std::memory_order_relaxed))
            return true;
    }
    if (m_OverflowCount.load(std::memory_order_relaxed) <= 0 || (reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    // An overflow allocation is the user pointer inside a label-2 block: check the header's
    // marks, then that the block it names belongs to the overflow allocator.
    const uint64_t tag = HeaderOf(ptr)->tag;
    return TagMagic(tag) == kLiveMagic && (tag & kOverflowBit) != 0 && OverflowContains(p - TagOffset(tag));
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    return TagSize(HeaderOf(ptr));
}

bool ThreadsafeLinearAllocator::IsOverflowAllocation(const void* ptr)
{
    return (HeaderOf(ptr)->tag & kOverflowBit) != 0;
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        const uint64_t value = m_Blocks[i].usedAndLive.load(std::memory_order_relaxed);
        int64_t tokens, unused;
        HeldByThreads(static_cast<int>(i), tokens, unused);
        if (static_cast<int64_t>(value >> 32) - tokens <= 0)
            continue;
        const int64_t used =
            static_cast<int64_t>(value & kUsedMask) - m_Blocks[i].wasted.load(std::memory_order_relaxed) - unused;
        if (used > 0)
            total += static_cast<size_t>(used);
    }
    return total;
}

int ThreadsafeLinearAllocator::GetNumberOfAllocations() const
{
    // The per-thread counts are read one after another while threads allocate and free, so
    // a free can be seen before the allocation it undoes: never report fewer than none.
    int total = 0;
    for (int frame = 0; frame < 16; ++frame)
        total += SumFrameAllocations(frame);
    return total > 0 ? total : 0;
}

int ThreadsafeLinearAllocator::GetBlockLiveAllocations(int index) const
{
    if (index < 0 || index >= GetBlockCount())
        return 0;
    // Tokens that threads hold in the block are not allocations.
    int64_t tokens, unused;
    HeldByThreads(index, tokens, unused);
    const int64_t live = static_cast<int64_t>(m_Blocks[index].usedAndLive.load() >> 32) - tokens;
    return live > 0 ? static_cast<int>(live) : 0;
}

int ThreadsafeLinearAllocator::GetBlockSize(int index) const
{
    if (index < 0 || index >= GetBlockCount())
        return 0;
    return m_Blocks[index].size.load();
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    const int frame = m_FrameCounter.load(std::memory_order_relaxed);
    if (m_LeakChecks && frame >= m_LifetimeFrames && SumFrameAllocations((frame - m_LifetimeFrames) & 15) != 0)
    {
        TEVRA_LOG_MODE(kLogModeWarningNoStacktrace, "Internal: JobTempAlloc has allocations that are more than 4 "
                                                    "frames old - this is not allowed and likely a leak");
        TEVRA_LOG_MODE(kLogModeWarningNoStacktrace, "%s", kLeakHint);
    }
    m_FrameCounter.store(frame + 1, std::memory_order_relaxed);

    if (cleanup)
    {
        const int64_t count = m_BlockCount.load();
        for (int64_t i = 0; i < count; ++i)
        {
            if (GetBlockLiveAllocations(static_cast<int>(i)) != 0)
            {
                TEVRA_LOG_MODE(kLogModeWarningNoStacktrace,
                               "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and "
                               "will impact performance");
                TEVRA_LOG_MODE(kLogModeWarningNoStacktrace, "%s", kLeakHint);
                break;
            }
        }
    }
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size)
{
    return m_Manager->Allocate(size, 16, kMemTempOverflow, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void ThreadsafeLinearAllocator::DeallocateOverflow(void* ptr)
{
    m_Manager->Deallocate(ptr, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* ptr) const
{
    BaseAllocator* overflow = m_Manager->GetAllocator(kMemTempOverflow);
    return overflow != nullptr && overflow->Contains(ptr);
}
