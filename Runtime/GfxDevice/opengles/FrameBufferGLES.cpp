/*
 * Keeps one GL framebuffer object per distinct set of attachments and switches render targets
 * lazily. SetRenderTargets looks up or builds the object and records the setup as pending;
 * FlushPendingState later binds it, takes over its store actions and carries out "don't care"
 * loads. Clear and ReadbackImage flush first, so they work on the target last asked for. Contents
 * not worth storing are invalidated just before a target is left. A surface has to pass through
 * DetachSurface before its GL names are deleted, because the cache finds entries by those names;
 * Recover then falls back to the default target where needed.
 */
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// An unchecked downcast: the setups handled here must hold RenderSurfaceGLES objects. Null stays
// null, so callers test the result.
const RenderSurfaceGLES* AsGLES(const RenderSurfaceBase* surface)
{
    return static_cast<const RenderSurfaceGLES*>(surface);
}

// Null is not a proxy. Proxy surfaces are skipped when attachments are made, so callers combine
// this with their own null test.
bool IsProxy(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceGLESProxy) != 0;
}

// A back buffer counts as having stencil whatever its format says; for other surfaces the format
// decides.
bool HasStencil(const RenderSurfaceGLES* surface)
{
    return surface != nullptr && (surface->backBuffer != 0 || IsStencilFormat(GraphicsFormat(surface->format)));
}

// Pass a real surface: null would match a setup that has no depth surface.
bool SetupUses(const GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    for (uint32_t i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        if (setup.color[i] == surface)
            return true;
    return setup.depth == surface;
}
} // namespace

// Reduces a setup to the names and subresource indices that decide what gets attached. Sizes,
// formats and load or store actions stay out, so setups differing only in those share a
// framebuffer.
FramebufferKeyGLES FramebufferKeyGLES::FromSetup(const GfxRenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    // A lone proxy color makes the setup depth-only, with a count of 0. With two or more colors
    // the count stays, so that slot numbers keep matching the attachment points.
    key.colorCount = count == 1 && IsProxy(setup.color[0]) ? 0 : count;
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* color = AsGLES(setup.color[i]);
        if (color == nullptr)
            continue;
        key.colorTextures[i] = color->textureID;
        key.colorRenderbuffers[i] = color->renderbuffer;
    }
    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    // A proxy depth surface gives the same key as no depth at all, matching GetFramebuffer, which
    // attaches nothing for it.
    if (depth != nullptr && !IsProxy(depth))
    {
        key.hasDepth = 1;
        key.depthTexture = depth->textureID;
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    // The same texture at mip 0 and at mip 1 needs two framebuffers, hence two keys; slices and
    // cube faces likewise.
    key.mipLevel = setup.mipLevel;
    key.depthSlice = setup.depthSlice;
    key.cubeFace = setup.cubeFace;
    return key;
}

// The strict ordering std::map needs. It compares only fields in use: color slots below the count,
// and depth names only when both keys have depth. A field that changes the attachments but is left
// out here would make two setups share one framebuffer.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& o) const
{
    if (colorCount != o.colorCount)
        return colorCount < o.colorCount;
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (colorTextures[i] != o.colorTextures[i])
            return colorTextures[i] < o.colorTextures[i];
        if (colorRenderbuffers[i] != o.colorRenderbuffers[i])
            return colorRenderbuffers[i] < o.colorRenderbuffers[i];
    }
    if (hasDepth != o.hasDepth)
        return hasDepth < o.hasDepth;
    // Both sides agree on hasDepth by now, so testing one is enough.
    if (hasDepth)
    {
        if (depthRenderbuffer != o.depthRenderbuffer)
            return depthRenderbuffer < o.depthRenderbuffer;
        if (depthTexture != o.depthTexture)
            return depthTexture < o.depthTexture;
        if (stencilRenderbuffer != o.stencilRenderbuffer)
            return stencilRenderbuffer < o.stencilRenderbuffer;
    }
    if (mipLevel != o.mipLevel)
        return mipLevel < o.mipLevel;
    if (depthSlice != o.depthSlice)
        return depthSlice < o.depthSlice;
    return cubeFace < o.cubeFace;
}

// Tells whether the framebuffer under this key has the surface attached. Name 0 means "none" and
// is skipped; otherwise a surface without a renderbuffer would match every key with an empty
// renderbuffer slot.
bool FramebufferKeyGLES::Uses(const RenderSurfaceGLES& surface) const
{
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if ((surface.textureID != 0 && colorTextures[i] == surface.textureID) ||
            (surface.renderbuffer != 0 && colorRenderbuffers[i] == surface.renderbuffer))
            return true;
    }
    if (!hasDepth)
        return false;
    return (surface.textureID != 0 && depthTexture == surface.textureID) ||
           (surface.renderbuffer != 0 && depthRenderbuffer == surface.renderbuffer) ||
           (surface.stencilRenderbuffer != 0 && stencilRenderbuffer == surface.stencilRenderbuffer);
}

FrameBufferGLES::FrameBufferGLES(ApiGLES& api, DeviceStateGLES& state)
    : m_Api(api),
      m_State(state),
      m_DeferredTextures(kMemGfxDevice),
      m_DeferredRenderbuffers(kMemGfxDevice),
      m_OwnPendingMips(kMemGfxDevice)
{
    // Name 0, the window system's framebuffer, serves as default until SetDefaultFramebuffer
    // supplies another.
    InitDefaultFramebuffer(ContextObjectGLES{0, api.GetContext()});
}

FrameBufferGLES::~FrameBufferGLES()
{
    const ContextObjectGLES fallback{0, m_Api.GetContext()};
    for (auto& entry : m_Cache)
    {
        // Framebuffer objects are not shared between contexts, so only those of the current
        // context can be deleted here. Name 0 and the default handle are not this cache's to
        // delete.
        if (entry.second.name != 0 && entry.second != m_DefaultHandle && entry.second.context == m_Api.GetContext())
            m_Api.DeleteFramebuffer(entry.second, fallback);
    }
    m_Cache.clear();
    m_Api.DeleteFramebuffer(m_ExtraFramebuffer, fallback);
}

