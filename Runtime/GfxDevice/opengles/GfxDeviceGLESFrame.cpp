// The OpenGL ES device's frame cycle, its context hand-over between threads, render targets,
// surfaces, resolves, pixel reads and GPU fences.
#include <algorithm>
#include <cstring>
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include <vector>
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
RectGLES ToRect(const Rectf& r)
{
    return RectGLES{int(r.x), int(r.y), int(r.width), int(r.height)};
}

// Decides whether a requested setup would change anything. Load and store actions count as part of
// the setup, because the same surfaces with another load action still begin differently.
bool SameSetup(const GfxRenderTargetSetup& a, const GfxRenderTargetSetup& b)
{
    // Whether both setups have a depth surface is settled here, so the later depth comparison only
    // has to look at the case where both are set.
    if (a.colorCount != b.colorCount || (a.depth != nullptr) != (b.depth != nullptr) || a.mipLevel != b.mipLevel)
        return false;
    // The second bound keeps the loop inside the fixed colour arrays even if colorCount is larger
    // than they are.
    for (uint32_t i = 0; i < a.colorCount && i < kMaxColorRenderTargets; ++i)
        if (a.color[i] != b.color[i] || a.colorLoadAction[i] != b.colorLoadAction[i] ||
            a.colorStoreAction[i] != b.colorStoreAction[i])
            return false;
    if (a.depth != nullptr && (a.depth != b.depth || a.cubeFace != b.cubeFace || a.depthSlice != b.depthSlice))
        return false;
    return a.cubeFace == b.cubeFace && a.depthSlice == b.depthSlice && a.flags == b.flags &&
           a.depthLoadAction == b.depthLoadAction && a.depthStoreAction == b.depthStoreAction;
}

// Maps the engine's depth format number to a graphics format: 0 gives no format, 1 gives 16-bit
// depth, and any other value, negative ones included, gives 24-bit depth with 8-bit stencil.
GraphicsFormat GraphicsFormatOfDepthFormat(int depthFormat)
{
    switch (depthFormat)
    {
        case 0: return kFormatNone;
        case 1: return kFormatD16_UNorm;
        default: return kFormatD24_UNorm_S8_UInt;
    }
}
} // namespace

// ---- back buffer ---------------------------------------------------------------------------

void GfxDeviceGLES::CreateOwnBackBuffer()
{
    // Assigning a fresh record first wipes whatever an earlier back buffer left in the member,
    // since the same two records are reused each time the back buffer is made again.
    auto init = [this](RenderSurfaceGLES& surface, bool color)
    {
        surface = RenderSurfaceGLES();
        // The narrowing to 16 bits loses nothing for sizes that came through SetBackBufferSize,
        // which accepts at most 16384.
        surface.width = surface.scaledWidth = uint16_t(m_BackBufferWidth);
        surface.height = surface.scaledHeight = uint16_t(m_BackBufferHeight);
        surface.depth = 1;
        surface.samples = 1;
        surface.mipCount = 1;
        surface.dimension = 2;
        surface.colorSurface = color ? 1 : 0;
    };
    init(m_OwnColor, true);
    init(m_OwnDepth, false);
    CreateColorSurfaceGLES(m_Api, m_OwnColor, kFormatRGBA8_UNorm);
    CreateDepthSurfaceGLES(m_Api, m_OwnDepth, kFormatD24_UNorm_S8_UInt);
    m_HasOwnBackBuffer = true;
    // Both the framebuffer manager and the base device keep their own idea of the back buffer, so
    // the two have to be told together; SetBackBufferColorDepthSurface does the same for surfaces
    // handed in from outside.
    GetFramebuffers().SetBackBufferColorDepthSurface(&m_OwnColor, &m_OwnDepth);
    GfxDevice::SetBackBufferColorDepthSurface(&m_OwnColor, &m_OwnDepth);
    m_Viewport = Rectf(0.0f, 0.0f, float(m_BackBufferWidth), float(m_BackBufferHeight));
}

// Can be called at any time, as it does nothing when the device has no back buffer of its own. It
// leaves the registered back buffer pointers as they are, so a caller has to register a
// replacement, as UsePlatformBackBuffer and SetBackBufferSize do.
void GfxDeviceGLES::DestroyOwnBackBuffer()
{
    if (!m_HasOwnBackBuffer)
        return;
    m_HasOwnBackBuffer = false;
    GetFramebuffers().DestroySurface(&m_OwnColor);
    GetFramebuffers().DestroySurface(&m_OwnDepth);
}

