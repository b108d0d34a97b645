/*
 * Waits for a contended lock: polls 64 times with a processor pause, then yields, until an
 * exchange wins it.
 */
#include "Runtime/Allocator/AllocatorMutex.h"
#include <sched.h>

void AllocatorMutex::LockSlow()
{
    for (;;)
    {
        for (int spin = 0; spin < 64; ++spin)
        {
            if (!m_Locked.load(std::memory_order_relaxed) && !m_Locked.exchange(true, std::memory_order_acquire))
                return;
            __builtin_ia32_pause();
        }
        sched_yield();
    }
}