// The target for attach calls; a caps value of 0 means plain GL_FRAMEBUFFER.
GLenum FrameBufferGLES::AttachTarget() const
{
    const uint32_t target = m_Api.GetCaps().glesCaps.renderFramebufferTarget;
    return target != 0 ? target : GL_FRAMEBUFFER;
}

// Returns the cached framebuffer for the setup or builds and caches one. The draw binding is the
// same afterwards as before, so it can be called in the middle of other work, as
// ResolveColorSurface does.
ContextObjectGLES FrameBufferGLES::GetFramebuffer(const GfxRenderTargetSetup& setup)
{
    const FramebufferKeyGLES key = FramebufferKeyGLES::FromSetup(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second;

    // Attach calls act on the bound framebuffer, so the new one has to be bound while it is built;
    // this remembers what to put back.
    const ContextObjectGLES previous = m_Api.GetFramebufferBinding(0);
    const ContextObjectGLES framebuffer = m_Api.CreateFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer);
    GLEntryPointsGLES& gl = m_Api.gl;
    const GLenum target = AttachTarget();
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* color = AsGLES(setup.color[i]);
        if (color == nullptr || IsProxy(color))
            continue;
        const TextureRecordGLES* record = color->textureID != 0 ? TextureIdMapGLES::Get(color->textureID) : nullptr;
        // A texture is attached only when its id has a record with a GL name and the surface has a
        // format. Otherwise the renderbuffer is used, and a renderbuffer name of 0 leaves the
        // point empty.
        if (record != nullptr && record->texture != 0 && color->format != 0)
            AttachTexture(GL_COLOR_ATTACHMENT0 + i, *color, *record, setup.mipLevel, setup.cubeFace, setup.depthSlice);
        else
            gl.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, color->renderbuffer);
    }
    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    if (depth != nullptr && !IsProxy(depth))
    {
        const GraphicsFormat format = GraphicsFormat(depth->format);
        const TextureRecordGLES* record = depth->textureID != 0 ? TextureIdMapGLES::Get(depth->textureID) : nullptr;
        if (record != nullptr && record->texture != 0)
        {
            AttachTexture(GL_DEPTH_ATTACHMENT, *depth, *record, setup.mipLevel, setup.cubeFace, setup.depthSlice);
            // Depth comes from the texture, but stencil has three sources: none for a format
            // without stencil or on the flagged Adreno devices, a separate renderbuffer if the
            // surface has one, or else the same texture again.
            if (!IsStencilFormat(format) || m_Api.GetCaps().glesCaps.isAdrenoLegacyEs2)
                gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            else if (depth->stencilRenderbuffer != 0)
                gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->stencilRenderbuffer);
            else
                AttachTexture(GL_STENCIL_ATTACHMENT, *depth, *record, setup.mipLevel, setup.cubeFace, setup.depthSlice);
        }
        else
        {
            gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            GLuint stencil = 0;
            // Without a stencil renderbuffer of its own, a depth-stencil format is packed, and the
            // depth renderbuffer goes on both points.
            if (IsStencilFormat(format))
                stencil = depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer;
            gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }
    const GraphicsCapsGLES& g = m_Api.GetCaps().glesCaps;
    // The draw buffer list is part of the framebuffer object's state, so setting it once while the
    // object is bound is enough. Proxy slots get GL_NONE: colors {texture, proxy} give
    // {GL_COLOR_ATTACHMENT0, GL_NONE}.
    if (key.colorCount > 0 && g.hasDrawBuffers)
    {
        GLenum buffers[kMaxColorRenderTargets];
        for (uint32_t i = 0; i < count; ++i)
            buffers[i] = IsProxy(setup.color[i]) ? GL_NONE : GL_COLOR_ATTACHMENT0 + i;
        m_Api.DrawBuffers(GLsizei(count), buffers);
    }
    else if (key.colorCount == 0 && g.desktopWithoutES2Compat)
    {
        // Desktop GL without ES2 compatibility treats a framebuffer as incomplete when its draw
        // buffer names a color attachment that is empty, so a depth-only one must select none.
        const GLenum none = GL_NONE;
        if (gl.glDrawBuffers != nullptr)
            gl.glDrawBuffers(1, &none);
    }
    if (g.hasDebugLabels)
        LabelFramebuffer(setup, framebuffer);
    m_Api.BindFramebuffer(0, previous);
    m_Cache.emplace(key, framebuffer);
    return framebuffer;
}

