#include "Runtime/Jobs/JobQueue.h"
#include <cstdio>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobWorkerSlots.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SpinWait.h"
#include "Runtime/Threads/Thread.h"

struct JobQueue::WorkerRecord
{
    Thread thread;
    JobQueue* queue;
};

// Written by its worker alone, except that a helping thread may take the hand-off job.
struct alignas(64) JobQueue::WorkerLine
{
    int32_t pending;
    JobInfo* handOff;
};

namespace
{
BootConfigParameter<int> s_MaxLoopsWithoutJob("max-num-loops-no-job-before-going-idle", 10);
ProfilerMarker s_CombineJobResults(kProfilerCategoryInternal, "CombineJobResults");

// The group and job pools, shared by every queue; they live while any queue does.
Mutex s_PoolMutex;
int32_t s_LiveQueues = 0;
AtomicStack* s_GroupPool = nullptr;
AtomicStack* s_JobPool = nullptr;

// The calling thread's wait semaphore, created on first need and freed when the thread ends.
struct ThreadWaitState
{
    PlatformSemaphore* semaphore = nullptr;
    ~ThreadWaitState() { TEVRA_DELETE(semaphore, kMemThread); }
};
thread_local ThreadWaitState t_WaitState;
thread_local bool t_IsJobWorker = false;
// The queue whose worker loop runs on this thread, and how many job functions are running on
// this thread (more than one when a job waits for others and helps meanwhile).
thread_local JobQueue* t_WorkerQueue = nullptr;
thread_local int t_JobDepth = 0;
// Where this thread keeps a job released by a group that it completed, to run it next instead
// of passing it through the ready stack and waking another worker: a dependent job runs where
// its dependency finished, while the data it reads is still in this processor's cache. Only a
// loop that runs it next has a slot: a worker's own loop (a slot in the queue's worker line,
// from which an idle helping thread may take it), or a thread that helps while it waits for a
// fence (a slot of that wait's own). t_HandOffDepth is the job depth of that loop, -1 when there
// is none, and t_HandOffQueue the queue whose jobs it takes.
thread_local JobInfo** t_HandOffSlot = nullptr;
thread_local int t_HandOffDepth = -1;
thread_local JobQueue* t_HandOffQueue = nullptr;
// The index of this worker in its queue (valid while t_WorkerQueue is set).
thread_local int t_WorkerIndex = 0;
// Set while a wait that does not help releases a held group and runs its first job: a for-each
// runner then takes one share of the items and leaves the rest to the workers.
thread_local bool t_RunnerTakesOneShare = false;

// Processor yield hints a waiting thread issues per round of looking before it sleeps.
constexpr int kWaitSpinsPerLoop = 64;

PlatformSemaphore* GetThreadWaitSemaphore()
{
    if (t_WaitState.semaphore == nullptr)
    {
        t_WaitState.semaphore = TEVRA_NEW(PlatformSemaphore, kMemThread)();
        t_WaitState.semaphore->Create();
    }
    return t_WaitState.semaphore;
}

// A waiter entry that wakes a sleeping thread; recognised by its function, never run as a job.
void WakeUpWaiter(void*) {}
// Stands in for a job in dependency and manual groups.
void PlaceholderJob(void*, unsigned int) {}
// The one job of a group asked to run nothing, so that dependency and combine still apply.
void EmptyJob(void*) {}

// Pools are recreated when the job system is; nodes cached by threads for an earlier set of pools
// are freed instead of pooled.
uint64_t s_PoolGeneration = 0;

void FreeJobNode(AtomicNode* node)
{
    TEVRA_FREE(kMemThread, node);
}

// Pooled groups are linked through their own first job.
JobGroup* GroupOfPoolLink(AtomicNode* link)
{
    return static_cast<JobInfo*>(link)->group;
}

void FreeGroupNode(AtomicNode* link)
{
    JobGroup* group = GroupOfPoolLink(link);
    TEVRA_FREE(kMemThread, group->node);
    TEVRA_FREE(kMemThread, group);
}

// Asks for the cache lines of a record about to be written: records come back from the threads
// that ran their jobs, and fetching the next one while the current one is filled in hides that
// transfer.
void PrefetchForWriting(const void* record, int lines)
{
    for (int i = 0; i < lines; ++i)
    {
#if defined(__x86_64__)
        __asm__ __volatile__("prefetchw %0" ::"m"(*(static_cast<const char*>(record) + 64 * i)));
#else
        __builtin_prefetch(static_cast<const char*>(record) + 64 * i, 1, 3);
#endif
    }
}

void FreeNodeChain(AtomicNode* node, void (*freeNode)(AtomicNode*))
{
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        freeNode(node);
        node = next;
    }
}

// Each thread keeps the nodes it recycles, so that running jobs does not contend on the shared
// pools; it hands a batch back when it holds too many, and all of them when it ends. Nodes cached
// for an earlier set of pools (the job system was destroyed and created again) are freed.
struct NodeCache
{
    static constexpr int kLimit = 256;
    static constexpr int kSpill = 128;

    AtomicStack** pool;
    void (*freeNode)(AtomicNode*);
    int recordLines; // cache lines of the record a node starts
    AtomicNode* head = nullptr;
    int count = 0; // a lower bound: nodes taken from the shared pool are not counted
    uint64_t generation = 0;

    NodeCache(AtomicStack** sharedPool, void (*freeFunction)(AtomicNode*), int lines)
        : pool(sharedPool), freeNode(freeFunction), recordLines(lines)
    {
    }

    void Validate()
    {
        const uint64_t current = AtomicLoad(&s_PoolGeneration);
        if (generation == current)
            return;
        Drop();
        generation = current;
    }

    void Drop()
    {
        FreeNodeChain(head, freeNode);
        head = nullptr;
        count = 0;
    }

    AtomicNode* Take()
    {
        Validate();
        if (head == nullptr)
            head = (*pool)->PopAll();
        AtomicNode* node = head;
        if (node != nullptr)
        {
            head = node->Next();
            if (count > 0)
                --count;
            if (head != nullptr)
                PrefetchForWriting(head, recordLines);
        }
        return node;
    }

    void Give(AtomicNode* node)
    {
        Validate();
        node->Link(head);
        head = node;
        if (++count <= kLimit)
            return;
        AtomicNode* last = head;
        for (int i = 1; i < kSpill; ++i)
            last = last->Next();
        AtomicNode* rest = last->Next();
        (*pool)->PushAll(head, last);
        head = rest;
        count -= kSpill;
    }

