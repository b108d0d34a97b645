/*
 * Forwards each scheduling call to the process-wide queue when there is one and otherwise does the
 * same work on the calling thread before returning. The inline path waits for the fence's old
 * group and the dependency, runs the functions in index order and leaves the fence without a
 * group, so a later wait on it returns at once. Waiting and testing go through static JobQueue
 * functions and need no queue pointer.
 */
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"

bool IsJobQueueCreated()
{
    return GetJobQueue() != nullptr;
}

int GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->GetThreadCount() : 0;
}

// Without a queue the work runs here, after its dependency.
static void PrepareInline(JobFence& fence, const JobFence& dependency)
{
    // This clears the fence, and nothing on the inline path sets it again, so it counts as
    // complete once the caller has it back.
    SyncFence(fence);
    JobQueue::WaitForFence(dependency, true);
}

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, JobFence dependency, int flags)
{
    if (JobQueue* queue = GetJobQueue())
        return queue->ScheduleJobDepends(fence, function, userData, dependency, flags);
    PrepareInline(fence, dependency);
    function(userData);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count, JobFunc* combine,
                        int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, combine, JobFence(), flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count,
                               JobFunc* combine, JobFence dependency, int flags)
{
    if (JobQueue* queue = GetJobQueue())
        return queue->ScheduleJobForEach(fence, function, userData, count, combine, dependency, flags);
    PrepareInline(fence, dependency);
    for (unsigned int i = 0; i < count; ++i)
        function(userData, i);
    // Runs once after the last index, and also when count is 0 and the loop ran nothing.
    if (combine != nullptr)
        combine(userData);
}

void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, unsigned int count, JobFence dependency,
                          int flags)
{
    if (JobQueue* queue = GetJobQueue())
        return queue->ScheduleMultipleJobs(fence, jobs, count, dependency, flags);
    // A null array is accepted when count is 0, since the loop then reads no entry.
    FAIL_IF(count > 0 && jobs == nullptr, "ScheduleMultipleJobs was given %u jobs without a job array", count);
    PrepareInline(fence, dependency);
    for (unsigned int i = 0; i < count; ++i)
        jobs[i].function(jobs[i].userData);
}

void CombineJobFences(JobFence& result, JobBatch* batch, const JobFence* fences, unsigned int count, MemLabelId label)
{
    if (JobQueue* queue = GetJobQueue())
        return queue->CombineJobFences(result, batch, fences, count, label);
    // There is no group to name here: the inputs are waited for before returning, so an empty
    // result is truthful. batch and label play no part on this path.
    result.Clear();
    for (unsigned int i = 0; i < count; ++i)
        JobQueue::WaitForFence(fences[i], true);
}

void SyncFence(JobFence& fence)
{
    if (!fence.HasGroup())
        return;
    JobQueue::WaitForFence(fence, true);
    // WaitForFence takes the fence as const, so the clearing has to happen here, after the wait.
    fence.Clear();
}

void SyncFenceNoClear(const JobFence& fence)
{
    JobQueue::WaitForFence(fence, true);
}

void SyncFenceWithoutHelping(JobFence& fence)
{
    if (!fence.HasGroup())
        return;
    JobQueue::WaitForFence(fence, false);
    fence.Clear();
}

void SyncFences(JobFence* fences, unsigned int count)
{
    if (count == 0 || fences == nullptr)
        return;
    JobFence combined;
    CombineJobFences(combined, nullptr, fences, count, kMemTempJobAlloc);
    // Without a queue the waiting already happened in CombineJobFences; combined then has no group
    // and this returns at once.
    SyncFence(combined);
    // The combined group has completed, so every input has too and can be dropped without a wait
    // of its own.
    for (unsigned int i = 0; i < count; ++i)
        fences[i].Clear();
}

bool IsFenceDone(const JobFence& fence)
{
    return JobQueue::IsFenceDone(fence);
}
