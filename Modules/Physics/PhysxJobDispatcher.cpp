#include "Modules/Physics/PhysxJobDispatcher.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
void RunKitTask(void* userData)
{
    physx::PxBaseTask* task = static_cast<physx::PxBaseTask*>(userData);
    task->run();
    task->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    // Nobody waits on the fence: the task's continuation tells when the work is done.
    JobFence fence;
    if (JobQueue* queue = GetJobQueue())
        ScheduleJobDepends(fence, &RunKitTask, &task, queue->GetDefaultDependency(), kJobQueueFlagReleaseJobs);
    else
        ScheduleJob(fence, &RunKitTask, &task, kJobQueueFlagReleaseJobs);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<uint32_t>(GetJobQueueThreadCount()) + 1;
}
