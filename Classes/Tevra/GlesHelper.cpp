#include "Classes/Tevra/GlesHelper.h"
#include <algorithm>
#include <cstdlib>
#include "Classes/GLESEngineEntries.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/TevraAppController.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSLog.h"
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

namespace
{
const char kSource[] = "Classes/Tevra/GlesHelper";

struct RenderingFlagsGLES
{
    bool discard = false;
    bool msaa = false;
    bool packedDepthStencil = false;
    int api = kTevraRenderingAPINone;
    GLEntryPointsGLES gl;
};

RenderingFlagsGLES& Flags()
{
    static RenderingFlagsGLES s_Flags;
    return s_Flags;
}

const GLEntryPointsGLES& GL()
{
    return Flags().gl;
}

bool IsES3()
{
    return Flags().api == kTevraRenderingAPIOpenGLES3;
}

bool IsGLESRecord(const TevraDisplaySurfaceBase* surface)
{
    return surface != nullptr &&
           (surface->api == kTevraRenderingAPIOpenGLES2 || surface->api == kTevraRenderingAPIOpenGLES3);
}

EAGLContext* ContextOf(const TevraDisplaySurfaceGLES* surface)
{
    return static_cast<EAGLContext*>(surface->context);
}

// The GL functions exist once InitRenderingGLES ran; before, the steps do nothing.
bool HasGL()
{
    return GL().glGenRenderbuffers != nullptr;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0)
        return;
    GL().glDeleteRenderbuffers(1, &name);
    name = 0;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (name == 0)
        return;
    GL().glDeleteFramebuffers(1, &name);
    name = 0;
}

// Multisampled storage of the bound renderbuffer: the core call on OpenGL ES 3; on OpenGL ES 2
// the multisample extension's call, made only when the discard flag is set (as the platform's
// own code does: the discard flag, not the MSAA flag).
void MultisampledStorage(int samples, GLenum format, uint32_t width, uint32_t height)
{
    if (IsES3())
    {
        GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(width), GLsizei(height));
        return;
    }
    if (Flags().discard && GL().glRenderbufferStorageMultisample != nullptr)
        GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, GLsizei(width), GLsizei(height));
}

// Invalidate on OpenGL ES 3, the discard extension on OpenGL ES 2 (the loader puts its function
// in the same member).
void DiscardAttachments(GLenum target, int count, const GLenum* attachments)
{
    if (GL().glInvalidateFramebuffer != nullptr)
        GL().glInvalidateFramebuffer(target, count, attachments);
}

GLenum DrawTarget()
{
    return IsES3() ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
}

