#include "Modules/Physics/CompletionTask.h"
#include <sched.h>
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Jobs/JobSystem.h"

void CompletionTask::Prepare(physx::PxScene* scene)
{
    mTm = scene != nullptr ? scene->getTaskManager() : nullptr;
    mRefCount = 1;
    mCont = nullptr;
    m_Scene = scene;
    m_Done.store(false, std::memory_order_release);
}

void CompletionTask::run()
{
    m_Done.store(true, std::memory_order_release);
}

bool CompletionTask::WaitUntilDone()
{
    while (!IsDone())
    {
        if (!ExecuteOneJobQueueJob())
            sched_yield();
    }
    return true;
}
