#pragma once
// Atomic operations on plain aligned words, for code that shares counters, flags and list heads
// between threads without a lock.
//
// Read-modify-write operations are sequentially consistent (a full barrier on both sides).
// Loads acquire and stores release unless their name says Relaxed. The 128-bit operations need
// a 16-byte aligned word and the processor's double-width compare-and-swap (built with -mcx16).
#include <cstdint>
#include <type_traits>

template <typename T>
concept AtomicInteger = std::is_integral_v<T> &&(sizeof(T) == 4 || sizeof(T) == 8);

template <typename T>
concept AtomicWordType = std::is_trivially_copyable_v<T> &&(sizeof(T) == 4 || sizeof(T) == 8);

// Returns the new value.
template <AtomicInteger T>
inline T AtomicAdd(volatile T* p, std::type_identity_t<T> value)
{
    return __atomic_add_fetch(p, value, __ATOMIC_SEQ_CST);
}
template <AtomicInteger T>
inline T AtomicSub(volatile T* p, std::type_identity_t<T> value)
{
    return __atomic_sub_fetch(p, value, __ATOMIC_SEQ_CST);
}
template <AtomicInteger T>
inline T AtomicIncrement(volatile T* p)
{
    return __atomic_add_fetch(p, T(1), __ATOMIC_SEQ_CST);
}
template <AtomicInteger T>
inline T AtomicDecrement(volatile T* p)
{
    return __atomic_sub_fetch(p, T(1), __ATOMIC_SEQ_CST);
}

// Returns the previous value.
template <AtomicInteger T>
inline T AtomicFetchAdd(volatile T* p, std::type_identity_t<T> value)
{
    return __atomic_fetch_add(p, value, __ATOMIC_SEQ_CST);
}
template <AtomicInteger T>
inline T AtomicFetchOr(volatile T* p, std::type_identity_t<T> value)
{
    return __atomic_fetch_or(p, value, __ATOMIC_SEQ_CST);
}
template <AtomicInteger T>
inline T AtomicFetchAnd(volatile T* p, std::type_identity_t<T> value)
{
    return __atomic_fetch_and(p, value, __ATOMIC_SEQ_CST);
}

// Integers and pointers.
template <AtomicWordType T>
inline T AtomicExchange(volatile T* p, std::type_identity_t<T> value)
{
    T previous;
    __atomic_exchange(p, &value, &previous, __ATOMIC_SEQ_CST);
    return previous;
}

// Replaces *p with desired when it holds *expected. On failure *expected receives the value
// found, so a retry loop needs no extra load.
template <AtomicWordType T>
inline bool AtomicCompareExchange(volatile T* p, T* expected, std::type_identity_t<T> desired)
{
    return __atomic_compare_exchange(p, expected, &desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

template <AtomicWordType T>
inline T AtomicLoad(const volatile T* p)
{
    T value;
    __atomic_load(p, &value, __ATOMIC_ACQUIRE);
    return value;
}
template <AtomicWordType T>
inline T AtomicLoadRelaxed(const volatile T* p)
{
    T value;
    __atomic_load(p, &value, __ATOMIC_RELAXED);
    return value;
}
template <AtomicWordType T>
inline void AtomicStore(volatile T* p, std::type_identity_t<T> value)
{
    __atomic_store(p, &value, __ATOMIC_RELEASE);
}
template <AtomicWordType T>
inline void AtomicStoreRelaxed(volatile T* p, std::type_identity_t<T> value)
{
    __atomic_store(p, &value, __ATOMIC_RELAXED);
}

// Standalone fences: a full barrier, and the acquire and release halves (ordering the relaxed
// atomics around them as C++ fences do). ThreadSanitizer does not model standalone fences, and so
// would report races that the fences prevent and miss those they do not; in its build each fence
// is a read-modify-write of that order on one process-wide word instead, which it does model (every
// fence synchronises with the fences before it, and on x86 a locked operation is itself a full
// barrier).
#if defined(__SANITIZE_THREAD__)
#define TEVRA_FENCES_AS_OPERATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEVRA_FENCES_AS_OPERATIONS 1
#endif
#endif

#if defined(TEVRA_FENCES_AS_OPERATIONS)
namespace atomic_fence_detail
{
inline int g_FenceWord = 0;
}
#define TEVRA_ATOMIC_FENCE(order) __atomic_fetch_add(&atomic_fence_detail::g_FenceWord, 0, order)
#else
#define TEVRA_ATOMIC_FENCE(order) __atomic_thread_fence(order)
#endif

inline void AtomicMemoryBarrier()
{
    TEVRA_ATOMIC_FENCE(__ATOMIC_SEQ_CST);
}
inline void AtomicAcquireFence()
{
    TEVRA_ATOMIC_FENCE(__ATOMIC_ACQUIRE);
}
inline void AtomicReleaseFence()
{
    TEVRA_ATOMIC_FENCE(__ATOMIC_RELEASE);
}
#undef TEVRA_ATOMIC_FENCE

// A 16-byte word changed as one: typically a pointer in lo and a tag in hi.
struct alignas(16) AtomicWord2
{
    uint64_t lo;
    uint64_t hi;

    bool operator==(const AtomicWord2& other) const { return lo == other.lo && hi == other.hi; }
};
static_assert(sizeof(AtomicWord2) == 16);

namespace detail
{
// The compiler's generic 16-byte atomics go through a library call; the legacy builtins on
// unsigned __int128 become the lock cmpxchg16b instruction itself.
inline unsigned __int128 ToWide(const AtomicWord2& w)
{
    return (static_cast<unsigned __int128>(w.hi) << 64) | w.lo;
}
inline AtomicWord2 FromWide(unsigned __int128 v)
{
    return AtomicWord2{static_cast<uint64_t>(v), static_cast<uint64_t>(v >> 64)};
}
inline volatile unsigned __int128* Wide(volatile AtomicWord2* p)
{
    return reinterpret_cast<volatile unsigned __int128*>(p);
}
} // namespace detail

// 16-byte compare-and-swap; on failure *expected receives the value found.
inline bool AtomicCompareExchange128(volatile AtomicWord2* p, AtomicWord2* expected, AtomicWord2 desired)
{
    unsigned __int128 want = detail::ToWide(*expected);
    unsigned __int128 found = __sync_val_compare_and_swap(detail::Wide(p), want, detail::ToWide(desired));
    if (found == want)
        return true;
    *expected = detail::FromWide(found);
    return false;
}

// Reads both halves as one. (A compare-and-swap of 0 with 0 returns the current value and leaves
// it unchanged, so the word must be writable.)
inline AtomicWord2 AtomicLoad128(volatile AtomicWord2* p)
{
    return detail::FromWide(__sync_val_compare_and_swap(detail::Wide(p), 0, 0));
}

// Stores both halves as one and returns the previous value.
inline AtomicWord2 AtomicExchange128(volatile AtomicWord2* p, AtomicWord2 value)
{
    AtomicWord2 current = AtomicLoad128(p);
    while (!AtomicCompareExchange128(p, &current, value))
    {
    }
    return current;
}