void GfxDeviceGLES::SetBackBufferSize(int width, int height)
{
    FAIL_IF(width <= 0 || height <= 0 || width > 16384 || height > 16384,
            "OpenGL ES: a back buffer of %d x %d is refused", width, height);
    // An unchanged size returns early only while the device owns its back buffer. Otherwise the
    // code goes on, stores the size and stops at the next check.
    if (width == m_BackBufferWidth && height == m_BackBufferHeight && m_HasOwnBackBuffer)
        return;
    m_BackBufferWidth = width;
    m_BackBufferHeight = height;
    // While the platform supplies the back buffer, the size is only remembered.
    // CreateOwnBackBuffer uses it if the device later goes back to its own surfaces.
    if (!m_HasOwnBackBuffer)
        return;
    DestroyOwnBackBuffer();
    CreateOwnBackBuffer();
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GetFramebuffers().SetBackBufferColorDepthSurface(static_cast<RenderSurfaceGLES*>(color),
                                                     static_cast<RenderSurfaceGLES*>(depth));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

void GfxDeviceGLES::UsePlatformBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    // The two surfaces are accepted only as a pair. If either is null the device forgets the
    // on-screen view as well and draws into its own back buffer, which is created here unless it
    // already exists.
    if (color == nullptr || depth == nullptr)
    {
        m_ViewColor = m_ViewDepth = nullptr;
        if (!m_HasOwnBackBuffer)
            CreateOwnBackBuffer();
        return;
    }
    // The new back buffer first, so the framebuffer manager never falls back to a destroyed one.
    SetBackBufferColorDepthSurface(color, depth);
    m_Viewport = Rectf(0.0f, 0.0f, float(color->width), float(color->height));
    DestroyOwnBackBuffer();
}

void GfxDeviceGLES::SetPlatformViewGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, bool keepAlpha)
{
    // The view is stored as a pair or not at all: a colour surface without depth leaves both
    // members null. That is why the other methods test m_ViewColor alone before using both.
    m_ViewColor = color != nullptr && depth != nullptr ? color : nullptr;
    m_ViewDepth = m_ViewColor != nullptr ? depth : nullptr;
    m_ViewKeepsAlpha = keepAlpha;
}

// Draws the source's texture over the whole on-screen view with a small blit program, then puts
// back the draw framebuffer, viewport and scissor test it changed. It returns false without
// drawing when there is no view, the source has no texture or size, or the program cannot be set
// up.
bool GfxDeviceGLES::BlitIntoPlatformViewGLES(const RenderSurfaceGLES& source)
{
    const bool keepAlpha = m_ViewKeepsAlpha;
    FAIL_IF_V(m_ViewColor == nullptr, false, "OpenGL ES: there is no on-screen view to draw the target into");
    FAIL_IF_V(source.textureID == 0 || source.width == 0 || source.height == 0, false,
              "OpenGL ES: the surface drawn into the view has no texture");
    FrameBufferGLES& framebuffers = GetFramebuffers();
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, m_ViewColor, m_ViewDepth);
    const ContextObjectGLES view = framebuffers.GetFramebuffer(setup);
    const ContextObjectGLES draw = m_Api.GetFramebufferBinding(0);
    // There are two blit programs, index 0 for a view whose alpha is not kept and index 1 for one
    // whose alpha is, and the same number is passed on to Init.
    BlitProgramGLES& blit = m_ViewBlit[keepAlpha ? 1 : 0];
    // Init comes before the view is bound and before viewport or scissor are touched, so this
    // early return has none of them to restore.
    if (!blit.Init(m_Api, m_State, keepAlpha ? 1 : 0, false))
        return false;
    m_Api.BindFramebuffer(0, view);
    // The whole source over the whole view: the region is the source, the viewport the view.
    GLint viewport[4] = {};
    m_Api.gl.glGetIntegerv(GL_VIEWPORT, viewport);
    // The scissor test limits both clears and draws in OpenGL ES. Left on, it would confine the
    // blit to the engine's last scissor rectangle and leave the rest of the view with old
    // contents.
    const bool scissoring = m_Api.IsEnabled(kCapScissorTest);
    if (scissoring)
        m_Api.Disable(kCapScissorTest);
    m_Api.gl.glViewport(0, 0, m_ViewColor->width, m_ViewColor->height);
    // Every channel is cleared whatever the engine's last colour mask was.
    m_Api.gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_Api.Clear(GL_COLOR_BUFFER_BIT, transparent, false, 1.0f, 0);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const bool drawn = blit.Draw(m_Api, m_State, source.textureID, whole);
    m_Api.gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissoring)
        m_Api.Enable(kCapScissorTest);
    m_Api.BindFramebuffer(0, draw);
    // The blit's states are the device's now: what the engine set is applied again at its next
    // draw.
    m_State.Invalidate();
    return drawn;
}

