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
constexpr uint64_t kCountMask = 0xFFFFFFFFu;
constexpr uint64_t kWaiter = uint64_t(1) << 32;

long Futex(uint64_t* state, int operation, uint32_t value, const timespec* timeout, uint32_t mask)
{
    // The low half of the state is the futex word (little-endian).
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(state), operation, value, timeout, nullptr, mask);
}

// Takes one pending signal when there is one; `leaving` also counts the caller out of the
// waiters in the same step.
bool TryTake(uint64_t* state, uint64_t leaving)
{
    uint64_t value = __atomic_load_n(state, __ATOMIC_SEQ_CST);
    while ((value & kCountMask) != 0)
        if (__atomic_compare_exchange_n(state, &value, value - 1 - leaving, true, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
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
    __atomic_store_n(&m_State, uint64_t(0), __ATOMIC_RELAXED);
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
    uint64_t value = __atomic_load_n(&m_State, __ATOMIC_RELAXED);
    uint64_t raised;
    do
    {
        const uint64_t pending = value & kCountMask;
        WARN_IF(pending >= static_cast<uint64_t>(INT_MAX), "Semaphore count overflow (error %d)", EOVERFLOW);
        if (pending >= static_cast<uint64_t>(INT_MAX))
            return;
        const uint64_t room = static_cast<uint64_t>(INT_MAX) - pending;
        raised = room < static_cast<uint64_t>(count) ? room : static_cast<uint64_t>(count);
    } while (!__atomic_compare_exchange_n(&m_State, &value, value + raised, true, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED));
    // Nothing of the semaphore is read after that step: a waiter may take the signal and
    // destroy the semaphore at once. The wake-up only names the address.
    if ((value >> 32) != 0)
        Futex(&m_State, FUTEX_WAKE_PRIVATE, static_cast<uint32_t>(raised), nullptr, 0);
}

bool PlatformSemaphore::WaitForSignal(int timeoutMs)
{
    FAIL_IF_V(!m_Created, false, "Waiting on a semaphore that was not created");
    if (TryTake(&m_State, 0))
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
    __atomic_fetch_add(&m_State, kWaiter, __ATOMIC_SEQ_CST);
    for (;;)
    {
        if (TryTake(&m_State, kWaiter))
            return true;
        // Sleeps only while the count is still 0; signals interrupt the wait, which is then
        // resumed.
        const long result =
            Futex(&m_State, FUTEX_WAIT_BITSET_PRIVATE, 0, timeoutMs > 0 ? &deadline : nullptr, FUTEX_BITSET_MATCH_ANY);
        if (result != 0 && errno == ETIMEDOUT)
            break;
        WARN_IF(result != 0 && errno != EAGAIN && errno != EINTR, "Waiting on semaphore failed (error %d)", errno);
    }
    if (TryTake(&m_State, kWaiter))
        return true;
    __atomic_fetch_sub(&m_State, kWaiter, __ATOMIC_SEQ_CST);
    return false;
}