// Gives the framebuffer its attachments' debug label when they all carry the same one. Two
// surfaces both labelled "Shadow" name it "Shadow"; "Color" with "Depth" leaves it unnamed.
void FrameBufferGLES::LabelFramebuffer(const GfxRenderTargetSetup& setup, ContextObjectGLES framebuffer)
{
    std::vector<std::string> labels;
    auto read = [&](const RenderSurfaceGLES* surface)
    {
        if (surface == nullptr || IsProxy(surface))
            return;
        // Up to 128 characters and a terminator.
        char text[129] = {};
        GLsizei length = 0;
        const TextureRecordGLES* record = surface->textureID != 0 ? TextureIdMapGLES::Get(surface->textureID) : nullptr;
        if (record != nullptr && record->texture != 0)
            m_Api.GetObjectLabel(7, record->texture, 128, &length, text);
        else if (surface->renderbuffer != 0)
            m_Api.GetObjectLabel(8, surface->renderbuffer, 128, &length, text);
        // The reported length is clamped to the buffer, so a negative or oversized value cannot
        // read past it. An unlabelled surface adds an empty string, which then differs from the
        // others and prevents the naming.
        labels.emplace_back(text, size_t(std::clamp<GLsizei>(length, 0, 128)));
    };
    for (uint32_t i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        read(AsGLES(setup.color[i]));
    read(AsGLES(setup.depth));
    if (labels.empty() || labels[0].empty())
        return;
    for (const std::string& label : labels)
        if (label != labels[0])
            return;
    m_Api.SetObjectLabel(9, framebuffer.name, labels[0].c_str());
}

// Attaches one mip level of a texture to the bound framebuffer, picking the GL call by the
// surface's dimension. A negative cubeFace or depthSlice asks for all faces or slices at once,
// where the driver has a call for that.
void FrameBufferGLES::AttachTexture(GLenum attachment, const RenderSurfaceGLES& surface,
                                    const TextureRecordGLES& record, int mipLevel, int cubeFace, int depthSlice)
{
    GLEntryPointsGLES& gl = m_Api.gl;
    const GLenum target = AttachTarget();
    if (mipLevel > 0 && !m_Api.GetCaps().glesCaps.hasRenderToMipLevels)
    {
        TEVRA_LOG_WARNING("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        mipLevel = 0;
    }
    // Keeps the level inside the texture: level 5 of a texture with 3 levels attaches level 2, and
    // a recorded count of 0 is treated as 1.
    mipLevel = std::clamp(mipLevel, 0, std::max(record.mipCount, 1) - 1);
    switch (surface.dimension)
    {
    case 4:
        // With no face chosen, all six are attached as layers. If glFramebufferTexture is absent,
        // the clamp turns -1 into 0, the positive X face.
        if (cubeFace < 0 && gl.glFramebufferTexture != nullptr)
            gl.glFramebufferTexture(target, attachment, record.texture, mipLevel);
        else
            gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(std::clamp(cubeFace, 0, 5)),
                                      record.texture, mipLevel);
        return;
    case 5:
        // Multiview renders to all slices in one pass, so it applies only when no single slice was
        // chosen. A failed test falls through to the layered or single-layer attachment below.
        if (depthSlice < 0 && (surface.flags & kSurfaceGLESMultiview) != 0 && m_Api.GetCaps().glesCaps.hasMultiview &&
            gl.glFramebufferTextureMultiviewOVR != nullptr)
        {
            // Stencil goes on the combined depth-stencil point here, with the texture that
            // GetFramebuffer has just attached for depth.
            const GLenum point = attachment == GL_STENCIL_ATTACHMENT ? GL_DEPTH_STENCIL_ATTACHMENT : attachment;
            if (surface.samples > 1 && m_Api.GetCaps().hasMultiviewMultisample &&
                gl.glFramebufferTextureMultisampleMultiviewOVR != nullptr)
                gl.glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, record.texture, mipLevel,
                                                               surface.samples, 0, surface.depth);
            else
                gl.glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, record.texture, mipLevel, 0,
                                                    surface.depth);
            return;
        }
        [[fallthrough]];
    case 3:
    case 6:
        // A negative slice attaches the whole texture as layers; without the entry point it
        // becomes layer 0.
        if (depthSlice < 0 && gl.glFramebufferTexture != nullptr)
            gl.glFramebufferTexture(target, attachment, record.texture, mipLevel);
        else
            gl.glFramebufferTextureLayer(target, attachment, record.texture, mipLevel, std::max(depthSlice, 0));
        return;
    default:
        // Multisampled storage the driver resolves into the texture by itself; a texture that is
        // multisampled itself attaches as one.
        if ((surface.flags & kSurfaceGLESMultisampleTexture) == 0 && surface.samples > 1 &&
            m_Api.FramebufferTexture2DMultisample(target, attachment, record.texture, mipLevel, surface.samples))
            return;
        gl.glFramebufferTexture2D(target, attachment,
                                  (surface.flags & kSurfaceGLESMultisampleTexture) != 0 ? GL_TEXTURE_2D_MULTISAMPLE
                                                                                        : GL_TEXTURE_2D,
                                  record.texture, mipLevel);
        return;
    }
}

// Tells the driver that the marked contents of the current framebuffer need not be kept.
// m_CurrentHandle must be the one bound, since its name decides which enums are used.
void FrameBufferGLES::Invalidate(const bool colors[kMaxColorRenderTargets], bool depthAndStencil)
{
    const GraphicsCapsGLES& g = m_Api.GetCaps().glesCaps;
    if (!g.hasFramebufferInvalidate)
        return;
    GLenum attachments[kMaxColorRenderTargets + 2];
    GLsizei count = 0;
    // Framebuffer 0 takes GL_COLOR, GL_DEPTH and GL_STENCIL, while framebuffer objects take
    // attachment points; the wrong set is a GL error.
    const bool system = m_CurrentHandle.name == 0;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        if (!colors[i])
            continue;
        if (system)
        {
            // The system framebuffer is named by a single GL_COLOR, so the first marked color
            // settles it and the loop ends.
            attachments[count++] = GL_COLOR;
            break;
        }
        attachments[count++] = GL_COLOR_ATTACHMENT0 + GLenum(i);
    }
    if (depthAndStencil)
    {
        const RenderSurfaceGLES* depth = AsGLES(m_Current.depth);
        if (!system)
        {
            // Both points are listed even if the object has no stencil, as GL ignores attachments
            // that are not there.
            attachments[count++] = GL_DEPTH_ATTACHMENT;
            attachments[count++] = GL_STENCIL_ATTACHMENT;
        }
        else if (depth != nullptr && IsDepthFormat(GraphicsFormat(depth->format)))
        {
            attachments[count++] = GL_DEPTH;
            attachments[count++] = GL_STENCIL;
        }
    }
    if (count > 0)
        m_Api.InvalidateFramebuffer(count, attachments);
}

// Discards what the current target's store actions say need not survive. It must run while that
// target is still bound and m_Current and m_StoreActions still describe it.
void FrameBufferGLES::InvalidateBeforeChange()
{
    // After a surface of the current setup was destroyed, its pointers must not be followed.
    if (!m_CurrentValid)
        return;
    const bool msaaToTexture = m_Api.GetCaps().hasMultisampleAutoResolve;
    bool colors[kMaxColorRenderTargets] = {};
    bool any = false;
    for (uint32_t i = 0; i < m_Current.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        const RenderSurfaceBase* color = m_Current.color[i];
        if (m_StoreActions[i] != kStoreActionDontCare || color == nullptr)
            continue;
        // Such a color is resolved by the driver into the texture on the same attachment, so
        // invalidating that attachment would put the resolved image at risk.
        if ((color->flags & kSurfaceGLESImplicitResolve) != 0 && msaaToTexture)
            continue;
        colors[i] = any = true;
    }
    // Depth uses the slot after the last color, index kMaxColorRenderTargets, in both the load and
    // the store action arrays.
    const bool depth = m_StoreActions[kMaxColorRenderTargets] == kStoreActionDontCare && m_Current.depth != nullptr;
    if (any || depth)
        Invalidate(colors, depth);
}

