#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Logging/LogAssert.h"
#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
long Futex(uint32_t* word, int operation, uint32_t value, const timespec* timeout, uint32_t mask)
{
    return syscall(SYS_futex, word, operation, value, timeout, nullptr, mask);
}

// Takes one pending signal when there is one.
bool TryTake(uint32_t* count)
{
    uint32_t value = __atomic_load_n(count, __ATOMIC_SEQ_CST);
    while (value != 0)
        if (__atomic_compare_exchange_n(count, &value, value - 1, true, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return true;
    return false;
}

void AddMilliseconds(timespec& ts, int milliseconds)
{
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L)
    {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
}
} // namespace

bool PlatformSemaphore::Create()
{
    if (m_Created)
        Destroy();
    __atomic_store_n(&m_Count, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&m_Waiters, 0u, __ATOMIC_RELAXED);
    m_Created = true;
    return true;
}

void PlatformSemaphore::Destroy()
{
    m_Created = false;
}

void PlatformSemaphore::Reset()
{
    Destroy();
    Create();
}

void PlatformSemaphore::Signal()
{
    Signal(1);
}

void PlatformSemaphore::Signal(int count)
{
    FAIL_IF(!m_Created, "Signalling a semaphore that was not created");
    if (count <= 0)
        return;
    // At the maximum count every waiter finds a signal anyway.
    uint32_t value = __atomic_load_n(&m_Count, __ATOMIC_RELAXED);
    uint32_t raised;
    do
    {
        WARN_IF(value >= static_cast<uint32_t>(INT_MAX), "Semaphore count overflow (error %d)", EOVERFLOW);
        if (value >= static_cast<uint32_t>(INT_MAX))
            return;
        raised = static_cast<uint32_t>(INT_MAX) - value < static_cast<uint32_t>(count) ? INT_MAX - value
                                                                                       : static_cast<uint32_t>(count);
    } while (!__atomic_compare_exchange_n(&m_Count, &value, value + raised, true, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED));
    // The count and the waiter count are both sequentially consistent: a waiter that
    // registered before this load is woken, one that registers after it sees the count.
    if (__atomic_load_n(&m_Waiters, __ATOMIC_SEQ_CST) != 0)
        Futex(&m_Count, FUTEX_WAKE_PRIVATE, raised, nullptr, 0);
}

bool PlatformSemaphore::WaitForSignal(int timeoutMs)
{
    FAIL_IF_V(!m_Created, false, "Waiting on a semaphore that was not created");
    if (TryTake(&m_Count))
        return true;
    if (timeoutMs == 0)
        return false;

    // A deadline on the monotonic clock, so wall-clock changes neither cut nor stretch it
    // and retries after interruptions keep the original deadline.
    timespec deadline{};
    if (timeoutMs > 0)
    {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        AddMilliseconds(deadline, timeoutMs);
    }
    __atomic_fetch_add(&m_Waiters, 1u, __ATOMIC_SEQ_CST);
    bool taken = false;
    for (;;)
    {
        if (TryTake(&m_Count))
        {
            taken = true;
            break;
        }
        // Sleeps only while the count is still 0; signals interrupt the wait, which is then
        // resumed.
        const long result =
            Futex(&m_Count, FUTEX_WAIT_BITSET_PRIVATE, 0, timeoutMs > 0 ? &deadline : nullptr, FUTEX_BITSET_MATCH_ANY);
        if (result != 0 && errno == ETIMEDOUT)
        {
            taken = TryTake(&m_Count);
            break;
        }
        WARN_IF(result != 0 && errno != EAGAIN && errno != EINTR, "Waiting on semaphore failed (error %d)", errno);
    }
    __atomic_fetch_sub(&m_Waiters, 1u, __ATOMIC_SEQ_CST);
    return taken;
}
