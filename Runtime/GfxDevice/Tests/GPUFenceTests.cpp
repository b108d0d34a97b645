// GPU fences: the pending queue's reference dropped once a fence has passed (its version bumped),
// unpassed fences tested again in their order, records returned to their pools on the last
// release, the threaded client keeping a fence alive for the render thread until the real call
// has been made, and the frame sync polling the manager the device start-up makes.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
// A null device whose fences pass only up to a handle the test sets, that notes the handles
// polling asks about, and that can hold the render thread inside FlushCommands.
class FencingNullDevice : public NullGfxDevice
{
public:
    FencingNullDevice()
    {
        entered.Create();
        release.Create();
    }
    bool HasGPUFencePassed(uint64_t fenceHandle) const override
    {
        asked.push_back(fenceHandle);
        return fenceHandle <= passedUpTo;
    }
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
    uint64_t passedUpTo = 0;
    mutable std::vector<uint64_t> asked;
    bool block = false;
    PlatformSemaphore entered;
    PlatformSemaphore release;
};
} // namespace

TEST(GPUFenceTest, AnUnpassedFenceKeepsItsPlaceAndAPassedOneHasVersionTwo)
{
    FencingNullDevice device;
    GPUFenceManager manager;
    GPUFence* first = manager.CreateFence(0);
    GPUFence* second = manager.CreateFence(0);
    device.InsertGPUFence(first, 0, 0);
    device.InsertGPUFence(second, 0, 0);
    ASSERT_EQ(1u, first->GetHandle());
    ASSERT_EQ(2u, second->GetHandle());
    EXPECT_EQ(1, first->GetRefCount()) << "the pending queue's reference";
    EXPECT_EQ(1, first->GetVersion());
    EXPECT_EQ(2u, manager.GetPendingCount());

    // Neither has passed: both are asked about again at the next poll, before a newer fence.
    manager.Poll(device);
    GPUFence* third = manager.CreateFence(0);
    device.InsertGPUFence(third, 0, 0);
    device.asked.clear();
    device.passedUpTo = 2;
    // A holder keeps the second fence across frames.
    second->AddRef();
    manager.Poll(device);
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), device.asked);
    EXPECT_EQ(2, first->GetVersion());
    EXPECT_EQ(2, second->GetVersion());
    EXPECT_EQ(1, third->GetVersion());
    EXPECT_EQ(1u, manager.GetPendingCount());
    EXPECT_EQ(1u, device.CountCalls("ReleaseGPUFence")) << "the held fence keeps its handle";
    EXPECT_EQ(0u, first->GetHandle()) << "the released record is cleared";
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(2u, second->GetHandle());

    second->Release(device);
    EXPECT_EQ(2u, device.CountCalls("ReleaseGPUFence"));
    // Both records are back in pool 0, the last released on top.
    EXPECT_EQ(size_t(GPUFenceManager::kPrefilledRecords) - 1, manager.GetFreeCount(0));
    EXPECT_EQ(second, manager.CreateFence(0));
    EXPECT_EQ(first, manager.CreateFence(0));
    EXPECT_EQ(2, first->GetVersion()) << "the version goes on counting in a reused record";

    // Nothing pending: polling only swaps the queues.
    manager.Poll(device);
    manager.Poll(device);
    device.asked.clear();
    const size_t callsBefore = device.GetCalls().size();
    GPUFenceManager empty;
    empty.Poll(device);
    EXPECT_TRUE(device.asked.empty());
    EXPECT_EQ(callsBefore, device.GetCalls().size());
}

