#pragma once
// A reader-writer lock that never sleeps in the system: any number of readers, or one writer.
// One 64-bit counter: 0 = free, n > 0 = held by n readers, kWriterValue = held by a writer.
// Neither side is recursive, and a reader may not upgrade to writer.
#include <cstdint>

class ReadWriteSpinLock
{
public:
    static constexpr uint64_t kWriterValue = 0xFFFFFFF1ull;

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

    constexpr ReadWriteSpinLock() = default;
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void ReadLock()
    {
        uint64_t expected = 0;
        if (!__atomic_compare_exchange_n(&m_Counter, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            ReadLockContended(expected);
    }
    void ReadUnlock() { __atomic_sub_fetch(&m_Counter, 1, __ATOMIC_RELEASE); }

    void WriteLock()
    {
        uint64_t expected = 0;
        if (!__atomic_compare_exchange_n(&m_Counter, &expected, kWriterValue, false, __ATOMIC_ACQUIRE,
                                         __ATOMIC_RELAXED))
            WriteLockContended();
    }
    void WriteUnlock() { __atomic_store_n(&m_Counter, 0, __ATOMIC_RELEASE); }

    // The raw counter, for diagnostics and tests.
    uint64_t GetCounter() const { return __atomic_load_n(&m_Counter, __ATOMIC_RELAXED); }

private:
    void ReadLockContended(uint64_t seen);
    void WriteLockContended();

    uint64_t m_Counter = 0;
};
