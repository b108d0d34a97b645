#include "Runtime/Allocator/DefaultAllocatorThreadCache.h"
#include <array>
#include <cstdlib>
#include <new>
#include "Runtime/Threads/SpinLock.h"

namespace
{
constexpr int kSmall = DefaultAllocatorThreadCaches::kSmallClasses;
constexpr int kLargeStep = 128 / 16; // a larger class's step, in units of 16 bytes

template <size_t N, class F>
constexpr std::array<uint8_t, N> MakeTable(F classOf)
{
    std::array<uint8_t, N> table{};
    for (size_t n = 0; n < N; ++n)
        table[n] = static_cast<uint8_t>(classOf(static_cast<int>(n)));
    return table;
}
constexpr auto kServing = MakeTable<DefaultAllocatorThreadCaches::kMaxKeptSize / 16 + 1>(
    [](int n) { return n <= kSmall ? n : kSmall + (n - kSmall + kLargeStep - 1) / kLargeStep; });
constexpr auto kWithin = MakeTable<DefaultAllocatorThreadCaches::kMaxKeptSize / 16 + 2>(
    [](int n)
    {
        const int sizeClass = n <= kSmall ? n : kSmall + (n - kSmall) / kLargeStep;
        return sizeClass < DefaultAllocatorThreadCaches::kSizeClasses ? sizeClass
                                                                      : DefaultAllocatorThreadCaches::kSizeClasses - 1;
    });
static_assert(kServing[DefaultAllocatorThreadCaches::kMaxKeptSize / 16] ==
                  DefaultAllocatorThreadCaches::kSizeClasses - 1,
              "the largest kept size has the last class");

// Guards the list of allocators, the slot map, and the caches' coming and going. Constant-
// initialised: allocators are made during static start-up.
constinit SpinLock s_RegistryLock;
constinit DefaultAllocatorThreadCaches* s_First = nullptr;
constinit uint64_t s_SlotsTaken[DefaultAllocatorThreadCaches::kThreadSlots / 64] = {};

int TakeSlot()
{
    for (int word = 0; word < DefaultAllocatorThreadCaches::kThreadSlots / 64; ++word)
        if (s_SlotsTaken[word] != ~uint64_t(0))
        {
            const int bit = __builtin_ctzll(~s_SlotsTaken[word]);
            s_SlotsTaken[word] |= uint64_t(1) << bit;
            return word * 64 + bit;
        }
    return -1;
}
} // namespace

constinit const std::array<uint8_t, DefaultAllocatorThreadCaches::kMaxKeptSize / 16 + 1>
    DefaultAllocatorThreadCaches::kClassServing = kServing;
constinit const std::array<uint8_t, DefaultAllocatorThreadCaches::kMaxKeptSize / 16 + 2>
    DefaultAllocatorThreadCaches::kClassWithin = kWithin;

// Ends the thread's slot when the thread ends. Made on the thread's first use of a default
// allocator, so that threads that never allocate pay nothing.
struct DefaultAllocatorThreadSlot
{
    int slot = -1;
    ~DefaultAllocatorThreadSlot()
    {
        if (slot >= 0)
            DefaultAllocatorThreadCaches::EndThread(slot);
    }
};

namespace
{
thread_local DefaultAllocatorThreadSlot t_SlotOwner;
}

DefaultAllocatorThreadCaches::DefaultAllocatorThreadCaches(void* owner, ReleaseFunction release)
    : m_Owner(owner), m_Release(release)
{
    SpinLock::AutoLock lock(s_RegistryLock);
    m_Next = s_First;
    if (s_First != nullptr)
        s_First->m_Previous = this;
    s_First = this;
}

DefaultAllocatorThreadCaches::~DefaultAllocatorThreadCaches()
{
    SpinLock::AutoLock lock(s_RegistryLock);
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_First = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    for (int slot = 0; slot < kThreadSlots; ++slot)
    {
        ReleaseSlot(slot);
        if (ThreadCache* cache = m_Caches[slot].load(std::memory_order_relaxed))
        {
            cache->~ThreadCache();
            free(cache);
        }
    }
}

