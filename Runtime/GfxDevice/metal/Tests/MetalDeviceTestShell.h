#pragma once
// Test fixture: a Metal shell for the Metal device. It makes an MTLDevice from the current
// profile, a layer with its drawable, the two queues and the main display's colour and depth
// surfaces (Metal records, as the real shell's), counts the frame steps and presents the drawable on the frame's command buffer.
#include <cstdint>
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

class CAMetalDrawable;
class CAMetalLayer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;

struct MetalDeviceTestShell
{
    MetalDeviceTestShell();
    ~MetalDeviceTestShell();
    MetalDeviceTestShell(const MetalDeviceTestShell&) = delete;
    MetalDeviceTestShell& operator=(const MetalDeviceTestShell&) = delete;

    // The display's depth buffer as the shell makes it: Depth32Float_Stencil8 of that size.
    void GiveDisplayDepth(uint32_t width, uint32_t height, int samples = 1);
    // The display's off-screen colour as the shell makes it for a rendering size of its own or
    // for multisampling: a BGRA8 target of that size, and with 2 or more samples a multisampled
    // texture resolving into it. Present then draws the target over the drawable through the
    // device's final blit.
    void GiveDisplayTarget(uint32_t width, uint32_t height, int samples = 1);
    // The single-sampled target of GiveDisplayTarget (null without one).
    MTLTexture* Target() const;

    MTLDevice* device = nullptr;
    CAMetalLayer* layer = nullptr;
    MTLCommandQueue* queues[2] = {nullptr, nullptr};
    RenderSurfaceMetal color = {};
    // Without a texture until GiveDisplayDepth: the display draws without depth.
    RenderSurfaceMetal depth = {};
    CAMetalDrawable* drawable = nullptr;
    int startFrames = 0;
    int endFrames = 0;
    int presents = 0;
    // The statistics record of the last present.
    TevraFrameStats lastStats = {};
};
