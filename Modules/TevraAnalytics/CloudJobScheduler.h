#pragma once
// The analytics worker: one thread ("CloudJob" worker) that runs every job of the event
// producer, the dispatcher and the service's file reads, one after another in the order they
// were scheduled (each job depends on the one scheduled before it).
//
//   CloudJobScheduler scheduler;
//   scheduler.Start();
//   scheduler.ScheduleJob(&Work, data);
//   scheduler.Stop(); // runs what is queued, then joins the thread
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Mutex.h"

class JobQueue;

namespace TevraEngine::Analytics
{
class CloudJobScheduler
{
public:
    CloudJobScheduler() = default;
    ~CloudJobScheduler();
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    // Creates the queue and its thread; nothing when started already.
    void Start();
    // Lets the queued jobs finish, then frees the queue; nothing when not started.
    void Stop();
    bool IsStarted() const;
    // Queues one job (from any thread); false, with nothing queued, when not started.
    bool ScheduleJob(JobFunc* function, void* userData);

private:
    mutable Mutex m_Mutex;
    JobQueue* m_Queue = nullptr;
    JobFence m_Last;
};
} // namespace TevraEngine::Analytics
