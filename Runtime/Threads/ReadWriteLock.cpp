#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/AtomicOps.h"

static constexpr uint64_t kOneReader = 1;
static constexpr uint64_t kOneWaitingReader = 1ull << ReadWriteLock::kWaitingReadersShift;
static constexpr uint64_t kOneWriter = 1ull << ReadWriteLock::kWritersShift;

static inline uint64_t ActiveReaders(uint64_t state)
{
    return state & ReadWriteLock::kCountMask;
}
static inline uint64_t WaitingReaders(uint64_t state)
{
    return (state >> ReadWriteLock::kWaitingReadersShift) & ReadWriteLock::kCountMask;
}
static inline uint64_t Writers(uint64_t state)
{
    return (state >> ReadWriteLock::kWritersShift) & ReadWriteLock::kCountMask;
}

ReadWriteLock::ReadWriteLock() : m_State(0)
{
    m_ReadSemaphore.Create();
    m_WriteSemaphore.Create();
}

ReadWriteLock::~ReadWriteLock()
{
    m_ReadSemaphore.Destroy();
    m_WriteSemaphore.Destroy();
}

void ReadWriteLock::ReadLock()
{
    uint64_t old = AtomicLoadRelaxed(&m_State);
    uint64_t desired;
    do
    {
        // With no writer the reader enters; otherwise it queues behind the writers.
        desired = Writers(old) == 0 ? old + kOneReader : old + kOneWaitingReader;
    } while (!AtomicCompareExchange(&m_State, &old, desired));
    if (Writers(old) != 0)
        m_ReadSemaphore.WaitForSignal(-1);
}

void ReadWriteLock::ReadUnlock()
{
    uint64_t old = AtomicLoadRelaxed(&m_State);
    while (!AtomicCompareExchange(&m_State, &old, old - kOneReader))
    {
    }
    // The last reader out hands the lock to a waiting writer.
    if (ActiveReaders(old) == 1 && Writers(old) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t old = AtomicLoadRelaxed(&m_State);
    while (!AtomicCompareExchange(&m_State, &old, old + kOneWriter))
    {
    }
    if (ActiveReaders(old) != 0 || Writers(old) != 0)
        m_WriteSemaphore.WaitForSignal(-1);
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = AtomicLoadRelaxed(&m_State);
    uint64_t desired;
    do
    {
        desired = old - kOneWriter;
        uint64_t waiting = WaitingReaders(old);
        if (waiting != 0)
        {
            // Every queued reader becomes active at once.
            desired &= ~(kCountMask | (kCountMask << kWaitingReadersShift));
            desired |= waiting;
        }
    } while (!AtomicCompareExchange(&m_State, &old, desired));

    uint64_t readers = ActiveReaders(desired);
    if (readers != 0)
    {
        for (uint64_t i = 0; i < readers; ++i)
            m_ReadSemaphore.Signal();
    }
    else if (Writers(desired) != 0)
        m_WriteSemaphore.Signal();
}
