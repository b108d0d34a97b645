#pragma once
// A counting semaphore whose count never rises above a cap. Signals beyond the cap are dropped,
// so a flood of signals wakes at most `cap` waiters and leaves at most `cap` pending signals:
// the job queues cap their worker wake-ups at the worker count this way.
//
// The count goes negative by the number of threads blocked in WaitForSignal; only those block
// in the system semaphore.
#include <cstdint>
#include "Runtime/Threads/Semaphore.h"

class CappedSemaphore
{
public:
    // Marker count of a semaphore that no longer blocks.
    static constexpr int32_t kDisabled = static_cast<int32_t>(0x80000001u);

    explicit CappedSemaphore(int64_t cap);
    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    // Raises the count by n, but not above the cap, releasing waiters first. Returns how much
    // the count rose (0 when it was already at the cap).
    int32_t Signal(int32_t n = 1);
    void WaitForSignal();

    int32_t GetCount() const { return __atomic_load_n(&m_Count, __ATOMIC_ACQUIRE); }
    int64_t GetCap() const { return m_Cap; }

private:
    int32_t m_Count;
    int64_t m_Cap;
    PlatformSemaphore m_Semaphore;
};
