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
    // Modes 1 and 2 put a client in front of the real device; until the threaded client exists
    // they run direct.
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
        EXPECT_EQ(device, &GetRealGfxDevice());
        EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode()) << "mode " << mode;
        EXPECT_EQ(mode != 0, capture.Contains("needs the threaded graphics client")) << capture.Text();
        EXPECT_TRUE(IsGfxThread());
        EXPECT_EQ(4, device->GetRenderer());
        EXPECT_EQ(kFrameSyncAfterScriptUpdate, device->GetFrameSyncPoint());

        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_FALSE(IsRealGfxDevice());
    }
}

TEST_F(GfxDeviceSetupTest, UnsupportedRendererRestoresTheModeAndLeavesTheGlobals)
{
    SetGfxThreadingMode(kGfxThreadingModeDirectNativeJobs);
    LogCapture capture;
    EXPECT_EQ(nullptr, CreateGfxDeviceWithMode(kGfxRendererMetal, 0));
    EXPECT_TRUE(capture.Contains("No graphics device for renderer 16 (Metal)")) << capture.Text();
    EXPECT_EQ(kGfxThreadingModeDirectNativeJobs, GetGfxThreadingMode());
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(IsRealGfxDevice());

    SetGfxThreadingMode(kGfxThreadingModeDirect);
    EXPECT_EQ(nullptr, InitializeGfxDevice(3)) << "OpenGL ES 3 has no device in this build";
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(IsRealGfxDevice());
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

    ASSERT_NE(nullptr, InitializeGfxDevice(0));
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetGfxDevice());
    device.BeginFrame();
    update();
    EXPECT_EQ(1u, device.CountCalls("SyncPendingJobFences")) << "after script update: the default point";
    lateUpdate();
    EXPECT_EQ(1u, device.CountCalls("SyncPendingJobFences"));

    device.SetFrameSyncPoint(kFrameSyncAfterScriptLateUpdate);
    lateUpdate();
    EXPECT_EQ(2u, device.CountCalls("SyncPendingJobFences"));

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
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetGfxDevice());
    const size_t toldBefore = device.CountCalls("OnGfxThreadChanged");
    const uint64_t other = GetCurrentGfxThreadID() + 1;
    SetGfxThread(other);
    EXPECT_FALSE(IsGfxThread());
    ASSERT_EQ(toldBefore + 1, device.CountCalls("OnGfxThreadChanged"));
    SetGfxThread(GetCurrentGfxThreadID());
    EXPECT_TRUE(IsGfxThread());
}
} // namespace
