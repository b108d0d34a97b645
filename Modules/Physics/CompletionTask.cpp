/*
 * Signals the end of a simulation step through an atomic flag. Prepare has to run before each
 * step, as it resets the flag and the reference count; the waiting thread yields only when no
 * queued job was run.
 */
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

void CompletionTask::run() {}

void CompletionTask::release()
{
    physx::PxBaseTask* continuation = mCont;
    m_Done.store(true, std::memory_order_release);
    if (continuation != nullptr)
        continuation->removeReference();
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
