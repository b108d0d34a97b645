// The null device holds every caller to what a real OpenGL ES context demands: one thread owns
// the device, and it changes hands only through ReleaseThreadOwnership and
// AcquireThreadOwnership.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Violations are counted and logged rather than thrown, so the offending call returns normally and
// the test can look at the count afterwards.
TEST(DeviceThreadOwnership, ACallFromAThreadThatDoesNotOwnTheDeviceIsReported)
{
    NullGfxDevice device;
    EXPECT_EQ(GetCurrentGfxThreadID(), device.GetOwnerThread()) << "the maker owns it";
    device.SetWireframe(true);
    // Taking the count also resets it, as the 1 and then 0 further down show. The counter is
    // static and shared by devices, so a violation left untaken would show up in a later check.
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());

    LogCapture capture;
    // Joining at once means the call has finished before the count and the log are read.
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
    // Owner 0 stands for no owner, so after a release even the former owner's calls are
    // violations.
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
    // The worker ended without releasing, and the device still belongs to its ID. Ending a thread
    // does not free the device.
    EXPECT_EQ(worker, device.GetOwnerThread());
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());

    // Taking it while another thread holds it is the mistake a real context refuses.
    device.AcquireThreadOwnership();
    EXPECT_EQ(1u, NullGfxDevice::TakeThreadViolationCount());
    EXPECT_TRUE(capture.Contains("AcquireThreadOwnership on thread")) << capture.Text();
    // The takeover is reported, yet it goes through: the caller is the owner from here on.
    EXPECT_EQ(GetCurrentGfxThreadID(), device.GetOwnerThread());
}
TEST(DeviceThreadOwnership, ADrawFromASecondThreadIsReportedUntilThatThreadTakesTheDevice)
{
    NullGfxDevice device;
    LogCapture capture;
    // Null pointers and zero counts are enough here, because the thread check and the call record
    // do not depend on there being anything to draw.
    auto draw = [&device] { device.DrawBuffers(nullptr, 2, nullptr, nullptr, 0, nullptr, 0, nullptr); };
    std::thread(draw).join();
    EXPECT_EQ(1u, NullGfxDevice::TakeThreadViolationCount());
    EXPECT_TRUE(capture.Contains("DrawBuffers called on thread")) << capture.Text();
    EXPECT_EQ(1u, device.CountCalls("DrawBuffers")) << "the call is still recorded";

    capture.Clear();
    // The release has to come before the worker starts, or its acquire would itself be a
    // violation. The worker releases in turn, so the acquire after the join is also clean.
    device.ReleaseThreadOwnership();
    std::thread(
        [&]
        {
            device.AcquireThreadOwnership();
            draw();
            device.ReleaseThreadOwnership();
        })
        .join();
    device.AcquireThreadOwnership();
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
    EXPECT_FALSE(capture.Contains("called on thread")) << capture.Text();
}

TEST(DeviceThreadOwnership, TheOperationsAnyThreadMayCallAreOneTableWithTheirReasons)
{
    // Acquiring is on the list because the caller cannot own the device yet; releasing is not,
    // because only an owner has something to give up.
    for (const char* name : {"AllocTextureID", "FreeTextureID", "CreateBuffer", "GetVertexDeclaration",
                             "OnGfxThreadChanged", "AcquireThreadOwnership"})
    {
        const NullGfxDevice::AnyThreadOperation* operation = NullGfxDevice::FindAnyThreadOperation(name);
        ASSERT_NE(nullptr, operation) << name;
        EXPECT_GT(strlen(operation->reason), 20u) << name;
    }
    // The lookup wants the whole name: "CreateBuff" is a prefix of a listed operation and still
    // finds nothing.
    for (const char* name : {"DrawBuffers", "SetWireframe", "ReleaseThreadOwnership", "PresentFrame", "", "CreateBuff"})
        EXPECT_EQ(nullptr, NullGfxDevice::FindAnyThreadOperation(name)) << name;
    EXPECT_EQ(nullptr, NullGfxDevice::FindAnyThreadOperation(nullptr));

    // A buffer made on another thread is fine; writing the device's state there is not.
    NullGfxDevice device;
    LogCapture capture;
    std::thread(
        [&]
        {
            GfxBufferDesc desc;
            desc.size = 16;
            GfxBuffer* buffer = device.CreateBuffer(desc);
            // Checked inside the worker to separate the two calls: creating has added nothing so
            // far, so the single violation taken after the join belongs to DeleteBuffer.
            EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
            device.DeleteBuffer(buffer);
        })
        .join();
    EXPECT_EQ(1u, NullGfxDevice::TakeThreadViolationCount()) << "deleting is the owner's";
}
} // namespace
