/*
 * Keeps a display record's Metal layer, queues and textures, wraps them for the engine, and
 * presents them frame by frame. The display manager reaches this code through one table of
 * functions and the engine's Metal device through another. System, target and depth builds come
 * first, because the wrapper build copies the texture pointers they leave in the record. Within a
 * frame, begin points the record at a proxy texture, the first request for the drawable takes it
 * from the layer, present schedules it, and end drops it. The record owns what it holds through
 * its void pointer fields, and the command queue field tells whether its Metal side exists at all.
 */
#include "Classes/Tevra/MetalHelper.h"
#include <cstdlib>
#include "Classes/LibEntryPoint.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/TevraAppController.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Record fields are void pointers stored straight from the derived type and read back through
// MTLObject, so a type kept in them must have its MTLObject base at the start of the object.
template <class T>
T* As(void* object)
{
    return static_cast<T*>(static_cast<MTLObject*>(object));
}

// Gives up the record's one reference and nulls the field, so a second release of the same field
// does nothing. Use it only on fields that own a reference, not on borrowed pointers such as
// systemColorTexture.
void ReleaseField(void*& field)
{
    if (field != nullptr)
        static_cast<MTLObject*>(field)->release();
    field = nullptr;
}

// Goes through the command queue, so it is null until EnsureLayer has succeeded and again after
// ReleaseBuffersMTL. The build steps use that null as their sign to make nothing.
MTLDevice* DeviceOf(TevraDisplaySurfaceMTL* surface)
{
    return surface->commandQueue != nullptr ? As<MTLCommandQueue>(surface->commandQueue)->device() : nullptr;
}

// The caller owns the returned reference and must expect null. Usage covers both rendering and
// sampling, because an off-screen target is first drawn into and later read when it is blitted to
// the drawable.
MTLTexture* NewTexture(MTLDevice* device, MTLTextureType type, uint64_t width, uint64_t height, unsigned format,
                       uint64_t samples, MTLStorageMode storage = MTLStorageModePrivate)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = static_cast<MTLPixelFormat>(format);
    descriptor.width = width;
    descriptor.height = height;
    descriptor.sampleCount = samples;
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    descriptor.storageMode = storage;
    return device->newTextureWithDescriptor(&descriptor);
}

// Falls back to 4, a count every Metal device supports: a request for 8 on a device without it
// gives 4. Colour and depth both take their count from here, so the two attachments agree. Callers
// ask only for counts above 1.
uint64_t SupportedSamples(MTLDevice* device, int samples)
{
    return device->supportsTextureSampleCount(static_cast<uint64_t>(samples)) ? static_cast<uint64_t>(samples) : 4;
}

bool PreservesFramebufferAlpha()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->preserveFramebufferAlpha;
}

// The record's layer, device and queues come with its first build.
void EnsureLayer(TevraDisplaySurfaceMTL* surface)
{
    // The queue marks the whole set as made. Later builds keep the same layer and queues and only
    // change the layer's settings.
    if (surface->commandQueue != nullptr)
        return;
    MTLDevice* device = static_cast<MTLDevice*>(ShellMetalDevice());
    // Nothing has been stored yet, so the next system build tries again.
    if (device == nullptr)
        return;
    CAMetalLayer* layer = new CAMetalLayer();
    layer->setDevice(device);
    // On the virtual clock a run is the same frame for frame however fast the machine is: a frame
    // waits for its drawable instead of being dropped because an earlier present finished late.
    layer->setAllowsNextDrawableTimeout(!NSRunLoop::mainRunLoop()->usesVirtualClock());
    surface->layer = layer;
    // Stored without a retain, which is why ReleaseBuffersMTL only nulls this field while it
    // releases the layer and both queues.
    surface->device = device;
    surface->commandQueue = device->newCommandQueue();
    surface->drawableCommandQueue = device->newCommandQueue();
}