// ---- frame ---------------------------------------------------------------------------------

void GfxDeviceGLES::BeginFrame()
{
    // BeginFrame and EndFrame bracket the inside-frame flag, and both mark the frame state dirty
    // so that nothing is assumed to carry over from one frame to the next.
    SetInsideFrame(true);
    m_Frame.stateDirty = true;
    GetFramebuffers().BeginFrame();
    // Taken after the framebuffer manager has begun its frame, so the proxy flags describe the
    // setup that is pending at that point and not the one from before.
    UpdateProxySurfaces(GetFramebuffers().GetPendingSetup());
}

void GfxDeviceGLES::EndFrame()
{
    GetFramebuffers().DiscardBackBufferDepthStencil(true);
    // Moves the data buffer pool on to its next frame. GPU fences take their handles from that
    // frame counter, so this call also separates the fences of one frame from those of the next.
    DataBuffersGLES::Get().AdvanceFrame();
    SetInsideFrame(false);
    m_Frame.stateDirty = true;
}

void GfxDeviceGLES::PresentFrame()
{
    ++m_PresentedFrames;
    // The shell's contexts see this context's work only once it is flushed.
    if (m_ViewColor != nullptr)
        m_Api.gl.glFlush();
    // The shell presents its displays: multisampled colour resolved, an off-screen target drawn
    // into the view, contents no longer needed discarded.
    PresentWithStats(m_PresentedFrames, m_PresentedFrames);
    // Frames somebody wants to see (the player's PNG frames) are read back; others cost nothing.
    if (IsPresentedFrameWantedGLES())
    {
        // What is shown, read bottom row first, handed over top row first: the on-screen view
        // when the back buffer is an off-screen one, else the back buffer.
        FrameBufferGLES& framebuffers = GetFramebuffers();
        // The surface that gives the size and the framebuffer that is read must be the same
        // target, so both choices hang on the same test of m_ViewColor.
        const RenderSurfaceGLES& color = m_ViewColor != nullptr ? *m_ViewColor : framebuffers.GetDefaultColorSurface();
        ContextObjectGLES shown = framebuffers.GetDefaultFramebuffer();
        if (m_ViewColor != nullptr)
        {
            GfxRenderTargetSetup setup;
            FrameBufferGLES::InitSetup(setup, m_ViewColor, m_ViewDepth);
            shown = framebuffers.GetFramebuffer(setup);
        }
        const int width = color.width, height = color.height;
        if (width > 0 && height > 0)
        {
            // The cast on the first factor makes the whole product size_t. A 1920 x 1080 frame
            // needs 8,294,400 bytes.
            std::vector<uint8_t> pixels(size_t(width) * height * 4);
            const ContextObjectGLES read = m_Api.GetFramebufferBinding(1);
            m_Api.BindFramebuffer(1, shown);
            // Rows are then packed without padding, as the row arithmetic below expects. With an
            // alignment of 8, a 3-pixel row of 12 bytes would take up 16.
            m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            m_Api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            m_Api.BindFramebuffer(1, read);
            dynamic_array<uint8_t> row(kMemTempAlloc);
            row.resize_uninitialized(size_t(width) * 4);
            // Swaps rows in place from the outside in. With a height of 5, rows 0 and 4 and then 1
            // and 3 change places, and row 2 stays where it is; a height of 1 needs no swap.
            for (int y = 0; y < height / 2; ++y)
            {
                uint8_t* top = pixels.data() + size_t(y) * width * 4;
                uint8_t* bottom = pixels.data() + size_t(height - 1 - y) * width * 4;
                memcpy(row.data(), top, row.size());
                memcpy(top, bottom, row.size());
                memcpy(bottom, row.data(), row.size());
            }
            // The pixel vector is moved, not copied, so it must not be used after this call.
            HandPresentedFrameGLES(uint32_t(width), uint32_t(height), std::move(pixels));
        }
    }
    FrameStatsGLES stats;
    const GfxDeviceStats& frame = GetFrameStats();
    stats.drawCalls = int(frame.draws.drawCalls);
    stats.batches = int(frame.draws.batches);
    stats.primitives = int64_t(frame.draws.triangles);
    stats.vertices = int64_t(frame.draws.vertices);
    PresentGLES(stats);
}

