#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Logging/LogAssert.h"
#include <cerrno>
#include <ctime>

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer sees sem_post but not sem_clockwait; tell it what a timed wait acquires.
extern "C" void __tsan_acquire(void* addr);
#define TEVRA_TSAN_ACQUIRE(addr) __tsan_acquire(addr)
#else
#define TEVRA_TSAN_ACQUIRE(addr) ((void)0)
#endif

bool PlatformSemaphore::Create()
{
    if (m_Created)
        Destroy();
    FAIL_IF_V(sem_init(&m_Semaphore, 0, 0) != 0, false, "Failed to create semaphore (error %d)", errno);
    m_Created = true;
    return true;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::Reset()
{
    Destroy();
    Create();
}

void PlatformSemaphore::Signal()
{
    FAIL_IF(!m_Created, "Signalling a semaphore that was not created");
    // EOVERFLOW is the only failure of a valid semaphore: the count is at its maximum, so
    // every waiter will find a signal anyway.
    WARN_IF(sem_post(&m_Semaphore) != 0, "Semaphore count overflow (error %d)", errno);
}

static void AddMilliseconds(timespec& ts, int milliseconds)
{
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L)
    {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
}

bool PlatformSemaphore::WaitForSignal(int timeoutMs)
{
    FAIL_IF_V(!m_Created, false, "Waiting on a semaphore that was not created");

    // Signals interrupt waits with EINTR; they are not a reason to give up.
    int result;
    if (timeoutMs < 0)
    {
        do
            result = sem_wait(&m_Semaphore);
        while (result != 0 && errno == EINTR);
    }
    else if (timeoutMs == 0)
    {
        do
            result = sem_trywait(&m_Semaphore);
        while (result != 0 && errno == EINTR);
    }
    else
    {
        // A deadline on the monotonic clock, so wall-clock changes neither cut nor stretch it
        // and retries after EINTR keep the original deadline.
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        AddMilliseconds(deadline, timeoutMs);
        do
            result = sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline);
        while (result != 0 && errno == EINTR);
        if (result == 0)
            TEVRA_TSAN_ACQUIRE(&m_Semaphore);
    }

    if (result == 0)
        return true;
    WARN_IF(errno != ETIMEDOUT && errno != EAGAIN, "Waiting on semaphore failed (error %d)", errno);
    return false;
}
