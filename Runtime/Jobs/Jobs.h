#pragma once
// Scheduling and waiting over the process-wide job queue ("Job" workers).
//
//     JobFence fence;
//     ScheduleJobForEach(fence, ProcessItem, &data, count, CombineResults);
//     ...
//     SyncFence(fence);        // runs ready jobs while it waits, then clears the fence
//
// Each scheduling function first waits for and clears a fence that still holds a group. Before
// the job system exists (or after it stopped) jobs run at once on the calling thread.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"

class JobQueue;
class JobBatch;

// The process-wide queue, or null when the job system does not run.
JobQueue* GetJobQueue();
bool IsJobQueueCreated();
// Worker count of the process-wide queue (0 without one).
int GetJobQueueThreadCount();

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags = kJobQueueFlagReleaseJobs);
void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, JobFence dependency,
                        int flags = kJobQueueFlagReleaseJobs);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count, JobFunc* combine,
                        int flags = kJobQueueFlagReleaseJobs);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count,
                               JobFunc* combine, JobFence dependency, int flags = kJobQueueFlagReleaseJobs);
void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, unsigned int count,
                          JobFence dependency = JobFence(), int flags = kJobQueueFlagReleaseJobs);
// A fence that completes when all the given ones have (see JobQueue::CombineJobFences).
void CombineJobFences(JobFence& result, JobBatch* batch, const JobFence* fences, unsigned int count,
                      MemLabelId label = kMemTempJobAlloc);

// Waits, running ready jobs meanwhile, and clears the fence.
void SyncFence(JobFence& fence);
// Waits without clearing.
void SyncFenceNoClear(const JobFence& fence);
// Waits without running jobs unless the caller is a job worker, and clears the fence.
void SyncFenceWithoutHelping(JobFence& fence);
// Waits for all of them (combined into one group) and clears them.
void SyncFences(JobFence* fences, unsigned int count);
bool IsFenceDone(const JobFence& fence);