    ~NodeCache()
    {
        if (head == nullptr)
            return;
        Mutex::AutoLock lock(s_PoolMutex);
        if (*pool != nullptr && generation == s_PoolGeneration)
        {
            AtomicNode* last = head;
            while (last->Next() != nullptr)
                last = last->Next();
            (*pool)->PushAll(head, last);
            head = nullptr;
        }
        else
            Drop();
    }
};
thread_local NodeCache t_JobCache(&s_JobPool, &FreeJobNode, 1);
thread_local NodeCache t_GroupCache(&s_GroupPool, &FreeGroupNode, kJobGroupHotLines);

void AcquirePools()
{
    Mutex::AutoLock lock(s_PoolMutex);
    if (s_LiveQueues == 0)
    {
        s_GroupPool = CreateAtomicStack();
        s_JobPool = CreateAtomicStack();
        AtomicIncrement(&s_PoolGeneration);
    }
    AtomicIncrement(&s_LiveQueues);
}

void ReleasePools()
{
    Mutex::AutoLock lock(s_PoolMutex);
    if (AtomicDecrement(&s_LiveQueues) != 0)
        return;
    // Nodes still cached by other threads are freed by those threads.
    t_JobCache.Drop();
    t_GroupCache.Drop();
    FreeNodeChain(s_JobPool->PopAll(), &FreeJobNode);
    FreeNodeChain(s_GroupPool->PopAll(), &FreeGroupNode);
    DestroyAtomicStack(s_JobPool);
    DestroyAtomicStack(s_GroupPool);
    s_JobPool = s_GroupPool = nullptr;
}

JobInfo* AllocateJob()
{
    if (AtomicNode* node = t_JobCache.Take())
        return static_cast<JobInfo*>(node);
    JobInfo* job = static_cast<JobInfo*>(TEVRA_MALLOC_ALIGNED(kMemThread, kJobRecordSize, kJobRecordSize));
    job->Link(nullptr);
    return job;
}

void RecycleJob(JobInfo* job)
{
    t_JobCache.Give(job);
}

// A snapshot of a head word; the compare-and-swap that uses it validates it.
AtomicWord2 ReadHead(JobGroup* group)
{
    AtomicWord2 word;
    word.lo = AtomicLoad(&group->head.lo);
    word.hi = AtomicLoadRelaxed(&group->head.hi);
    return word;
}

uint8_t LoadByte(const uint8_t* p)
{
    return __atomic_load_n(p, __ATOMIC_ACQUIRE);
}

// Released jobs of up to a few queues, counted so that each queue is signalled once.
struct QueueWakeCounts
{
    JobQueue* queues[4] = {};
    unsigned int counts[4] = {};
};
} // namespace

bool JobQueue::IsJobWorkerThread()
{
    return t_IsJobWorker;
}

// ---- set-up and shutdown -----------------------------------------------------------------

JobQueue::JobQueue(int workerCount, uint64_t tempAllocatorSize, int firstProcessor, const char* name,
                   const char* secondName)
    : m_Workers(nullptr),
      m_WorkerCount(workerCount < 1 ? 1 : (workerCount > kMaxWorkerCount ? kMaxWorkerCount : workerCount)),
      m_QuitMode(kQuitNone),
      m_ShutdownStarted(0),
      m_WorkerCounts(static_cast<uint64_t>(m_WorkerCount) << 32),
      m_WorkerLines(nullptr),
      m_PendingJobCount(0),
      m_DequeueLock(0),
      m_ReadyMovesStarted(0),
      m_ReadyMovesFinished(0),
      m_WakeSemaphore(m_WorkerCount),
      m_ParkSemaphore(m_WorkerCount)
{
    WARN_IF(workerCount < 1 || workerCount > kMaxWorkerCount, "Job queue worker count %d is outside 1..%d; using %d",
            workerCount, kMaxWorkerCount, m_WorkerCount);
    m_IdleLoopLimit = s_MaxLoopsWithoutJob.Get() > 0 ? s_MaxLoopsWithoutJob.Get() : 0;
    AcquirePools();
    m_ReadyStacks = static_cast<AtomicStack*>(
        TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack) * (m_WorkerCount + 1), alignof(AtomicStack)));
    for (int i = 0; i <= m_WorkerCount; ++i)
        new (&m_ReadyStacks[i]) AtomicStack();
    m_PendingQueue = CreateAtomicQueue(kMemThread);

    // Never pooled, so that its mark never changes under a reader.
    JobGroup* defaultGroup = AllocateGroup();
    defaultGroup->isDefault = 1;
    InitializeGroup(defaultGroup, 0, JobFence(), kJobQueueFlagNoDefaultDependency);
    m_DefaultDependency.group = defaultGroup;
    m_DefaultDependency.tag = static_cast<uint32_t>(JobGroupTag(defaultGroup) + 2);

    snprintf(m_Name, sizeof(m_Name), "%s", name != nullptr ? name : "");
    snprintf(m_SecondName, sizeof(m_SecondName), "%s", secondName != nullptr ? secondName : "");

    m_WorkerLines = static_cast<WorkerLine*>(
        TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(WorkerLine) * m_WorkerCount, alignof(WorkerLine)));
    for (int i = 0; i < m_WorkerCount; ++i)
        new (&m_WorkerLines[i]) WorkerLine{0, nullptr};
    m_Workers = static_cast<WorkerRecord*>(
        TEVRA_MALLOC_ALIGNED(kMemDynamicArray, sizeof(WorkerRecord) * m_WorkerCount, alignof(WorkerRecord)));
    for (int i = 0; i < m_WorkerCount; ++i)
        new (&m_Workers[i]) WorkerRecord();
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        WorkerRecord& record = m_Workers[i];
        record.queue = this;
        char threadName[80];
        snprintf(threadName, sizeof(threadName), "%s.%s %d", m_Name, m_SecondName, i);
        record.thread.SetName(threadName);
        record.thread.SetTempAllocatorSize(tempAllocatorSize);
        int affinity = firstProcessor >= 0 ? static_cast<int>(1u << ((firstProcessor + i) % 32)) : -1;
        record.thread.Run(WorkerEntry, &record, 0, affinity);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitImmediately);

    // Whatever never ran goes back to the pools. A group whose ready jobs are dropped completes
    // without them (and without its combine function), so that threads waiting for it wake and
    // its record is pooled again; jobs that depended on it are released in turn.
    while (AtomicNode* node = PopReady())
        DropReadyJob(static_cast<JobInfo*>(node));
    while (AtomicNode* node = m_PendingQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        group->node = node;
        const uint64_t tag = JobGroupTag(group);
        if ((tag & 1) == 0 && (AtomicLoad(&group->remaining) & kJobGroupCountMask) != 0)
        {
            // Never released: its jobs go back and the group reads as complete.
            AtomicWord2 head = ReadHead(group);
            for (JobInfo* job = HeadList(head); job != nullptr;)
            {
                JobInfo* next = job->NextJob();
                if (!IsGroupsOwnJob(job))
                    RecycleJob(job);
                job = next;
            }
            AtomicExchange128(&group->head, MakeHead(tag + 2, nullptr));
            RecycleGroup(group);
        }
        else
            DropHold(group);
    }
    TEVRA_FREE(kMemThread, m_DefaultDependency.group->node);
    TEVRA_FREE(kMemThread, m_DefaultDependency.group);
    m_DefaultDependency.Clear();
    DestroyAtomicQueue(m_PendingQueue);
    for (int i = 0; i <= m_WorkerCount; ++i)
        m_ReadyStacks[i].~AtomicStack();
    TEVRA_FREE(kMemThread, m_ReadyStacks);
    m_ReadyStacks = nullptr;
    TEVRA_FREE(kMemThread, m_WorkerLines);
    m_WorkerLines = nullptr;
    ReleasePools();
}

