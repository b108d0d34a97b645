#pragma once
// A pair of fences for a handshake where one side runs constantly and the other rarely: the
// frequent side calls AsymmetricLightFence between its store and its load, the rare side calls
// AsymmetricHeavyFence between its own store and load, and then at least one of them sees the
// other's store. Where the system can make every running thread of the process pass a full
// barrier (Linux membarrier), the light fence is only a compiler barrier and the heavy one is
// a system call; elsewhere both are full fences, and so they are in the ThreadSanitizer build,
// which cannot see the system-wide barrier but does model the full fences (AtomicMemoryBarrier).
#include <atomic>
#include "Runtime/Threads/AtomicOps.h"

namespace asymmetric_fence_detail
{
// Set once, before main, when the heavy fence reaches every thread of the process.
extern bool g_HeavyFenceIsSystemWide;
} // namespace asymmetric_fence_detail

inline void AsymmetricLightFence()
{
    if (__builtin_expect(asymmetric_fence_detail::g_HeavyFenceIsSystemWide, 1))
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        AtomicMemoryBarrier();
}

void AsymmetricHeavyFence();
