/*
 * Drives the unused-asset unload through the preload manager and checks which assets go, when the
 * next operation may start and what keeps an operation alive. Assets are tracked by instance ID,
 * so a test can ask about one that has been destroyed without touching its memory. Each test
 * queues its work through Create, then drains the queue, either in one blocking call or by pumping
 * frames, and only then reads the outcome.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <utility>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Records, on the loading thread, how far the unload operation queued before it had come.
class ProbeOperation : public PreloadManagerOperation
{
public:
    ProbeOperation(MemLabelId label, PreloadManagerOperation& before) : PreloadManagerOperation(label), m_Before(before)
    {
    }
    void Perform() override
    {
        m_ProgressOfBeforeAtPerform.store(m_Before.GetProgress());
        m_Performed.store(true);
    }
    bool IntegrateTimeSliced(int) override { return true; }
    void IntegrateMainThread() override {}
    bool AllowsLoadingDuringIntegration() const override { return true; }

    // A plain reference that Perform reads through, so the operation it names has to stay alive
    // until the probe has performed.
    PreloadManagerOperation& m_Before;
    // Starts below zero so that a probe which never performed cannot be mistaken for one that saw
    // some progress.
    std::atomic<float> m_ProgressOfBeforeAtPerform{-1.0f};
    std::atomic<bool> m_Performed{false};
};

class UnloadUnusedAssetsOperationTest : public UnloadTestFixture
{
protected:
    void TearDown() override
    {
        // Drains the queue while the fixture is still whole, so no operation from one test runs
        // during or after its teardown.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        UnloadTestFixture::TearDown();
    }
    int32_t MakeAsset(bool persistent, uint32_t hideFlags = 0)
    {
        PreloadData* asset = Make<PreloadData>(persistent);
        asset->SetHideFlags(hideFlags);
        return asset->GetInstanceID();
    }
};

TEST_F(UnloadUnusedAssetsOperationTest, UnloadsUnusedAssetsThroughThePreloadManagerWithItsFlags)
{
    for (bool keepRuntimeObjects : {false, true})
    {
        SCOPED_TRACE(keepRuntimeObjects ? "keep runtime objects" : "runtime objects are candidates");
        const int32_t unused = MakeAsset(true);
        // As unreferenced as the first asset; only the hide flags set it apart, and they have to
        // keep it alive.
        const int32_t kept = MakeAsset(true, 32);
        const int32_t runtime = MakeAsset(false);

        UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create(false, keepRuntimeObjects);
        EXPECT_FALSE(operation->IsDone());
        EXPECT_TRUE(Alive(unused)) << "nothing happens before the main thread integrates it";
        EXPECT_FALSE(operation->AllowsLoadingDuringIntegration());
        EXPECT_EQ(operation->KeepsRuntimeObjects(), keepRuntimeObjects);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        EXPECT_FALSE(Alive(unused));
        EXPECT_TRUE(Alive(kept));
        // The runtime object goes in the first pass, where the flag is false, and survives the
        // second.
        EXPECT_EQ(Alive(runtime), keepRuntimeObjects);
        // The creator's reference is held until here because the checks above still read the
        // finished operation.
        operation->Release();
    }
}

TEST_F(UnloadUnusedAssetsOperationTest, LoadingWaitsUntilTheCollectionHasRunOnTheMainThread)
{
    MakeAsset(true);
    UnloadUnusedAssetsOperation* unload = UnloadUnusedAssetsOperation::Create(false, false);
    ProbeOperation* probe = TEVRA_NEW(ProbeOperation, kMemDefault)(kMemDefault, *unload);
    GetPreloadManager().AddToQueue(probe);

    // Pump frame by frame, as the player does, until both are done.
    for (int frame = 0; frame < 100000 && !probe->IsDone(); ++frame)
    {
        // Stands in for the player's main loop. The frame limit turns a stall into failed
        // assertions below instead of an endless loop.
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.0005);
    }
    ASSERT_TRUE(unload->IsDone());
    ASSERT_TRUE(probe->IsDone());
    EXPECT_FLOAT_EQ(probe->m_ProgressOfBeforeAtPerform.load(), 1.0f)
        << "the next operation started before the unused-asset collection finished";
    probe->Release();
    unload->Release();
}

TEST_F(UnloadUnusedAssetsOperationTest, AnOperationReleasedByItsCreatorStillRuns)
{
    const int32_t unused = MakeAsset(true);
    // Gives up the creator's reference at once, so the operation has to be kept alive by the queue
    // until it has run.
    UnloadUnusedAssetsOperation::Create(false, false)->Release();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(Alive(unused));
}
} // namespace
