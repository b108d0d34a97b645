#pragma once
// The heap beneath the default allocator for blocks of up to 1 KB: 64 KB spans of one block size
// each, carved from one reserved range of address space and owned by one thread each.
//
// - A thread allocates from its own spans without a lock or a locked instruction: a span's free
//   list and its count of live blocks are written by its owner alone.
// - A block freed by another thread goes onto its span's list of remote frees with one
//   compare-and-swap. The first such block since the owner last looked also queues the span with
//   the owner, who takes the queued spans' blocks back when it runs out of room in a size class,
//   so that a span emptied from other threads is found without the owner searching for it.
// - Each thread heap carves its new spans from a 32 MB segment of its own, so that threads do
//   not share the page table's stripes (one per 32 MB) for the blocks they register.
// - A span whose last block is freed stays with its thread heap for its next span of any size
//   class, up to kKeptSpansPerThread; beyond that it goes to the heap's shared pool of empty
//   spans. The pool keeps the pages of its most recent spans; beyond that it gives them back to
//   the system (the address range stays reserved, the pages come back zeroed on reuse).
// - A thread that ends leaves its spans with its thread heap, which the next new thread adopts:
//   blocks still live in them are freed into them as remote frees meanwhile.
//
// Blocks are 16-byte aligned, their sizes rounded up to 16. Allocate answers null when the
// reserved range is used up, or for a thread whose thread-local storage is being torn down: the
// caller then takes the block from the system heap, and Owns tells the two apart.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class SmallBlockHeap
{
public:
    static constexpr size_t kMaxBlockSize = 1024;
    static constexpr size_t kSpanSize = 64 * 1024;
    // Each span's header comes before its blocks.
    static constexpr size_t kSpanHeaderSize = 128;
    // A thread heap's own range of new spans.
    static constexpr size_t kSegmentSize = size_t(32) << 20;
    // Empty spans a thread heap keeps for itself (1 MB).
    static constexpr size_t kKeptSpansPerThread = 16;
    static constexpr size_t kDefaultReservation = size_t(16) << 30;
    // Empty spans whose pages the shared heap's pool keeps (16 MB).
    static constexpr size_t kDefaultKeptEmptySpans = 256;

    // The heap the default allocators share: made at compile time, never torn down (blocks are
    // freed into it until the process ends).
    static SmallBlockHeap& Shared() { return s_Shared; }

    // A heap of its own, reserving `reservation` bytes of address space on first use (tests run
    // separate heaps; at most a few dozen are ever made in a process).
    SmallBlockHeap(size_t reservation, size_t keptEmptySpans);
    // Only once no thread allocates from it any more: its blocks, live or not, go with it.
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    // A block of `size` bytes (1 to kMaxBlockSize); null as above.
    void* Allocate(size_t size)
    {
        ThreadHeap* heap = m_Index >= 0 ? t_Heaps[m_Index] : nullptr;
        if (__builtin_expect(heap == nullptr, 0))
            return AllocateWithoutHeap(size);
        const size_t sizeClass = (size - 1) >> 4;
        if (Span* span = heap->current[sizeClass])
        {
            if (FreeBlock* block = span->localFree)
            {
                span->localFree = block->next;
                ++span->used;
                return block;
            }
            if (span->bump != span->limit)
            {
                uint8_t* block = span->bump;
                span->bump += span->blockSize;
                ++span->used;
                return block;
            }
        }
        return Refill(*heap, sizeClass);
    }

    // Whether `ptr` lies in the heap's range (a block it handed out, if it is a block at all).
    bool Owns(const void* ptr) const
    {
        // The size is published after the base: a size read as set comes with its base.
        const uintptr_t size = m_Size.load(std::memory_order_acquire);
        return reinterpret_cast<uintptr_t>(ptr) - m_Base.load(std::memory_order_relaxed) < size;
    }

    // Whether the 16 bytes before `ptr` lie in the block area of a span that has been made
    // accessible, so that they may be read whatever `ptr` is (the header of a block handed out
    // with a 16-byte alignment, if it is one). Never undone once true.
    bool BlockHeaderReadable(const void* ptr) const
    {
        // The end is published after its segment was made accessible, and after the base.
        const uintptr_t end = m_AccessibleEnd.load(std::memory_order_acquire);
        const uintptr_t base = m_Base.load(std::memory_order_relaxed);
        const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
        return a - base < end - base && (a & (kSpanSize - 1)) >= kSpanHeaderSize + 16;
    }

    // Frees a live block of the heap, on any thread.
    void Free(void* ptr)
    {
        Span* span = SpanOf(ptr);
        ThreadHeap* heap = m_Index >= 0 ? t_Heaps[m_Index] : nullptr;
        // A thread without a heap owns no span.
        if (span->owner.load(std::memory_order_relaxed) == heap)
            FreeLocal(*heap, *span, static_cast<FreeBlock*>(ptr));
        else
            FreeRemote(*span, static_cast<FreeBlock*>(ptr));
    }

    // The usable size of a live block (its size class).
    static size_t BlockSize(const void* ptr) { return SpanOf(ptr)->blockSize; }

    // Statistics: spans holding blocks or serving a thread, empty spans kept with their pages (by
    // the thread heaps and the pool), and spans made from fresh address space so far.
    size_t GetSpansInUse() const { return m_SpansInUse.load(std::memory_order_relaxed); }
    size_t GetKeptEmptySpans() const { return m_KeptSpans.load(std::memory_order_relaxed); }
    size_t GetSpansMade() const { return m_SpansMade.load(std::memory_order_relaxed); }

private:
    enum
    {
        kSizeClasses = kMaxBlockSize / 16,
        // Heaps get a slot of every thread's table; slot 0 is the shared heap's.
        kMaxHeaps = 64
    };
    enum SpanState : uint8_t
    {
        kCurrent, // the one its thread heap allocates from in its size class
        kPartial, // has free blocks, in its thread heap's partial list
        kFull     // had none when last looked at; in no list
    };
    struct FreeBlock
    {
        FreeBlock* next;
    };
    struct ThreadHeap;
    struct alignas(64) Span
    {
        // Blocks freed on other threads, chained; bit 0 set while the span is queued with its
        // owner (set by the free that queues it, cleared when the owner takes the blocks).
        std::atomic<uintptr_t> remoteFree{0};
        // Set before the span's first block is handed out; stays while any block is live.
        std::atomic<ThreadHeap*> owner{nullptr};
        Span* nextQueued = nullptr;
        // The owner's alone.
        alignas(64) FreeBlock* localFree = nullptr;
        uint8_t* bump = nullptr;
        uint8_t* limit = nullptr;
        // Partial list of the owner's size class, or the pool's lists.
        Span* previous = nullptr;
        Span* next = nullptr;
        uint32_t blockSize = 0;
        uint32_t used = 0;
        uint16_t sizeClass = 0;
        SpanState state = kCurrent;
    };
    struct ThreadHeap
    {
        // Spans with remote frees not yet taken back, pushed by the freeing threads.
        std::atomic<Span*> queued{nullptr};
        Span* current[kSizeClasses] = {};
        Span* partial[kSizeClasses] = {};
        // Empty spans kept for the next ones, and the rest of the heap's segment.
        Span* kept = nullptr;
        size_t keptCount = 0;
        uint8_t* segmentFresh = nullptr;
        uint8_t* segmentEnd = nullptr;
        ThreadHeap* nextAbandoned = nullptr;
        ThreadHeap* nextMade = nullptr;
    };
    friend struct SmallBlockHeapThreadEnd;

    // The shared heap's constructor: no reservation until its first span.
    struct SharedTag
    {
    };
    constexpr explicit SmallBlockHeap(SharedTag)
        : m_Index(0), m_Reservation(kDefaultReservation), m_KeptEmptySpans(kDefaultKeptEmptySpans)
    {
    }

    static Span* SpanOf(const void* ptr)
    {
        return reinterpret_cast<Span*>(reinterpret_cast<uintptr_t>(ptr) & ~(uintptr_t(kSpanSize) - 1));
    }
    void* AllocateWithoutHeap(size_t size);
    void* Refill(ThreadHeap& heap, size_t sizeClass);
    void FreeLocal(ThreadHeap& heap, Span& span, FreeBlock* block)
    {
        block->next = span.localFree;
        span.localFree = block;
        if (--span.used == 0 && span.state != kCurrent)
            ReleaseEmpty(heap, span);
        else if (span.state == kFull)
            LinkPartial(heap, span);
    }
    void FreeRemote(Span& span, FreeBlock* block);
    // Takes back the blocks of the spans other threads queued.
    void TakeQueued(ThreadHeap& heap);
    void LinkPartial(ThreadHeap& heap, Span& span);
    void UnlinkPartial(ThreadHeap& heap, Span& span);
    // A span without live blocks leaves its thread heap for the pool.
    void ReleaseEmpty(ThreadHeap& heap, Span& span);
    Span* AcquireSpan(ThreadHeap& heap);
    void ReleaseSpan(ThreadHeap& heap, Span& span);
    // A span from the pool, or null (lock held).
    Span* TakePooledLocked();
    // The next unused segment made accessible, or null (lock held).
    uint8_t* TakeSegmentLocked();
    bool ReserveLocked();
    // A child process made while another thread takes a span must not inherit the pool's lock
    // taken: the shared heap's lock is held across fork.
    static void LockBeforeFork();
    static void UnlockAfterFork();
    ThreadHeap* AdoptOrMakeHeap();
    // The calling thread ends: its heap's empty spans go back, the heap waits for adoption.
    void Abandon(ThreadHeap& heap);

    static SmallBlockHeap s_Shared;
    static inline constinit thread_local ThreadHeap* t_Heaps[kMaxHeaps] = {};

    const int m_Index;
    const size_t m_Reservation;
    const size_t m_KeptEmptySpans;
    std::atomic<uintptr_t> m_Base{0};
    std::atomic<uintptr_t> m_Size{0};
    // The end of the segments made accessible so far (0: none).
    std::atomic<uintptr_t> m_AccessibleEnd{0};
    std::atomic<size_t> m_SpansInUse{0};
    std::atomic<size_t> m_KeptSpans{0};
    std::atomic<size_t> m_SpansMade{0};
    // Spans in the pool: a thread looks there under the lock only when there are some.
    std::atomic<size_t> m_PooledSpans{0};

    // Guards what follows.
    mutable std::mutex m_Lock;
    bool m_ReservationFailed = false;
    uint8_t* m_NextSegment = nullptr;
    // Empty spans with their pages (most recent first), and without.
    Span* m_Warm = nullptr;
    Span* m_Cold = nullptr;
    size_t m_WarmCount = 0;
    ThreadHeap* m_Abandoned = nullptr;
    ThreadHeap* m_Made = nullptr;
};
