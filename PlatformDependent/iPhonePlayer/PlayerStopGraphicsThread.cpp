#include "PlatformDependent/iPhonePlayer/PlayerStopGraphicsThread.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

void PlayerStopGraphicsThread()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    StopGraphicsThreadHook stop = GetStopGraphicsThreadHook();
    if (device.IsThreadedClient() && stop != nullptr)
        stop(device);
}
