// The engine's shutdown takes the real device back from the render thread before the graphics
// clean-up, so that everything after it runs on the thread that owns the device.
#include <gtest/gtest.h>
#include "PlatformDependent/iPhonePlayer/PlayerStopGraphicsThread.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
TEST(PlayerStopGraphicsThread, TheRenderThreadHandsTheDeviceToTheShutdownsThread)
{
    ASSERT_FALSE(IsGfxDevice());
    ResetPlayerStopGraphicsThread();
    PlayerStopGraphicsThread(); // without a device: nothing

    NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
    GfxDeviceClient* client = CreateGfxDeviceClient(real, true);
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    EXPECT_NE(GetCurrentGfxThreadID(), real->GetOwnerThread()) << "the render thread holds it";
    PlayerStopGraphicsThread();
    EXPECT_FALSE(client->IsThreaded());
    EXPECT_EQ(GetCurrentGfxThreadID(), real->GetOwnerThread());
    EXPECT_TRUE(IsGfxThread());
    PlayerStopGraphicsThread(); // a second time finds no render thread
    client->SetWireframe(true);
    EXPECT_EQ(1u, real->CountCalls("SetWireframe")) << "straight to the real device";
    SetGfxDevice(nullptr);
    TEVRA_DELETE(client, kMemGfxDevice);
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
    ResetPlayerStopGraphicsThread();
}

int s_Stops = 0;

TEST(PlayerStopGraphicsThread, StopsTheRenderThreadOnlyOnce)
{
    ResetPlayerStopGraphicsThread();
    NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
    GfxDeviceClient* client = CreateGfxDeviceClient(real, true);
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    // A hook that counts and leaves the render thread running, so that a second call still
    // finds a threaded client: only the step's own record can keep it from stopping again.
    const StopGraphicsThreadHook previous = GetStopGraphicsThreadHook();
    s_Stops = 0;
    SetStopGraphicsThreadHook([](GfxDevice&) { ++s_Stops; });
    PlayerStopGraphicsThread();
    PlayerStopGraphicsThread();
    EXPECT_EQ(1, s_Stops);
    SetStopGraphicsThreadHook(previous);
    ResetPlayerStopGraphicsThread();
    PlayerStopGraphicsThread();
    EXPECT_FALSE(client->IsThreaded());
    SetGfxDevice(nullptr);
    TEVRA_DELETE(client, kMemGfxDevice);
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
    ResetPlayerStopGraphicsThread();
}
} // namespace
