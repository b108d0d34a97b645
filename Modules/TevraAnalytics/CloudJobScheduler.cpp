#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobQueue.h"

namespace
{
constexpr uint64_t kCloudJobStackSize = 32768;
}

namespace TevraEngine::Analytics
{
CloudJobScheduler::~CloudJobScheduler()
{
    Stop();
}

void CloudJobScheduler::Start()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Queue != nullptr)
        return;
    m_Queue = TEVRA_NEW(JobQueue, kMemCloudService)(1, kCloudJobStackSize, -1, "CloudJob", "Worker");
    m_Last.Clear();
}

void CloudJobScheduler::Stop()
{
    JobQueue* queue;
    {
        Mutex::AutoLock lock(m_Mutex);
        queue = m_Queue;
        m_Queue = nullptr;
        m_Last.Clear();
    }
    if (queue == nullptr)
        return;
    queue->Shutdown(JobQueue::kQuitWhenIdle);
    TEVRA_DELETE(queue, kMemCloudService);
}

bool CloudJobScheduler::IsStarted() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Queue != nullptr;
}

bool CloudJobScheduler::ScheduleJob(JobFunc* function, void* userData)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Queue == nullptr || function == nullptr)
        return false;
    // Chained on the previous job so that jobs run in the order they were scheduled.
    JobFence fence;
    m_Queue->ScheduleJobDepends(fence, function, userData, m_Last,
                                kJobQueueFlagReleaseJobs | kJobQueueFlagNoDefaultDependency);
    m_Last = fence;
    return true;
}
} // namespace TevraEngine::Analytics