void GfxDeviceGLES::FlushCommands()
{
    m_Api.Submit(0);
}

void GfxDeviceGLES::FinishRendering()
{
    m_Api.Submit(1);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    // If the context cannot be made current on this thread, the caches are left alone, because
    // there would be no context to issue the state to.
    if (!MakeMainContextCurrentGLES())
        return;
    // The call layer answers to the thread that holds the context now; the context's GL state
    // itself went with it, the caches are simply issued again.
    InvalidateContextState(kCurrentContextGLES);
    InvalidateState();
}

// The counterpart of AcquireThreadOwnership. The flush has to come before the context is let go,
// since GL calls need a current context; it hands the commands issued so far to the driver before
// another thread takes over.
void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (IsValidState())
        m_Api.gl.glFlush();
    ClearCurrentContextGLES();
}

// ---- viewport, scissor, clears -------------------------------------------------------------

void GfxDeviceGLES::SetViewport(const Rectf& rect)
{
    m_Viewport = rect;
    m_Frame.stateDirty = true;
    // The rectangle is remembered in every case, but it is not passed to the framebuffer manager
    // while the single-pass stereo mode is 1.
    if (GetSinglePassStereo() != 1)
        GetFramebuffers().SetViewport(ToRect(rect));
}

void GfxDeviceGLES::SetScissorRect(const Rectf& rect)
{
    m_ScissorEnabled = true;
    m_ScissorRect = rect;
    GetFramebuffers().SetScissor(ToRect(rect));
}

void GfxDeviceGLES::DisableScissor()
{
    // Relies on m_ScissorEnabled following every change made through SetScissorRect, so repeated
    // calls do not reach the framebuffer manager.
    if (!m_ScissorEnabled)
        return;
    GetFramebuffers().DisableScissor();
    m_ScissorEnabled = false;
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil)
{
    // A null colour stands for transparent black. Which buffers are cleared is decided by
    // clearFlags alone, so a caller clearing only depth or stencil can pass null.
    const float rgba[4] = {color != nullptr ? color->r : 0.0f, color != nullptr ? color->g : 0.0f,
                           color != nullptr ? color->b : 0.0f, color != nullptr ? color->a : 0.0f};
    GetFramebuffers().Clear(clearFlags, rgba, depth, int(stencil));
}

// ---- render targets ------------------------------------------------------------------------

void GfxDeviceGLES::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    FrameBufferGLES& framebuffers = GetFramebuffers();
    // This flag bit makes the setup go through even when it equals the pending one.
    const bool forced = (setup.flags & 0x10) != 0;
    // The comparison is with the pending setup, the last one requested, and not with what GL has
    // bound. Setting the same targets twice in a row therefore neither counts as a change nor
    // dirties the frame state.
    if (!forced && SameSetup(setup, framebuffers.GetPendingSetup()))
        return;
    ++m_RenderTargetChanges;
    framebuffers.SetRenderTargets(setup);
    UpdateProxySurfaces(setup);
    m_Frame.stateDirty = true;
}