GLenum ReadTarget()
{
    return IsES3() ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

// The builders' table entries take the base record.
TevraDisplaySurfaceGLES* AsGLES(TevraDisplaySurfaceBase* surface)
{
    return IsGLESRecord(surface) ? static_cast<TevraDisplaySurfaceGLES*>(surface) : nullptr;
}

bool MSAASupportedStep()
{
    return IsMSAASupportedGLES();
}
void BuildSystemStep(TevraDisplaySurfaceBase* surface)
{
    if (TevraDisplaySurfaceGLES* gles = AsGLES(surface))
        BuildSystemBuffersGLES(gles);
}
void BuildTargetStep(TevraDisplaySurfaceBase* surface)
{
    if (TevraDisplaySurfaceGLES* gles = AsGLES(surface))
        BuildTargetBuffersGLES(gles);
}
void BuildDepthStep(TevraDisplaySurfaceBase* surface)
{
    if (TevraDisplaySurfaceGLES* gles = AsGLES(surface))
        BuildDepthBufferGLES(gles);
}
void BuildWrappersStep(TevraDisplaySurfaceBase* surface)
{
    if (TevraDisplaySurfaceGLES* gles = AsGLES(surface))
        BuildEngineWrappersGLES(gles);
}
void ReleaseWrappersStep(TevraDisplaySurfaceBase* surface)
{
    if (TevraDisplaySurfaceGLES* gles = AsGLES(surface))
        ReleaseEngineWrappersGLES(gles);
}

// The device's thread-ownership bracket around the wrapper steps: when the device's context is
// held elsewhere (the render thread of a threaded mode), the calling thread takes the device for
// the scope's life; when it is current here already, nothing moves.
class DeviceOwnershipScope
{
public:
    DeviceOwnershipScope()
    {
        if (GetRunningDeviceGLES() == nullptr || GetMainGLContext() == nullptr || !IsGfxDevice() ||
            EAGLContext::GetCurrentContext() == GetMainGLContext())
            return;
        GetGfxDevice().AcquireThreadOwnership();
        m_Acquired = true;
    }
    ~DeviceOwnershipScope()
    {
        if (m_Acquired)
            GetGfxDevice().ReleaseThreadOwnership();
    }
    DeviceOwnershipScope(const DeviceOwnershipScope&) = delete;
    DeviceOwnershipScope& operator=(const DeviceOwnershipScope&) = delete;

private:
    bool m_Acquired = false;
};

// The running device, when its context is current on the calling thread (the thread that owns
// the device, or the main thread inside the device's ownership bracket).
GfxDeviceGLES* DeviceWithContext()
{
    GfxDeviceGLES* device = GetRunningDeviceGLES();
    if (device == nullptr || GetMainGLContext() == nullptr || EAGLContext::GetCurrentContext() != GetMainGLContext())
        return nullptr;
    return device;
}

// Forgets a wrapper: its GL objects are the record's and go with the record's buffers, so the
// device drops every framebuffer and reference it made over them (their names are reused by the
// next buffers) and leaves the objects alone. A wrapped texture's ID goes back to the device.
void ForgetWrapper(GfxDeviceGLES* device, RenderSurfaceBase*& wrapper)
{
    if (wrapper == nullptr)
        return;
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(wrapper);
    const TextureID id = gles->textureID;
    if (device != nullptr)
        device->GetFramebuffers().ForgetWrappedSurface(gles);
    else
    {
        if (id != 0)
            TextureIdMapGLES::Remove(id);
        if (gles->refCount != nullptr)
            TEVRA_FREE(kMemGfxDevice, gles->refCount);
    }
    if (id != 0 && device != nullptr)
        device->FreeTextureID(id);
    TEVRA_DELETE(gles, kMemGfxDevice);
    wrapper = nullptr;
}

// A wrapper of one of the record's colour buffers: a renderbuffer, or the target texture (under
// a texture ID of the device's, naming the record's GL texture).
RenderSurfaceGLES* WrapColorGLES(GfxDeviceGLES& device, const SurfaceSizeGLES& size, uint32_t renderbuffer,
                                 uint32_t texture, GLenum format)
{
    ApiGLES& api = device.GetApi();
    if (texture == 0)
        return RegisterPlatformSurfaceGLES(api, nullptr, true, 2, 0, renderbuffer, format, 0, &size);
    const TextureID id = device.AllocTextureID();
    RenderSurfaceGLES* color = RegisterPlatformSurfaceGLES(api, nullptr, true, 2, id, 0, format, 0, &size);
    SetSurfaceTextureNameGLES(color, texture, id);
    return color;
}

// The depth wrapper: the record's depth renderbuffer, or one standing for a missing one.
RenderSurfaceGLES* WrapDepthGLES(GfxDeviceGLES& device, const SurfaceSizeGLES& size, uint32_t renderbuffer,
                                 GLenum format)
{
    const bool hasDepth = renderbuffer != 0;
    RenderSurfaceGLES* depth = RegisterPlatformSurfaceGLES(device.GetApi(), nullptr, false, 2, 0, renderbuffer,
                                                           hasDepth ? format : 0,
                                                           hasDepth ? 0u : uint32_t(kSurfaceGLESProxy), &size);
    if (hasDepth && IsPackedDepthStencilSupportedGLES())
        depth->stencilRenderbuffer = renderbuffer;
    return depth;
}
void ReleaseStep(TevraDisplaySurfaceBase* surface)
{
    TevraDisplaySurfaceGLES* gles = AsGLES(surface);
    if (gles == nullptr)
        return;
    // Connection teardown order: system, target, depth.
    ReleaseSystemBuffersGLES(gles);
    ReleaseTargetBuffersGLES(gles);
    ReleaseDepthBufferGLES(gles);
}
void PresentStep(TevraDisplaySurfaceBase* surface)
{
    if (TevraDisplaySurfaceGLES* gles = AsGLES(surface))
    {
        PreparePresentGLES(gles);
        PresentRenderbufferGLES(gles);
    }
}
// Frame start and end are empty for OpenGL ES.
void NoFrameStep(TevraDisplaySurfaceBase*) {}

const DisplaySurfaceBuilders kGLESBuilders = {
    &MSAASupportedStep, &BuildSystemStep,     &BuildTargetStep, &BuildDepthStep, &BuildWrappersStep,
    &ReleaseStep,       &ReleaseWrappersStep, &PresentStep,     &NoFrameStep,    &NoFrameStep,
};
} // namespace

