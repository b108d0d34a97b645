#pragma once
// The lock the allocators and the memory manager use for their own state. It must work from
// the first allocation of the process (static initialisers included), so it takes no memory
// and needs no set-up: a test-and-test-and-set lock that spins briefly, then yields.
#include <atomic>

class AllocatorMutex
{
public:
    constexpr AllocatorMutex() = default;
    AllocatorMutex(const AllocatorMutex&) = delete;
    AllocatorMutex& operator=(const AllocatorMutex&) = delete;

    void Lock()
    {
        if (!m_Locked.exchange(true, std::memory_order_acquire))
            return;
        LockSlow();
    }
    bool TryLock() { return !m_Locked.load(std::memory_order_relaxed) && !m_Locked.exchange(true, std::memory_order_acquire); }
    void Unlock() { m_Locked.store(false, std::memory_order_release); }

    class AutoLock
    {
    public:
        explicit AutoLock(AllocatorMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        AllocatorMutex& m_Mutex;
    };

private:
    void LockSlow();
    std::atomic<bool> m_Locked{false};
};