// Tells the state cache which of the current targets have no real buffer behind them.
// SetRenderTargetsImpl and BeginFrame call it, so the flags follow the pending setup.
void GfxDeviceGLES::UpdateProxySurfaces(const GfxRenderTargetSetup& setup)
{
    auto proxy = [](const RenderSurfaceBase* surface)
    {
        // A missing surface counts as a proxy, since there is nothing to write to in either case.
        return surface == nullptr || (surface->flags & kSurfaceGLESProxy) != 0;
    };
    // Only the first colour target decides; the others are not looked at.
    const bool colorProxy = setup.colorCount == 0 || proxy(setup.color[0]);
    // A depth surface made without a depth format has no buffer either.
    const bool depthProxy = proxy(setup.depth) || static_cast<const RenderSurfaceGLES*>(setup.depth)->format == kFormatNone;
    m_State.SetProxySurfaces(colorProxy, depthProxy);
    // The requested depth and blend states are set again after the proxy flags, so that they are
    // worked out against the new targets. Doing this before SetProxySurfaces would use the flags
    // of the previous ones.
    if (m_RequestedDepth != nullptr)
        m_State.SetDepthState(m_RequestedDepth);
    if (m_RequestedBlend != nullptr)
        m_State.SetBlendState(m_RequestedBlend);
}

// Answers from the pending setup, so a target is reported as soon as it has been requested, even
// if it is not bound yet. The other two getters below do the same.
RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    const GfxRenderTargetSetup& setup = m_Contexts->GetFramebuffers().GetPendingSetup();
    // The negative test has to come first: as an unsigned number, -1 would turn into a very large
    // index. An index at or past colorCount gives null.
    if (index < 0 || uint32_t(index) >= setup.colorCount || index >= kMaxColorRenderTargets)
        return nullptr;
    return setup.color[index];
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return m_Contexts->GetFramebuffers().GetPendingSetup().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return int(m_Contexts->GetFramebuffers().GetPendingSetup().colorCount);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    if (src == nullptr || dst == nullptr || src->colorSurface == 0 || dst->colorSurface == 0)
    {
        TEVRA_LOG_WARNING("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const TextureRecordGLES* record = TextureIdMapGLES::Get(dst->textureID);
    if (record == nullptr || record->texture == 0)
    {
        TEVRA_LOG_WARNING("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // A texture a program wrote as an image must see those writes before it is resolved into.
    m_Barriers.IssueIfNeeded(m_Api, record->imageWriteTime, GL_FRAMEBUFFER_BARRIER_BIT);
    FrameBufferGLES& framebuffers = GetFramebuffers();
    // Resolving works on what GL really holds, so target changes and clears that are still pending
    // are carried out first. The manager's method takes the destination before the source, the
    // reverse of this one.
    framebuffers.FlushPendingState(false);
    framebuffers.ResolveColorSurface(*static_cast<RenderSurfaceGLES*>(dst), *static_cast<RenderSurfaceGLES*>(src));
}

// Copies depth from the framebuffer that is current after the flush; the source argument is not
// used. The caller must therefore have the depth to be resolved set as the current target.
void GfxDeviceGLES::ResolveDepthSurface(RenderSurfaceBase* /*src*/, RenderSurfaceBase* dst)
{
    if (dst == nullptr)
        return;
    if (const TextureRecordGLES* record = dst->textureID != 0 ? TextureIdMapGLES::Get(dst->textureID) : nullptr)
        m_Barriers.IssueIfNeeded(m_Api, record->imageWriteTime, GL_FRAMEBUFFER_BARRIER_BIT);
    // Without framebuffer blits there is no other path here, so the call returns quietly and the
    // destination keeps what it had.
    if (!m_Api.GetCaps().glesCaps.hasBlitFramebuffer)
        return;
    FrameBufferGLES& framebuffers = GetFramebuffers();
    framebuffers.FlushPendingState(false);
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, nullptr, dst);
    setup.cubeFace = -1;
    const ContextObjectGLES to = framebuffers.GetFramebuffer(setup);
    const ContextObjectGLES read = m_Api.GetFramebufferBinding(1);
    const ContextObjectGLES draw = m_Api.GetFramebufferBinding(0);
    // The area copied is the destination's full width and height. The last argument is 1 for this
    // depth copy, where the colour resolve in ReadPixelsIntoImage passes 0.
    m_Api.BlitFramebufferSimple(framebuffers.GetCurrentFramebuffer(), 1, to, dst->width, dst->height, 1);
    m_Api.BindFramebuffer(1, read);
    m_Api.BindFramebuffer(0, draw);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface)
{
    GetFramebuffers().DiscardContents(static_cast<RenderSurfaceGLES*>(surface));
}

// ---- surface storage -----------------------------------------------------------------------

uint32_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool /*colorSurface*/) const
{
    // Callers reserve this many bytes for a surface record of either kind, so it must never be
    // less than the real structure; 64 is only a lower limit.
    return uint32_t(std::max<size_t>(64, sizeof(RenderSurfaceGLES)));
}

void GfxDeviceGLES::AllocateSurfaceTextureID(RenderSurfaceBase* surface)
{
    // A surface that already has a texture ID keeps it, and a proxy surface gets none because it
    // has no texture of its own.
    if (surface->textureID == 0 && surface->width > 1 && surface->height > 1 && (surface->flags & kSurfaceGLESProxy) == 0)
        surface->textureID = CreateDeviceTextureID();
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    FAIL_IF_V(surface == nullptr, false, "OpenGL ES: a colour surface without a record");
    RenderSurfaceGLES& gles = *static_cast<RenderSurfaceGLES*>(surface);
    // Brings the sample count into what the device supports: 0 becomes 1, and 8 becomes 4 where
    // the maximum is 4. The inner max keeps the upper limit at 1 or more, as std::clamp is
    // undefined when its upper bound is below its lower one.
    gles.samples = uint8_t(std::clamp<int>(gles.samples, 1, std::max(1, m_Api.GetCaps().glesCaps.maxSamples)));
    CreateColorSurfaceGLES(m_Api, gles, format);
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    FAIL_IF_V(surface == nullptr, false, "OpenGL ES: a depth surface without a record");
    RenderSurfaceGLES& gles = *static_cast<RenderSurfaceGLES*>(surface);
    gles.samples = uint8_t(std::clamp<int>(gles.samples, 1, std::max(1, m_Api.GetCaps().glesCaps.maxSamples)));
    const GraphicsFormat format = GraphicsFormatOfDepthFormat(depthFormat);
    // Having no depth format is a success and not an error. The record is marked with kFormatNone
    // and gets no storage, and UpdateProxySurfaces later recognises it by that mark.
    if (format == kFormatNone)
    {
        gles.format = kFormatNone;
        return true;
    }
    CreateDepthSurfaceGLES(m_Api, gles, format);
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    // The pending list holds plain pointers. A surface left in it would be dereferenced by
    // GeneratePendingMips after its record is gone; remove followed by erase also takes out
    // duplicates.
    m_PendingMips.erase(std::remove(m_PendingMips.begin(), m_PendingMips.end(), gles), m_PendingMips.end());
    // The other contexts' framebuffers that use it go when those contexts are next current.
    FrameBufferGLES* others[16];
    const int otherCount = m_Contexts->GetOtherFramebuffers(others, 16);
    GetFramebuffers().DestroySurface(gles, others, otherCount);
}

void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID id)
{
    RenderSurfaceGLES& gles = *static_cast<RenderSurfaceGLES*>(surface);
    // The count is shared through a pointer and raised atomically, so aliases made on different
    // threads do not lose an increment. Surfaces without a count are simply not counted.
    if (gles.refCount != nullptr)
        std::atomic_ref<uint32_t>(*gles.refCount).fetch_add(1);
    // The new ID gets a copy of the surface's texture entry. Nothing is copied for ID 0 or for the
    // surface's own ID.
    if (id != 0 && id != gles.textureID)
        TextureIdMapGLES::CopyEntry(gles.textureID, id);
}

