#pragma once
// The main-thread graphics device, as far as code outside the graphics layer asks about it:
// whether one exists. The graphics layer installs its device at start-up and removes it at
// shutdown; headless tools and tests run without one.
//
//   if (IsGfxDevice())
//       ApplyCursor();
class GfxDevice;

namespace gfx_device_detail
{
inline GfxDevice* g_MainGfxDevice = nullptr;
}

// True when a main-thread graphics device exists.
inline bool IsGfxDevice()
{
    return gfx_device_detail::g_MainGfxDevice != nullptr;
}

// Installs the main-thread device (null removes it). Main thread only.
inline void SetGfxDevice(GfxDevice* device)
{
    gfx_device_detail::g_MainGfxDevice = device;
}
