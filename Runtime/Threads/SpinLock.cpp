#include "Runtime/Threads/SpinLock.h"
#include "Runtime/Threads/SpinWait.h"

void SpinLock::LockContended()
{
    SpinWait wait;
    do
    {
        // Spin on a plain read so waiting threads do not keep stealing the cache line.
        while (__atomic_load_n(&m_Locked, __ATOMIC_RELAXED) != 0)
            wait.Spin();
    } while (__atomic_exchange_n(&m_Locked, 1, __ATOMIC_ACQUIRE) != 0);
}
