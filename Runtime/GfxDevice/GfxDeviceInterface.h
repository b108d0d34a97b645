#pragma once
// The graphics device as the launch and the frame drive it: its renderer, its frame bracket, the
// present and the few states the player sets. Each rendering interface implements it; the device
// in use is installed with SetGfxDevice (GfxDevice.h) and reached through GetGfxDevice.
#include "Runtime/GfxDevice/GfxDevice.h"

// Renderer numbers of the devices.
enum GfxDeviceRenderer : int
{
    kGfxRendererNull = 4, // draws nothing: headless runs and tests
};

class GfxDevice
{
public:
    virtual ~GfxDevice() = default;

    virtual int GetRenderer() const = 0;
    // False after a device loss; HandleInvalidState tries to recover and reports whether it did.
    virtual bool IsValidState() const = 0;
    virtual bool HandleInvalidState() = 0;

    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual bool IsInsideFrame() const = 0;
    virtual void SetInsideFrame(bool inside) = 0;
    // parameter -1: the swap chain's own interval.
    virtual void PresentFrame(int parameter) = 0;
    // 0: present at the start of the next frame; 1: right after drawing.
    virtual int GetPresentMode() const = 0;
    virtual void ResetFrameStats() = 0;

    virtual void SetSRGBWrite(bool enabled) = 0;
    virtual bool GetSRGBWrite() const = 0;

    // Submits everything recorded and waits for the device to finish it.
    virtual void FinishRendering() = 0;
};

// The installed device; only when IsGfxDevice().
inline GfxDevice& GetGfxDevice()
{
    return *gfx_device_detail::g_MainGfxDevice;
}
