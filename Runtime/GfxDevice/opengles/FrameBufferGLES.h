#pragma once
// The render-target manager of one GL context: render-target setups become framebuffer objects,
// cached by their attachments; a requested setup is bound only when something is drawn, cleared
// or read (FlushPendingState), and its load actions then run as invalidations or clears;
// viewport and scissor are sent only when they change; destroying a surface removes every
// framebuffer that uses it and falls back to the back buffer when it was the requested target.
//
//   FrameBufferGLES framebuffers(api, state);
//   framebuffers.InitDefaultFramebuffer(ContextObjectGLES{0, context});
//   framebuffers.SetRenderTargets(setup);   // nothing bound yet
//   framebuffers.FlushPendingState(false);  // before the draw: binds, loads
#include <cstdint>
#include <map>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

class DeviceStateGLES;
class ImageReference;

struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;
    uint32_t colorTextures[kMaxColorRenderTargets] = {};
    uint32_t colorRenderbuffers[kMaxColorRenderTargets] = {};
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t depthSlice = 0;
    int32_t cubeFace = 0;
    uint8_t hasDepth = 0;

    static FramebufferKeyGLES FromSetup(const GfxRenderTargetSetup& setup);
    bool operator<(const FramebufferKeyGLES& other) const;
    bool Uses(const RenderSurfaceGLES& surface) const;
};

struct RectGLES
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectGLES& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectGLES& o) const { return !(*this == o); }
};

class FrameBufferGLES
{
public:
    FrameBufferGLES(ApiGLES& api, DeviceStateGLES& state);
    ~FrameBufferGLES();
    FrameBufferGLES(const FrameBufferGLES&) = delete;
    FrameBufferGLES& operator=(const FrameBufferGLES&) = delete;

    // The framebuffer of a setup: cached, made on a miss.
    ContextObjectGLES GetFramebuffer(const GfxRenderTargetSetup& setup);
    // Records the setup; it is bound at the next flush (at once with flag 0x10).
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    // Binds the requested setup and performs its load actions; nothing when none is pending.
    void FlushPendingState(bool skipClear);
    void SetViewport(const RectGLES& rect);
    // The scissor test asked for with its rectangle, or not asked for. The GL test is on only
    // while the rectangle leaves part of the bound target out: one covering the whole target
    // clips nothing, and is not switched on for it.
    void SetScissor(const RectGLES& rect);
    void DisableScissor();
    // flags: bit 0 colour, bit 1 depth, bit 2 stencil.
    void Clear(uint32_t flags, const float color[4], float depth, int stencil);
    void DiscardContents(RenderSurfaceGLES* surface);
    void DiscardBackBufferDepthStencil(bool onlyWhenBound);
    // Binds the back buffer (at the next flush) with contents not needed.
    void BeginFrame();

    // The back buffer: its framebuffer, and the surfaces standing for it.
    void InitDefaultFramebuffer(ContextObjectGLES handle);
    void SetDefaultFramebuffer(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth, ContextObjectGLES handle);
    void SetBackBufferColorDepthSurface(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
    void RegisterFramebuffer(const GfxRenderTargetSetup& setup, ContextObjectGLES handle);
    static void InitSetup(GfxRenderTargetSetup& setup, RenderSurfaceBase* color, RenderSurfaceBase* depth);

    // Releases a surface after removing it from every cached framebuffer, from the setups of this
    // and the other contexts' managers (whose framebuffers are deleted when they are next
    // current) and from the pending mips.
    void DestroySurface(RenderSurfaceGLES* surface, FrameBufferGLES* const* others = nullptr, int otherCount = 0);
    // As DestroySurface, for a surface wrapping GL objects that someone else owns (the shell's
    // view buffers): every reference to it goes, its GL objects stay.
    void ForgetWrappedSurface(RenderSurfaceGLES* surface);
    // The context became current again: the default framebuffer is set up anew, the state read
    // back and the deletions queued by other contexts done.
    void OnContextCurrent();

    // Reads the rectangle [left, right) x [bottom, top) of the bound colour target into image.
    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image);