// The depth half of InvalidateBeforeChange, for use ahead of a resolve: the resolve still reads
// color, but depth can go already.
void FrameBufferGLES::InvalidateDiscardedDepthStencil()
{
    if (!m_CurrentValid || m_Current.depth == nullptr || m_StoreActions[kMaxColorRenderTargets] != kStoreActionDontCare)
        return;
    const bool none[kMaxColorRenderTargets] = {};
    Invalidate(none, true);
}

// Copies a multisampled surface into a single-sampled one. Surfaces the driver resolves by itself
// need no copy and return early.
void FrameBufferGLES::ResolveColorSurface(RenderSurfaceGLES& destination, RenderSurfaceGLES& source)
{
    const GraphicsCapsGLES& g = m_Api.GetCaps().glesCaps;
    if (!m_Api.GetCaps().hasMultiSample || !g.hasMultisampleResolve ||
        (source.flags & kSurfaceGLESImplicitResolve) != 0)
        return;
    // Dropping depth before the resolve spares a tile-based GPU from writing it to memory. The
    // colors have to wait until the resolve has read them.
    InvalidateDiscardedDepthStencil();
    if (g.contextLevel == kGLES20 && source.samples > 1)
    {
        // The extension resolves the read framebuffer into the draw framebuffer, whole.
        if (m_Api.gl.glResolveMultisampleFramebufferAPPLE != nullptr)
        {
            GfxRenderTargetSetup sourceSetup, destinationSetup;
            InitSetup(sourceSetup, &source, nullptr);
            InitSetup(destinationSetup, &destination, nullptr);
            // Both bindings are saved because the resolve needs source and destination bound at
            // the same time, as read and draw framebuffer.
            const ContextObjectGLES read = m_Api.GetFramebufferBinding(1);
            const ContextObjectGLES draw = m_Api.GetFramebufferBinding(0);
            m_Api.BindFramebuffer(1, GetFramebuffer(sourceSetup));
            m_Api.BindFramebuffer(0, GetFramebuffer(destinationSetup));
            m_Api.gl.glResolveMultisampleFramebufferAPPLE();
            m_Api.BindFramebuffer(1, read);
            m_Api.BindFramebuffer(0, draw);
        }
    }
    else if (g.hasBlitFramebuffer)
    {
        // Arrays resolve slice by slice.
        const bool array = destination.dimension == 5 && source.dimension == 5;
        // Only slices present in both arrays are resolved: a destination of 4 and a source of 2
        // give 2 passes. Anything else takes a single pass.
        const int slices =
            array ? std::min<int>(std::max<int>(destination.depth, 1), std::max<int>(source.depth, 1)) : 1;
        for (int slice = 0; slice < slices; ++slice)
        {
            GfxRenderTargetSetup sourceSetup, destinationSetup;
            InitSetup(sourceSetup, &source, nullptr);
            InitSetup(destinationSetup, &destination, nullptr);
            // The slice is part of the key, so each one gets its own cached pair of framebuffers.
            sourceSetup.depthSlice = destinationSetup.depthSlice = slice;
            const ContextObjectGLES from = GetFramebuffer(sourceSetup);
            const ContextObjectGLES to = GetFramebuffer(destinationSetup);
            m_Api.BlitFramebufferSimple(from, 1, to, destination.width, destination.height, 0);
        }
    }
    // The samples have been read, so colors marked "don't care" can now be discarded too.
    InvalidateBeforeChange();
}

// Records the new target without binding it; the bind happens in FlushPendingState. Viewport and
// scissor go back to the full target, so a caller's own rectangles must be set after this call.
void FrameBufferGLES::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Has to come first: the old target is still bound here, and its store actions are still in
    // place.
    InvalidateBeforeChange();
    m_Pending = setup;
    m_PendingBind = true;
    m_PendingValid = true;
    // The size comes from the first color surface, or from depth when there is none; with neither,
    // the rectangles are empty.
    const RenderSurfaceBase* first = setup.colorCount > 0 && setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    const RectGLES full{0, 0, first != nullptr ? first->width : 0, first != nullptr ? first->height : 0};
    m_RequestedViewport = full;
    m_RequestedScissor = full;
    m_PendingHandle = GetFramebuffer(setup);
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_LoadActions[i] = setup.colorLoadAction[i];
    m_LoadActions[kMaxColorRenderTargets] = setup.depthLoadAction;
    // Contents a copy put into a surface are the surface's own: a "don't care" load (the one a
    // surface starts with) keeps them rather than discarding them.
    const uint32_t colorCount = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    // Runs one step past the colors to take in depth. With 2 colors, steps 0 and 1 are the colors
    // and step 2 is depth, stored at index kMaxColorRenderTargets.
    for (uint32_t i = 0; i <= colorCount; ++i)
    {
        const RenderSurfaceBase* surface = i < colorCount ? setup.color[i] : setup.depth;
        const int action = i < colorCount ? int(i) : kMaxColorRenderTargets;
        // Back buffers and surfaces without a texture have no record to consult, so their load
        // actions stay as the setup gave them.
        TextureRecordGLES* record = surface != nullptr && surface->backBuffer == 0 && surface->textureID != 0
                                        ? TextureIdMapGLES::Get(surface->textureID)
                                        : nullptr;
        if (record == nullptr || !record->copiedInto)
            continue;
        if (m_LoadActions[action] == kLoadActionDontCare)
            m_LoadActions[action] = kLoadActionLoad;
        // The flag works once: a later "don't care" load of the same surface discards again unless
        // another copy sets it.
        record->copiedInto = false;
    }
    const RenderSurfaceBase* color0 = setup.colorCount > 0 ? setup.color[0] : nullptr;
    if (color0 != nullptr && color0->depth > 1 && color0->samples >= 2 && m_ExtraFramebuffer.name == 0)
        m_ExtraFramebuffer = m_Api.CreateFramebuffer();
    // This flag asks for the bind at once instead of at the next flush.
    if ((setup.flags & 0x10) != 0)
        FlushPendingState(false);
}

