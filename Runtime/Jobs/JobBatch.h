#pragma once
// Collects scheduled groups and hands them to the workers in one step (Kick), so that code that
// schedules many small groups pays for one wake-up. A batch is used by one thread at a time.
// Groups in a batch are held back until the kick; waiting on one of their fences releases it
// early.
#include "Runtime/Jobs/JobTypes.h"

class JobQueue;

class JobBatch
{
public:
    enum Flags : int
    {
        // Groups without an explicit dependency depend on nothing rather than on the queue's
        // default dependency.
        kFlagNoDefaultDependency = 1 << 1,
    };
    enum Limit : int
    {
        kNoLimit = -1,
        kLimitWorkerCount = -2, // the queue's worker count (at least 1)
    };

    // A batch for `queue`, or for the process-wide queue when null. With a limit, the batch
    // kicks itself once that many jobs are pending.
    explicit JobBatch(int flags = 0, int limit = kNoLimit, JobQueue* queue = nullptr);
    // Kicks what is pending.
    ~JobBatch();
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // As the queue's functions of the same names; the group waits for the next kick. Without a
    // queue the job runs at once on the calling thread.
    void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, JobFence dependency = JobFence());
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count,
                            JobFunc* combine, JobFence dependency = JobFence());

    // Hands every pending group to the workers (marking them for release when asked).
    void Kick(bool releaseJobs = false);

    int GetPendingJobCount() const { return m_PendingJobs; }
    int GetLimit() const { return m_Limit; }
    JobQueue* GetQueue() const { return m_Queue; }

private:
    // `jobs`: what the group counts for the limit (a for-each: its items).
    void Add(JobGroup* group, unsigned int jobs, JobFence& fence);

    JobGroup* m_First;
    JobGroup* m_Last;
    JobFence m_DefaultDependency;
    int m_Limit;
    int m_PendingJobs;
    JobQueue* m_Queue;
};
