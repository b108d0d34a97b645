#pragma once
// The engine's threads for the GI kit: "EnlightenWorker" threads below the default priority, each
// waiting on its start semaphore for a task, running it and signalling its done semaphore. The
// kit starts and stops the group and hands it one task per thread for each update.
#include <cstdint>
#include "Platform/GIKit/ThreadGroup.h"
#include "Runtime/Containers/DynamicArray.h"

class Thread;
struct HLRTThreadGroupWorker;

class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    static HLRTThreadGroup* Create(int32_t threadCount);
    // Stops the threads; Release is the way to destroy a group (the allocator's delete needs
    // this public).
    ~HLRTThreadGroup() override;
    void Release() override;
    void Start() override;
    void Stop() override { StopThreads(); }
    int32_t GetThreadCount() const override { return m_ThreadCount; }
    void RunTasks(const Enlighten::ThreadTask* tasks) override;
    // How many threads are running now.
    int32_t GetRunningCount() const;

private:
    explicit HLRTThreadGroup(int32_t threadCount);
    void StopThreads();

    int32_t m_ThreadCount = 1;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTThreadGroupWorker*> m_Workers;
};
