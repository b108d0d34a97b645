/*
 * Recycles buffers through size classes that each have their own deque and spin lock, so threads
 * working in different classes don't wait for one another. Buffers join and leave at the back of a
 * deque, which keeps the oldest at the front, where ticks remove them. An atomic count across the
 * classes tells UpdateTimer whether a timer thread is wanted; the timer's own state has a separate
 * mutex.
 */
#include "Modules/Video/Public/Media/AVFoundation/VideoReadBufferPool.h"

#include <pthread.h>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"

VideoReadBufferPool& VideoReadBufferPool::Get()
{
    // Allocated and never deleted, so a buffer given back late during process exit still finds a
    // live pool.
    static VideoReadBufferPool* s_Pool = new VideoReadBufferPool();
    return *s_Pool;
}

VideoReadBufferPool::~VideoReadBufferPool()
{
    // The timer thread works on the members, so it is stopped before the buffers and the pool go.
    SetTimerEnabled(false);
    Clear();
}

int VideoReadBufferPool::SizeClass(size_t n)
{
    int log2 = 0;
    while (log2 < 63 && (static_cast<size_t>(1) << log2) < n)
        ++log2;
    // 17 is the log2 of the smallest buffer. For n = 200000 the loop ends at 18, so k = 1, a 256
    // KiB buffer; 131072 still fits class 0.
    const int k = log2 - 17;
    return k < 0 ? 0 : (k >= kClassCount ? kClassCount - 1 : k);
}

void* VideoReadBufferPool::Take(size_t n)
{
    // SizeClass clamps to the last class, so without this test a larger n would get a buffer too
    // small for it.
    if (n > ClassBytes(kClassCount - 1))
        return nullptr;
    const int k = SizeClass(n);
    SizeClassPool& pool = m_Classes[k];
    {
        ReadWriteSpinLock::AutoWriteLock lock(pool.lock);
        if (!pool.entries.empty())
        {
            void* buffer = pool.entries.back().buffer;
            pool.entries.pop_back();
            m_Pooled.fetch_sub(1, std::memory_order_acq_rel);
            return buffer;
        }
    }
    // The whole class size is allocated, not n, because the buffer may later serve any request of
    // its class.
    return TEVRA_MALLOC_ALIGNED(kMemVideo, ClassBytes(k), 16);
}

void VideoReadBufferPool::GiveBack(void* buffer, size_t n)
{
    if (buffer == nullptr)
        return;
    // The class comes from n alone, so n must be the size passed to Take, or one of the same
    // class.
    SizeClassPool& pool = m_Classes[SizeClass(n)];
    {
        ReadWriteSpinLock::AutoWriteLock lock(pool.lock);
        pool.entries.push_back(Entry{buffer, 0});
    }
    if (m_Pooled.fetch_add(1, std::memory_order_acq_rel) + 1 == 1)
        UpdateTimer();
}

void VideoReadBufferPool::Tick()
{
    for (SizeClassPool& pool : m_Classes)
    {
        std::vector<void*> removed;
        {
            ReadWriteSpinLock::AutoWriteLock lock(pool.lock);
            const int32_t n = static_cast<int32_t>(pool.entries.size());
            for (int32_t i = 0; !pool.entries.empty(); ++i)
            {
                // With three entries the limits are 7, 8 and 9; with twelve, the first four get 1,
                // so a crowded class shrinks faster. A lone buffer has limit 9 and goes on its
                // eleventh tick.
                const int32_t limit = 10 - n + i > 1 ? 10 - n + i : 1;
                if (pool.entries.front().age <= limit)
                    break;
                removed.push_back(pool.entries.front().buffer);
                pool.entries.pop_front();
                m_Pooled.fetch_sub(1, std::memory_order_acq_rel);
            }
            for (Entry& entry : pool.entries)
                ++entry.age;
        }
        // Freed after the spin lock is released, so takers don't spin while the allocator works.
        for (void* buffer : removed)
            TEVRA_FREE(kMemVideo, buffer);
    }
}

size_t VideoReadBufferPool::GetPooledCount(int sizeClass)
{
    if (sizeClass < 0 || sizeClass >= kClassCount)
        return 0;
    SizeClassPool& pool = m_Classes[sizeClass];
    ReadWriteSpinLock::AutoWriteLock lock(pool.lock);
    return pool.entries.size();
}

void VideoReadBufferPool::Clear()
{
    for (SizeClassPool& pool : m_Classes)
    {
        std::deque<Entry> entries;
        {
            ReadWriteSpinLock::AutoWriteLock lock(pool.lock);
            entries.swap(pool.entries);
            m_Pooled.fetch_sub(static_cast<int32_t>(entries.size()), std::memory_order_acq_rel);
        }
        for (Entry& entry : entries)
            TEVRA_FREE(kMemVideo, entry.buffer);
    }
}

bool VideoReadBufferPool::IsTimerRunning()
{
    std::lock_guard<std::mutex> lock(m_TimerMutex);
    return m_Timer.joinable() && !m_TimerStop;
}

void VideoReadBufferPool::SetTimerEnabled(bool enabled)
{
    {
        std::lock_guard<std::mutex> lock(m_TimerMutex);
        m_TimerEnabled = enabled;
    }
    UpdateTimer();
}

void VideoReadBufferPool::UpdateTimer()
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_TimerMutex);
        const bool wanted = m_TimerEnabled && GetPooledCount() > 0;
        if (wanted && !m_Timer.joinable())
        {
            m_TimerStop = false;
            m_Timer = std::thread([this] { TimerLoop(); });
        }
        else if (!wanted && m_Timer.joinable())
        {
            m_TimerStop = true;
            m_TimerWake.notify_all();
            // Moved out and joined below without the mutex: TimerLoop needs that mutex to finish,
            // so joining under it would deadlock.
            finished = std::move(m_Timer);
        }
    }
    // The timer thread itself stops the timer when the pool runs empty; it cannot join itself.
    if (finished.joinable())
    {
        if (finished.get_id() == std::this_thread::get_id())
            finished.detach();
        else
            finished.join();
    }
}

void VideoReadBufferPool::TimerLoop()
{
    pthread_setname_np(pthread_self(), "VideoBufferPool");
    std::unique_lock<std::mutex> lock(m_TimerMutex);
    // The first tick comes at once, then one a second.
    while (!m_TimerStop)
    {
        lock.unlock();
        Tick();
        const bool empty = GetPooledCount() <= 0;
        lock.lock();
        if (empty || m_TimerStop)
            break;
        m_TimerWake.wait_for(lock, std::chrono::seconds(1), [this] { return m_TimerStop; });
    }
    // On a requested stop, UpdateTimer has already moved the thread object out to join it, so
    // m_Timer is left alone here.
    const bool stopRequested = m_TimerStop;
    if (!stopRequested)
    {
        // The pool ran empty: this thread ends, and the next give-back starts another.
        m_TimerStop = true;
        m_Timer.detach();
        m_Timer = std::thread();
    }
}
