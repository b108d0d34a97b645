#pragma once
// Runs a test against a job system of a given worker count (the suites are instantiated with 1
// and with 7 workers), restoring the previous job system afterwards.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

class JobSystemTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_HadJobSystem = IsJobSystemCreated();
        if (m_HadJobSystem)
            DestroyJobSystem();
        CreateJobSystem(GetParam());
        ASSERT_EQ(GetParam(), GetJobQueueThreadCount());
    }
    void TearDown() override
    {
        DestroyJobSystem();
        if (m_HadJobSystem)
            CreateJobSystem();
    }
    int Workers() const { return GetParam(); }

private:
    bool m_HadJobSystem = false;
};

// Polls until the condition holds or a generous time-out passes.
inline bool Eventually(const std::function<bool()>& condition)
{
    return threadtests::WaitUntil(condition, 30.0);
}

// Occupies every worker of the process-wide queue until Release: jobs scheduled meanwhile can
// only run on a thread that waits for them.
class WorkerBlocker
{
public:
    explicit WorkerBlocker(int workers) : m_Workers(workers)
    {
        for (int i = 0; i < workers; ++i)
            ScheduleJob(m_Fences[i], &Block, this);
    }
    ~WorkerBlocker() { Release(); }
    bool AllBlocked()
    {
        return Eventually([&] { return m_Started.load() == m_Workers; });
    }
    void Release()
    {
        m_Release = true;
        for (int i = 0; i < m_Workers; ++i)
            SyncFence(m_Fences[i]);
    }

private:
    static void Block(void* self)
    {
        WorkerBlocker* blocker = static_cast<WorkerBlocker*>(self);
        blocker->m_Started.fetch_add(1);
        while (!blocker->m_Release.load())
            std::this_thread::yield();
    }

    int m_Workers;
    JobFence m_Fences[JobQueue::kMaxWorkerCount];
    std::atomic<int> m_Started{0};
    std::atomic<bool> m_Release{false};
};