DefaultAllocatorThreadCaches::ThreadCache* DefaultAllocatorThreadCaches::CurrentSlow()
{
    int slot = t_Slot;
    if (slot < 0)
        return nullptr;
    if (slot == 0)
    {
        // Made before the lock is taken: registering its end may allocate in the system.
        DefaultAllocatorThreadSlot& owner = t_SlotOwner;
        SpinLock::AutoLock lock(s_RegistryLock);
        const int taken = TakeSlot();
        if (taken < 0)
        {
            t_Slot = -1;
            return nullptr;
        }
        owner.slot = taken;
        slot = t_Slot = taken + 1;
    }
    // A cache left in the slot by a thread that ended carries on with this one.
    if (ThreadCache* cache = m_Caches[slot - 1].load(std::memory_order_acquire))
        return cache;
    // The thread's first request to this allocator.
    void* memory = aligned_alloc(alignof(ThreadCache), sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    SpinLock::AutoLock lock(s_RegistryLock);
    m_Caches[slot - 1].store(cache, std::memory_order_release);
    return cache;
}

void DefaultAllocatorThreadCaches::ReleaseSlot(int slot)
{
    ThreadCache* cache = m_Caches[slot].load(std::memory_order_acquire);
    if (cache == nullptr)
        return;
    for (int sizeClass = 1; sizeClass < kSizeClasses; ++sizeClass)
        while (void* ptr = TakeOfClass(*cache, static_cast<size_t>(sizeClass)))
            m_Release(m_Owner, ptr);
}

void DefaultAllocatorThreadCaches::ReleaseCurrentThread()
{
    const int slot = t_Slot;
    if (slot > 0)
        ReleaseSlot(slot - 1);
}

void DefaultAllocatorThreadCaches::EndThread(int slot)
{
    // Frees made while the thread ends (by later thread-local destructors) keep no block.
    t_Slot = -1;
    SpinLock::AutoLock lock(s_RegistryLock);
    for (DefaultAllocatorThreadCaches* caches = s_First; caches != nullptr; caches = caches->m_Next)
        caches->ReleaseSlot(slot);
    // The slot's counters stay with its cache: the next thread in the slot carries them on.
    s_SlotsTaken[slot / 64] &= ~(uint64_t(1) << (slot % 64));
}

void DefaultAllocatorThreadCaches::CountShared(int64_t blocks, int64_t bytes)
{
    m_SharedBlocks.fetch_add(blocks, std::memory_order_relaxed);
    m_SharedBytes.fetch_add(bytes, std::memory_order_relaxed);
    if (bytes > 0)
        UpdatePeak();
}

int64_t DefaultAllocatorThreadCaches::GetLiveBlocks() const
{
    int64_t total = m_SharedBlocks.load(std::memory_order_relaxed);
    for (const std::atomic<ThreadCache*>& slot : m_Caches)
        if (const ThreadCache* cache = slot.load(std::memory_order_acquire))
            total += cache->liveBlocks.load(std::memory_order_relaxed);
    return total > 0 ? total : 0;
}

uint64_t DefaultAllocatorThreadCaches::GetLiveBytes() const
{
    int64_t total = m_SharedBytes.load(std::memory_order_relaxed);
    for (const std::atomic<ThreadCache*>& slot : m_Caches)
        if (const ThreadCache* cache = slot.load(std::memory_order_acquire))
            total += cache->liveBytes.load(std::memory_order_relaxed);
    // Counts read while other threads allocate and free may be caught between two updates.
    return total > 0 ? static_cast<uint64_t>(total) : 0;
}

void DefaultAllocatorThreadCaches::UpdatePeak()
{
    const uint64_t live = GetLiveBytes();
    uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    while (live > peak && !m_PeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed))
    {
    }
}

void DefaultAllocatorThreadCaches::ResetPeak()
{
    for (const std::atomic<ThreadCache*>& slot : m_Caches)
        if (ThreadCache* cache = slot.load(std::memory_order_acquire))
            cache->peakCheckpoint.store(cache->liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_PeakBytes.store(GetLiveBytes(), std::memory_order_relaxed);
}

uint64_t DefaultAllocatorThreadCaches::GetPeakBytes() const
{
    const uint64_t live = GetLiveBytes();
    const uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    return live > peak ? live : peak;
}