void JobQueue::Shutdown(QuitMode mode)
{
    if (AtomicExchange(&m_ShutdownStarted, 1) != 0)
        return;
    AtomicStore(&m_QuitMode, mode == kQuitWhenIdle ? int32_t(kQuitWhenIdle) : int32_t(kQuitImmediately));
    // Everyone may run again, and every sleeper wakes to see the quit mode.
    uint64_t counts = AtomicLoad(&m_WorkerCounts);
    while (!AtomicCompareExchange(&m_WorkerCounts, &counts,
                                  (static_cast<uint64_t>(m_WorkerCount) << 32) | (counts & 0xFFFFFFFFu)))
    {
    }
    m_WakeSemaphore.Signal(m_WorkerCount);
    m_ParkSemaphore.Signal(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.WaitForExit(true);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~WorkerRecord();
    TEVRA_FREE(kMemDynamicArray, m_Workers);
    m_Workers = nullptr;
}

bool JobQueue::IsShutDown() const
{
    return AtomicLoad(&m_ShutdownStarted) != 0;
}

void JobQueue::SetThreadPriority(int priority)
{
    if (m_Workers == nullptr)
        return;
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.SetPriority(priority);
}

Thread* JobQueue::GetWorkerThread(int index) const
{
    if (m_Workers == nullptr || index < 0 || index >= m_WorkerCount)
        return nullptr;
    return &m_Workers[index].thread;
}

int JobQueue::GetPendingJobCount() const
{
    // The shares are read one after another while jobs start, so a start can be seen before
    // the scheduling it follows: never report fewer than none.
    int32_t total = AtomicLoad(&m_PendingJobCount);
    if (m_WorkerLines != nullptr)
        for (int i = 0; i < m_WorkerCount; ++i)
            total += __atomic_load_n(&m_WorkerLines[i].pending, __ATOMIC_ACQUIRE);
    return total > 0 ? total : 0;
}

int JobQueue::GetActiveWorkerCount() const
{
    return static_cast<int>(AtomicLoad(&m_WorkerCounts) & 0xFFFFFFFFu);
}

void JobQueue::AddPendingJobs(int count)
{
    // The count is summed when asked: a worker counts in its own share (written only by it, so
    // without a locked instruction), other threads in the shared count. Scheduling and starting
    // jobs then do not contend on one line.
    if (t_WorkerQueue == this)
    {
        int32_t* share = &m_WorkerLines[t_WorkerIndex].pending;
        __atomic_store_n(share, __atomic_load_n(share, __ATOMIC_RELAXED) + count, __ATOMIC_RELEASE);
    }
    else
        AtomicAdd(&m_PendingJobCount, count);
}

void JobQueue::SignalWorkers(unsigned int jobs)
{
    if (jobs == 0)
        return;
    m_WakeSemaphore.Signal(jobs < static_cast<unsigned int>(m_WorkerCount) ? static_cast<int32_t>(jobs)
                                                                           : m_WorkerCount);
}

AtomicStack& JobQueue::ReadyStackForPush()
{
    return m_ReadyStacks[t_WorkerQueue == this ? t_WorkerIndex : m_WorkerCount];
}

AtomicNode* JobQueue::PopReady()
{
    // A worker takes from its own stack first, then from the other threads' stack, then from
    // the other workers' in turn; another thread starts with the stack it puts jobs on, whose
    // top it still has in its cache. An empty stack is passed over without a locked instruction.
    const unsigned int workers = static_cast<unsigned int>(m_WorkerCount);
    const bool isWorker = t_WorkerQueue == this;
    const unsigned int own = isWorker ? static_cast<unsigned int>(t_WorkerIndex) : workers;
    for (unsigned int i = 0; i <= workers; ++i)
    {
        unsigned int index;
        if (!isWorker)
            index = i == 0 ? workers : i - 1;
        else if (i < 2)
            index = i == 0 ? own : workers;
        else
            index = own + i - 1 < workers ? own + i - 1 : own + i - 1 - workers;
        AtomicStack& stack = m_ReadyStacks[index];
        if (stack.IsEmpty())
            continue;
        if (isWorker && index == workers)
        {
            // Everything other threads made ready at once: one locked instruction on their
            // line however many there are; the rest goes where the other workers look. Only
            // this worker pushes onto its own stack, which it just found empty, so the chain is
            // put there whole, however long it is; walking it would keep it from the others.
            AtomicIncrement(&m_ReadyMovesStarted);
            AtomicNode* node = stack.PopAll();
            if (node == nullptr)
            {
                AtomicIncrement(&m_ReadyMovesFinished);
                continue;
            }
            AtomicNode* rest = node->Next();
            if (rest != nullptr && !m_ReadyStacks[own].PushAllIfEmpty(rest))
            {
                AtomicNode* last = rest;
                while (last->Next() != nullptr)
                    last = last->Next();
                m_ReadyStacks[own].PushAll(rest, last);
            }
            AtomicIncrement(&m_ReadyMovesFinished);
            return node;
        }
        if (AtomicNode* node = stack.Pop())
            return node;
    }
    return nullptr;
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last, unsigned int count)
{
    ReadyStackForPush().PushAll(first, last);
    SignalWorkers(count);
}

// ---- the worker loop ---------------------------------------------------------------------

void* JobQueue::WorkerEntry(void* record)
{
    WorkerRecord* worker = static_cast<WorkerRecord*>(record);
    t_WorkerIndex = static_cast<int>(worker - worker->queue->m_Workers);
    worker->queue->WorkerLoop();
    return nullptr;
}

void JobQueue::WorkerLoop()
{
    const int slot = AcquireJobWorkerSlot();
    SetJobContextWord(slot >= 0 ? kJobContextHasSlot | static_cast<uint32_t>(slot) : 0);
    t_IsJobWorker = true;
    t_WorkerQueue = this;
    t_HandOffSlot = &m_WorkerLines[t_WorkerIndex].handOff;
    t_HandOffDepth = 0;
    t_HandOffQueue = this;
    // Read by the constructor before the workers start: the boot options are no worker's to read
    // while the main thread may set them.
    const int idleLimit = m_IdleLoopLimit;
    AtomicAdd(&m_WorkerCounts, 1ull);

    int emptyLoops = 0;
    while (AtomicLoad(&m_QuitMode) != kQuitImmediately)
    {
        uint64_t counts = AtomicLoad(&m_WorkerCounts);
        if ((counts & 0xFFFFFFFFu) > (counts >> 32))
        {
            AtomicSub(&m_WorkerCounts, 1ull);
            m_ParkSemaphore.WaitForSignal();
            AtomicAdd(&m_WorkerCounts, 1ull);
            continue;
        }
        // The last look before sleeping counts only if no move of ready jobs between stacks
        // overlapped it: the jobs of such a move are on neither stack for a moment, and the
        // wake-ups their scheduling gave may have gone to workers that looked then.
        const bool lastLook = emptyLoops >= idleLimit;
        const uint64_t movesFinished = lastLook ? AtomicLoad(&m_ReadyMovesFinished) : 0;
        if (ExecuteOneJob())
        {
            RunHandOffJobs();
            emptyLoops = 0;
            continue;
        }
        if (AtomicLoad(&m_QuitMode) == kQuitWhenIdle)
            break;
        // Waking a sleeping worker costs the scheduling thread a system call (several
        // microseconds on a virtual machine), so an idle worker looks for work a few more times
        // before it sleeps, even when fewer jobs are pending than workers are awake.
        if (lastLook && AtomicLoad(&m_ReadyMovesStarted) != movesFinished)
            Thread::Yield();
        else if (lastLook)
        {
            AtomicSub(&m_WorkerCounts, 1ull);
            m_WakeSemaphore.WaitForSignal();
            AtomicAdd(&m_WorkerCounts, 1ull);
            emptyLoops = 0;
        }
        else
        {
            // A zero-length sleep: on Linux a nanosleep of 0 still waits out the timer slack
            // (tens of microseconds), while yielding gives up the slice only when others wait.
            Thread::Yield();
            ++emptyLoops;
        }
    }

    AtomicSub(&m_WorkerCounts, 1ull);
    t_IsJobWorker = false;
    t_WorkerQueue = nullptr;
    t_HandOffSlot = nullptr;
    t_HandOffDepth = -1;
    t_HandOffQueue = nullptr;
    SetJobContextWord(0);
    ReleaseJobWorkerSlot(slot);
}

bool JobQueue::RunHandOffJobs()
{
    JobInfo** slot = t_HandOffSlot;
    if (slot == nullptr || AtomicLoadRelaxed(slot) == nullptr)
        return false;
    // A chain of dependent jobs runs here one after another, each handed on by the last. The
    // slot is emptied in one step, as a helping thread may take its job meanwhile.
    bool ran = false;
    while (JobInfo* job = AtomicExchange(slot, static_cast<JobInfo*>(nullptr)))
    {
        ExecuteJob(job, 1);
        ran = true;
    }
    return ran;
}

bool JobQueue::ExecuteReadyJob()
{
    AtomicNode* node = PopReady();
    if (node == nullptr)
        return false;
    ExecuteJob(static_cast<JobInfo*>(node), 1);
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    if (RunHandOffJobs())
        return true;
    if (ExecuteReadyJob())
        return true;
    if (m_PendingQueue->IsEmpty())
        return false;
    // The pending queue has one consumer at a time; a thread that finds another one dequeuing
    // leaves the group to it.
    if (AtomicExchange(&m_DequeueLock, 1) != 0)
        return false;
    AtomicNode* node = m_PendingQueue->Dequeue();
    AtomicStore(&m_DequeueLock, 0);
    if (node == nullptr)
        return false;
    ReleaseDequeuedGroup(node);
    return true;
}

// ---- groups ------------------------------------------------------------------------------

bool JobQueue::IsRealDependency(const JobGroup* group)
{
    return group != nullptr && group->isDefault == 0;
}

JobGroup* JobQueue::AllocateGroup()
{
    AtomicNode* node =
        static_cast<AtomicNode*>(TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), alignof(AtomicNode)));
    node->Link(nullptr);
    JobGroup* group = static_cast<JobGroup*>(TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup), alignof(JobGroup)));
    group->firstJob.Link(nullptr);
    group->firstJob.Set(nullptr, nullptr, 0, group);
    group->head.lo = 0;
    group->head.hi = 0;
    group->isDefault = 0;
    group->node = node;
    group->dependencies = nullptr;
    group->dependencyLabel = kMemThread;
    group->dependencyCount = 0;
    node->data[0] = group;
    node->data[1] = node->data[2] = nullptr;
    return group;
}