EAGLContext* CreateSharedGLESContext(EAGLContext* context)
{
    // Without a context there is no API to make one for on this platform.
    if (context == nullptr)
        return nullptr;
    return EAGLContext::Create(context->GetAPI(), context);
}

void ShellMakeCurrentGLES(EAGLContext* context)
{
    EAGLContext::SetCurrentContext(context);
}

EAGLContext* ShellCurrentContextGLES()
{
    return EAGLContext::GetCurrentContext();
}

GLESContextScope::GLESContextScope(EAGLContext* context)
{
    Enter(context);
}

GLESContextScope::GLESContextScope(const TevraDisplaySurfaceBase* surface)
{
    if (!IsGLESRecord(surface))
        return;
    Enter(ContextOf(static_cast<const TevraDisplaySurfaceGLES*>(surface)));
}

void GLESContextScope::Enter(EAGLContext* context)
{
    m_Entered = true;
    m_Previous = EAGLContext::GetCurrentContext();
    m_Target = context;
    if (m_Target == m_Previous)
        return;
    EAGLContext::SetCurrentContext(m_Target);
    TevraGLContextMadeCurrent(m_Target);
}

GLESContextScope::~GLESContextScope()
{
    if (!m_Entered || m_Target == m_Previous)
        return;
    if (!EAGLContext::SetCurrentContext(m_Previous))
    {
        NSLog("GLESContextScope: the previous context could not be made current again");
        abort();
    }
    if (m_Previous != nullptr)
        TevraGLContextMadeCurrent(m_Previous);
}

void InitRenderingGLES()
{
    const int api = TevraSelectedRenderingAPI();
    NS_ASSERT(api == kTevraRenderingAPIOpenGLES2 || api == kTevraRenderingAPIOpenGLES3,
              "api == apiOpenGLES2 || api == apiOpenGLES3", kSource, 44);
    RenderingFlagsGLES& flags = Flags();
    DisplayConnection* main = DisplayManager::HasInstance() ? DisplayManager::Instance()->mainDisplay() : nullptr;
    GLESContextScope scope(main != nullptr ? main->surface() : nullptr);
    flags.api = api;
    if (api == kTevraRenderingAPIOpenGLES3)
    {
        flags.discard = true;
        flags.msaa = true;
        flags.packedDepthStencil = true;
    }
    else
    {
        flags.discard = TevraGLHasExtension("GL_EXT_discard_framebuffer");
        flags.msaa = TevraGLHasExtension("GL_APPLE_framebuffer_multisample");
        flags.packedDepthStencil = TevraGLHasExtension("GL_OES_packed_depth_stencil");
    }
    flags.gl = GLEntryPointsGLES();
    LoadGLEntryPoints(flags.gl, api == kTevraRenderingAPIOpenGLES3 ? kGLES30 : kGLES20);
}

