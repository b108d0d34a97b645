/*
 * Stands in for the application shell that the Metal device turns to for its MTLDevice, queues,
 * display surfaces and drawable. The constructor builds these objects, then registers a service
 * table and a present callback that reach the live shell through one file-level pointer, so only
 * one shell can be in place at a time. The drawable is fetched when first asked for, shared by
 * later requests, and presented on the current command buffer. The destructor unregisters both
 * hooks before it frees the objects they hand out.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

namespace
{
MetalDeviceTestShell* s_TestShell = nullptr;

// Entries are positional, so their order must follow the members of MetalShellServices. The
// lambdas capture nothing and dereference s_TestShell unchecked, so they may run only while a
// shell is alive.
const MetalShellServices kTestShellServices = {
    []() { return s_TestShell->device; },
    []() { return MTLFrameworkBundle::Load(); },
    []() {},
    []() {},
    []() { return s_TestShell->queues[0]; },
    []() { return s_TestShell->queues[1]; },
    []() -> RenderSurfaceBase* { return &s_TestShell->color; },
    []() -> RenderSurfaceBase* { return &s_TestShell->depth; },
    []() -> MTLTexture* {
        if (s_TestShell->drawable == nullptr)
        {
            NSAutoreleasePool pool;
            s_TestShell->drawable = s_TestShell->layer->nextDrawable();
            // The retain has to happen inside this block: nextDrawable returns an autoreleased
            // object, and the local pool drains at the closing brace.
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
    // An off-screen back buffer reaches the drawable through the final blit, as in the shell.
    if (MTLTexture* target = s_TestShell->Target())
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
            device->BlitBackBufferToDrawable(target, kTestShellServices.acquireMainDrawableTexture());
    // Tested after the blit, because asking for the drawable's texture there may be what first
    // sets the drawable. Without a drawable or a command buffer nothing is presented, though the
    // call is still counted in presents.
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
    for (RenderSurfaceMetal* surface : {&color, &depth})
    {
        surface->width = surface->scaledWidth = 64;
        surface->height = surface->scaledHeight = 32;
        surface->samples = 1;
    }
    color.colorSurface = 1;
    // Set before the table is registered, since its entries read this pointer.
    s_TestShell = this;
    SetMetalShellServices(&kTestShellServices);
    SetShellPresentCallback(&PresentTestShellDrawable);
}

void MetalDeviceTestShell::GiveDisplayDepth(uint32_t width, uint32_t height, int samples)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
    descriptor.pixelFormat = MTLPixelFormatDepth32Float_Stencil8;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.sampleCount = static_cast<uint64_t>(samples);
    descriptor.usage = MTLTextureUsageRenderTarget;
    descriptor.storageMode = MTLStorageModePrivate;
    MTLTexture* texture = device->newTextureWithDescriptor(&descriptor);
    SetDisplaySurfaceTexture(depth, texture);
    depth.depthFormat = 2;
    // Gives up the creation reference; from here the depth surface has to keep the texture, until
    // the destructor's ReleaseSurfaceTextures.
    texture->release();
}

void MetalDeviceTestShell::GiveDisplayTarget(uint32_t width, uint32_t height, int samples)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType2D;
    descriptor.pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    // Shared, so that tests can read and write the target's pixels.
    descriptor.storageMode = MTLStorageModeShared;
    MTLTexture* target = device->newTextureWithDescriptor(&descriptor);
    MTLTexture* multisampled = nullptr;
    if (samples > 1)
    {
        // The descriptor is reused, so size, format and usage match the resolve target. Only the
        // target needs shared storage, as tests read pixels there and not from the multisampled
        // texture.
        descriptor.storageMode = MTLStorageModePrivate;
        descriptor.textureType = MTLTextureType2DMultisample;
        descriptor.sampleCount = static_cast<uint64_t>(samples);
        multisampled = device->newTextureWithDescriptor(&descriptor);
    }
    if (multisampled != nullptr)
        SetDisplaySurfaceTexture(color, multisampled, target);
    else
        SetDisplaySurfaceTexture(color, target);
    MTLRelease(multisampled);
    MTLRelease(target);
}

MTLTexture* MetalDeviceTestShell::Target() const
{
    return color.resolveTexture != nullptr ? color.resolveTexture : color.mainTexture;
}

MetalDeviceTestShell::~MetalDeviceTestShell()
{
    ReleaseSurfaceTextures(color);
    ReleaseSurfaceTextures(depth);
    SetMetalShellServices(nullptr);
    SetShellPresentCallback(nullptr);
    s_TestShell = nullptr;
    // Completions still held could keep the wait below from ending, so they are let go first.
    device->setCompletionsHeld(false);
    device->waitUntilIdle();
    MTLRelease(drawable);
    layer->release();
    queues[0]->release();
    queues[1]->release();
    device->release();
}
