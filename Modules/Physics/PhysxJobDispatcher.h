#pragma once
// The kit's CPU dispatcher: every task the physics kit hands over runs as one job of the
// engine's job queue (run, then release), so the kit never starts threads of its own and a step
// progresses on whatever threads run jobs, the waiting main thread included.
#include "Platform/PhysicsKit/PxTask.h"

class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    // Scheduled at once with the queue's current dependency; without a job system the task runs
    // on the calling thread.
    void submitTask(physx::PxBaseTask& task) override;
    // The job queue's worker threads plus the main thread.
    uint32_t getWorkerCount() const override;
};
