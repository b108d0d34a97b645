#pragma once
// The task a simulation step ends with: the kit's step tasks are its predecessors, and the main
// thread waits for it, running queued engine jobs meanwhile so that the step also progresses
// when no worker is free (or none exists). One instance serves every step.
//
//   completion.Prepare(kitScene);
//   kitScene->simulate(step, &completion);
//   completion.removeReference();   // the engine's own reference
//   completion.WaitUntilDone();
//   kitScene->fetchResults(true);
#include <atomic>
#include "Platform/PhysicsKit/PxTask.h"

namespace physx
{
class PxScene;
}

class CompletionTask : public physx::PxLightCpuTask
{
public:
    // One reference (the engine's), no continuation, not done.
    void Prepare(physx::PxScene* scene);
    // Nothing to do but finish: the waiting thread learns of it through release.
    void run() override;
    // Lets go of the continuation, then sets done: the flag is the last thing the running thread
    // touches, so the waiting thread may prepare the task for the next step at once.
    void release() override;
    const char* getName() const override { return "Completion Task"; }
    // Runs queued jobs (or yields) until run has happened. Always true: there is no time-out.
    bool WaitUntilDone();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    physx::PxScene* GetScene() const { return m_Scene; }

private:
    std::atomic<bool> m_Done{true};
    physx::PxScene* m_Scene = nullptr;
};
