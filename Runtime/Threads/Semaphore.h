#pragma once
// Counting semaphore that blocks in the system. Create before use: Signal adds one, a wait takes
// one or blocks until one arrives. Built on a futex word, so that signalling several waiters at
// once is one system call.
#include <cstdint>

class PlatformSemaphore
{
public:
    PlatformSemaphore() = default;
    ~PlatformSemaphore() { Destroy(); }
    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    // Creates the semaphore with count 0. Creating it again starts it over at 0.
    bool Create();
    // Releases it; using it afterwards is refused until it is created again.
    void Destroy();
    // Releases it and creates it anew with count 0.
    void Reset();
    bool IsCreated() const { return m_Created; }

    void Signal();
    // Adds `count` signals, waking up to that many waiters with one system call.
    void Signal(int count);
    // Waits up to timeoutMs milliseconds (negative: forever, 0: only takes a pending signal).
    // True when a signal was taken before the time ran out.
    bool WaitForSignal(int timeoutMs = -1);

private:
    // Pending signals in the low half (the futex word), threads blocked or about to block in a
    // wait in the high half: one word, so that a signal and the wake-up it causes touch the
    // semaphore in one atomic step, and a woken waiter may destroy it at once.
    uint64_t m_State = 0;
    bool m_Created = false;
};