// Makes the pending or the default setup current. It does not clear m_PendingBind, so a flush
// still has the load actions to carry out.
void FrameBufferGLES::Bind(bool pending)
{
    m_Current = pending ? m_Pending : m_Default;
    m_CurrentHandle = pending ? m_PendingHandle : m_DefaultHandle;
    m_CurrentValid = true;
    m_Api.BindFramebuffer(0, m_CurrentHandle);
    // Comes after m_Current is set, because ScissorCoversTarget measures against the current
    // target.
    ApplyViewportAndScissor();
}

// Sends the requested rectangles to GL only when they differ from those last sent.
// OnContextCurrent resets the cached ones, as they describe another state by then.
void FrameBufferGLES::ApplyViewportAndScissor()
{
    if (m_RequestedViewport != m_CachedViewport)
    {
        m_Api.gl.glViewport(m_RequestedViewport.x, m_RequestedViewport.y, m_RequestedViewport.width,
                            m_RequestedViewport.height);
        m_CachedViewport = m_RequestedViewport;
    }
    if (m_RequestedScissor != m_CachedScissor)
    {
        m_Api.gl.glScissor(m_RequestedScissor.x, m_RequestedScissor.y, m_RequestedScissor.width,
                           m_RequestedScissor.height);
        m_CachedScissor = m_RequestedScissor;
    }
    // The test is enabled only when it would cut something. On a 1920x1080 target, a scissor of
    // 0,0,1920,1080 leaves it off, while 0,0,960,1080 turns it on.
    if (m_ScissorWanted && !ScissorCoversTarget())
        m_Api.Enable(kCapScissorTest);
    else if (m_Api.IsEnabled(kCapScissorTest))
        m_Api.Disable(kCapScissorTest);
}

bool FrameBufferGLES::ScissorCoversTarget() const
{
    // The first attachment's size: a framebuffer renders to the area all its attachments share,
    // so a rectangle over the first covers that area too. A surface of no known size is never
    // covered.
    const RenderSurfaceBase* first =
        m_Current.colorCount > 0 && m_Current.color[0] != nullptr ? m_Current.color[0] : m_Current.depth;
    const RenderSurfaceGLES* surface = AsGLES(first);
    if (surface == nullptr || surface->width <= 0 || surface->height <= 0)
        return false;
    const RectGLES& r = m_RequestedScissor;
    // 64-bit sums keep a large x plus width from overflowing. A rectangle may start outside: x =
    // -10 with width 1930 ends at 1920 and still covers a target 1920 wide.
    return r.x <= 0 && r.y <= 0 && int64_t(r.x) + r.width >= surface->width &&
           int64_t(r.y) + r.height >= surface->height;
}

// Takes effect at once, even with a bind pending. The requested rectangle is kept, but the test
// stays off until SetScissor asks for it again.
void FrameBufferGLES::DisableScissor()
{
    m_ScissorWanted = false;
    // Costs nothing when the shadow knows the test off; issued whenever the shadow is off.
    m_Api.Disable(kCapScissorTest);
}

// While a bind is pending the rectangle is only recorded; applying it now would pair it with the
// old target. Bind sends it later.
void FrameBufferGLES::SetViewport(const RectGLES& rect)
{
    m_RequestedViewport = rect;
    if (!m_PendingBind)
        ApplyViewportAndScissor();
}

void FrameBufferGLES::SetScissor(const RectGLES& rect)
{
    m_RequestedScissor = rect;
    m_ScissorWanted = true;
    if (!m_PendingBind)
        ApplyViewportAndScissor();
}

// Binds the pending target and settles what its old contents are worth. Does nothing when no bind
// is pending. Pass skipClear when the caller is about to clear everything itself, so that the
// target isn't cleared twice.
void FrameBufferGLES::FlushPendingState(bool skipClear)
{
    if (!m_PendingBind)
        return;
    bool marked[kMaxColorRenderTargets] = {};
    // Starts true so that a setup without colors counts as fully marked and its depth can still be
    // cleared below.
    bool allMarked = true;
    const uint32_t count = std::min<uint32_t>(m_Pending.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        marked[i] = m_LoadActions[i] == kLoadActionDontCare;
        allMarked = allMarked && marked[i];
    }
    const bool depthDontCare = m_LoadActions[kMaxColorRenderTargets] == kLoadActionDontCare;
    Bind(true);
    // Store actions are copied only now; until the bind, the array still described the previous
    // target.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_StoreActions[i] = m_Current.colorStoreAction[i];
    m_StoreActions[kMaxColorRenderTargets] = m_Current.depthStoreAction;

    // These surfaces were rendered to before this bind, so their top level is finished and the
    // smaller mips can be built from it. The list is then refilled with the new target's colors,
    // whose turn comes at the next bind.
    for (RenderSurfaceGLES* surface : *m_PendingMips)
        GenerateTextureMipsGLES(m_Api, m_State, surface->textureID);
    m_PendingMips->clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        RenderSurfaceGLES* color = static_cast<RenderSurfaceGLES*>(m_Current.color[i]);
        // Both flags are required: the surface must have mips and want them generated.
        if (color != nullptr && (color->flags & (kSurfaceGLESAutoMips | kSurfaceGLESMipmap)) ==
                                    (kSurfaceGLESAutoMips | kSurfaceGLESMipmap))
            m_PendingMips->push_back(color);
    }

    const GraphicsCapsGLES& g = m_Api.GetCaps().glesCaps;
    // A "don't care" load becomes an invalidate where the driver handles that well. On devices
    // that should avoid it, a full clear tells the GPU the same: the old contents need not be
    // loaded.
    if (g.useFramebufferInvalidate)
    {
        Invalidate(marked, depthDontCare);
    }
    else if (g.avoidFramebufferInvalidate && !skipClear && allMarked)
    {
        const RenderSurfaceGLES* depth = AsGLES(m_Current.depth);
        // The clear goes over all colors together, which is why every color had to be marked. The
        // first one being a proxy rules it out.
        const bool clearColor = count > 0 && !IsProxy(m_Current.color[0]);
        const bool clearDepth = depthDontCare && depth != nullptr && !IsProxy(depth);
        const bool clearStencil = clearDepth && HasStencil(depth);
        if (clearColor || clearDepth)
        {
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            m_State.ClearCurrentFramebuffer(clearColor, clearDepth, clearStencil, black, 0, int(count), 1.0f);
        }
    }
    m_PendingBind = false;
}