void GfxDeviceGLES::GeneratePendingMips()
{
    for (RenderSurfaceGLES* surface : m_PendingMips)
    {
        TextureRecordGLES* record = TextureIdMapGLES::Get(surface->textureID);
        // A surface whose texture is gone or was never created is passed over. It still leaves the
        // list, because the whole list is cleared after the loop.
        if (record == nullptr || record->texture == 0)
            continue;
        m_Api.GenerateMipmap(record->texture, record->target);
    }
    m_PendingMips.clear();
}

// ---- pixels --------------------------------------------------------------------------------

bool GfxDeviceGLES::ReadPixelsIntoImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                        int destY)
{
    FrameBufferGLES& framebuffers = GetFramebuffers();
    framebuffers.FlushPendingState(false);
    const GfxRenderTargetSetup& setup = framebuffers.GetCurrentSetup();
    RenderSurfaceGLES* color = setup.colorCount > 0 ? static_cast<RenderSurfaceGLES*>(setup.color[0]) : nullptr;
    const int64_t targetWidth = color != nullptr ? color->width : 0, targetHeight = color != nullptr ? color->height : 0;
    // The sums are made in 64 bits because x near the int limit plus a width would overflow.
    // Without a colour target the sizes are 0, so any positive width fails here, which is why
    // color can be used without a null test further down.
    FAIL_IF_V(width <= 0 || height <= 0 || x < 0 || y < 0 || int64_t(x) + width > targetWidth ||
                  int64_t(y) + height > targetHeight,
              false, "Trying to read pixels out of bounds: (%d, %d) %d x %d of a %lld x %lld target", x, y, width,
              height, (long long)targetWidth, (long long)targetHeight);
    FAIL_IF_V(image.GetImageData() == nullptr || destX < 0 || destY < 0 || int64_t(destX) + width > image.GetWidth() ||
                  int64_t(destY) + height > image.GetHeight(),
              false, "Reading %d x %d pixels at (%d, %d) of an image of %d x %d does not fit; nothing is read", width,
              height, destX, destY, image.GetWidth(), image.GetHeight());
    // A back buffer that never had a format reads as RGBA8.
    if (color->format == 0)
        color->format = kFormatRGBA8_UNorm;

    const ContextObjectGLES read = m_Api.GetFramebufferBinding(1);
    ContextObjectGLES source = framebuffers.GetCurrentFramebuffer();
    RenderSurfaceGLES resolved = {};
    const bool multisampled = color->samples > 1;
    if (multisampled)
    {
        // Pixels cannot be read from a multisampled target: resolve it first.
        resolved.width = resolved.scaledWidth = color->width;
        resolved.height = resolved.scaledHeight = color->height;
        resolved.depth = 1;
        resolved.samples = 1;
        resolved.mipCount = 1;
        resolved.dimension = 2;
        resolved.colorSurface = 1;
        // The temporary surface has the target's own size and format, as a multisample resolve in
        // OpenGL ES requires matching formats and does no scaling.
        CreateColorSurfaceGLES(m_Api, resolved, GraphicsFormat(color->format));
        GfxRenderTargetSetup resolvedSetup;
        FrameBufferGLES::InitSetup(resolvedSetup, &resolved, nullptr);
        const ContextObjectGLES target = framebuffers.GetFramebuffer(resolvedSetup);
        const ContextObjectGLES draw = m_Api.GetFramebufferBinding(0);
        m_Api.BlitFramebufferSimple(source, 1, target, color->width, color->height, 0);
        m_Api.BindFramebuffer(0, draw);
        source = target;
    }
    // Floating-point targets read as 32-bit floats (nothing else is readable from them), others
    // as 8-bit RGBA; the image's own format is reached by conversion.
    const bool floating = IsIEEE754Format(GraphicsFormat(color->format));
    // Four channels of 4 bytes or of 1 byte: a 64 x 64 read takes 65,536 bytes from a
    // floating-point target and 16,384 from others.
    const size_t pixelSize = floating ? 16 : 4;
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    pixels.resize_uninitialized(size_t(width) * size_t(height) * pixelSize);
    m_Api.BindFramebuffer(1, source);
    m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, floating ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.data());
    m_Api.BindFramebuffer(1, read);
    // The temporary surface may go only now, after the pixels have been read from it and the
    // earlier read framebuffer is bound again.
    if (multisampled)
        framebuffers.DestroySurface(&resolved);
    image.BlitImage(destX, destY,
                    ImageReference(width, height, int(width * pixelSize), floating ? kTexFormatRGBAFloat : kTexFormatRGBA32,
                                   pixels.data()));
    return true;
}

