// GPU fences: pooled records released on the device once their last holder lets go, the frame
// sync releasing the ones handed back once their GPU work has passed, and the threaded client
// keeping a fence alive for the render thread until the real call has been made.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
// A null device whose fences pass only up to a value the test sets, and that can hold the render
// thread inside FlushCommands.
class FencingNullDevice : public NullGfxDevice
{
public:
    FencingNullDevice()
    {
        entered.Create();
        release.Create();
    }
    bool HasGPUFencePassed(uint32_t fenceValue) const override { return fenceValue <= passedUpTo; }
    void FlushCommands() override
    {
        NullGfxDevice::FlushCommands();
        if (block)
        {
            entered.Signal();
            release.WaitForSignal(-1);
        }
    }
    std::vector<std::pair<std::string, uint64_t>> FenceLog() const
    {
        std::vector<std::pair<std::string, uint64_t>> log;
        for (const CallRecord& call : GetCalls())
            if (std::string(call.name).find("GPUFence") != std::string::npos)
                log.emplace_back(call.name, call.digest);
        return log;
    }
    uint32_t passedUpTo = 0;
    bool block = false;
    PlatformSemaphore entered;
    PlatformSemaphore release;
};
} // namespace

TEST(GPUFenceTest, AFenceHandedBackIsReleasedOnceItHasPassedAndItsRecordReused)
{
    FencingNullDevice device;
    GPUFencePool pool;
    GPUFence* first = pool.Acquire();
    GPUFence* second = pool.Acquire();
    device.InsertGPUFence(first, 0, 0);
    device.InsertGPUFence(second, 0, 0);
    EXPECT_EQ(1u, first->GetValue());
    EXPECT_EQ(2u, second->GetValue());
    pool.ReleaseWhenPassed(first);
    pool.ReleaseWhenPassed(second);

    device.passedUpTo = 1;
    pool.Poll(device);
    EXPECT_EQ(1u, pool.GetPendingCount()) << "the second fence's work is still running";
    EXPECT_EQ(1u, device.CountCalls("ReleaseGPUFence"));
    EXPECT_EQ(1u, pool.GetFreeCount());
    EXPECT_EQ(0u, first->GetValue()) << "a recycled record is cleared";

    GPUFence* reused = pool.Acquire();
    EXPECT_EQ(first, reused);
    EXPECT_EQ(1, reused->GetRefCount());
    device.passedUpTo = 2;
    pool.Poll(device);
    EXPECT_EQ(0u, pool.GetPendingCount());
    EXPECT_EQ(2u, device.CountCalls("ReleaseGPUFence"));

    // A fence still held by someone else outlives the pool's release.
    reused->AddRef();
    pool.ReleaseWhenPassed(reused);
    pool.Poll(device);
    EXPECT_EQ(2u, device.CountCalls("ReleaseGPUFence"));
    reused->Release(device);
    EXPECT_EQ(3u, device.CountCalls("ReleaseGPUFence"));

    LogCapture capture;
    pool.ReleaseWhenPassed(reused);
    EXPECT_TRUE(capture.Contains("handed back after it returned to its pool"));
    EXPECT_EQ(0u, pool.GetPendingCount());
}

TEST(GPUFenceTest, TheRenderThreadHoldsAFenceUntilItHasMadeTheRealCall)
{
    std::vector<std::vector<std::pair<std::string, uint64_t>>> logs;
    for (int mode : {0, 1, 2})
    {
        FencingNullDevice* real = TEVRA_NEW(FencingNullDevice, kMemGfxDevice)();
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;
        GPUFencePool pool;
        GPUFence* fence = pool.Acquire();
        if (mode == 2)
        {
            real->block = true;
            device.FlushCommands();
            real->entered.WaitForSignal(-1);
        }
        device.InsertGPUFence(fence, 1, 7);
        device.WaitOnGPUFence(fence, 2);
        if (mode == 2)
        {
            EXPECT_EQ(3, fence->GetRefCount()) << "one reference per command on its way";
            real->block = false;
            real->release.Signal();
        }
        device.FinishRendering();
        EXPECT_EQ(1, fence->GetRefCount()) << mode;
        EXPECT_EQ(0u, real->CountCalls("ReleaseGPUFence")) << mode;
        pool.ReleaseWhenPassed(fence);
        real->passedUpTo = 1;
        pool.Poll(device);
        device.FinishRendering();
        logs.push_back(real->FenceLog());
        EXPECT_EQ(3u, logs.back().size()) << mode;
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
}

TEST(GPUFenceTest, TheFrameSyncReleasesPassedFencesWhenThePoolExists)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    // Without a pool the sync has nothing to poll.
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
    ASSERT_EQ(nullptr, GetGPUFencePool());
    CreateGPUFencePool();
    GPUFence* fence = GetGPUFencePool()->Acquire();
    device.InsertGPUFence(fence, 0, 0);
    GetGPUFencePool()->ReleaseWhenPassed(fence);
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
    EXPECT_EQ(1u, device.CountCalls("ReleaseGPUFence"));
    EXPECT_EQ(0u, GetGPUFencePool()->GetPendingCount());
    DestroyGfxDevice();
    EXPECT_EQ(nullptr, GetGPUFencePool()) << "the pool goes with the device";
}