JobGroup* JobQueue::CreateGroup(unsigned int jobCount, const JobFence& dependency, int flags)
{
    AtomicNode* link = t_GroupCache.Take();
    JobGroup* group = link != nullptr ? GroupOfPoolLink(link) : AllocateGroup();
    InitializeGroup(group, jobCount, dependency, flags);
    return group;
}

void JobQueue::InitializeGroup(JobGroup* group, unsigned int jobCount, const JobFence& dependency, int flags)
{
    // Everything but the tag starts over; the tag keeps counting across lives. A pooled group
    // holds no dependency array, so the line that holds it is left alone.
    group->lastJob = nullptr;
    group->combine = nullptr;
    group->combineUserData = nullptr;
    group->releaseMode = 0;
    __atomic_store_n(&group->manual, uint8_t(0), __ATOMIC_RELAXED);
    group->jobCount = jobCount;
    __atomic_store_n(&group->queue, this, __ATOMIC_RELAXED);

    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    for (unsigned int i = 0; i < jobCount; ++i)
    {
        JobInfo* job = i == 0 ? &group->firstJob : AllocateJob();
        job->Link(nullptr);
        job->group = group;
        if (last != nullptr)
            last->Link(job);
        else
            first = job;
        last = job;
    }
    AtomicStore(&group->head.hi, reinterpret_cast<uint64_t>(first));
    group->lastJob = last;
    AtomicStore(&group->remaining, jobCount);

    if (dependency.group != nullptr)
    {
        group->dependency = dependency.group;
        group->dependencyTag = dependency.tag;
    }
    else if ((flags & kJobQueueFlagNoDefaultDependency) == 0)
    {
        group->dependency = m_DefaultDependency.group;
        group->dependencyTag = m_DefaultDependency.tag;
    }
    else
    {
        group->dependency = nullptr;
        group->dependencyTag = 0;
    }
}