// Runs again whenever the system size or format changes: the layer is kept and reconfigured, the
// proxies are replaced. With no device or a zero size it returns before touching either.
void BuildSystemBuffersMTL(TevraDisplaySurfaceBase* base)
{
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    EnsureLayer(surface);
    MTLDevice* device = DeviceOf(surface);
    if (device == nullptr || surface->systemWidth == 0 || surface->systemHeight == 0)
        return;
    const unsigned format = PickColorFormatMTL(surface);
    CAMetalLayer* layer = As<CAMetalLayer>(surface->layer);
    layer->setPresentsWithTransaction(false);
    layer->setDrawsAsynchronously(true);
    if (PreservesFramebufferAlpha())
    {
        // A layer marked opaque would ignore the alpha the engine leaves in the frame, so both the
        // flag and a fully transparent background are needed for content beneath to show through.
        layer->setOpaque(false);
        layer->setBackgroundColor(1, 1, 1, 0);
    }
    layer->setPixelFormat(static_cast<MTLPixelFormat>(format));
    layer->setFramebufferOnly(surface->framebufferOnly != 0);
    layer->setDrawableSize(surface->systemWidth, surface->systemHeight);
    surface->colorFormat = format;
    // Held to the end of the function, so the proxies are swapped under the layer's lock.
    std::lock_guard<std::mutex> lock(layer->objectLock());
    for (void*& proxy : surface->drawableProxyRT)
    {
        // The old proxy goes before the new one is made, so a failed allocation leaves the slot
        // null rather than holding a texture of the old size.
        ReleaseField(proxy);
        MTLTexture* texture = NewTexture(device, MTLTextureType2D, surface->systemWidth, surface->systemHeight, format, 1);
        if (texture == nullptr)
            continue;
        texture->setLabel("DrawableProxy");
        // A proxy fills the place of the drawable's texture until a drawable is taken, so its
        // contents are given up at once and must not be relied on.
        texture->setPurgeableState(MTLPurgeableStateEmpty);
        proxy = texture;
    }
}

void ReleaseTargetBuffersMTL(TevraDisplaySurfaceMTL* surface)
{
    ReleaseField(surface->targetColorRT);
    ReleaseField(surface->targetAAColorRT);
}

// Decides whether the engine renders off-screen. With a 1920x1080 system size, a 1280x720 target
// and 4 samples it makes a 1280x720 target and a 4-sample texture. At equal sizes with 1 sample it
// makes neither, and the frame goes straight to the drawable.
void BuildTargetBuffersMTL(TevraDisplaySurfaceBase* base)
{
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    // Released ahead of the checks, so a rebuild that needs no target leaves none behind from the
    // earlier settings.
    ReleaseTargetBuffersMTL(surface);
    MTLDevice* device = DeviceOf(surface);
    if (device == nullptr || surface->targetWidth == 0 || surface->targetHeight == 0)
        return;
    const unsigned format = PickColorFormatMTL(surface);
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight)
    {
        MTLTexture* target = NewTexture(device, MTLTextureType2D, surface->targetWidth, surface->targetHeight, format, 1);
        if (target != nullptr)
            target->setLabel("targetColorRT");
        surface->targetColorRT = target;
    }
    if (surface->sampleCount <= 1)
        return;
    MTLTexture* multisampled = NewTexture(device, MTLTextureType2DMultisample, surface->targetWidth, surface->targetHeight,
                                          format, SupportedSamples(device, surface->sampleCount));
    if (multisampled != nullptr)
        multisampled->setLabel("targetAAColorRT");
    surface->targetAAColorRT = multisampled;
    // With MSAA there is always a single-sampled target to resolve into.
    if (surface->targetColorRT == nullptr)
        surface->targetColorRT = NewTexture(device, MTLTextureType2D, surface->targetWidth, surface->targetHeight, format, 1);
}

// Both fields may name the same texture; each holds its own reference, so both releases are
// needed.
void ReleaseDepthBufferMTL(TevraDisplaySurfaceMTL* surface)
{
    ReleaseField(surface->depthTexture);
    ReleaseField(surface->stencilTexture);
}

