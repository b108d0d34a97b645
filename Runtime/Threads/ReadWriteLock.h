#pragma once
// Blocking reader-writer lock: many readers or one writer, writers preferred. Waiting threads
// sleep on semaphores instead of spinning. Not recursive in either mode.
//
//     ReadWriteLock::AutoReadLock read(m_Lock);    // or AutoWriteLock
//
// Once a writer has asked, new readers queue; a releasing writer hands the lock to every reader
// that queued while it was held before the next writer runs.
#include <cstdint>
#include "Runtime/Threads/Semaphore.h"

class ReadWriteLock
{
public:
    // The state word: three 21-bit counts.
    static constexpr int kCountBits = 21;
    static constexpr uint64_t kCountMask = (1ull << kCountBits) - 1;
    static constexpr int kWaitingReadersShift = kCountBits;
    static constexpr int kWritersShift = 2 * kCountBits;

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    ReadWriteLock();
    ~ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // The counts as they are now, for diagnostics and tests.
    uint32_t GetActiveReaders() const { return static_cast<uint32_t>(GetState() & kCountMask); }
    uint32_t GetWaitingReaders() const
    {
        return static_cast<uint32_t>((GetState() >> kWaitingReadersShift) & kCountMask);
    }
    uint32_t GetWriters() const { return static_cast<uint32_t>((GetState() >> kWritersShift) & kCountMask); }
    uint64_t GetState() const { return __atomic_load_n(&m_State, __ATOMIC_SEQ_CST); }

private:
    uint64_t m_State;
    PlatformSemaphore m_ReadSemaphore;
    PlatformSemaphore m_WriteSemaphore;
};