bool GfxDeviceGLES::ReadPixelsRect(int left, int bottom, int right, int top, uint8_t* destination)
{
    FAIL_IF_V(destination == nullptr, false, "ReadPixels was given no destination");
    // Right and top are exclusive, so left 10 and right 30 give a width of 20. The subtraction is
    // done in 64 bits since two extreme ints could overflow.
    const int64_t width = int64_t(right) - left, height = int64_t(top) - bottom;
    FAIL_IF_V(width <= 0 || height <= 0 || width > 16384 || height > 16384, false,
              "Trying to read an empty or inverted rectangle: [%d, %d) x [%d, %d)", left, right, bottom, top);
    // The destination is treated as tightly packed RGBA8, so the caller must provide width x
    // height x 4 bytes.
    ImageReference image{int(width), int(height), int(width) * 4, kTexFormatRGBA32, destination};
    return ReadPixelsIntoImage(image, left, bottom, int(width), int(height), 0, 0);
}

bool GfxDeviceGLES::ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY)
{
    // The destination holds (destX + width) x (destY + height) RGBA8 pixels.
    FAIL_IF_V(destination == nullptr, false, "ReadPixels was given no destination");
    FAIL_IF_V(width <= 0 || height <= 0 || destX < 0 || destY < 0 || int64_t(destX) + width > 16384 ||
                  int64_t(destY) + height > 16384,
              false, "Trying to read pixels out of bounds: (%d, %d) %d x %d at (%d, %d)", left, bottom, width, height,
              destX, destY);
    // The row length includes the offset: destX 8 and width 24 give rows of 32 pixels, or 128
    // bytes. The source position is not checked here but in ReadPixelsIntoImage.
    ImageReference image(destX + width, destY + height, (destX + width) * 4, kTexFormatRGBA32, destination);
    return ReadPixelsIntoImage(image, left, bottom, width, height, destX, destY);
}