void BuildDepthBufferMTL(TevraDisplaySurfaceBase* base)
{
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    ReleaseDepthBufferMTL(surface);
    MTLDevice* device = DeviceOf(surface);
    if (device == nullptr || surface->depthAndStencilDisabled || surface->targetWidth == 0 || surface->targetHeight == 0)
        return;
    const bool multisampled = surface->sampleCount > 1;
    // Size and sample count follow the colour target, as attachments of one render pass must
    // match. Memoryless storage keeps contents only within a pass, so such a depth buffer cannot
    // be loaded in a later one.
    MTLTexture* depth = NewTexture(device, multisampled ? MTLTextureType2DMultisample : MTLTextureType2D, surface->targetWidth,
                                   surface->targetHeight, MTLPixelFormatDepth32Float_Stencil8,
                                   multisampled ? SupportedSamples(device, surface->sampleCount) : 1,
                                   surface->depthMemoryless ? MTLStorageModeMemoryless : MTLStorageModePrivate);
    surface->depthTexture = depth;
    surface->depthFormat = MTLPixelFormatDepth32Float_Stencil8;
    if (depth != nullptr)
    {
        // One texture serves depth and stencil. The extra retain pays for the second release in
        // ReleaseDepthBufferMTL.
        depth->retain();
        surface->stencilTexture = depth;
    }
}

// The wrappers are the Metal device's surface records: the device reads their textures.
RenderSurfaceMetal* NewWrapper(bool color, uint32_t width, uint32_t height, int samples)
{
    // Zeroed memory leaves the members not set below at 0 or null. It comes from calloc, so
    // ReleaseEngineWrappersMTL must give it back with free, not delete.
    RenderSurfaceMetal* wrapper = static_cast<RenderSurfaceMetal*>(calloc(1, sizeof(RenderSurfaceMetal)));
    wrapper->width = wrapper->scaledWidth = static_cast<uint16_t>(width);
    wrapper->height = wrapper->scaledHeight = static_cast<uint16_t>(height);
    wrapper->depth = 1;
    // A record's sample count of 0 means no multisampling and becomes 1 here.
    wrapper->samples = static_cast<uint8_t>(samples > 1 ? samples : 1);
    wrapper->mipCount = 1;
    wrapper->dimension = 2;
    wrapper->colorSurface = color ? 1 : 0;
    wrapper->backBuffer = 1;
    return wrapper;
}

// Drops the wrappers only. The textures in the record's own fields stay until a rebuild or
// ReleaseBuffersMTL lets them go.
void ReleaseEngineWrappersMTL(TevraDisplaySurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    for (RenderSurfaceBase** wrapper : {&surface->engineColorBuffer, &surface->systemColorBuffer, &surface->engineDepthBuffer,
                                        &surface->systemDepthBuffer})
    {
        if (*wrapper != nullptr)
            ReleaseSurfaceTextures(*AsMetalSurface(*wrapper));
        free(*wrapper);
        *wrapper = nullptr;
    }
}

