#pragma once
// A pool of worker threads that run jobs scheduled in groups, without locks.
//
// Scheduling returns a JobFence through which any thread tests or waits for the group, and which
// later groups name as their dependency. A thread that waits runs ready jobs meanwhile, so
// nested waits inside jobs make progress. Groups and jobs are pooled nodes moved between
// lock-free stacks and queues; they are never freed while a queue runs.
//
// The process-wide queue ("Job" workers) is reached through the free functions of Jobs.h;
// the background queue (BackgroundJobQueue.h) is a second instance.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/CappedSemaphore.h"

class AtomicStack;
class AtomicQueue;
class JobBatch;
class Thread;
struct AtomicNode;
struct JobInfo;

class JobQueue
{
public:
    enum QuitMode : int
    {
        kQuitNone = 0,
        kQuitImmediately = 1, // workers stop at once; queued jobs are dropped
        kQuitWhenIdle = 2,    // workers stop once they find no work
    };

    static constexpr int kMaxWorkerCount = 128;

    // Starts `workerCount` workers (1 to 128) with the given temporary-allocator block size,
    // named "<name>.<secondName> <index>". With firstProcessor >= 0, worker i records the
    // affinity mask 1 << ((firstProcessor + i) mod 32).
    JobQueue(int workerCount, uint64_t tempAllocatorSize, int firstProcessor, const char* name, const char* secondName);
    // Shuts down (stopping at once) when that has not happened yet.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Scheduling. Each first waits for and clears a fence that still holds a group, then stores
    // the new group's fence into it. Flags: JobQueueFlags. Without kJobQueueFlagNoDefaultDependency
    // and without a dependency, the group depends on the queue's default dependency (nothing).
    // After Shutdown the jobs run at once on the calling thread and the fence stays cleared.
    void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags = kJobQueueFlagReleaseJobs);
    void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, JobFence dependency,
                            int flags = kJobQueueFlagReleaseJobs);
    // Calls function(userData, i) once for each i in [0, count), on whichever threads take part
    // (a runner job per thread claims shares of the indices), then combine(userData) once (when
    // given) after all of them.
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count,
                            JobFunc* combine, JobFence dependency = JobFence(), int flags = kJobQueueFlagReleaseJobs);
    // One group of `count` jobs, each with its own function and data.
    void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, unsigned int count,
                              JobFence dependency = JobFence(), int flags = kJobQueueFlagReleaseJobs);
    // A fence that completes when all the given fences have. No fence gives a cleared fence;
    // fences that all name the same group give that fence. `batch`, when given, is kicked first
    // so that groups it holds can complete. `label` is the memory label of the copy of the fences.
    void CombineJobFences(JobFence& result, JobBatch* batch, const JobFence* fences, unsigned int count,
                          MemLabelId label);

    // A group without jobs that completes only when CompleteManualJobFenceGroup is called.
    void CreateManualJobFence(JobFence& fence);
    // Completes a manual fence and clears it; misuse is logged and reported as false, leaving
    // the fence as it was.
    bool CompleteManualJobFenceGroup(JobFence& fence);

    // The calling thread runs one ready job or releases one pending group; true when it found work.
    bool ExecuteOneJob();

    // Only the first call acts: sets the quit mode, wakes and joins every worker.
    void Shutdown(QuitMode mode);
    bool IsShutDown() const;
    // Applies a priority (0 lowest .. 5 highest) to every worker.
    void SetThreadPriority(int priority);
    int GetThreadCount() const { return m_WorkerCount; }
    Thread* GetWorkerThread(int index) const;
    const JobFence& GetDefaultDependency() const { return m_DefaultDependency; }
    // Jobs scheduled and not yet started.
    int GetPendingJobCount() const;
    int GetActiveWorkerCount() const;

    // Fences of any queue.
    static bool IsFenceDone(const JobFence& fence);
    // Waits for the fence's group. A helping wait runs ready jobs meanwhile; a wait that does not
    // help runs jobs only on a job worker and otherwise wakes workers and sleeps.
    static void WaitForFence(const JobFence& fence, bool helping);

    // Whether the calling thread is a worker of some job queue.
    static bool IsJobWorkerThread();

