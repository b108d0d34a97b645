// The script entry that hands the engine's pending jobs to the workers.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Export/Unsafe/JobHandleBindings.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Testing/JobTestFixture.h"
#include "ScriptApi/CoreModule/JobHandle.h"

namespace
{
// Runs as the job. The flag is atomic because a worker may set it while the test thread goes on,
// and it must outlive the job.
void SetFlag(void* userData)
{
    static_cast<std::atomic<bool>*>(userData)->store(true);
}

class ScheduleBatchedJobsTest : public JobSystemTest
{
};

TEST_P(ScheduleBatchedJobsTest, PendingJobsOfTheProcessWideBatchAreKicked)
{
    EXPECT_EQ(osk::FindInternalCall("Tevra.Jobs.JobHandle::ScheduleBatchedJobs()"),
              reinterpret_cast<const void*>(&JobHandle_ScheduleBatchedJobs));
    // Nothing pending: nothing to do.
    TevraEngine::JobHandle::ScheduleBatchedJobs();

    // This is the same batch the script entry kicks, which is why its pending count can show the
    // effect.
    JobBatch* batch = GetJobBatch();
    ASSERT_NE(batch, nullptr);
    std::atomic<bool> ran{false};
    JobFence fence;
    batch->ScheduleJob(fence, &SetFlag, &ran);
    ASSERT_EQ(batch->GetPendingJobCount(), 1);
    TevraEngine::JobHandle::ScheduleBatchedJobs();
    EXPECT_EQ(batch->GetPendingJobCount(), 0);
    // A pending count of 0 means handed over, not finished. The fence must be waited for before
    // the flag is read or leaves scope.
    SyncFence(fence);
    EXPECT_TRUE(ran.load());
}

INSTANTIATE_TEST_SUITE_P(Workers, ScheduleBatchedJobsTest, ::testing::Values(1));
} // namespace