// Clears the planes chosen by flags: 1 is color, 2 is depth, 4 is stencil. A pending target is
// bound first, and planes held by proxies are left out.
void FrameBufferGLES::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
    const RenderSurfaceGLES* color0 = m_Pending.colorCount > 0 ? AsGLES(m_Pending.color[0]) : nullptr;
    const RenderSurfaceGLES* depthSurface = AsGLES(m_Pending.depth);
    bool skipClear = false;
    // Works out whether this clear already covers all that the flush would clear for "don't care"
    // loads, so that the target is cleared once instead of twice.
    if (m_Api.GetCaps().glesCaps.avoidFramebufferInvalidate && m_PendingBind)
    {
        const RenderSurfaceBase* first = color0 != nullptr ? color0 : depthSurface;
        const bool fullSize = first != nullptr && m_RequestedViewport == RectGLES{0, 0, first->width, first->height};
        const bool colorCovered = (flags & 1) != 0 || color0 == nullptr || IsProxy(color0);
        bool depthCovered = true;
        // Depth counts as covered only if the stencil beside it is cleared too. Flags 3 on a
        // depth-stencil surface are not enough, so the flush may do its own clear first.
        if (depthSurface != nullptr && !IsProxy(depthSurface))
            depthCovered = (flags & 2) != 0 && (!HasStencil(depthSurface) || (flags & 4) != 0);
        skipClear = fullSize && colorCovered && depthCovered;
    }
    FlushPendingState(skipClear);
    // Read again from m_Current, since the flush may just have changed the bound target.
    const RenderSurfaceGLES* bound0 = m_Current.colorCount > 0 ? AsGLES(m_Current.color[0]) : nullptr;
    const RenderSurfaceGLES* boundDepth = AsGLES(m_Current.depth);
    const bool clearColor = (flags & 1) != 0 && !IsProxy(bound0);
    const bool clearDepth = (flags & 2) != 0 && !IsProxy(boundDepth);
    const bool clearStencil = (flags & 4) != 0 && HasStencil(boundDepth);
    if (clearColor || clearDepth || clearStencil)
        m_State.ClearCurrentFramebuffer(clearColor, clearDepth, clearStencil, color, stencil,
                                        int(m_Current.colorCount), depth);
}

// Marks a surface's contents as not needed. If it is bound, they are invalidated when the target
// is next changed.
void FrameBufferGLES::DiscardContents(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    // With a bind pending, the flush would overwrite m_StoreActions from the new setup, so an edit
    // here would be lost.
    if (!m_PendingBind)
    {
        for (uint32_t i = 0; i < m_Current.colorCount && i < kMaxColorRenderTargets; ++i)
            if (m_Current.color[i] == surface)
                m_StoreActions[i] = kStoreActionDontCare;
        if (m_Current.depth == surface)
            m_StoreActions[kMaxColorRenderTargets] = kStoreActionDontCare;
    }
    surface->loadAction = kLoadActionDontCare;
}