    const GfxRenderTargetSetup& GetCurrentSetup() const { return m_Current; }
    const GfxRenderTargetSetup& GetPendingSetup() const { return m_Pending; }
    const GfxRenderTargetSetup& GetDefaultSetup() const { return m_Default; }
    ContextObjectGLES GetCurrentFramebuffer() const { return m_CurrentHandle; }
    ContextObjectGLES GetDefaultFramebuffer() const { return m_DefaultHandle; }
    bool IsPendingBind() const { return m_PendingBind; }
    size_t GetCachedFramebufferCount() const { return m_Cache.size(); }
    RenderSurfaceGLES& GetDefaultColorSurface() { return m_DefaultColor; }
    RenderSurfaceGLES& GetDefaultDepthSurface() { return m_DefaultDepth; }
    // The device's list of surfaces whose mips are generated after rendering (this manager's own
    // list when none is given).
    void SetPendingMipList(dynamic_array<RenderSurfaceGLES*>* list) { m_PendingMips = list != nullptr ? list : &m_OwnPendingMips; }
    const dynamic_array<RenderSurfaceGLES*>& GetPendingMips() const { return *m_PendingMips; }

    // Resolves the multisampled source into destination (slice by slice for arrays): the
    // framebuffer blit, or on OpenGL ES 2.0 the multisample extension's resolve. Nothing without
    // a way to resolve or for a target the driver resolves itself. Depth and stencil the bound
    // setup does not keep are invalidated before, its other such attachments after.
    void ResolveColorSurface(RenderSurfaceGLES& destination, RenderSurfaceGLES& source);

private:
    void Bind(bool pending);
    void ApplyViewportAndScissor();
    bool ScissorCoversTarget() const;
    void AttachTexture(GLenum attachment, const RenderSurfaceGLES& surface, const struct TextureRecordGLES& record,
                       int mipLevel, int cubeFace, int depthSlice);
    void Invalidate(const bool colors[kMaxColorRenderTargets], bool depthAndStencil);
    void InvalidateBeforeChange();
    void InvalidateDiscardedDepthStencil();
    // Removes a surface from the cached framebuffers, the setups and the pending mips.
    void DetachSurface(RenderSurfaceGLES* surface, FrameBufferGLES* const* others, int otherCount);
    void LabelFramebuffer(const GfxRenderTargetSetup& setup, ContextObjectGLES framebuffer);
    void DeleteFramebuffersWhere(bool (*uses)(const FramebufferKeyGLES&, uint32_t), uint32_t value, bool keepSystem);
    void DeleteCachedFramebuffer(std::map<FramebufferKeyGLES, ContextObjectGLES>::iterator entry);
    // Removes surface from a setup; true when it was there.
    static bool RemoveSurface(GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface);
    void Recover();
    GLenum AttachTarget() const;

    ApiGLES& m_Api;
    DeviceStateGLES& m_State;
    std::map<FramebufferKeyGLES, ContextObjectGLES> m_Cache;
    GfxRenderTargetSetup m_Default;
    GfxRenderTargetSetup m_Current;
    ContextObjectGLES m_CurrentHandle;
    RectGLES m_CachedViewport, m_CachedScissor;
    bool m_CurrentValid = false;
    GfxRenderTargetSetup m_Pending;
    ContextObjectGLES m_PendingHandle;
    RectGLES m_RequestedViewport, m_RequestedScissor;
    bool m_ScissorWanted = false;
    bool m_PendingValid = false;
    int32_t m_LoadActions[kMaxColorRenderTargets + 1] = {};
    int32_t m_StoreActions[kMaxColorRenderTargets + 1] = {};
    bool m_PendingBind = false;
    ContextObjectGLES m_DefaultHandle;
    RenderSurfaceGLES m_DefaultColor = {};
    RenderSurfaceGLES m_DefaultDepth = {};
    dynamic_array<TextureID> m_DeferredTextures;
    dynamic_array<GLuint> m_DeferredRenderbuffers;
    ContextObjectGLES m_ExtraFramebuffer;
    dynamic_array<RenderSurfaceGLES*> m_OwnPendingMips;
    dynamic_array<RenderSurfaceGLES*>* m_PendingMips = &m_OwnPendingMips;
};
