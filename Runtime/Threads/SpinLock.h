#pragma once
// A lock that never sleeps in the system: for short critical sections that are rarely
// contended. Spinning issues processor yield hints and gives up the time slice every 100th try.
// Not recursive. Constant-initialised, so it may guard state used during static start-up.
#include <cstdint>

class SpinLock
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinLock& m_Lock;
    };

    constexpr SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock()
    {
        if (!TryLock())
            LockContended();
    }
    bool TryLock()
    {
        return __atomic_load_n(&m_Locked, __ATOMIC_RELAXED) == 0 &&
               __atomic_exchange_n(&m_Locked, 1, __ATOMIC_ACQUIRE) == 0;
    }
    void Unlock() { __atomic_store_n(&m_Locked, 0, __ATOMIC_RELEASE); }
    bool IsLocked() const { return __atomic_load_n(&m_Locked, __ATOMIC_RELAXED) != 0; }

private:
    void LockContended();

    int32_t m_Locked = 0;
};
