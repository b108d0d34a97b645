#include "Runtime/Allocator/SmallBlockHeap.h"
#include <pthread.h>
#include <sys/mman.h>
#include <cstdlib>
#include <new>

namespace
{
// A cold span keeps its first page (its header, and the pool's link in it).
constexpr size_t kHeaderPage = 4096;
// Reservations that the system refuses are retried at half the size down to this.
constexpr size_t kSmallestReservation = size_t(64) << 20;

// Heaps in use by slot, so that a thread that ends leaves its heaps only with those still there.
std::mutex s_RegistryLock;
SmallBlockHeap* s_Registry[64];
std::atomic<int> s_NextIndex{1};
} // namespace

constinit SmallBlockHeap SmallBlockHeap::s_Shared{SmallBlockHeap::SharedTag{}};

// Leaves the thread's heaps for adoption when the thread ends. Made on the thread's first heap, so
// that threads that never allocate small blocks pay nothing.
struct SmallBlockHeapThreadEnd
{
    // Set on the thread's first heap: the touch that makes the destructor run.
    bool armed = false;
    ~SmallBlockHeapThreadEnd()
    {
        std::lock_guard<std::mutex> lock(s_RegistryLock);
        for (int index = 0; index < SmallBlockHeap::kMaxHeaps; ++index)
        {
            SmallBlockHeap::ThreadHeap* heap = SmallBlockHeap::t_Heaps[index];
            if (heap == nullptr)
                continue;
            // Later frees on this thread (by other thread-local destructors) are remote frees,
            // and its later allocations come from the system.
            SmallBlockHeap::t_Heaps[index] = nullptr;
            SmallBlockHeap* owner = index == 0 ? &SmallBlockHeap::Shared() : s_Registry[index];
            if (owner != nullptr)
                owner->Abandon(*heap);
        }
        s_Ending = true;
    }
    static inline thread_local bool s_Ending = false;
};

namespace
{
thread_local SmallBlockHeapThreadEnd t_ThreadEnd;
}

SmallBlockHeap::SmallBlockHeap(size_t reservation, size_t keptEmptySpans)
    : m_Index(s_NextIndex.fetch_add(1, std::memory_order_relaxed)),
      m_Reservation(reservation),
      m_KeptEmptySpans(keptEmptySpans)
{
    static_assert(sizeof(s_Registry) / sizeof(s_Registry[0]) == kMaxHeaps, "a registry slot for every heap");
    if (m_Index >= kMaxHeaps)
    {
        // Out of slots: every request goes to the system heap.
        const_cast<int&>(m_Index) = -1;
        return;
    }
    std::lock_guard<std::mutex> lock(s_RegistryLock);
    s_Registry[m_Index] = this;
}

SmallBlockHeap::~SmallBlockHeap()
{
    if (m_Index == 0)
        return;
    if (m_Index > 0)
    {
        std::lock_guard<std::mutex> lock(s_RegistryLock);
        s_Registry[m_Index] = nullptr;
        t_Heaps[m_Index] = nullptr;
    }
    for (ThreadHeap* heap = m_Made; heap != nullptr;)
    {
        ThreadHeap* next = heap->nextMade;
        heap->~ThreadHeap();
        free(heap);
        heap = next;
    }
    if (const uintptr_t base = m_Base.load(std::memory_order_relaxed))
        munmap(reinterpret_cast<void*>(base), m_Size.load(std::memory_order_relaxed));
}

void* SmallBlockHeap::AllocateWithoutHeap(size_t size)
{
    if (m_Index < 0 || SmallBlockHeapThreadEnd::s_Ending)
        return nullptr;
    ThreadHeap* heap = AdoptOrMakeHeap();
    if (heap == nullptr)
        return nullptr;
    t_ThreadEnd.armed = true;
    t_Heaps[m_Index] = heap;
    return Allocate(size);
}

SmallBlockHeap::ThreadHeap* SmallBlockHeap::AdoptOrMakeHeap()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (ThreadHeap* heap = m_Abandoned)
        {
            m_Abandoned = heap->nextAbandoned;
            heap->nextAbandoned = nullptr;
            return heap;
        }
    }
    void* memory =
        aligned_alloc(alignof(ThreadHeap), (sizeof(ThreadHeap) + alignof(ThreadHeap) - 1) & ~(alignof(ThreadHeap) - 1));
    if (memory == nullptr)
        return nullptr;
    ThreadHeap* heap = new (memory) ThreadHeap();
    std::lock_guard<std::mutex> lock(m_Lock);
    heap->nextMade = m_Made;
    m_Made = heap;
    return heap;
}