// Invalidates depth and stencil of whatever framebuffer is bound. With onlyWhenBound set, it does
// so only if that is the default one.
void FrameBufferGLES::DiscardBackBufferDepthStencil(bool onlyWhenBound)
{
    const GraphicsCapsGLES& g = m_Api.GetCaps().glesCaps;
    if (!g.hasFramebufferInvalidate)
        return;
    const ContextObjectGLES bound = m_Api.GetFramebufferBinding(0);
    if (onlyWhenBound && bound != m_DefaultHandle)
        return;
    const GLenum system[2] = {GL_DEPTH, GL_STENCIL};
    const GLenum object[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    m_Api.InvalidateFramebuffer(2, bound.name == 0 ? system : object);
}

void FrameBufferGLES::BeginFrame()
{
    SetRenderTargets(m_Default);
    // Has to follow SetRenderTargets, which fills these from the setup: a new frame doesn't need
    // the old contents of the back buffer.
    for (int32_t& action : m_LoadActions)
        action = kLoadActionDontCare;
}

// Builds a plain setup for one color and one depth surface, either of which may be null. A
// cubeFace of -1 means no face chosen, while depthSlice 0 means the first slice and not the whole
// array.
void FrameBufferGLES::InitSetup(GfxRenderTargetSetup& setup, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    setup = GfxRenderTargetSetup();
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.mipLevel = 0;
    setup.cubeFace = -1;
    setup.depthSlice = 0;
}

// Makes the surfaces in m_DefaultColor and m_DefaultDepth the default target, drawn through the
// given handle.
void FrameBufferGLES::InitDefaultFramebuffer(ContextObjectGLES handle)
{
    auto reset = [](RenderSurfaceGLES& surface, bool color)
    {
        // Only size, format and GL names survive the reset. Flags, sample count and the rest go
        // back to those of a plain single-sampled back buffer.
        const RenderSurfaceGLES keep = surface;
        surface = RenderSurfaceGLES();
        surface.width = surface.scaledWidth = keep.width;
        surface.height = surface.scaledHeight = keep.height;
        surface.format = keep.format;
        surface.renderbuffer = keep.renderbuffer;
        surface.stencilRenderbuffer = keep.stencilRenderbuffer;
        surface.textureID = keep.textureID;
        surface.samples = 1;
        surface.mipCount = 1;
        surface.dimension = 2;
        surface.depth = 1;
        surface.backBuffer = 1;
        surface.colorSurface = color ? 1 : 0;
    };
    reset(m_DefaultColor, true);
    reset(m_DefaultDepth, false);
    m_Default = GfxRenderTargetSetup();
    m_Default.color[0] = &m_DefaultColor;
    m_Default.depth = &m_DefaultDepth;
    m_Default.colorCount = 1;
    m_Default.cubeFace = -1;
    // Without this entry, GetFramebuffer would miss on the default setup and build a new object
    // instead of returning the handle.
    RegisterFramebuffer(m_Default, handle);
    m_DefaultHandle = handle;
}

// Replaces the default target. The surfaces are copied, so the caller's need not outlive the call;
// a null one keeps the surface already in place.
void FrameBufferGLES::SetDefaultFramebuffer(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth,
                                            ContextObjectGLES handle)
{
    // The old default setup's key changes with the surfaces: forget its entry first.
    m_Cache.erase(FramebufferKeyGLES::FromSetup(m_Default));
    if (color != nullptr)
        m_DefaultColor = *color;
    if (depth != nullptr)
        m_DefaultDepth = *depth;
    InitDefaultFramebuffer(handle);
}

// Lets ordinary surfaces act as the back buffer. Their framebuffer object becomes the default
// handle, which the deletion paths then leave alone.
void FrameBufferGLES::SetBackBufferColorDepthSurface(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
{
    GfxRenderTargetSetup setup;
    InitSetup(setup, color, depth);
    const ContextObjectGLES handle = GetFramebuffer(setup);
    SetDefaultFramebuffer(color, depth, handle);
}

// Files a ready-made framebuffer under the setup's key, replacing the entry that was there.
void FrameBufferGLES::RegisterFramebuffer(const GfxRenderTargetSetup& setup, ContextObjectGLES handle)
{
    m_Cache[FramebufferKeyGLES::FromSetup(setup)] = handle;
}

// Takes the surface out of a setup and reports whether it was there. Later colors move down: {A,
// B, C} without B becomes {A, C} and the count drops from 3 to 2.
bool FrameBufferGLES::RemoveSurface(GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    bool changed = false;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        if (setup.color[i] == surface)
        {
            changed = true;
            continue;
        }
        setup.color[kept++] = setup.color[i];
    }
    // Clears the vacated slots so that no pointer to the removed surface stays behind.
    for (uint32_t i = kept; i < kMaxColorRenderTargets; ++i)
        setup.color[i] = nullptr;
    setup.colorCount = std::min<uint32_t>(kept, setup.colorCount);
    if (setup.depth == surface)
    {
        setup.depth = nullptr;
        changed = true;
    }
    return changed;
}

// Detaches, deletes and forgets one cached framebuffer. It changes the draw binding and makes the
// iterator invalid, so callers save the binding if they need it and fetch the next entry
// beforehand.
void FrameBufferGLES::DeleteCachedFramebuffer(std::map<FramebufferKeyGLES, ContextObjectGLES>::iterator entry)
{
    ContextObjectGLES framebuffer = entry->second;
    // A reference into the map entry, which is why the erase comes last.
    const FramebufferKeyGLES& key = entry->first;
    // The default handle and name 0 lose only their cache entry; the framebuffer itself stays.
    if (framebuffer.name != 0 && framebuffer != m_DefaultHandle)
    {
        GLEntryPointsGLES& gl = m_Api.gl;
        const GLenum target = AttachTarget();
        m_Api.BindFramebuffer(0, framebuffer);
        for (uint32_t i = 0; i < key.colorCount; ++i)
            gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (key.hasDepth)
        {
            gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        m_Api.DeleteFramebuffer(framebuffer, m_DefaultHandle);
    }
    m_Cache.erase(entry);
}

// Detaches before destroying, because cache entries are found by the surface's GL names, which
// have to be intact at that point.
void FrameBufferGLES::DestroySurface(RenderSurfaceGLES* surface, FrameBufferGLES* const* others, int otherCount)
{
    if (surface == nullptr)
        return;
    DetachSurface(surface, others, otherCount);
    DestroyRenderSurfaceGLES(m_Api, m_State, *surface);
}

// Drops a surface whose GL objects belong to someone else: framebuffers built on it go, along with
// its record and reference count, but no texture or renderbuffer is deleted.
void FrameBufferGLES::ForgetWrappedSurface(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    DetachSurface(surface, nullptr, 0);
    if (surface->textureID != 0)
    {
        // The texture's name is the owner's: the record forgets it before it goes.
        if (TextureRecordGLES* record = TextureIdMapGLES::Get(surface->textureID))
            m_State.ForgetTextureName(record->texture);
        TextureIdMapGLES::Remove(surface->textureID);
    }
    if (surface->refCount != nullptr)
        TEVRA_FREE(kMemGfxDevice, surface->refCount);
    surface->refCount = nullptr;
}

// Removes every use of the surface from this object and tells the others to do the same later. On
// return the surface is in neither setup, since Recover replaces a setup that used it.
void FrameBufferGLES::DetachSurface(RenderSurfaceGLES* surface, FrameBufferGLES* const* others, int otherCount)
{
    const ContextObjectGLES fallback{0, m_Api.GetContext()};
    m_Api.DeleteFramebuffer(m_ExtraFramebuffer, fallback);
    m_ExtraFramebuffer = ContextObjectGLES();
    // The others' framebuffers live in other contexts and can't be deleted from here. Their setups
    // are corrected now, and the names are queued until OnContextCurrent runs there.
    for (int i = 0; i < otherCount; ++i)
    {
        FrameBufferGLES* other = others[i];
        if (other == nullptr || other == this)
            continue;
        if (RemoveSurface(other->m_Pending, surface))
            other->m_PendingValid = false;
        if (RemoveSurface(other->m_Current, surface))
            other->m_CurrentValid = false;
        if (surface->textureID != 0)
            other->m_DeferredTextures.push_back(surface->textureID);
        if (surface->renderbuffer != 0)
            other->m_DeferredRenderbuffers.push_back(surface->renderbuffer);
        if (surface->stencilRenderbuffer != 0)
            other->m_DeferredRenderbuffers.push_back(surface->stencilRenderbuffer);
    }
    // Otherwise the next flush would generate mips through a pointer to a destroyed surface.
    auto& mips = *m_PendingMips;
    mips.erase(std::remove(mips.begin(), mips.end(), surface), mips.end());

    // Read before the loop, as each deletion binds the framebuffer it takes apart.
    const ContextObjectGLES bound = m_Api.GetFramebufferBinding(0);
    bool boundDeleted = false;
    for (auto it = m_Cache.begin(); it != m_Cache.end();)
    {
        // Fetched first because the deletion erases this entry; erasing from a std::map leaves the
        // other iterators valid.
        auto next = std::next(it);
        if (it->first.Uses(*surface))
        {
            boundDeleted = boundDeleted || it->second == bound;
            DeleteCachedFramebuffer(it);
        }
        it = next;
    }
    // If the bound framebuffer survived, it is bound again. If it was deleted, the binding stays
    // where the deletion left it and is read back below.
    if (!boundDeleted)
        m_Api.BindFramebuffer(0, bound);
    m_CurrentHandle = m_Api.GetFramebufferBinding(0);
    if (SetupUses(m_Current, surface))
        m_CurrentValid = false;
    if (SetupUses(m_Pending, surface))
    {
        m_PendingValid = false;
        TEVRA_LOG_ERROR("RenderTexture warning: Destroying active render texture. Switching to main context.");
    }
    Recover();
}

// Restores usable setups after a surface has gone. If only the current one is broken, the pending
// one is bound right away; if only the pending one is, the default becomes pending; if both are,
// the default becomes both. With both valid, nothing happens.
void FrameBufferGLES::Recover()
{
    if (!m_CurrentValid && m_PendingValid)
        Bind(true);
    else if (!m_CurrentValid && !m_PendingValid)
    {
        Bind(false);
        SetRenderTargets(m_Default);
    }
    else if (m_CurrentValid && !m_PendingValid)
        SetRenderTargets(m_Default);
}

// To be called when this object's context becomes current. It distrusts the remembered GL state
// and does the deletions queued by DetachSurface in the meantime.
void FrameBufferGLES::OnContextCurrent()
{
    InitDefaultFramebuffer(m_DefaultHandle);
    // Forces the next flush to bind again, as the binding may no longer be what was remembered.
    m_PendingBind = true;
    for (int32_t& action : m_LoadActions)
        action = 0;
    m_CurrentHandle = m_Api.GetFramebufferBinding(0);
    m_CachedViewport = RectGLES();
    m_CachedScissor = RectGLES();
    Recover();
    // Now that the context is current, its framebuffers can be deleted. Only the names were
    // queued, so the keys are searched by name and not through Uses, which needs a surface.
    for (TextureID id : m_DeferredTextures)
    {
        for (auto it = m_Cache.begin(); it != m_Cache.end();)
        {
            auto next = std::next(it);
            bool uses = it->first.hasDepth && it->first.depthTexture == id;
            for (uint32_t i = 0; i < it->first.colorCount; ++i)
                uses = uses || it->first.colorTextures[i] == id;
            if (uses)
                DeleteCachedFramebuffer(it);
            it = next;
        }
    }
    for (GLuint renderbuffer : m_DeferredRenderbuffers)
    {
        for (auto it = m_Cache.begin(); it != m_Cache.end();)
        {
            auto next = std::next(it);
            bool uses = it->first.hasDepth &&
                        (it->first.depthRenderbuffer == renderbuffer || it->first.stencilRenderbuffer == renderbuffer);
            for (uint32_t i = 0; i < it->first.colorCount; ++i)
                uses = uses || it->first.colorRenderbuffers[i] == renderbuffer;
            if (uses && it->second.name != 0)
                DeleteCachedFramebuffer(it);
            it = next;
        }
    }
    // GL may hand out a deleted name again, so a name left in the queue could later take down the
    // framebuffer of a new object.
    m_DeferredTextures.clear();
    m_DeferredRenderbuffers.clear();
}

// Reads the rectangle from left, bottom up to but not including right, top from the first color
// surface into the image's corner. Returns false if the rectangle leaves the target or the image
// is too small.
bool FrameBufferGLES::ReadbackImage(int left, int bottom, int right, int top, ImageReference& image)
{
    // Without the flush, the pixels would come from the previous target.
    FlushPendingState(false);
    const RenderSurfaceBase* color = m_Current.colorCount > 0 ? m_Current.color[0] : nullptr;
    // Computed in 64 bits so that extreme arguments can't overflow before the checks. With no
    // color surface the target size is 0 x 0, and every rectangle is refused.
    const int64_t width = int64_t(right) - left, height = int64_t(top) - bottom;
    const int targetWidth = color != nullptr ? color->width : 0, targetHeight = color != nullptr ? color->height : 0;
    FAIL_IF_V(left < 0 || bottom < 0 || width <= 0 || height <= 0 || right > targetWidth || top > targetHeight, false,
              "Trying to read pixels out of bounds: [%d, %d) x [%d, %d) of a %d x %d target", left, right, bottom, top,
              targetWidth, targetHeight);
    FAIL_IF_V(image.GetImageData() == nullptr || width > image.GetWidth() || height > image.GetHeight(), false,
              "ReadbackImage was given an image of %d x %d without room for %lld x %lld pixels", image.GetWidth(),
              image.GetHeight(), (long long)width, (long long)height);
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    // Four bytes per pixel: 10 to 110 by 20 to 70 is 100 x 50 pixels, or 20000 bytes.
    pixels.resize_uninitialized(size_t(width * height * 4));
    // glReadPixels uses the read binding, which can differ from the draw binding set by Bind.
    const ContextObjectGLES read = m_Api.GetFramebufferBinding(1);
    if (read != m_CurrentHandle)
        m_Api.BindFramebuffer(1, m_CurrentHandle);
    // Makes GL pack rows without padding, matching the stride of width * 4 below. With an
    // alignment of 8, a row of 3 pixels would take 16 bytes instead of 12.
    m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api.gl.glReadPixels(left, bottom, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    image.BlitImage(0, 0, ImageReference(int(width), int(height), int(width) * 4, kTexFormatRGBA32, pixels.data()));
    return true;
}
