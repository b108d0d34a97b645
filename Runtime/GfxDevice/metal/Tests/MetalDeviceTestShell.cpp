#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

namespace
{
MetalDeviceTestShell* s_TestShell = nullptr;

const MetalShellServices kTestShellServices = {
    []() { return s_TestShell->device; },
    []() { return MTLFrameworkBundle::Load(); },
    []() {},
    []() {},
    []() { return s_TestShell->queues[0]; },
    []() { return s_TestShell->queues[1]; },
    []() { return &s_TestShell->color; },
    []() { return &s_TestShell->depth; },
    []() -> MTLTexture* {
        if (s_TestShell->drawable == nullptr)
        {
            NSAutoreleasePool pool;
            s_TestShell->drawable = s_TestShell->layer->nextDrawable();
            if (s_TestShell->drawable != nullptr)
                s_TestShell->drawable->retain();
        }
        return s_TestShell->drawable != nullptr ? s_TestShell->drawable->texture() : nullptr;
    },
    []() { ++s_TestShell->startFrames; },
    []() {
        ++s_TestShell->endFrames;
        MTLRelease(s_TestShell->drawable);
    },
};
void PresentTestShellDrawable(const TevraFrameStats* stats)
{
    ++s_TestShell->presents;
    s_TestShell->lastStats = *stats;
    if (s_TestShell->drawable != nullptr)
        if (MTLCommandBuffer* buffer = TevraCurrentMTLCommandBuffer())
            buffer->presentDrawable(s_TestShell->drawable);
}
} // namespace

MetalDeviceTestShell::MetalDeviceTestShell()
{
    device = MTLCreateSystemDefaultDevice();
    queues[0] = device->newCommandQueue();
    queues[1] = device->newCommandQueue();
    layer = new CAMetalLayer();
    layer->setDevice(device);
    layer->setDrawableSize(64, 32);
    for (RenderSurfaceBase* surface : {&color, &depth})
    {
        surface->width = surface->scaledWidth = 64;
        surface->height = surface->scaledHeight = 32;
        surface->samples = 1;
    }
    color.colorSurface = 1;
    s_TestShell = this;
    SetMetalShellServices(&kTestShellServices);
    SetShellPresentCallback(&PresentTestShellDrawable);
}

MetalDeviceTestShell::~MetalDeviceTestShell()
{
    SetMetalShellServices(nullptr);
    SetShellPresentCallback(nullptr);
    s_TestShell = nullptr;
    device->setCompletionsHeld(false);
    device->waitUntilIdle();
    MTLRelease(drawable);
    layer->release();
    queues[0]->release();
    queues[1]->release();
    device->release();
}