void SmallBlockHeap::Abandon(ThreadHeap& heap)
{
    TakeQueued(heap);
    for (size_t sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass)
    {
        Span* span = heap.current[sizeClass];
        if (span != nullptr && span->used == 0)
        {
            heap.current[sizeClass] = nullptr;
            ReleaseSpan(heap, *span);
        }
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    heap.nextAbandoned = m_Abandoned;
    m_Abandoned = &heap;
}

void* SmallBlockHeap::Refill(ThreadHeap& heap, size_t sizeClass)
{
    static_assert(sizeof(Span) == kSpanHeaderSize, "blocks start right after the header");
    TakeQueued(heap);
    Span* span = heap.current[sizeClass];
    if (span != nullptr && span->localFree == nullptr && span->bump == span->limit)
    {
        // Out of room: it waits for frees in no list.
        span->state = kFull;
        heap.current[sizeClass] = span = nullptr;
    }
    if (span == nullptr)
    {
        span = heap.partial[sizeClass];
        if (span != nullptr)
            UnlinkPartial(heap, *span);
        else
        {
            span = AcquireSpan(heap);
            if (span == nullptr)
                return nullptr;
            const uint32_t blockSize = static_cast<uint32_t>((sizeClass + 1) * 16);
            uint8_t* first = reinterpret_cast<uint8_t*>(span) + kSpanHeaderSize;
            span->owner.store(&heap, std::memory_order_relaxed);
            span->remoteFree.store(0, std::memory_order_relaxed);
            span->localFree = nullptr;
            span->bump = first;
            span->limit = first + (kSpanSize - kSpanHeaderSize) / blockSize * blockSize;
            span->blockSize = blockSize;
            span->used = 0;
            span->sizeClass = static_cast<uint16_t>(sizeClass);
        }
        span->state = kCurrent;
        heap.current[sizeClass] = span;
    }
    return Allocate((sizeClass + 1) * 16);
}

void SmallBlockHeap::FreeRemote(Span& span, FreeBlock* block)
{
    uintptr_t old = span.remoteFree.load(std::memory_order_relaxed);
    do
        block->next = reinterpret_cast<FreeBlock*>(old & ~uintptr_t(1));
    // Acquire too: the owner read the span's queue link before it took the last blocks, and this
    // free may write the link next.
    while (!span.remoteFree.compare_exchange_weak(old, reinterpret_cast<uintptr_t>(block) | 1,
                                                  std::memory_order_acq_rel, std::memory_order_relaxed));
    if ((old & 1) != 0)
        return;
    // This free queues the span. Its block is not taken back before the owner sees the span
    // queued, so the span (and its owner) stays until then.
    ThreadHeap* owner = span.owner.load(std::memory_order_relaxed);
    Span* head = owner->queued.load(std::memory_order_relaxed);
    do
        span.nextQueued = head;
    while (!owner->queued.compare_exchange_weak(head, &span, std::memory_order_release, std::memory_order_relaxed));
}

void SmallBlockHeap::TakeQueued(ThreadHeap& heap)
{
    if (heap.queued.load(std::memory_order_relaxed) == nullptr)
        return;
    Span* span = heap.queued.exchange(nullptr, std::memory_order_acquire);
    while (span != nullptr)
    {
        // Read before the blocks are taken: the span may be queued again right after.
        Span* next = span->nextQueued;
        uintptr_t list = span->remoteFree.exchange(0, std::memory_order_acq_rel) & ~uintptr_t(1);
        uint32_t taken = 0;
        FreeBlock* last = nullptr;
        for (FreeBlock* block = reinterpret_cast<FreeBlock*>(list); block != nullptr; block = block->next)
        {
            last = block;
            ++taken;
        }
        if (last != nullptr)
        {
            last->next = span->localFree;
            span->localFree = reinterpret_cast<FreeBlock*>(list);
            span->used -= taken;
            if (span->used == 0 && span->state != kCurrent)
                ReleaseEmpty(heap, *span);
            else if (span->state == kFull)
                LinkPartial(heap, *span);
        }
        span = next;
    }
}

void SmallBlockHeap::LinkPartial(ThreadHeap& heap, Span& span)
{
    Span*& head = heap.partial[span.sizeClass];
    span.previous = nullptr;
    span.next = head;
    if (head != nullptr)
        head->previous = &span;
    head = &span;
    span.state = kPartial;
}

void SmallBlockHeap::UnlinkPartial(ThreadHeap& heap, Span& span)
{
    if (span.previous != nullptr)
        span.previous->next = span.next;
    else
        heap.partial[span.sizeClass] = span.next;
    if (span.next != nullptr)
        span.next->previous = span.previous;
    span.previous = span.next = nullptr;
}

void SmallBlockHeap::ReleaseEmpty(ThreadHeap& heap, Span& span)
{
    if (span.state == kPartial)
        UnlinkPartial(heap, span);
    ReleaseSpan(heap, span);
}

bool SmallBlockHeap::ReserveLocked()
{
    if (m_ReservationFailed)
        return false;
    for (size_t size = m_Reservation & ~(kSegmentSize - 1); size >= kSmallestReservation; size /= 2)
    {
        // Room to align the start to a segment; no page is charged before it is made accessible.
        void* mapped =
            mmap(nullptr, size + kSegmentSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            continue;
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t base = (start + kSegmentSize - 1) & ~(uintptr_t(kSegmentSize) - 1);
        if (base != start)
            munmap(mapped, base - start);
        const uintptr_t end = start + size + kSegmentSize;
        if (end != base + size)
            munmap(reinterpret_cast<void*>(base + size), end - (base + size));
        if (m_Index == 0)
            pthread_atfork(&SmallBlockHeap::LockBeforeFork, &SmallBlockHeap::UnlockAfterFork,
                           &SmallBlockHeap::UnlockAfterFork);
        m_NextSegment = reinterpret_cast<uint8_t*>(base);
        m_Base.store(base, std::memory_order_relaxed);
        m_Size.store(size, std::memory_order_release);
        return true;
    }
    m_ReservationFailed = true;
    return false;
}

void SmallBlockHeap::LockBeforeFork()
{
    s_Shared.m_Lock.lock();
}

void SmallBlockHeap::UnlockAfterFork()
{
    s_Shared.m_Lock.unlock();
}

SmallBlockHeap::Span* SmallBlockHeap::TakePooledLocked()
{
    Span* span = m_Warm;
    if (span != nullptr)
    {
        m_Warm = span->next;
        --m_WarmCount;
        m_KeptSpans.fetch_sub(1, std::memory_order_relaxed);
    }
    else if ((span = m_Cold) != nullptr)
        m_Cold = span->next;
    if (span != nullptr)
        m_PooledSpans.fetch_sub(1, std::memory_order_relaxed);
    return span;
}

uint8_t* SmallBlockHeap::TakeSegmentLocked()
{
    if (m_Base.load(std::memory_order_relaxed) == 0 && !ReserveLocked())
        return nullptr;
    const uint8_t* end =
        reinterpret_cast<uint8_t*>(m_Base.load(std::memory_order_relaxed)) + m_Size.load(std::memory_order_relaxed);
    if (m_NextSegment == end || mprotect(m_NextSegment, kSegmentSize, PROT_READ | PROT_WRITE) != 0)
        return nullptr;
    uint8_t* segment = m_NextSegment;
    m_NextSegment += kSegmentSize;
    m_AccessibleEnd.store(reinterpret_cast<uintptr_t>(m_NextSegment), std::memory_order_release);
    return segment;
}

SmallBlockHeap::Span* SmallBlockHeap::AcquireSpan(ThreadHeap& heap)
{
    // The thread's own first, without a lock; then the pool's, before any fresh address space.
    Span* span = heap.kept;
    if (span != nullptr)
    {
        heap.kept = span->next;
        --heap.keptCount;
        m_KeptSpans.fetch_sub(1, std::memory_order_relaxed);
    }
    else if (m_PooledSpans.load(std::memory_order_relaxed) != 0 || heap.segmentFresh == heap.segmentEnd)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        span = TakePooledLocked();
        if (span == nullptr && heap.segmentFresh == heap.segmentEnd)
        {
            uint8_t* segment = TakeSegmentLocked();
            if (segment == nullptr)
                return nullptr;
            heap.segmentFresh = segment;
            heap.segmentEnd = segment + kSegmentSize;
        }
    }
    if (span == nullptr)
    {
        span = new (heap.segmentFresh) Span();
        heap.segmentFresh += kSpanSize;
        m_SpansMade.fetch_add(1, std::memory_order_relaxed);
    }
    span->previous = span->next = nullptr;
    span->nextQueued = nullptr;
    m_SpansInUse.fetch_add(1, std::memory_order_relaxed);
    return span;
}

void SmallBlockHeap::ReleaseSpan(ThreadHeap& heap, Span& span)
{
    m_SpansInUse.fetch_sub(1, std::memory_order_relaxed);
    if (heap.keptCount < kKeptSpansPerThread)
    {
        span.next = heap.kept;
        heap.kept = &span;
        ++heap.keptCount;
        m_KeptSpans.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_PooledSpans.fetch_add(1, std::memory_order_relaxed);
    if (m_WarmCount < m_KeptEmptySpans)
    {
        span.next = m_Warm;
        m_Warm = &span;
        ++m_WarmCount;
        m_KeptSpans.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Its pages go back to the system; the header page keeps the link.
    madvise(reinterpret_cast<uint8_t*>(&span) + kHeaderPage, kSpanSize - kHeaderPage, MADV_DONTNEED);
    span.next = m_Cold;
    m_Cold = &span;
}
