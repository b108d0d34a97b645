#pragma once
// A second job queue of 16 low-priority "Background Job" workers for long-running work, and a
// queue of callbacks that the main thread runs: background work hands its results back with
// QueueMainThreadCallback, the main thread runs them with ExecuteMainThreadJobs.
#include <cstdint>
#include "Runtime/Jobs/JobTypes.h"

class AtomicQueue;
class AtomicStack;
class JobQueue;

class BackgroundJobQueue
{
public:
    static constexpr int kWorkerCount = 16;
    static constexpr uint64_t kTempAllocatorSize = 0x8000;

    BackgroundJobQueue();
    // Lets the workers finish the remaining work, then frees everything; callbacks that were
    // never run are dropped.
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    JobFence ScheduleJob(JobFunc* function, void* userData, JobFence dependency = JobFence(),
                         int flags = kJobQueueFlagReleaseJobs);
    // From any thread.
    void QueueMainThreadCallback(JobFunc* function, void* userData);
    // Runs every queued callback on the calling (main) thread; returns how many ran. A call while
    // another thread is running callbacks returns 0.
    int ExecuteMainThreadJobs();

    JobQueue& GetQueue() { return *m_Queue; }

private:
    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadCallbacks;
    AtomicStack* m_NodePool;
    int32_t m_Executing;
};

// The job system's background queue, null when the job system does not run.
BackgroundJobQueue* GetBackgroundJobQueue();
