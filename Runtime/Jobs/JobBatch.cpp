/*
 * Chains groups through their pending-queue nodes, from m_First to m_Last, and splices the chain
 * onto the queue with one enqueue and one signal. Both schedule functions build a group and pass
 * it to Add, which fills in the caller's fence at once. With no queue, or one shut down, they wait
 * for the dependency and run the work inline.
 */
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicQueue.h"

JobBatch::JobBatch(int flags, int limit, JobQueue* queue)
    : m_First(nullptr),
      m_Last(nullptr),
      m_Limit(limit),
      m_PendingJobs(0),
      m_Queue(queue != nullptr ? queue : GetJobQueue())
{
    // Read once here, so every group in the batch uses the default that was current at
    // construction.
    if ((flags & kFlagNoDefaultDependency) == 0 && m_Queue != nullptr)
        m_DefaultDependency = m_Queue->GetDefaultDependency();
    if (m_Limit == kLimitWorkerCount)
        m_Limit = m_Queue != nullptr && m_Queue->GetThreadCount() > 0 ? m_Queue->GetThreadCount() : 1;
}

JobBatch::~JobBatch()
{
    Kick();
}

void JobBatch::ScheduleJob(JobFence& fence, JobFunc* function, void* userData, JobFence dependency)
{
    SyncFence(fence);
    if (m_Queue == nullptr || m_Queue->IsShutDown())
    {
        JobQueue::WaitForFence(dependency, true);
        function(userData);
        return;
    }
    const JobFence& effective = dependency.HasGroup() ? dependency : m_DefaultDependency;
    // The dependency has been settled above, possibly as none on purpose, so the queue is told not
    // to apply its own default.
    JobGroup* group = m_Queue->CreateGroup(1, effective, kJobQueueFlagNoDefaultDependency);
    HeadList(group->head)->Set(reinterpret_cast<void*>(function), userData, 0, group);
    Add(group, 1, fence);
}

void JobBatch::ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, unsigned int count,
                                  JobFunc* combine, JobFence dependency)
{
    SyncFence(fence);
    if (m_Queue == nullptr || m_Queue->IsShutDown())
    {
        JobQueue::WaitForFence(dependency, true);
        for (unsigned int i = 0; i < count; ++i)
            function(userData, i);
        if (combine != nullptr)
            combine(userData);
        return;
    }
    if (count == 0)
    {
        // Nothing to spread: the combine step alone keeps its place after the dependency.
        if (combine != nullptr)
            ScheduleJob(fence, combine, userData, dependency);
        return;
    }
    const JobFence& effective = dependency.HasGroup() ? dependency : m_DefaultDependency;
    Add(m_Queue->CreateForEachGroup(function, userData, count, combine, effective, kJobQueueFlagNoDefaultDependency),
        count, fence);
}

void JobBatch::Add(JobGroup* group, unsigned int jobs, JobFence& fence)
{
    m_Queue->AddPendingJobs(static_cast<int>(group->jobCount));
    // Keeps the remaining count from reaching zero while the batch still holds the group, even if
    // a waiter releases its jobs early.
    AtomicFetchOr(&group->remaining, kJobGroupHoldBit);
    group->node->Link(nullptr);
    if (m_Last != nullptr)
        m_Last->node->Link(group->node);
    else
        m_First = group;
    m_Last = group;

    fence.group = group;
    // The tag the group will carry once complete: scheduled at 6, it is 7 when released and 8 when
    // done, so the fence stores 8.
    fence.tag = static_cast<uint32_t>(JobGroupTag(group) + 2);
    m_PendingJobs += static_cast<int>(jobs);
    // A for-each counts its items here, so one of 100 items kicks a batch with limit 64
    // immediately.
    if (m_Limit > 0 && m_PendingJobs >= m_Limit)
        Kick();
}

void JobBatch::Kick(bool releaseJobs)
{
    if (m_First == nullptr)
        return;
    unsigned int jobs = 0;
    for (JobGroup* group = m_First;; group = static_cast<JobGroup*>(group->node->Next()->data[0]))
    {
        if (releaseJobs)
            group->releaseMode = 1;
        jobs += group->jobCount;
        if (group == m_Last)
            break;
    }
    // Everything needed is read before EnqueueAll, since workers may then complete and recycle the
    // groups. Signalling comes last so that woken workers find the work.
    AtomicNode* first = m_First->node;
    AtomicNode* last = m_Last->node;
    m_First = m_Last = nullptr;
    m_PendingJobs = 0;
    m_Queue->m_PendingQueue->EnqueueAll(first, last);
    m_Queue->SignalWorkers(jobs);
}
