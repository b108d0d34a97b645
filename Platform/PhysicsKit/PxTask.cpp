/*
 * Counts references to tasks and starts a task when its count reaches zero, on the dispatcher or,
 * without one, on the calling thread.
 */
#include "Platform/PhysicsKit/PxTask.h"

namespace physx
{
void PxLightCpuTask::setContinuation(PxTaskManager& manager, PxBaseTask* continuation)
{
    mTm = &manager;
    // This first reference belongs to the caller and holds the task back until removeReference.
    mRefCount = 1;
    mCont = continuation;
    if (mCont != nullptr)
        mCont->addReference();
}

void PxLightCpuTask::addReference()
{
    if (mTm != nullptr)
        mTm->addReference(*this);
    else
        __atomic_add_fetch(&mRefCount, 1, __ATOMIC_ACQ_REL);
}

void PxLightCpuTask::removeReference()
{
    if (mTm != nullptr)
        mTm->decrReference(*this);
}

void PxLightCpuTask::release()
{
    if (mCont != nullptr)
        mCont->removeReference();
}

void PxTaskManager::addReference(PxLightCpuTask& task)
{
    __atomic_add_fetch(&task.mRefCount, 1, __ATOMIC_ACQ_REL);
}

void PxTaskManager::decrReference(PxLightCpuTask& task)
{
    if (__atomic_sub_fetch(&task.mRefCount, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    // Once submitted, the task may run and be released on another thread before submitTask
    // returns, so it is not touched again.
    if (m_Dispatcher != nullptr)
    {
        m_Dispatcher->submitTask(task);
        return;
    }
    task.run();
    task.release();
}
} // namespace physx
