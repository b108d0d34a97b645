/*
 * Long jobs and finished callbacks take separate paths: ScheduleJob forwards to an owned JobQueue,
 * while callbacks travel as nodes. QueueMainThreadCallback takes a node from the pool, or
 * allocates one when the pool is empty, and ExecuteMainThreadJobs returns it there. Nodes are
 * freed only by the destructor, so their number follows the peak backlog.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

BackgroundJobQueue::BackgroundJobQueue() : m_Executing(0)
{
    m_Queue = TEVRA_NEW(JobQueue, kMemJobScheduler)(kWorkerCount, kTempAllocatorSize, -1, "Background Job", "Worker");
    m_Queue->SetThreadPriority(0);
    m_MainThreadCallbacks = CreateAtomicQueue(kMemThread);
    m_NodePool = CreateAtomicStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    // The workers stop first, because a job still running may call QueueMainThreadCallback and use
    // the queue and pool destroyed below.
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    TEVRA_DELETE(m_Queue, kMemJobScheduler);
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
        m_NodePool->Push(node);
    while (AtomicNode* node = m_NodePool->Pop())
        TEVRA_FREE(kMemThread, node);
    DestroyAtomicQueue(m_MainThreadCallbacks);
    DestroyAtomicStack(m_NodePool);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc* function, void* userData, JobFence dependency, int flags)
{
    JobFence fence;
    m_Queue->ScheduleJobDepends(fence, function, userData, dependency, flags);
    return fence;
}

void BackgroundJobQueue::QueueMainThreadCallback(JobFunc* function, void* userData)
{
    FAIL_IF(function == nullptr, "A main-thread callback needs a function");
    AtomicNode* node = m_NodePool->Pop();
    if (node == nullptr)
        node = static_cast<AtomicNode*>(TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), alignof(AtomicNode)));
    node->data[0] = reinterpret_cast<void*>(function);
    node->data[1] = userData;
    node->data[2] = nullptr;
    m_MainThreadCallbacks->Enqueue(node);
}

int BackgroundJobQueue::ExecuteMainThreadJobs()
{
    // The callback queue has one consumer at a time.
    if (AtomicExchange(&m_Executing, 1) != 0)
        return 0;
    int count = 0;
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
    {
        JobFunc* function = reinterpret_cast<JobFunc*>(node->data[0]);
        void* userData = node->data[1];
        // Once pushed, the node may be reused by another thread, so both words are copied out
        // first. A callback that queues another one can get this same node back, and this loop
        // runs the new callback too.
        m_NodePool->Push(node);
        function(userData);
        ++count;
    }
    AtomicStore(&m_Executing, 0);
    return count;
}
