/*
 * Keeps the process-wide queue, background queue and batch behind three pointers, and creates,
 * stops and destroys them. Creation publishes each pointer with a release store and the getters
 * load it with acquire, so a thread that sees a pointer also sees the constructed object.
 * Creating, stopping and destroying also read the pointers plainly, so these calls must not
 * overlap. Stopping leaves the pointers set; destroying clears them.
 */
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/ScriptJobData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
JobQueue* s_JobQueue = nullptr;
BackgroundJobQueue* s_BackgroundJobQueue = nullptr;
JobBatch* s_JobBatch = nullptr;

constexpr uint64_t kJobWorkerTempAllocatorSize = 0x40000;
} // namespace

int CalculateJobWorkerCount(int processorCount)
{
    // For example, 8 processors give 7 workers, 1 gives 1 and 200 gives 128.
    int workers = processorCount - 1;
    if (workers < 1)
        workers = 1;
    if (workers > JobQueue::kMaxWorkerCount)
        workers = JobQueue::kMaxWorkerCount;
    return workers;
}

JobQueue* GetJobQueue()
{
    return __atomic_load_n(&s_JobQueue, __ATOMIC_ACQUIRE);
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return __atomic_load_n(&s_BackgroundJobQueue, __ATOMIC_ACQUIRE);
}

JobBatch* GetJobBatch()
{
    return __atomic_load_n(&s_JobBatch, __ATOMIC_ACQUIRE);
}

bool IsJobSystemCreated()
{
    return GetJobQueue() != nullptr;
}

void CreateJobSystem(int workerCount)
{
    FAIL_IF(s_JobQueue != nullptr, "The job system is already created");
    // The + 1 cancels the subtraction in CalculateJobWorkerCount, so an override of 7 yields 7
    // workers; zero or less selects the processor count.
    const int workers =
        workerCount > 0 ? CalculateJobWorkerCount(workerCount + 1) : CalculateJobWorkerCount(GetUsableProcessorCount());
    JobQueue* queue = TEVRA_NEW(JobQueue, kMemJobScheduler)(workers, kJobWorkerTempAllocatorSize, -1, "Job", "Worker");
    __atomic_store_n(&s_JobQueue, queue, __ATOMIC_RELEASE);
    __atomic_store_n(&s_BackgroundJobQueue, TEVRA_NEW(BackgroundJobQueue, kMemThread)(), __ATOMIC_RELEASE);
    __atomic_store_n(&s_JobBatch, TEVRA_NEW(JobBatch, kMemJobScheduler)(0, JobBatch::kNoLimit, queue),
                     __ATOMIC_RELEASE);
    RegisterScriptJobDataCleanup();
}

void StopJobSystem()
{
    // Kicked while the queue still accepts groups; after its shutdown, scheduled jobs would run on
    // the calling thread.
    if (s_JobBatch != nullptr)
        s_JobBatch->Kick();
    if (s_JobQueue != nullptr)
        s_JobQueue->Shutdown(JobQueue::kQuitImmediately);
    if (s_BackgroundJobQueue != nullptr)
        s_BackgroundJobQueue->GetQueue().Shutdown(JobQueue::kQuitWhenIdle);
}

void DestroyJobSystem()
{
    if (s_JobQueue == nullptr)
        return;
    UnregisterScriptJobDataCleanup();
    // The batch goes before its queue, because deleting it kicks pending groups. Each pointer is
    // cleared before its delete, so later getter calls return null.
    JobBatch* batch = s_JobBatch;
    __atomic_store_n(&s_JobBatch, static_cast<JobBatch*>(nullptr), __ATOMIC_RELEASE);
    TEVRA_DELETE(batch, kMemJobScheduler);
    BackgroundJobQueue* background = s_BackgroundJobQueue;
    __atomic_store_n(&s_BackgroundJobQueue, static_cast<BackgroundJobQueue*>(nullptr), __ATOMIC_RELEASE);
    TEVRA_DELETE(background, kMemThread);
    JobQueue* queue = s_JobQueue;
    __atomic_store_n(&s_JobQueue, static_cast<JobQueue*>(nullptr), __ATOMIC_RELEASE);
    TEVRA_DELETE(queue, kMemJobScheduler);
}

bool ExecuteOneJobQueueJob()
{
    // A single load makes the null test and the call use the same pointer.
    JobQueue* queue = GetJobQueue();
    return queue != nullptr && queue->ExecuteOneJob();
}