bool GfxDeviceGLES::CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination)
{
    // A copy, not a reference, because the load actions are changed below and the default setup
    // itself must keep its own.
    GfxRenderTargetSetup setup = GetFramebuffers().GetDefaultSetup();
    const RenderSurfaceBase* color = setup.colorCount > 0 ? setup.color[0] : nullptr;
    FAIL_IF_V(color == nullptr, false, "CaptureScreenImage: the device has no back buffer");
    FAIL_IF_V(x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > color->width ||
                  int64_t(y) + height > color->height,
              false, "Trying to read pixels out of bounds: (%d, %d) %d x %d of the %d x %d back buffer", x, y, width,
              height, int(color->width), int(color->height));
    // Its contents are what is read: a switch keeps them, and a back buffer that is already the
    // target keeps its pending clear, which the read flushes.
    const GfxRenderTargetSetup& pending = GetFramebuffers().GetPendingSetup();
    if (pending.colorCount == 0 || pending.color[0] != color)
    {
        setup.colorLoadAction[0] = kLoadActionLoad;
        setup.depthLoadAction = kLoadActionLoad;
        // The back buffer stays the render target after the capture; the earlier target is not set
        // again.
        SetRenderTargets(setup);
    }
    return ReadPixels(destination, x, y, width, height, 0, 0);
}

bool GfxDeviceGLES::ReadbackImage(int left, int bottom, int right, int top, ImageReference& image)
{
    const int64_t width = int64_t(right) - left, height = int64_t(top) - bottom;
    FAIL_IF_V(width <= 0 || height <= 0 || width > 16384 || height > 16384, false,
              "Trying to read an empty or inverted rectangle: [%d, %d) x [%d, %d)", left, right, bottom, top);
    return ReadPixelsIntoImage(image, left, bottom, int(width), int(height), 0, 0);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* /*depth*/, int x, int y,
                                          int width, int height)
{
    CopyCurrentTargetToSurface(color, x, y, width, height);
}

// ---- GPU fences ----------------------------------------------------------------------------

void GfxDeviceGLES::InsertGPUFence(GPUFence* fence, int /*stage*/, int /*value*/)
{
    // The handle is the pool's current frame number, so a fence covers its whole frame: all fences
    // inserted during one frame share a handle and pass together.
    if (fence != nullptr)
        fence->SetHandle(DataBuffersGLES::Get().GetCurrentFrame());
}

bool GfxDeviceGLES::HasGPUFencePassed(uint64_t fenceHandle) const
{
    const DataBuffersGLES& pool = DataBuffersGLES::Get();
    // A fence with handle 12 passes once frame 12 or a later one has completed. A handle above the
    // current frame cannot stand for work this pool is still tracking, so it counts as passed and
    // nobody waits on it forever.
    return pool.GetLastCompletedFrame() >= fenceHandle || fenceHandle > pool.GetCurrentFrame();
}