bool IsDiscardSupportedGLES()
{
    return Flags().discard;
}

bool IsMSAASupportedGLES()
{
    return Flags().msaa;
}

bool IsPackedDepthStencilSupportedGLES()
{
    return Flags().packedDepthStencil;
}

void ResetRenderingGLES()
{
    Flags() = RenderingFlagsGLES();
}

const GLEntryPointsGLES& ShellGLES()
{
    return GL();
}

void BindShellFramebufferGLES(int slot, uint32_t framebuffer)
{
    if (GL().glBindFramebuffer == nullptr || EAGLContext::GetCurrentContext() == nullptr)
        return;
    if (slot == kFramebufferDrawGLES)
        GL().glBindFramebuffer(DrawTarget(), framebuffer);
    else if (slot == kFramebufferReadGLES)
        GL().glBindFramebuffer(ReadTarget(), framebuffer);
}

void BuildSystemBuffersGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    ReleaseSystemBuffersGLES(surface);
    // The view's drawable: RGBA8, not retained. Headless there is no layer to take the storage
    // from, so the renderbuffer gets storage of the view's pixel size.
    surface->colorFormat = GL_RGBA8;
    GL().glGenRenderbuffers(1, &surface->systemColorRenderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(surface->systemWidth),
                               GLsizei(surface->systemHeight));
    GL().glGenFramebuffers(1, &surface->systemFramebuffer);
    TevraGLBindFramebuffer(kFramebufferDrawGLES, surface->systemFramebuffer);
    GL().glFramebufferRenderbuffer(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   surface->systemColorRenderbuffer);
}

void ReleaseSystemBuffersGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    GL().glBindRenderbuffer(GL_RENDERBUFFER, 0);
    TevraGLBindFramebuffer(kFramebufferDrawGLES, 0);
    // The storage is the record's own here: deleting the renderbuffer frees it.
    DeleteRenderbuffer(surface->systemColorRenderbuffer);
    // The depth buffer hangs on the system framebuffer when there is no other.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0)
        DeleteRenderbuffer(surface->depthRenderbuffer);
    DeleteFramebuffer(surface->systemFramebuffer);
}

void BuildTargetBuffersGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    ReleaseTargetBuffersGLES(surface);
    const bool sizesDiffer =
        surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight;
    if (sizesDiffer || surface->useTextureCache)
    {
        // No video texture cache on this platform: the target is an ordinary texture with its
        // own storage, as when the cache cannot be made.
        surface->textureCache = nullptr;
        GL().glGenTextures(1, &surface->targetColorRT);
        GLint previous = 0;
        GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GL().glBindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->targetWidth), GLsizei(surface->targetHeight), 0,
                          GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GL().glGenFramebuffers(1, &surface->targetFramebuffer);
        TevraGLBindFramebuffer(kFramebufferDrawGLES, surface->targetFramebuffer);
        GL().glFramebufferTexture2D(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0);
        GL().glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    if (IsMSAASupportedGLES() && surface->sampleCount > 1)
    {
        GL().glGenRenderbuffers(1, &surface->msaaColorRenderbuffer);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
        GL().glGenFramebuffers(1, &surface->msaaFramebuffer);
        TevraGLBindFramebuffer(kFramebufferDrawGLES, surface->msaaFramebuffer);
        MultisampledStorage(surface->sampleCount, surface->colorFormat, surface->targetWidth, surface->targetHeight);
        GL().glFramebufferRenderbuffer(DrawTarget(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       surface->msaaColorRenderbuffer);
    }
}

void ReleaseTargetBuffersGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    if (surface->targetColorRT != 0 && surface->textureCache == nullptr)
    {
        GL().glDeleteTextures(1, &surface->targetColorRT);
        TevraGLInvalidateTextureUnit(surface->targetColorRT);
    }
    surface->targetColorRT = 0;
    TevraGLBindFramebuffer(kFramebufferDrawGLES, 0);
    TevraGLBindFramebuffer(kFramebufferReadGLES, 0);
    // No cache objects are ever made here; the fields are cleared all the same.
    surface->textureCacheTexture = nullptr;
    surface->pixelBuffer = nullptr;
    surface->textureCache = nullptr;
    DeleteFramebuffer(surface->targetFramebuffer);
    DeleteRenderbuffer(surface->msaaColorRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

void BuildDepthBufferGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    ReleaseDepthBufferGLES(surface);
    if (surface->depthAndStencilDisabled)
        return;
    const bool packed = IsPackedDepthStencilSupportedGLES();
    surface->depthFormat = packed ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    GL().glGenRenderbuffers(1, &surface->depthRenderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer);
    if (!IsMSAASupportedGLES() || surface->sampleCount <= 1)
        GL().glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetWidth),
                                   GLsizei(surface->targetHeight));
    else
        MultisampledStorage(surface->sampleCount, surface->depthFormat, surface->targetWidth, surface->targetHeight);
    const uint32_t innermost = surface->msaaFramebuffer != 0     ? surface->msaaFramebuffer
                               : surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                 : surface->systemFramebuffer;
    TevraGLBindFramebuffer(kFramebufferDrawGLES, innermost);
    GL().glFramebufferRenderbuffer(DrawTarget(), GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer);
    if (packed)
        GL().glFramebufferRenderbuffer(DrawTarget(), GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       surface->depthRenderbuffer);
}

void ReleaseDepthBufferGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

void BuildEngineWrappersGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    DeviceOwnershipScope ownership;
    GfxDeviceGLES* device = DeviceWithContext();
    if (device == nullptr)
        return;
    ReleaseEngineWrappersGLES(surface);
    if (surface->systemColorRenderbuffer == 0)
        return;
    SurfaceSizeGLES target;
    target.width = int(surface->targetWidth);
    target.height = int(surface->targetHeight);
    target.samples = std::max(1, surface->sampleCount);
    target.backBuffer = true;
    SurfaceSizeGLES system;
    system.width = int(surface->systemWidth);
    system.height = int(surface->systemHeight);
    system.samples = 1;
    system.backBuffer = true;
    // The engine draws into the innermost buffer: the multisampled one, else the off-screen
    // target, else the view itself.
    const bool msaa = surface->msaaFramebuffer != 0;
    const bool offscreen = surface->targetFramebuffer != 0;
    RenderSurfaceGLES* color =
        msaa        ? WrapColorGLES(*device, target, surface->msaaColorRenderbuffer, 0, surface->colorFormat)
        : offscreen ? WrapColorGLES(*device, target, 0, surface->targetColorRT, GL_RGBA8)
                    : WrapColorGLES(*device, system, surface->systemColorRenderbuffer, 0, surface->colorFormat);
    RenderSurfaceGLES* depth = WrapDepthGLES(*device, msaa || offscreen ? target : system, surface->depthRenderbuffer,
                                             surface->depthFormat);
    surface->engineColorBuffer = color;
    surface->engineDepthBuffer = depth;
    device->UsePlatformBackBuffer(color, depth);
    if (!msaa && !offscreen)
        return;
    // The view the engine's buffers are presented into, and (multisampled with a target) the
    // target the samples resolve into, which present draws into the view.
    RenderSurfaceGLES* view = WrapColorGLES(*device, system, surface->systemColorRenderbuffer, 0, surface->colorFormat);
    RenderSurfaceGLES* viewDepth = WrapDepthGLES(*device, system, 0, 0);
    surface->systemColorBuffer = view;
    surface->systemDepthBuffer = viewDepth;
    if (msaa && offscreen)
        surface->resolvedColorBuffer = WrapColorGLES(*device, target, 0, surface->targetColorRT, GL_RGBA8);
    device->SetPlatformViewGLES(view, viewDepth, TevraPreserveAlphaSetting() != 0);
}

void ReleaseEngineWrappersGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || (surface->engineColorBuffer == nullptr && surface->engineDepthBuffer == nullptr &&
                               surface->systemColorBuffer == nullptr && surface->systemDepthBuffer == nullptr &&
                               surface->resolvedColorBuffer == nullptr))
        return;
    DeviceOwnershipScope ownership;
    GfxDeviceGLES* device = DeviceWithContext();
    // The device's own back buffer takes the wrappers' place before they go.
    if (device != nullptr)
        device->UsePlatformBackBuffer(nullptr, nullptr);
    ForgetWrapper(device, surface->engineColorBuffer);
    ForgetWrapper(device, surface->systemColorBuffer);
    ForgetWrapper(device, surface->engineDepthBuffer);
    ForgetWrapper(device, surface->systemDepthBuffer);
    ForgetWrapper(device, surface->resolvedColorBuffer);
}

void PreparePresentGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || !HasGL())
        return;
    const uint32_t resolveInto = surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer;
    {
        GLESContextScope scope(ContextOf(surface));
        if (IsMSAASupportedGLES() && surface->sampleCount > 1 && surface->msaaFramebuffer != 0)
        {
            TevraGLBindFramebuffer(kFramebufferReadGLES, surface->msaaFramebuffer);
            TevraGLBindFramebuffer(kFramebufferDrawGLES, resolveInto);
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            DiscardAttachments(ReadTarget(), 2, depthStencil);
            if (IsES3())
            {
                const GLint width = GLint(surface->targetWidth);
                const GLint height = GLint(surface->targetHeight);
                GL().glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            else if (GL().glResolveMultisampleFramebufferAPPLE != nullptr)
                GL().glResolveMultisampleFramebufferAPPLE();
            // The device's context reads the resolved colour next.
            GL().glFlush();
        }
        // A pending screen capture is taken by the engine's render-surface glue, which reads the
        // resolved buffer; it comes with the engine wrappers.
    }
    TevraAppController* controller = TevraAppController::Get();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->GetRenderDelegate() : nullptr;
    if (delegate != nullptr && delegate->RespondsToRenderEvent(kRenderPluginFrameResolved))
        delegate->OnFrameResolved();
    // The off-screen target is drawn into the on-screen buffers by the device, in its own context
    // (current on the thread that presents).
    if (surface->targetColorRT != 0)
    {
        NS_ASSERT(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0,
                  "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", kSource, 335);
        const RenderSurfaceBase* source =
            surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer : surface->engineColorBuffer;
        GfxDeviceGLES* device = DeviceWithContext();
        if (device != nullptr && source != nullptr)
            device->BlitIntoPlatformViewGLES(*static_cast<const RenderSurfaceGLES*>(source));
    }
    if (IsDiscardSupportedGLES())
    {
        GLESContextScope scope(ContextOf(surface));
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer != 0)
            DiscardAttachments(ReadTarget(), 3, all);
        if (surface->targetFramebuffer != 0)
        {
            TevraGLBindFramebuffer(kFramebufferDrawGLES, surface->targetFramebuffer);
            DiscardAttachments(DrawTarget(), 3, all);
        }
        TevraGLBindFramebuffer(kFramebufferDrawGLES, surface->systemFramebuffer);
        DiscardAttachments(DrawTarget(), 2, all + 1);
    }
}

void PresentRenderbufferGLES(TevraDisplaySurfaceGLES* surface)
{
    if (surface == nullptr || surface->context == nullptr || surface->systemColorRenderbuffer == 0 || !HasGL())
        return;
    GLESContextScope scope(ContextOf(surface));
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    // Nothing is shown headless: the frame's work is handed to the driver.
    GL().glFlush();
}

const DisplaySurfaceBuilders& GetGLESDisplaySurfaceBuilders()
{
    return kGLESBuilders;
}
