#include "Runtime/Threads/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include <cerrno>

Mutex::Mutex()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int result = pthread_mutex_init(&m_Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    // Creating a recursive mutex only fails when the process is out of resources; nothing can
    // be guarded without it.
    if (result != 0)
        TEVRA_LOG_FATAL("Failed to create mutex (error %d)", result);
}

Mutex::~Mutex()
{
    int result = pthread_mutex_destroy(&m_Mutex);
    WARN_IF(result != 0, "Destroying a mutex that is still locked (error %d)", result);
}

void Mutex::Lock()
{
    int result = pthread_mutex_lock(&m_Mutex);
    if (TEVRA_UNLIKELY(result != 0))
        TEVRA_LOG_FATAL("Failed to lock mutex (error %d)", result);
}

void Mutex::Unlock()
{
    int result = pthread_mutex_unlock(&m_Mutex);
    // EPERM: the calling thread does not own it. Unbalanced unlocks are caller bugs; report
    // them rather than corrupt the lock count.
    if (TEVRA_UNLIKELY(result != 0))
        TEVRA_LOG_ERROR("Failed to unlock mutex (error %d): not held by this thread", result);
}

bool Mutex::TryLock()
{
    int result = pthread_mutex_trylock(&m_Mutex);
    return result == 0;
}

void Mutex::BlockUntilUnlocked()
{
    Lock();
    Unlock();
}
