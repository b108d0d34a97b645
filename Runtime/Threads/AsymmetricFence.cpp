#include "Runtime/Threads/AsymmetricFence.h"
#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
bool RegisterSystemWideFence()
{
#if defined(__linux__) && defined(SYS_membarrier) && !defined(TEVRA_FENCES_AS_OPERATIONS)
    const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}
} // namespace

// Decided while the process has one thread: a light fence that saw the flag set is always
// answered by a system-wide heavy one. Until then (code run by earlier static initialisers)
// both sides use full fences.
bool asymmetric_fence_detail::g_HeavyFenceIsSystemWide = RegisterSystemWideFence();

void AsymmetricHeavyFence()
{
#if defined(__linux__) && defined(SYS_membarrier)
    // Once registered, the command has no failure left to report.
    if (asymmetric_fence_detail::g_HeavyFenceIsSystemWide)
    {
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
        return;
    }
#endif
    AtomicMemoryBarrier();
}