// Must run after every rebuild of the system, target or depth buffers, since the wrappers and
// systemColorTexture would otherwise still refer to the earlier textures.
void BuildEngineWrappersMTL(TevraDisplaySurfaceBase* base)
{
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    ReleaseEngineWrappersMTL(surface);
    surface->systemColorTexture = surface->drawableProxyRT[0];
    // The engine renders off-screen when the record has a target (its own rendering size, or
    // multisampled: the multisampled texture resolving into the target), else into the drawable.
    RenderSurfaceMetal* color = NewWrapper(true, surface->targetWidth, surface->targetHeight, surface->sampleCount);
    // With multisampling the first texture is rendered into and the second receives the resolve.
    // Without any target the wrapper gets no texture here.
    if (surface->targetAAColorRT != nullptr)
        SetDisplaySurfaceTexture(*color, As<MTLTexture>(surface->targetAAColorRT), As<MTLTexture>(surface->targetColorRT));
    else if (surface->targetColorRT != nullptr)
        SetDisplaySurfaceTexture(*color, As<MTLTexture>(surface->targetColorRT));
    surface->engineColorBuffer = color;
    RenderSurfaceMetal* depth = NewWrapper(false, surface->targetWidth, surface->targetHeight, surface->sampleCount);
    // The depth buffer is re-made with the target size; the wrapper follows it on every rebuild.
    SetDisplaySurfaceTexture(*depth, As<MTLTexture>(surface->depthTexture));
    depth->depthFormat = 2; // 24-bit depth with stencil
    surface->engineDepthBuffer = depth;
    // The system wrappers describe the screen itself: system size, one sample, and no texture
    // assigned here.
    surface->systemColorBuffer = NewWrapper(true, surface->systemWidth, surface->systemHeight, 1);
    surface->systemDepthBuffer = NewWrapper(false, surface->systemWidth, surface->systemHeight, 1);
}

// Leaves the record as it was before its first build, so a later system build starts again with a
// new layer and queues. The engine wrappers have their own release step.
void ReleaseBuffersMTL(TevraDisplaySurfaceBase* base)
{
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    ReleaseTargetBuffersMTL(surface);
    ReleaseDepthBufferMTL(surface);
    ReleaseField(surface->drawable);
    // A present buffer still waiting here is dropped without being committed.
    ReleaseField(surface->presentCommandBuffer);
    for (void*& proxy : surface->drawableProxyRT)
        ReleaseField(proxy);
    // This pointer is borrowed from a proxy or the drawable, both just released, so it is cleared
    // rather than released.
    surface->systemColorTexture = nullptr;
    if (surface->commandQueue != nullptr)
    {
        ReleaseField(surface->layer);
        ReleaseField(surface->commandQueue);
        ReleaseField(surface->drawableCommandQueue);
    }
    surface->device = nullptr;
}

void BeginFrameRenderingMTL(TevraDisplaySurfaceBase* base)
{
    if (base == nullptr)
        return;
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    ReleaseField(surface->drawable);
    // The texture of a dropped drawable must not stay in this borrowed pointer, so it returns to
    // the first proxy until NextDrawableTextureMTL sets it again.
    surface->systemColorTexture = surface->drawableProxyRT[0];
}

// Sends off what PresentMTL prepared for a secondary display. The main display leaves no buffer in
// the record, so for it only the drawable is dropped.
void EndFrameRenderingMTL(TevraDisplaySurfaceBase* base)
{
    if (base == nullptr)
        return;
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    if (surface->presentCommandBuffer != nullptr)
    {
        As<MTLCommandBuffer>(surface->presentCommandBuffer)->commit();
        ReleaseField(surface->presentCommandBuffer);
    }
    // Without this, the next request for a drawable would return the one already presented.
    ReleaseField(surface->drawable);
    surface->systemColorTexture = surface->drawableProxyRT[0];
}

// False when there is no display manager, in which case PresentMTL takes the secondary path.
bool IsMainDisplay(const TevraDisplaySurfaceBase* surface)
{
    const DisplayConnection* main = DisplayManager::HasInstance() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    return main != nullptr && main->surface() == surface;
}

// The first step of a display's present: an off-screen back buffer (its resolved target when
// multisampled) is drawn over the drawable, which this takes; the render delegate then hears
// that the main display's frame is resolved.
void ResolveForPresentMTL(TevraDisplaySurfaceMTL* surface)
{
    // Without a target the engine has drawn into the drawable itself, and there is nothing to
    // copy.
    if (surface->targetColorRT != nullptr && surface->engineColorBuffer != nullptr)
        if (GfxDeviceMetal* device = GetCurrentGfxDeviceMetal())
        {
            const RenderSurfaceMetal* color = AsMetalSurface(surface->engineColorBuffer);
            // A resolve texture is set only with multisampling; the multisampled texture itself is
            // not the one to blit.
            MTLTexture* source = color->resolveTexture != nullptr ? color->resolveTexture : color->mainTexture;
            device->BlitBackBufferToDrawable(source, NextDrawableTextureMTL(surface));
        }
    if (!IsMainDisplay(surface))
        return;
    TevraAppController* controller = TevraAppController::Get();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->GetRenderDelegate() : nullptr;
    if (delegate != nullptr && delegate->RespondsToRenderEvent(kRenderPluginFrameResolved))
        delegate->OnFrameResolved();
}

