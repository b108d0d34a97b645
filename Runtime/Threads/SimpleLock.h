#pragma once
// A counting lock for rarely contended sections: an uncontended Lock or Unlock is one atomic add;
// a thread that finds the lock taken waits on a semaphore that the holder signals on leaving.
// Not recursive.
//
//   SimpleLock::AutoLock lock(m_Lock);
#include <atomic>
#include "Runtime/Threads/Semaphore.h"

class SimpleLock
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SimpleLock& m_Lock;
    };

    SimpleLock() { m_Semaphore.Create(); }
    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    void Lock()
    {
        if (m_Count.fetch_add(1, std::memory_order_acquire) > 0)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_Count.fetch_sub(1, std::memory_order_release) > 1)
            m_Semaphore.Signal();
    }

private:
    std::atomic<int> m_Count{0};
    PlatformSemaphore m_Semaphore;
};
