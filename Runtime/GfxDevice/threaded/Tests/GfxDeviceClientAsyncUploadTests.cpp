// Asynchronous uploads run where the real device runs: on the render thread when there is one,
// reached through the command stream in order.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/AsyncUploadManager.h"

namespace
{
// `thread` is a plain field. It is written before the two atomics, and the test loads `uploads`
// before it reads `thread`, so a count of 1 also makes the thread id visible.
struct Seen
{
    std::atomic<GfxDevice*> device{nullptr};
    std::thread::id thread;
    std::atomic<int> uploads{0};
};

int RecordUpload(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    Seen& seen = *static_cast<Seen*>(data.userData);
    seen.thread = std::this_thread::get_id();
    seen.device = &device;
    seen.uploads.fetch_add(1);
    return kAsyncUploadDone;
}

TEST(GfxDeviceClientAsyncUploadTest, TheUpdateAndTheWaitRunOnTheRealDeviceInEveryMode)
{
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    ASSERT_NE(nullptr, manager) << "the engine's start-up makes the manager";
    AsyncUploadSettings settings;
    settings.bufferSizeMB = 1;
    // Mode 0 calls the real device directly, mode 1 puts a client without a render thread in front
    // of it, and mode 2 adds the render thread. Only in mode 2 may the upload run on another
    // thread.
    for (int mode : {0, 1, 2})
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;

        Seen seen;
        device.AsyncUploadTimeSlicedUpdate(0, settings);
        const AsyncUploadHandle handle = manager->QueueUploadCommand(nullptr, 0, 0, 0, {nullptr, &RecordUpload, &seen});
        device.WaitOnAsyncUpload(handle, settings);
        device.FinishRendering();
        EXPECT_TRUE(AsyncUploadManager::IsDone(handle)) << mode;
        EXPECT_EQ(1, seen.uploads.load()) << mode;
        EXPECT_EQ(static_cast<GfxDevice*>(real), seen.device.load()) << mode;
        EXPECT_EQ(mode == 2, seen.thread != std::this_thread::get_id()) << mode;

        // A slice of 0 in the stream runs nothing.
        Seen idle;
        const AsyncUploadHandle later = manager->QueueUploadCommand(nullptr, 0, 0, 0, {nullptr, &RecordUpload, &idle});
        device.AsyncUploadTimeSlicedUpdate(0, settings);
        device.FinishRendering();
        EXPECT_EQ(0, idle.uploads.load()) << mode;
        // The manager is shared by all modes, and the queued command points at `idle` on this
        // stack. A real slice, here 50, has to complete it before the iteration ends, or it would
        // be carried into the next mode with a dead pointer.
        device.AsyncUploadTimeSlicedUpdate(50, settings);
        device.FinishRendering();
        EXPECT_TRUE(AsyncUploadManager::IsDone(later)) << mode;

        // Exactly one object is deleted: the client where there is one, otherwise the real device
        // itself.
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
}
} // namespace