JobGroup* JobQueue::CreateForEachGroup(JobForEachFunc* function, void* userData, unsigned int count, JobFunc* combine,
                                       const JobFence& dependency, int flags)
{
    // Items are not jobs of their own: a runner per thread that can take part (the workers and
    // the thread that waits) claims shrinking shares of what is left, so that a for-each costs
    // a few job records and claims however many items it has, and a thread held up by a long
    // item leaves the rest to the others.
    const unsigned int threads = static_cast<unsigned int>(m_WorkerCount) + 1;
    const unsigned int runners = count < threads ? count : threads;
    JobGroup* group = CreateGroup(runners, dependency, flags);
    unsigned int i = 0;
    for (JobInfo* job = HeadList(ReadHead(group)); job != nullptr; job = job->NextJob(), ++i)
        job->Set(reinterpret_cast<void*>(function), userData, kJobKindParallelFor | i, group);
    group->forEachCount = count;
    group->forEachShare = 2 * runners;
    AtomicStore(&group->forEachNext, uint64_t(0));
    if (combine != nullptr)
    {
        group->combine = combine;
        group->combineUserData = userData;
        AtomicAdd(&group->remaining, 1u);
    }
    return group;
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int releaseMode)
{
    const unsigned int jobCount = group->jobCount;
    AddPendingJobs(static_cast<int>(jobCount));
    group->releaseMode = static_cast<uint8_t>(releaseMode);
    AtomicWord2 head = ReadHead(group);
    const uint64_t tag = HeadTag(head);
    if (releaseMode != 0)
    {
        // The group is still this thread's alone: no fence names this life yet, and a fence of
        // an earlier life never changes a head whose tag has moved past its own. So the head is
        // written in halves, without a locked exchange: the list first, then the tag that
        // readers check first.
        JobInfo* first = HeadList(head);
        AtomicStoreRelaxed(&group->head.hi, uint64_t(0));
        AtomicStore(&group->head.lo, tag + 1);
        // Workers are woken only for jobs that can run: jobs that wait for their dependency are
        // signalled when it completes.
        if (IsRealDependency(group->dependency))
            AttachChain(first, group->lastJob, jobCount, group->dependency,
                        static_cast<uint32_t>(group->dependencyTag));
        else
            PushReady(first, group->lastJob, jobCount);
    }
    else
    {
        AtomicFetchOr(&group->remaining, kJobGroupHoldBit);
        m_PendingQueue->Enqueue(group->node);
        SignalWorkers(jobCount);
    }
    JobFence fence;
    fence.group = group;
    fence.tag = static_cast<uint32_t>(tag + 2);
    return fence;
}

void JobQueue::AttachChain(JobInfo* first, JobInfo* last, unsigned int count, JobGroup* dependency,
                           uint32_t dependencyTag)
{
    for (;;)
    {
        if (!IsRealDependency(dependency))
        {
            JobGroupQueue(first->group)->PushReady(first, last, count);
            return;
        }
        AtomicWord2 head = ReadHead(dependency);
        uint64_t tag = HeadTag(head);
        if (TagIs(tag, dependencyTag - 2))
        {
            // The dependency is held back: release it here by taking its jobs. It cannot
            // complete before they run, so our chain joins its waiters safely.
            if (!AtomicCompareExchange128(&dependency->head, &head, MakeHead(tag + 1, nullptr)))
                continue;
            JobInfo* dependencyJobs = HeadList(head);
            last->Link(nullptr);
            AtomicWord2 waiters = MakeHead(tag + 1, nullptr);
            while (!AtomicCompareExchange128(&dependency->head, &waiters, MakeHead(tag + 1, first)))
                last->Link(HeadList(waiters));
            // Its jobs in turn wait for its own dependency.
            first = dependencyJobs;
            last = dependency->lastJob;
            count = dependency->jobCount;
            dependencyTag = static_cast<uint32_t>(dependency->dependencyTag);
            dependency = dependency->dependency;
            continue;
        }
        if (TagIs(tag, dependencyTag - 1))
        {
            last->Link(HeadList(head));
            if (AtomicCompareExchange128(&dependency->head, &head, MakeHead(tag, first)))
                return;
            continue; // another waiter joined, or the dependency completed meanwhile
        }
        JobGroupQueue(first->group)->PushReady(first, last, count);
        return;
    }
}

void JobQueue::RunForEachItems(JobInfo* runner, bool oneShare)
{
    JobGroup* group = runner->group;
    JobForEachFunc* function = reinterpret_cast<JobForEachFunc*>(runner->Function());
    void* userData = runner->UserData();
    const uint64_t count = group->forEachCount;
    const uint64_t share = group->forEachShare;
    for (bool more = true; more; more = !oneShare)
    {
        const uint64_t next = AtomicLoadRelaxed(&group->forEachNext);
        if (next >= count)
            return;
        const uint64_t part = (count - next) / share;
        const uint64_t claim = part > 0 ? part : 1;
        const uint64_t first = AtomicAdd(&group->forEachNext, claim) - claim;
        if (first >= count)
            return;
        const uint64_t end = first + claim < count ? first + claim : count;
        for (uint64_t i = first; i < end; ++i)
            function(userData, static_cast<unsigned int>(i));
    }
}

void JobQueue::RunJobFunction(JobInfo* job)
{
    const uint32_t flags = job->Flags();
    // Only the job run first (and the jobs it runs in turn do not see it).
    const bool oneShare = t_RunnerTakesOneShare;
    t_RunnerTakesOneShare = false;
    if ((flags & ~kJobIndexMask) == kJobKindParallelFor)
        RunForEachItems(job, oneShare);
    else if (flags & kJobCallWithIndex)
        reinterpret_cast<JobForEachFunc*>(job->Function())(job->UserData(), flags & kJobIndexMask);
    else
        reinterpret_cast<JobFunc*>(job->Function())(job->UserData());
}

