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

// Ends the render thread of a threaded client (GfxDevice::IsThreadedClient) for good: the render
// thread gives the real device up and quits, and the calling thread owns the device from then on.
// The graphics layer installs it with its client; the engine's shutdown calls it before the
// graphics clean-up (PlayerStopGraphicsThread).
typedef void (*StopGraphicsThreadHook)(GfxDevice& client);
namespace gfx_device_detail
{
inline StopGraphicsThreadHook g_StopGraphicsThread = nullptr;
}
inline void SetStopGraphicsThreadHook(StopGraphicsThreadHook hook)
{
    gfx_device_detail::g_StopGraphicsThread = hook;
}
inline StopGraphicsThreadHook GetStopGraphicsThreadHook()
{
    return gfx_device_detail::g_StopGraphicsThread;
}

// The device's capabilities that code outside the graphics layer reads when it shapes the
// display surfaces. The device fills them when it is created; without a device all are false.
struct GfxDeviceSurfaceCaps
{
    // Render textures without backing memory (depth that lives only on the tile).
    bool hasMemorylessRenderTextures = false;
    // Wide-gamut (Display P3) colour formats.
    bool hasWideColor = false;
};

namespace gfx_device_detail
{
inline GfxDeviceSurfaceCaps g_SurfaceCaps;
}

inline const GfxDeviceSurfaceCaps& GetGfxDeviceSurfaceCaps()
{
    return gfx_device_detail::g_SurfaceCaps;
}

// Main thread only, by the device at creation (and by tests).
inline void SetGfxDeviceSurfaceCaps(const GfxDeviceSurfaceCaps& caps)
{
    gfx_device_detail::g_SurfaceCaps = caps;
}
