#include "PlatformDependent/iPhonePlayer/PlayerStopGraphicsThread.h"
#include <atomic>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
std::atomic<bool> s_Stopped{false};
}

void PlayerStopGraphicsThread()
{
    // The shutdown may reach this step more than once (a quit asked for during termination); the
    // render thread is stopped by the first call only.
    if (s_Stopped.load() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    StopGraphicsThreadHook stop = GetStopGraphicsThreadHook();
    if (!device.IsThreadedClient() || stop == nullptr)
        return;
    s_Stopped.store(true);
    stop(device);
}

void ResetPlayerStopGraphicsThread()
{
    s_Stopped.store(false);
}
