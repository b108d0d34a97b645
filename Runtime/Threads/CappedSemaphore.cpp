#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/AtomicOps.h"

CappedSemaphore::CappedSemaphore(int64_t cap) : m_Count(0), m_Cap(cap < 0 ? 0 : cap)
{
    m_Semaphore.Create();
}

int32_t CappedSemaphore::Signal(int32_t n)
{
    if (n <= 0)
        return 0;
    AtomicMemoryBarrier();
    int32_t old = AtomicLoadRelaxed(&m_Count);
    int32_t raised;
    for (;;)
    {
        if (old >= m_Cap)
            return 0;
        int64_t wanted = static_cast<int64_t>(old) + n;
        int32_t desired = static_cast<int32_t>(wanted > m_Cap ? m_Cap : wanted);
        if (AtomicCompareExchange(&m_Count, &old, desired))
        {
            raised = desired - old;
            // Every unit of the negative part that went away is one blocked thread to release.
            int32_t released = (old < 0 ? -old : 0) - (desired < 0 ? -desired : 0);
            // One system call however many there are.
            m_Semaphore.Signal(released);
            return raised;
        }
    }
}

void CappedSemaphore::WaitForSignal()
{
    int32_t old = AtomicLoadRelaxed(&m_Count);
    for (;;)
    {
        if (old == kDisabled)
            return;
        if (AtomicCompareExchange(&m_Count, &old, old - 1))
            break;
    }
    if (old <= 0)
        m_Semaphore.WaitForSignal(-1);
    AtomicMemoryBarrier();
}