private:
    friend class JobBatch;
    struct WorkerRecord;
    struct WorkerLine;

    static void* WorkerEntry(void* record);
    void WorkerLoop();

    static JobGroup* AllocateGroup();
    JobGroup* CreateGroup(unsigned int jobCount, const JobFence& dependency, int flags);
    void InitializeGroup(JobGroup* group, unsigned int jobCount, const JobFence& dependency, int flags);
    // A group that calls function(userData, i) for i in [0, count) (count > 0), then the combine
    // function: a few runner jobs, one per thread that can take part, claim the indices.
    JobGroup* CreateForEachGroup(JobForEachFunc* function, void* userData, unsigned int count, JobFunc* combine,
                                 const JobFence& dependency, int flags);
    JobFence ScheduleGroup(JobGroup* group, int releaseMode);
    JobFence CreateDependencyGroup(const JobFence* fences, unsigned int count, JobFunc* combine, MemLabelId label);
    bool ReleaseHeldGroup(JobGroup* group, uint64_t expectedTag, bool runFirst, bool ownsHold);
    void ReleaseDequeuedGroup(AtomicNode* node);
    bool ExecuteReadyJob();
    // Runs the jobs this worker's completions handed to it; true when there were any.
    static bool RunHandOffJobs();
    static bool RunOneHandOffJob();
    // A helping thread that finds nothing ready takes the job a worker holds to run next.
    bool StealHandOffJob();
    static void WaitUntilComplete(JobQueue* queue, JobGroup* group, uint32_t fenceTag, bool helping);
    void PushReady(JobInfo* first, JobInfo* last, unsigned int count);
    // The stack the calling thread puts ready jobs on.
    AtomicStack& ReadyStackForPush();
    // A ready job from any of the stacks, the calling thread's own first; null when all are empty.
    AtomicNode* PopReady();
    void SignalWorkers(unsigned int jobs);
    void AddPendingJobs(int count);
    bool RunInlineWhenStopped(JobFence& fence, JobFence dependency);

    static void AttachChain(JobInfo* first, JobInfo* last, unsigned int count, JobGroup* dependency,
                            uint32_t dependencyTag);
    static bool ExecuteJob(JobInfo* job, uint32_t decrement);
    // A job of a stopped queue that will never run: subtracted from its group without running.
    static void DropReadyJob(JobInfo* job);
    static void RunJobFunction(JobInfo* job);
    // Claims and runs shares of a for-each's items until none are left (or one share).
    static void RunForEachItems(JobInfo* runner, bool oneShare);
    // Subtracts finished jobs from their group and completes it when they were the last;
    // true when it completed.
    static bool FinishJobs(JobGroup* group, uint32_t decrement);
    static void CompleteGroup(JobGroup* group);
    static void ReleaseWaiters(JobInfo* waiters);
    static void DropHold(JobGroup* group);
    static void RecycleGroup(JobGroup* group);
    static void SleepUntilComplete(JobGroup* group, uint32_t fenceTag);
    static bool IsRealDependency(const JobGroup* group);

    // Read by every worker on every loop: kept apart from the words that change per job.
    // One ready stack per worker and one more for every other thread, each on its own cache
    // line: a thread puts the jobs it makes ready on its own and takes from it first, so a
    // scheduling thread's pushes stay in its cache while workers take from the top, and a thread
    // that finds its own empty takes from the others.
    AtomicStack* m_ReadyStacks;
    AtomicQueue* m_PendingQueue;
    JobFence m_DefaultDependency;
    WorkerRecord* m_Workers;
    int m_WorkerCount;
    int m_IdleLoopLimit; // looks for work (or completion) before sleeping
    int32_t m_QuitMode;
    int32_t m_ShutdownStarted;
    uint64_t m_WorkerCounts;               // active workers in the low half, allowed workers in the high half
    WorkerLine* m_WorkerLines;             // each worker's share of the pending count and hand-off slot
    alignas(64) int32_t m_PendingJobCount; // what threads other than the workers scheduled or started
    alignas(64) int32_t m_DequeueLock;
    // Moves of the other threads' ready jobs onto a worker's stack, started and finished: a
    // worker that scanned meanwhile may have missed jobs in transit, and does not sleep on them.
    alignas(64) uint64_t m_ReadyMovesStarted;
    uint64_t m_ReadyMovesFinished;
    alignas(64) CappedSemaphore m_WakeSemaphore;
    CappedSemaphore m_ParkSemaphore;
    char m_Name[32];
    char m_SecondName[32];
};