void PresentMTL(TevraDisplaySurfaceBase* base)
{
    TevraDisplaySurfaceMTL* surface = static_cast<TevraDisplaySurfaceMTL*>(base);
    ResolveForPresentMTL(surface);
    // Read after the resolve step, because the blit may be what first takes the drawable. It is
    // still null when nobody asked for one this frame or the layer had none, and then there is
    // nothing to present.
    CAMetalDrawable* drawable = As<CAMetalDrawable>(surface->drawable);
    if (drawable == nullptr)
        return;
    if (!IsMainDisplay(base))
    {
        // Secondary displays present on a command buffer of their own drawable queue.
        if (surface->drawableCommandQueue == nullptr || surface->presentCommandBuffer != nullptr)
            return;
        MTLCommandBuffer* buffer = As<MTLCommandQueue>(surface->drawableCommandQueue)->commandBuffer();
        // The buffer outlives this call: EndFrameRenderingMTL commits it and releases this
        // reference.
        buffer->retain();
        buffer->presentDrawable(drawable);
        surface->presentCommandBuffer = buffer;
        return;
    }
    // The main display's present joins the engine's current command buffer, after the blit, and is
    // not committed here.
    MTLCommandBuffer* buffer = TevraCurrentMTLCommandBuffer();
    if (buffer == nullptr)
        return;
    MTLDevice* device = DeviceOf(surface);
    if (device != nullptr && device->profile().osVersion >= 100300)
    {
        const int targetFPS = GetShellTargetFrameRate();
        // The second argument is one frame's length in seconds: a target of 60 gives about 0.0167,
        // while 0 or a negative target counts as 30 and gives about 0.0333.
        buffer->presentDrawable(drawable, 1.0 / (targetFPS > 0 ? targetFPS : 30));
    }
    else
        buffer->presentDrawable(drawable);
}

// True whatever the device, since SupportedSamples lowers a count the device lacks to 4 when the
// textures are made.
bool MSAASupportedMTL()
{
    return true;
}

// Entries are matched by position. Most share one signature, so two swapped entries would still
// compile; keep the order of the struct's members.
const DisplaySurfaceBuilders kMetalBuilders = {
    &MSAASupportedMTL,       &BuildSystemBuffersMTL, &BuildTargetBuffersMTL, &BuildDepthBufferMTL,
    &BuildEngineWrappersMTL, &ReleaseBuffersMTL,     &ReleaseEngineWrappersMTL, &PresentMTL,
    &BeginFrameRenderingMTL, &EndFrameRenderingMTL,
};

// The device reads the main record from its own thread: under the display lock, as frame steps do.
std::unique_lock<std::recursive_mutex> LockDisplays()
{
    // Without a manager the returned lock holds no mutex, so callers need no check of their own.
    return DisplayManager::HasInstance() ? DisplayManager::Instance()->lockDisplays() : std::unique_lock<std::recursive_mutex>();
}

// Call with the display lock held; the record is looked up afresh each time because the main
// display's record can be replaced.
TevraDisplaySurfaceMTL* MainRecord()
{
    if (!DisplayManager::HasInstance())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr ? main->surfaceMTL() : nullptr;
}

