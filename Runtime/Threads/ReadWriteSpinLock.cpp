#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SpinWait.h"

void ReadWriteSpinLock::ReadLockContended(uint64_t seen)
{
    SpinWait wait;
    uint64_t expected = seen;
    for (;;)
    {
        if (expected == kWriterValue)
        {
            // A writer holds it: wait, then hope to find it free.
            wait.Spin();
            expected = 0;
        }
        // On failure the compare-exchange leaves the value it found in expected.
        if (__atomic_compare_exchange_n(&m_Counter, &expected, expected + 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
    }
}

void ReadWriteSpinLock::WriteLockContended()
{
    SpinWait wait;
    for (;;)
    {
        wait.Spin();
        uint64_t expected = 0;
        if (__atomic_load_n(&m_Counter, __ATOMIC_RELAXED) == 0 &&
            __atomic_compare_exchange_n(&m_Counter, &expected, kWriterValue, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
    }
}