TEST(GPUFenceTest, RecordsComeFromTheirPoolAndAnEmptyPoolMakesMore)
{
    FencingNullDevice device;
    GPUFenceManager manager;
    EXPECT_EQ(size_t(GPUFenceManager::kPrefilledRecords), manager.GetFreeCount(0));
    EXPECT_EQ(size_t(GPUFenceManager::kPrefilledRecords), manager.GetFreeCount(1));
    std::vector<GPUFence*> fences;
    for (int i = 0; i <= GPUFenceManager::kPrefilledRecords; ++i)
        fences.push_back(manager.CreateFence(1));
    EXPECT_EQ(0u, manager.GetFreeCount(1));
    EXPECT_EQ(size_t(GPUFenceManager::kPrefilledRecords), manager.GetFreeCount(0));
    for (GPUFence* fence : fences)
    {
        ASSERT_NE(nullptr, fence);
        EXPECT_EQ(1, fence->GetPoolIndex());
    }
    manager.Poll(device); // the null handles count as passed
    EXPECT_EQ(size_t(GPUFenceManager::kPrefilledRecords) + 1, manager.GetFreeCount(1))
        << "the extra record joins the pool it served";
    EXPECT_EQ(0u, manager.GetPendingCount());

    LogCapture capture;
    for (int bad : {-1, 2, 7})
    {
        EXPECT_EQ(nullptr, manager.CreateFence(bad)) << bad;
        EXPECT_TRUE(capture.Contains("GPU fence pool index")) << bad;
    }
    EXPECT_EQ(0u, manager.GetPendingCount());
}

TEST(GPUFenceTest, AFenceHeldPastShutdownIsFreedByItsLastRelease)
{
    FencingNullDevice device;
    GPUFence* held = nullptr;
    {
        LogCapture capture;
        GPUFenceManager manager;
        held = manager.CreateFence(0);
        held->AddRef();
        manager.CreateFence(0); // pending only: goes with the manager
    }
    EXPECT_EQ(1, held->GetRefCount());
    held->Release(device); // frees the record without reaching a device (LeakSanitizer checks)
    EXPECT_EQ(0u, device.CountCalls("ReleaseGPUFence"));
}

TEST(GPUFenceTest, TheRenderThreadHoldsAFenceUntilItHasMadeTheRealCall)
{
    std::vector<std::vector<std::pair<std::string, uint64_t>>> logs;
    for (int mode : {0, 1, 2})
    {
        FencingNullDevice* real = TEVRA_NEW(FencingNullDevice, kMemGfxDevice)();
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;
        GPUFenceManager manager;
        GPUFence* fence = manager.CreateFence(0);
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
        real->passedUpTo = 1;
        manager.Poll(device);
        EXPECT_EQ(2, fence->GetVersion()) << mode;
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

TEST(GPUFenceTest, TheDeviceMakesTheManagerWhenItsCapsReportFencesAndTheFrameSyncPollsIt)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
    EXPECT_EQ(nullptr, GPUFenceManager::Get()) << "the null device reports no fences";
    DestroyGfxDevice();

    // A back end reporting fences in its caps (the null device takes the caps as they stand).
    GetGraphicsCaps().usesGpuFences = true;
    GfxDevice* device = InitializeGfxDevice(0);
    GetGraphicsCaps().usesGpuFences = false;
    ASSERT_NE(nullptr, device);
    ASSERT_NE(nullptr, GPUFenceManager::Get());
    NullGfxDevice& real = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    GPUFence* fence = GPUFenceManager::Get()->CreateFence(0);
    real.InsertGPUFence(fence, 0, 0);
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
    EXPECT_EQ(1u, real.CountCalls("ReleaseGPUFence"));
    EXPECT_EQ(2, fence->GetVersion());
    EXPECT_EQ(0u, GPUFenceManager::Get()->GetPendingCount());

    GPUFenceManager::Get()->CreateFence(0);
    GfxDeviceFrameSyncCleanup();
    EXPECT_EQ(0u, GPUFenceManager::Get()->GetPendingCount()) << "the per-frame cleanup polls too";
    DestroyGfxDevice();
    EXPECT_EQ(nullptr, GPUFenceManager::Get()) << "the manager goes with the device";
}