bool JobQueue::FinishJobs(JobGroup* group, uint32_t decrement)
{
    // Once these jobs are subtracted another thread may finish the group and recycle it, so
    // everything needed afterwards is read first.
    JobFunc* const combine = group->combine;
    void* const combineUserData = group->combineUserData;
    uint32_t remaining = AtomicSub(&group->remaining, decrement);
    if ((remaining & kJobGroupCountMask) == 1 && combine != nullptr)
    {
        // Only the combine step is left, and it is ours.
        ProfilerMarkerScope combineScope(s_CombineJobResults);
        combine(combineUserData);
        remaining = AtomicSub(&group->remaining, 1u);
    }
    if ((remaining & kJobGroupCountMask) != 0)
        return false;
    CompleteGroup(group);
    if (remaining == 0)
        RecycleGroup(group);
    return true;
}

void JobQueue::DropReadyJob(JobInfo* job)
{
    JobGroup* group = job->group;
    if (!IsGroupsOwnJob(job))
        RecycleJob(job);
    uint32_t remaining = AtomicSub(&group->remaining, 1u);
    if ((remaining & kJobGroupCountMask) == 1 && group->combine != nullptr)
        remaining = AtomicSub(&group->remaining, 1u);
    if ((remaining & kJobGroupCountMask) != 0)
        return;
    CompleteGroup(group);
    if (remaining == 0)
        RecycleGroup(group);
}

bool JobQueue::ExecuteJob(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->group;
    JobGroupQueue(group)->AddPendingJobs(-1);
    ++t_JobDepth;
    RunJobFunction(job);
    --t_JobDepth;
    // The record goes back before the group can complete: afterwards it may be reused at once.
    if (!IsGroupsOwnJob(job))
        RecycleJob(job);
    return FinishJobs(group, decrement);
}

void JobQueue::CompleteGroup(JobGroup* group)
{
    AtomicWord2 head = ReadHead(group);
    while (!AtomicCompareExchange128(&group->head, &head, MakeHead(HeadTag(head) + 1, nullptr)))
    {
    }
    ReleaseWaiters(HeadList(head));
}

void JobQueue::ReleaseWaiters(JobInfo* waiters)
{
    QueueWakeCounts wake;
    while (waiters != nullptr)
    {
        JobInfo* next = waiters->NextJob();
        if (waiters->Function() == reinterpret_cast<void*>(&WakeUpWaiter))
        {
            static_cast<PlatformSemaphore*>(waiters->UserData())->Signal();
            RecycleJob(waiters);
        }
        else if (t_HandOffSlot != nullptr && t_JobDepth == t_HandOffDepth &&
                 JobGroupQueue(waiters->group) == t_HandOffQueue && AtomicLoadRelaxed(t_HandOffSlot) == nullptr)
        {
            // A thread back in a loop that runs jobs runs one released job itself, next; the
            // group's line that running it reads is asked for now.
            PrefetchForWriting(reinterpret_cast<const char*>(waiters->group) + 64, 1);
            AtomicStore(t_HandOffSlot, waiters);
        }
        else
        {
            JobQueue* queue = JobGroupQueue(waiters->group);
            queue->ReadyStackForPush().Push(waiters);
            int slot = 0;
            while (slot < 4 && wake.queues[slot] != nullptr && wake.queues[slot] != queue)
                ++slot;
            if (slot < 4)
            {
                wake.queues[slot] = queue;
                ++wake.counts[slot];
            }
            else
                queue->SignalWorkers(1);
        }
        waiters = next;
    }
    for (int i = 0; i < 4 && wake.queues[i] != nullptr; ++i)
        wake.queues[i]->SignalWorkers(wake.counts[i]);
}

void JobQueue::RecycleGroup(JobGroup* group)
{
    if (group->dependencies != nullptr)
    {
        TEVRA_FREE(group->dependencyLabel, group->dependencies);
        group->dependencies = nullptr;
        group->dependencyCount = 0;
    }
    t_GroupCache.Give(&group->firstJob);
}

void JobQueue::DropHold(JobGroup* group)
{
    if (AtomicAdd(&group->remaining, kJobGroupHoldBit) != 0)
        return;
    // The last job may still be publishing the completion.
    while ((JobGroupTag(group) & 1) != 0)
        SpinWait::CpuRelax();
    RecycleGroup(group);
}

bool JobQueue::ReleaseHeldGroup(JobGroup* group, uint64_t expectedTag, bool runFirst, bool ownsHold)
{
    AtomicWord2 head = ReadHead(group);
    bool released = false;
    while (HeadTag(head) == expectedTag)
    {
        if (AtomicCompareExchange128(&group->head, &head, MakeHead(expectedTag + 1, nullptr)))
        {
            released = true;
            break;
        }
    }
    bool holdDropped = false;
    if (released)
    {
        JobInfo* first = HeadList(head);
        JobInfo* last = group->lastJob;
        const unsigned int count = group->jobCount;
        if (IsRealDependency(group->dependency))
            AttachChain(first, last, count, group->dependency, static_cast<uint32_t>(group->dependencyTag));
        else if (runFirst)
        {
            if (first != last)
                PushReady(first->NextJob(), last, count - 1);
            ExecuteJob(first, ownsHold ? kJobGroupHoldBit + 1 : 1);
            holdDropped = ownsHold;
        }
        else
            PushReady(first, last, count);
    }
    if (ownsHold && !holdDropped)
        DropHold(group);
    return released;
}

void JobQueue::ReleaseDequeuedGroup(AtomicNode* node)
{
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    // The queue hands back another node than the one enqueued; it is the group's from now on.
    group->node = node;
    // While we own the hold bit the group cannot be recycled, so its tag is T (held), T + 1
    // (released by a waiter) or T + 2 (complete). Complete groups have no jobs left, so an
    // even tag with jobs left is T.
    const uint64_t tag = JobGroupTag(group);
    if ((tag & 1) == 0 && (AtomicLoad(&group->remaining) & kJobGroupCountMask) != 0)
        ReleaseHeldGroup(group, tag, true, true);
    else
        DropHold(group);
}

// ---- scheduling --------------------------------------------------------------------------

bool JobQueue::RunInlineWhenStopped(JobFence& fence, JobFence dependency)
{
    if (!IsShutDown())
        return false;
    WaitForFence(dependency, true);
    fence.Clear();
    return true;
}

void JobQueue::ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void JobQueue::ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, JobFence dependency, int flags)
{
    SyncFence(fence);
    if (RunInlineWhenStopped(fence, dependency))
    {
        function(userData);
        return;
    }
    JobGroup* group = CreateGroup(1, dependency, flags);
    AtomicWord2 head = ReadHead(group);
    HeadList(head)->Set(reinterpret_cast<void*>(function), userData, 0, group);
    fence = ScheduleGroup(group, flags & kJobQueueFlagReleaseJobs);
}

