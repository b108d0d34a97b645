// Creating and destroying the device in the threading modes, and the globals that follow it.
#include <gtest/gtest.h>
#include "Runtime/GameCode/BehaviourPlayerLoop.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"

namespace
{
class GfxDeviceSetupTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(IsGfxDevice()); }
    void TearDown() override
    {
        DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
};

TEST_F(GfxDeviceSetupTest, NullDeviceInEachMainThreadMode)
{
    // Modes 1 and 2 put the threaded client in front of the real device, mode 2 with a render
    // thread that owns the real device.
    for (int mode : {0, 1, 2})
    {
        LogCapture capture;
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
        ASSERT_NE(nullptr, device) << "mode " << mode;
        InstallGfxDevice(*device);
        EXPECT_TRUE(IsGfxDevice());
        EXPECT_EQ(device, &GetGfxDevice());
        ASSERT_TRUE(IsRealGfxDevice());
        EXPECT_EQ(mode == 0, device == &GetRealGfxDevice()) << "mode " << mode;
        EXPECT_EQ(mode != 0, device->IsThreadedClient()) << "mode " << mode;
        EXPECT_EQ(mode, GetGfxThreadingMode());
        EXPECT_FALSE(capture.Contains("running direct instead")) << capture.Text();
        EXPECT_EQ(mode != 0, capture.Contains(mode == 2 ? "creating device client; threaded=1"
                                                        : "creating device client; threaded=0"))
            << capture.Text();
        // The render thread owns the real device in mode 2.
        EXPECT_EQ(mode != 2, IsGfxThread()) << "mode " << mode;
        EXPECT_EQ(4, device->GetRenderer());
        EXPECT_EQ(4, GetRealGfxDevice().GetRenderer());
        EXPECT_EQ(kFrameSyncAfterScriptUpdate, device->GetFrameSyncPoint());

        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_FALSE(IsRealGfxDevice());
        EXPECT_TRUE(IsGfxThread()) << "the render thread gave the device back as it ended";
    }
}

TEST_F(GfxDeviceSetupTest, UnsupportedRendererRestoresTheModeAndLeavesTheGlobals)
{
    SetGfxThreadingMode(kGfxThreadingModeDirectNativeJobs);
    LogCapture capture;
    EXPECT_EQ(nullptr, CreateGfxDeviceWithMode(kGfxRendererVulkan, 0));
    EXPECT_TRUE(capture.Contains("No graphics device for renderer 21 (Vulkan)")) << capture.Text();
    EXPECT_EQ(kGfxThreadingModeDirectNativeJobs, GetGfxThreadingMode());
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(IsRealGfxDevice());
    // Every rendering interface the player can ask for now has a device (the OpenGL ES and Metal
    // devices are tested with their back ends), so installing has no unsupported case left.
}

TEST_F(GfxDeviceSetupTest, RenderingInterfacesMapToRenderers)
{
    struct Case
    {
        int api;
        int renderer;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{2, 8}, Case{3, 11}, Case{4, 16}, Case{5, 4}, Case{-1, 4}})
        EXPECT_EQ(c.renderer, GetRendererForRenderingAPI(c.api)) << c.api;
}

TEST_F(GfxDeviceSetupTest, InitializingWithoutARenderingInterfaceMakesTheNullDevice)
{
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(device, &GetGfxDevice());
    EXPECT_STREQ("Null", GetGfxDeviceTypeName(device->GetRenderer()));
    LogCapture capture;
    EXPECT_EQ(nullptr, InitializeGfxDevice(0)) << "one device at a time";
    EXPECT_TRUE(capture.Contains("already installed"));
    EXPECT_EQ(device, &GetGfxDevice());
}

TEST_F(GfxDeviceSetupTest, TheBehaviourPassesSyncAtTheDevicesPoint)
{
    InstallBehaviourPlayerLoopSystems();
    const PlayerLoopNativeFunction update =
        GetPlayerLoopSystemFunction(FindPlayerLoopSystemSlot("Update/ScriptRunBehaviourUpdate"));
    const PlayerLoopNativeFunction lateUpdate =
        GetPlayerLoopSystemFunction(FindPlayerLoopSystemSlot("PreLateUpdate/ScriptRunBehaviourLateUpdate"));
    ASSERT_NE(nullptr, update);
    ASSERT_NE(nullptr, lateUpdate);

    // Whatever threading mode the start-up chooses, the sync waits for the job fences queued on
    // the installed device at its point, and only there.
    ASSERT_NE(nullptr, InitializeGfxDevice(0));
    GfxDevice& device = GetGfxDevice();
    device.AddPendingJobFence(JobFence());
    update();
    EXPECT_EQ(0u, device.GetPendingJobFenceCount()) << "after script update: the default point";
    device.AddPendingJobFence(JobFence());
    lateUpdate();
    EXPECT_EQ(1u, device.GetPendingJobFenceCount());

    device.SetFrameSyncPoint(kFrameSyncAfterScriptLateUpdate);
    update();
    EXPECT_EQ(1u, device.GetPendingJobFenceCount());
    lateUpdate();
    EXPECT_EQ(0u, device.GetPendingJobFenceCount());

    DestroyGfxDevice();
    update(); // the hooks went with the device
    lateUpdate();
    ClearPlayerLoopSystemFunctions();
}

TEST_F(GfxDeviceSetupTest, DestroyingTheDeviceEmptiesTheTextureIdMap)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    int texture = 0;
    GetGfxDevice().RegisterNativeTexture(70000, &texture, 0);
    EXPECT_EQ(&texture, GetTextureIdMap().GetResource(70000));
    DestroyGfxDevice();
    EXPECT_EQ(nullptr, GetTextureIdMap().GetResource(70000));
    EXPECT_FALSE(GetTextureIdMap().HasBlockFor(70000));
}

TEST_F(GfxDeviceSetupTest, TheDeviceThreadIsRecordedAndTheRealDeviceTold)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    const size_t toldBefore = device.CountCalls("OnGfxThreadChanged");
    const uint64_t other = GetCurrentGfxThreadID() + 1;
    SetGfxThread(other);
    EXPECT_FALSE(IsGfxThread());
    ASSERT_EQ(toldBefore + 1, device.CountCalls("OnGfxThreadChanged"));
    SetGfxThread(GetCurrentGfxThreadID());
    EXPECT_TRUE(IsGfxThread());
}
} // namespace