// Also matched by position, with several neighbours of the same type.
const MetalShellServices kShellMetalServices = {
    []() { return static_cast<MTLDevice*>(ShellMetalDevice()); },
    []() { return MTLFrameworkBundle::Load(); },
    []() { InstallHeapDescriptorFallbacks(); },
    []() {
        if (DisplayManager::HasInstance())
            if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
                main->initRendering();
    },
    []() -> MTLCommandQueue* {
        // The lock needs a name: an unnamed temporary would unlock at the end of this statement.
        // It covers the lookup only, and the pointer returned carries no added reference.
        auto lock = LockDisplays();
        TevraDisplaySurfaceMTL* record = MainRecord();
        return record != nullptr ? As<MTLCommandQueue>(record->commandQueue) : nullptr;
    },
    []() -> MTLCommandQueue* {
        auto lock = LockDisplays();
        TevraDisplaySurfaceMTL* record = MainRecord();
        return record != nullptr ? As<MTLCommandQueue>(record->drawableCommandQueue) : nullptr;
    },
    []() -> RenderSurfaceBase* {
        auto lock = LockDisplays();
        TevraDisplaySurfaceMTL* record = MainRecord();
        return record != nullptr ? record->engineColorBuffer : nullptr;
    },
    []() -> RenderSurfaceBase* {
        auto lock = LockDisplays();
        TevraDisplaySurfaceMTL* record = MainRecord();
        return record != nullptr ? record->engineDepthBuffer : nullptr;
    },
    []() {
        auto lock = LockDisplays();
        // No null check is needed here, as NextDrawableTextureMTL answers null for a missing
        // record.
        return NextDrawableTextureMTL(MainRecord());
    },
    []() {
        if (DisplayManager::HasInstance())
            DisplayManager::Instance()->startFrameRendering();
    },
    []() {
        if (DisplayManager::HasInstance())
            DisplayManager::Instance()->endFrameRendering();
    },
};
} // namespace

// The layer, proxies and targets each take their format from here at build time, so a change of
// srgbFormat needs both the system and the target buffers rebuilt to keep them alike.
unsigned PickColorFormatMTL(const TevraDisplaySurfaceMTL* surface)
{
    // This platform's screens have no wide gamut: the wide formats are never picked.
    const bool wideGamut = false;
    if (surface->wideColorGamut && wideGamut)
        return surface->srgbFormat ? MTLPixelFormatBGR10_XR_sRGB : MTLPixelFormatBGR10_XR;
    return surface->srgbFormat ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
}

// Takes at most one drawable per frame. The first call gets it from the layer and later calls
// return the same texture, until the begin or end step drops it.
MTLTexture* NextDrawableTextureMTL(TevraDisplaySurfaceMTL* surface)
{
    if (surface == nullptr || surface->layer == nullptr || surface->commandQueue == nullptr)
        return nullptr;
    if (surface->drawable == nullptr)
    {
        // The drawable comes back autoreleased. The pool drains at the end of this block, so the
        // retain must happen inside it for the record's reference to survive.
        NSAutoreleasePool pool;
        CAMetalDrawable* drawable = As<CAMetalLayer>(surface->layer)->nextDrawable();
        // The record keeps its proxy as system texture, and the next call asks the layer again.
        if (drawable == nullptr)
            return nullptr;
        drawable->retain();
        surface->drawable = drawable;
    }
    MTLTexture* texture = As<CAMetalDrawable>(surface->drawable)->texture();
    surface->systemColorTexture = texture;
    return texture;
}

void InstallHeapDescriptorFallbacks()
{
    const MTLClass* heapDescriptor = MTLFrameworkBundle::Load()->classNamed("MTLHeapDescriptor");
    if (heapDescriptor == nullptr)
        return;
    // Only setters the class lacks are added, so existing ones are not replaced.
    for (const char* selector : {"setStorageMode:", "setSize:"})
        if (!heapDescriptor->instancesRespondToSelector(selector))
            heapDescriptor->addMethod(selector);
}

const DisplaySurfaceBuilders& GetMetalDisplaySurfaceBuilders()
{
    return kMetalBuilders;
}

const MetalShellServices& GetShellMetalServices()
{
    return kShellMetalServices;
}
