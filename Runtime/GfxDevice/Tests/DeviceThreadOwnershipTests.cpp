// The null device holds every caller to what a real OpenGL ES context demands: one thread owns
// the device, and it changes hands only through ReleaseThreadOwnership and
// AcquireThreadOwnership.
#include <gtest/gtest.h>
#include <thread>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(DeviceThreadOwnership, ACallFromAThreadThatDoesNotOwnTheDeviceIsReported)
{
    NullGfxDevice device;
    EXPECT_EQ(GetCurrentGfxThreadID(), device.GetOwnerThread()) << "the maker owns it";
    device.SetWireframe(true);
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());

    LogCapture capture;
    std::thread([&] { device.SetWireframe(false); }).join();
    EXPECT_EQ(1u, NullGfxDevice::TakeThreadViolationCount());
    EXPECT_TRUE(capture.Contains("SetWireframe called on thread")) << capture.Text();

    // Texture IDs may be taken and given back on any thread.
    std::thread([&] { device.FreeTextureID(device.AllocTextureID()); }).join();
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
}

TEST(DeviceThreadOwnership, TheDeviceChangesHandsOnlyWhenItsOwnerGivesItUp)
{
    NullGfxDevice device;
    LogCapture capture;
    device.ReleaseThreadOwnership();
    EXPECT_EQ(0u, device.GetOwnerThread());
    device.SetWireframe(true);
    EXPECT_EQ(1u, NullGfxDevice::TakeThreadViolationCount()) << "nobody owns a released device";

    uint64_t worker = 0;
    std::thread(
        [&]
        {
            device.AcquireThreadOwnership();
            worker = GetCurrentGfxThreadID();
            device.SetWireframe(false);
        })
        .join();
    EXPECT_EQ(worker, device.GetOwnerThread());
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());

    // Taking it while another thread holds it is the mistake a real context refuses.
    device.AcquireThreadOwnership();
    EXPECT_EQ(1u, NullGfxDevice::TakeThreadViolationCount());
    EXPECT_TRUE(capture.Contains("AcquireThreadOwnership on thread")) << capture.Text();
    EXPECT_EQ(GetCurrentGfxThreadID(), device.GetOwnerThread());
}
} // namespace