void JobQueue::ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count,
                                  JobFunc* combine, JobFence dependency, int flags)
{
    SyncFence(fence);
    if (RunInlineWhenStopped(fence, dependency))
    {
        for (unsigned int i = 0; i < count; ++i)
            function(userData, i);
        if (combine != nullptr)
            combine(userData);
        return;
    }
    JobGroup* group;
    if (count == 0)
    {
        // Nothing to spread: one empty job keeps the combine step after the dependency.
        group = CreateGroup(1, dependency, flags);
        HeadList(ReadHead(group))->Set(reinterpret_cast<void*>(&EmptyJob), nullptr, 0, group);
        if (combine != nullptr)
        {
            group->combine = combine;
            group->combineUserData = userData;
            AtomicAdd(&group->remaining, 1u);
        }
    }
    else
        group = CreateForEachGroup(function, userData, count, combine, dependency, flags);
    fence = ScheduleGroup(group, flags & kJobQueueFlagReleaseJobs);
}

void JobQueue::ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, unsigned int count,
                                    JobFence dependency, int flags)
{
    SyncFence(fence);
    FAIL_IF(count > 0 && jobs == nullptr, "ScheduleMultipleJobs was given %u jobs without a job array", count);
    FAIL_IF(count > kJobIndexMask + 1u, "A group of %u jobs is more than the %u a group can index", count,
            kJobIndexMask + 1u);
    if (RunInlineWhenStopped(fence, dependency))
    {
        for (unsigned int i = 0; i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    JobGroup* group = CreateGroup(count == 0 ? 1 : count, dependency, flags);
    AtomicWord2 head = ReadHead(group);
    if (count == 0)
        HeadList(head)->Set(reinterpret_cast<void*>(&EmptyJob), nullptr, 0, group);
    unsigned int i = 0;
    for (JobInfo* job = count == 0 ? nullptr : HeadList(head); job != nullptr; job = job->NextJob(), ++i)
        job->Set(reinterpret_cast<void*>(jobs[i].function), jobs[i].userData, kJobKindListed | i, group);
    fence = ScheduleGroup(group, flags & kJobQueueFlagReleaseJobs);
}

JobFence JobQueue::CreateDependencyGroup(const JobFence* fences, unsigned int count, JobFunc* combine, MemLabelId label)
{
    JobGroup* group = CreateGroup(count, JobFence(), kJobQueueFlagNoDefaultDependency);
    AtomicWord2 head = ReadHead(group);
    JobInfo* job = HeadList(head);
    for (unsigned int i = 0; i < count; ++i, job = job->NextJob())
        job->Set(reinterpret_cast<void*>(&PlaceholderJob), group, kJobKindPlaceholder | i, group);

    group->dependencies = static_cast<JobGroupDependency*>(TEVRA_MALLOC(label, sizeof(JobGroupDependency) * count));
    group->dependencyLabel = label;
    for (unsigned int i = 0; i < count; ++i)
    {
        group->dependencies[i].group = fences[i].group;
        group->dependencies[i].tag = fences[i].tag;
    }
    group->dependencyCount = static_cast<int>(count);
    if (combine != nullptr)
    {
        group->combine = combine;
        group->combineUserData = group;
        AtomicAdd(&group->remaining, 1u);
    }
    AddPendingJobs(static_cast<int>(count));
    group->releaseMode = 1;
    AtomicExchange128(&group->head, MakeHead(HeadTag(head) + 1, nullptr));

    job = HeadList(head);
    unsigned int readyNow = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        JobInfo* next = job->NextJob();
        job->Link(nullptr);
        if (IsRealDependency(fences[i].group))
            AttachChain(job, job, 1, fences[i].group, fences[i].tag);
        else
        {
            ReadyStackForPush().Push(job);
            ++readyNow;
        }
        job = next;
    }
    SignalWorkers(readyNow);
    JobFence fence;
    fence.group = group;
    fence.tag = static_cast<uint32_t>(HeadTag(head) + 2);
    return fence;
}

void JobQueue::CombineJobFences(JobFence& result, JobBatch* batch, const JobFence* fences, unsigned int count,
                                MemLabelId label)
{
    FAIL_IF(count > 0 && fences == nullptr, "CombineJobFences was given %u fences without a fence array", count);
    if (batch != nullptr)
        batch->Kick();
    // Only fences with a real group count. They are copied before `result` is written, as
    // `result` may be one of them.
    unsigned int real = 0;
    for (unsigned int i = 0; i < count; ++i)
        if (IsRealDependency(fences[i].group))
            ++real;
    JobFence local[16];
    JobFence* compact =
        real <= 16 ? local : static_cast<JobFence*>(TEVRA_MALLOC(kMemTempAlloc, sizeof(JobFence) * real));
    unsigned int n = 0;
    bool allSame = true;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!IsRealDependency(fences[i].group))
            continue;
        compact[n] = fences[i];
        if (n > 0 && !(compact[n] == compact[0]))
            allSame = false;
        ++n;
    }
    if (n == 0)
        result.Clear();
    else if (allSame)
        result = compact[0];
    else if (IsShutDown())
    {
        for (unsigned int i = 0; i < n; ++i)
            WaitForFence(compact[i], true);
        result.Clear();
    }
    else
        result = CreateDependencyGroup(compact, n, nullptr, label);
    if (compact != local)
        TEVRA_FREE(kMemTempAlloc, compact);
}

// ---- manual fences -----------------------------------------------------------------------

void JobQueue::CreateManualJobFence(JobFence& fence)
{
    SyncFence(fence);
    JobGroup* group = CreateGroup(0, JobFence(), kJobQueueFlagNoDefaultDependency);
    __atomic_store_n(&group->manual, uint8_t(1), __ATOMIC_RELEASE);
    group->releaseMode = 1;
    JobInfo* placeholder = AllocateJob();
    placeholder->Set(reinterpret_cast<void*>(&PlaceholderJob), group, kJobKindPlaceholder, group);
    placeholder->Link(nullptr);
    const uint64_t tag = JobGroupTag(group);
    AtomicExchange128(&group->head, MakeHead(tag + 1, placeholder));
    fence.group = group;
    fence.tag = static_cast<uint32_t>(tag + 2);
}

