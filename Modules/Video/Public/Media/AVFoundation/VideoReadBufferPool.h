#pragma once
// The buffers in which file slices are handed to the media layer, pooled by power-of-two size
// class (128 KiB << k, eight classes to 16 MiB) and aged out by a one-second timer, so that a
// playing clip reuses the same few buffers, the newest first. Any thread may take and give back.
//
//   void* buffer = VideoReadBufferPool::Get().Take(size);
//   ... fill, hand over ...
//   VideoReadBufferPool::Get().GiveBack(buffer, size);   // whichever thread releases it
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include "Runtime/Threads/ReadWriteSpinLock.h"

class VideoReadBufferPool
{
public:
    static constexpr int kClassCount = 8;
    static constexpr size_t kSmallestBuffer = 131072;

    // The process's pool, made on first use.
    static VideoReadBufferPool& Get();

    VideoReadBufferPool() = default;
    ~VideoReadBufferPool();
    VideoReadBufferPool(const VideoReadBufferPool&) = delete;
    VideoReadBufferPool& operator=(const VideoReadBufferPool&) = delete;

    // The class serving n bytes: max(0, ceil(log2 n) - 17), at most 7.
    static int SizeClass(size_t n);
    static size_t ClassBytes(int sizeClass) { return kSmallestBuffer << sizeClass; }

    // A buffer of at least n bytes (at most 16 MiB): the newest pooled one of its class, else a
    // new one. Null for n above 16 MiB or when memory runs out.
    void* Take(size_t n);
    // The buffer joins its class's pool at age 0; the first pooled buffer starts the timer.
    void GiveBack(void* buffer, size_t n);

    // One timer tick: in each class, from the oldest, the i-th of n entries goes when its age
    // exceeds max(10 - n + i, 1), up to the first that stays; the rest grow one tick older.
    void Tick();
    int32_t GetPooledCount() const { return m_Pooled.load(std::memory_order_acquire); }
    size_t GetPooledCount(int sizeClass);
    bool IsTimerRunning();
    // Tests drive the ticks themselves: with the timer off, giving back starts nothing.
    void SetTimerEnabled(bool enabled);
    // Frees every pooled buffer (tests, exit).
    void Clear();

private:
    struct Entry
    {
        void* buffer;
        int32_t age;
    };
    struct SizeClassPool
    {
        std::deque<Entry> entries;
        ReadWriteSpinLock lock;
    };
    void UpdateTimer();
    void TimerLoop();

    SizeClassPool m_Classes[kClassCount];
    std::atomic<int32_t> m_Pooled{0};
    std::mutex m_TimerMutex;
    std::condition_variable m_TimerWake;
    std::thread m_Timer;
    bool m_TimerStop = false;
    bool m_TimerEnabled = true;
};