bool JobQueue::CompleteManualJobFenceGroup(JobFence& fence)
{
    JobGroup* group = fence.group;
    const uint32_t t = fence.tag;
    FAIL_IF_V(group == nullptr, false,
              "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed");
    const uint64_t before = JobGroupTag(group);
    const uint8_t manual = LoadByte(&group->manual);
    const uint64_t after = JobGroupTag(group);
    FAIL_IF_V(before != after, false, "JobQueue::CompleteManualJobFenceGroup tag changed on another thread");
    FAIL_IF_V(!TagIs(before, t - 1) && !TagIs(before, t - 2), false,
              "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed");
    FAIL_IF_V(manual != 1, false, "JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence");

    AtomicWord2 head = ReadHead(group);
    for (;;)
    {
        FAIL_IF_V(!TagIs(HeadTag(head), t - 1), false,
                  "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed.");
        if (AtomicCompareExchange128(&group->head, &head, MakeHead(HeadTag(head) + 1, nullptr)))
            break;
    }
    // Take the group's own placeholder out of the waiters; the rest are released.
    JobInfo* waiters = HeadList(head);
    JobInfo** link = &waiters;
    for (JobInfo* entry = waiters; entry != nullptr; entry = entry->NextJob())
    {
        if (entry->Function() == reinterpret_cast<void*>(&PlaceholderJob) && entry->UserData() == group)
        {
            *link = entry->NextJob();
            RecycleJob(entry);
            break;
        }
        link = reinterpret_cast<JobInfo**>(const_cast<AtomicNode**>(&entry->_next));
    }
    ReleaseWaiters(waiters);
    __atomic_store_n(&group->manual, uint8_t(0), __ATOMIC_RELEASE);
    RecycleGroup(group);
    fence.Clear();
    return true;
}

// ---- waiting -----------------------------------------------------------------------------

bool JobQueue::IsFenceDone(const JobFence& fence)
{
    if (fence.group == nullptr || AtomicLoad(&s_LiveQueues) == 0 || !IsRealDependency(fence.group))
        return true;
    const uint64_t tag = JobGroupTag(fence.group);
    return !TagIs(tag, fence.tag - 2) && !TagIs(tag, fence.tag - 1);
}

void JobQueue::SleepUntilComplete(JobGroup* group, uint32_t fenceTag)
{
    PlatformSemaphore* semaphore = GetThreadWaitSemaphore();
    JobInfo* entry = AllocateJob();
    entry->Set(reinterpret_cast<void*>(&WakeUpWaiter), semaphore, 0, group);
    AtomicWord2 head = ReadHead(group);
    for (;;)
    {
        if (!TagIs(HeadTag(head), fenceTag - 1))
        {
            RecycleJob(entry);
            return;
        }
        entry->Link(HeadList(head));
        if (AtomicCompareExchange128(&group->head, &head, MakeHead(HeadTag(head), entry)))
            break;
    }
    semaphore->WaitForSignal(-1);
}

void JobQueue::WaitForFence(const JobFence& fence, bool helping)
{
    JobGroup* group = fence.group;
    if (group == nullptr || AtomicLoad(&s_LiveQueues) == 0 || !IsRealDependency(group))
        return;
    const uint32_t t = fence.tag;
    const uint64_t tag = JobGroupTag(group);
    if (!TagIs(tag, t - 2) && !TagIs(tag, t - 1))
        return;
    JobQueue* queue = JobGroupQueue(group);

    // A helping thread runs next a job released by one it ran, so that a chain of dependent jobs
    // stays on this thread rather than passing through the ready stack and another thread at
    // every link. A nested wait keeps its own slot; a job still held when the wait ends goes to
    // the workers.
    const bool helps = helping || t_IsJobWorker;
    JobInfo* handOff = nullptr;
    JobInfo** const outerSlot = t_HandOffSlot;
    const int outerDepth = t_HandOffDepth;
    JobQueue* const outerQueue = t_HandOffQueue;
    if (helps)
    {
        t_HandOffSlot = &handOff;
        t_HandOffDepth = t_JobDepth;
        t_HandOffQueue = queue;
    }
    if (TagIs(tag, t - 2))
    {
        t_RunnerTakesOneShare = !helps;
        queue->ReleaseHeldGroup(group, tag, true, false);
        t_RunnerTakesOneShare = false;
    }
    WaitUntilComplete(queue, group, t, helping);
    if (helps)
    {
        if (handOff != nullptr)
        {
            handOff->Link(nullptr);
            JobGroupQueue(handOff->group)->PushReady(handOff, handOff, 1);
        }
        t_HandOffSlot = outerSlot;
        t_HandOffDepth = outerDepth;
        t_HandOffQueue = outerQueue;
    }
}

bool JobQueue::RunOneHandOffJob()
{
    JobInfo** slot = t_HandOffSlot;
    JobInfo* job = slot != nullptr ? AtomicExchange(slot, static_cast<JobInfo*>(nullptr)) : nullptr;
    if (job == nullptr)
        return false;
    ExecuteJob(job, 1);
    return true;
}

bool JobQueue::StealHandOffJob()
{
    // Each slot is read before it is taken, so that looking at an empty one does not take its
    // line from the worker.
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        JobInfo** slot = &m_WorkerLines[i].handOff;
        if (AtomicLoadRelaxed(slot) == nullptr)
            continue;
        if (JobInfo* job = AtomicExchange(slot, static_cast<JobInfo*>(nullptr)))
        {
            ExecuteJob(job, 1);
            return true;
        }
    }
    return false;
}

void JobQueue::WaitUntilComplete(JobQueue* queue, JobGroup* group, uint32_t t, bool helping)
{
    const bool isWorker = t_IsJobWorker;
    const bool helps = helping || isWorker;
    SpinWait spin;
    int64_t idleLoops = 0;
    for (;;)
    {
        if (!TagIs(JobGroupTag(group), t - 1))
            return;
        const bool stopped = queue->IsShutDown();
        if (!helping && !stopped)
            queue->SignalWorkers(static_cast<unsigned int>(queue->GetPendingJobCount()));
        // A stopped queue has no workers: waiting threads run what is left.
        if (stopped ? queue->ExecuteOneJob()
                    : (helps && (RunOneHandOffJob() || queue->ExecuteReadyJob() || queue->StealHandOffJob())))
            continue;
        if (stopped)
            spin.Spin();
        else if (isWorker)
            SpinWait::CpuRelax();
        else if (idleLoops < static_cast<int64_t>(queue->m_IdleLoopLimit) * kWaitSpinsPerLoop)
        {
            // A short look before sleeping: the group often completes within microseconds,
            // sooner than a sleeping thread is woken. Spin first, then yield the processor.
            if (++idleLoops % kWaitSpinsPerLoop == 0)
                Thread::Yield();
            else
                SpinWait::CpuRelax();
        }
        else
            SleepUntilComplete(group, t);
    }
}
