// Render passes of the Metal device: the pass descriptor built from the current targets at the
// first draw or clear that needs an encoder (load, store and resolve actions, level and slice,
// the drawable for the back buffer), target switches, the end of a pass, viewport and scissor,
// and the render surfaces' textures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalRenderPass.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// A recorded clear wins over the action of the setup. Any action other than clear or don't-care
// becomes a load, which preserves what the texture holds.
MTLLoadAction PassesMetalLoadAction(uint8_t setupAction, bool pendingClear)
{
    if (pendingClear || setupAction == kLoadActionClear)
        return MTLLoadActionClear;
    return setupAction == kLoadActionDontCare ? MTLLoadActionDontCare : MTLLoadActionLoad;
}

// The scale pair last applied to any surface (a new pair waits for the GPU once).
float s_PassesMetalLastScale[2] = {1.0f, 1.0f};
} // namespace

// Turns the engine's store action into Metal's. With a resolve target the result always resolves,
// except for an unrecognised action, which drops the contents. For example, a store request with a
// resolve gives store-and-resolve where the GPU has it, and a plain resolve where it does not.
MTLStoreAction ChooseStoreActionMetal(uint8_t storeAction, uint32_t renderFlags, uint32_t storageMode, bool hasResolve,
                                      uint8_t stored)
{
    const bool storeAndResolve = GetGraphicsCaps().metalCaps.hasStoreAndResolve;
    uint32_t s = storeAction;
    // Such a surface is rendered directly into its single-sample texture when store-and-resolve is
    // missing, so the requested action is replaced here.
    if ((renderFlags & kMetalSurfaceRenderSingleSample) != 0 && !storeAndResolve)
        s = 0;
    if (hasResolve)
    {
        // Memoryless samples have no backing memory to be stored in, and don't-care refers to the
        // samples: the resolved image is still wanted.
        if (storageMode == MTLStorageModeMemoryless || s == kStoreActionDontCare)
            return MTLStoreActionMultisampleResolve;
        // Bit 0 of stored counts as a request to keep the samples, whatever the action says.
        if ((stored & 1) != 0 || s == kStoreActionStore || s == kStoreActionStoreAndResolve)
            return storeAndResolve ? MTLStoreActionStoreAndMultisampleResolve : MTLStoreActionMultisampleResolve;
        return s == kStoreActionResolve ? MTLStoreActionMultisampleResolve : MTLStoreActionDontCare;
    }
    return s <= kStoreActionStoreAndResolve && s != kStoreActionDontCare ? MTLStoreActionStore : MTLStoreActionDontCare;
}

// Points an attachment at one level and one layer of its texture. The mip is limited to the levels
// that exist: mip 5 on a texture with 4 levels selects level 3, and without a texture the level is
// 0.
void SetAttachmentLevelAndSlice(MTLRenderPassAttachment& attachment, const RenderSurfaceBase& surface, int mip, int face,
                                int slice, const MTLTexture* texture)
{
    int level = 0;
    if (texture != nullptr && mip > 0)
        level = std::min<int>(mip, static_cast<int>(texture->mipmapLevelCount()) - 1);
    attachment.level = static_cast<uint64_t>(std::max(level, 0));
    attachment.slice = 0;
    attachment.depthPlane = 0;
    // The dimension decides which index counts: 5 and 6 take the slice, 3 takes it as a depth
    // plane, and 4 takes the face, limited to 0 to 5. The others stay at layer 0. Negative slices
    // become 0 before the cast to unsigned.
    switch (surface.dimension)
    {
    case 5:
    case 6: attachment.slice = static_cast<uint64_t>(std::max(slice, 0)); break;
    case 3: attachment.depthPlane = static_cast<uint64_t>(std::max(slice, 0)); break;
    case 4: attachment.slice = static_cast<uint64_t>(std::clamp(face, 0, 5)); break;
    default: break;
    }
}

// Gives the pixel size of the current targets, from the first color surface or, without colors,
// from the depth surface. A scaled size is used when both of its sides are set. A width of 1920 at
// mip 2 gives 480, no side goes below 1, and without a surface the result is 0 x 0.
void GfxDeviceMetalBase::TargetSize(int& width, int& height) const
{
    width = height = 0;
    const RenderSurfaceBase* color = m_ActiveTargets.colorCount > 0 ? m_ActiveTargets.color[0] : m_ActiveTargets.depth;
    if (color == nullptr)
        return;
    const bool scaled = color->scaledWidth != 0 && color->scaledHeight != 0;
    const int mip = std::clamp(m_ActiveTargets.mipLevel, 0, 15);
    width = std::max(1, (scaled ? color->scaledWidth : color->width) >> mip);
    height = std::max(1, (scaled ? color->scaledHeight : color->height) >> mip);
}

// Tells whether the depth target can be attached beside the color already in the pass, so
// BuildRenderPassDescriptor must fill the color attachments first. Depth surfaces other than the
// back buffer's are accepted unchecked.
bool GfxDeviceMetalBase::BackBufferDepthFits(const MTLRenderPassDescriptor& pass)
{
    const RenderSurfaceBase* depth = m_ActiveTargets.depth;
    if (depth == nullptr || depth->backBuffer == 0)
        return true;
    const MTLTexture* texture = static_cast<const RenderSurfaceMetal*>(depth)->mainTexture;
    if (texture == nullptr)
        return false; // the display has no depth buffer
    // Without a color texture there is nothing to disagree with, so the depth buffer is accepted.
    const MTLTexture* color = pass.colorAttachments[0].texture();
    if (color == nullptr || (color->width() == texture->width() && color->height() == texture->height() &&
                             color->sampleCount() == texture->sampleCount()))
        return true;
    // Logged once per device, because the mismatch would otherwise be reported on every pass built
    // for the screen.
    if (!m_BackBufferDepthMismatchLogged)
    {
        m_BackBufferDepthMismatchLogged = true;
        TEVRA_LOG_ERROR("Metal: the display's depth buffer (%d x %d, %d samples) does not match its drawable (%d x %d, %d "
                       "samples); the screen is drawn without depth",
                       static_cast<int>(texture->width()), static_cast<int>(texture->height()),
                       static_cast<int>(texture->sampleCount()), static_cast<int>(color->width()),
                       static_cast<int>(color->height()), static_cast<int>(color->sampleCount()));
    }
    return false;
}

// Translates the active targets into a Metal pass. Building has side effects: it may acquire the
// drawable, uses up the recorded clear and resets the lost-contents flags. A descriptor should
// therefore be built only when its encoder is about to begin, or the clears it carries are lost.
MTLRenderPassDescriptor* GfxDeviceMetalBase::BuildRenderPassDescriptor()
{
    const GraphicsCapsMetal& caps = GetGraphicsCaps().metalCaps;
    uint8_t* stored = m_Context.AttachmentStored();
    // Slots left empty by this pass must not keep a mark from the previous one.
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
        stored[i] = 0;
    MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    const MetalPendingClear& clear = m_Context.PendingClear();
    const bool pending = m_Context.PendingRenderPass();
    const GfxRenderTargetSetup& setup = m_ActiveTargets;
    for (uint32_t i = 0; i < setup.colorCount && i < static_cast<uint32_t>(kMTLMaxColorAttachments); ++i)
    {
        // An empty slot is skipped but keeps its index, so the later colors stay at the attachment
        // numbers the shaders write to.
        if (setup.color[i] == nullptr)
            continue;
        // A back buffer without textures of its own renders into the drawable, taken at its
        // first pass in the frame; an off-screen back buffer renders like any surface.
        RenderSurfaceMetal* surface = AsMetalSurface(setup.color[i]);
        const bool drawable = RendersIntoDrawable(*surface);
        MTLTexture* texture = surface->mainTexture;
        MTLTexture* resolve = nullptr;
        if (drawable)
            texture = GetMetalShellServices().acquireMainDrawableTexture();
        else if (texture == nullptr)
            continue;
        // A resolve needs at least two samples and a surface that does not opt out of it. The
        // drawable is attached without one.
        if (!drawable && surface->samples >= 2 && (surface->flags & kMetalSurfaceNoResolve) == 0)
            resolve = surface->resolveTexture;
        if (resolve != nullptr && (surface->renderFlags & kMetalSurfaceRenderSingleSample) != 0 && !caps.hasStoreAndResolve)
        {
            texture = resolve; // rendered single-sampled straight into the resolve texture
            resolve = nullptr;
        }
        if (texture == nullptr)
            continue; // no drawable this time: the next pass tries again
        MTLRenderPassAttachment& attachment = pass->colorAttachments[i];
        attachment.setTexture(texture);
        SetAttachmentLevelAndSlice(attachment, *surface, setup.mipLevel, setup.cubeFace, setup.depthSlice, texture);
        // Bit 0 of the flags means color. A recorded clear has one color for all attachments,
        // while the clear colors given with the targets are kept per slot.
        const bool pendingColor = pending && (clear.flags & 1) != 0;
        const float* color = pendingColor ? clear.color : m_TargetClearColors[i];
        attachment.clearColor = MTLClearColorMake(color[0], color[1], color[2], color[3]);
        attachment.loadAction = PassesMetalLoadAction(setup.colorLoadAction[i], pendingColor);
        // The flag is used up by this pass. Don't-care would leave undefined pixels in a texture
        // whose contents are gone, so it becomes a clear.
        if (!drawable && surface->contentsLost != 0)
        {
            surface->contentsLost = 0;
            if (attachment.loadAction == MTLLoadActionDontCare)
                attachment.loadAction = MTLLoadActionClear;
        }
        // With deferred store actions the choice is left open until the encoder ends, so a discard
        // or resolve asked for during the pass can still count. Metal requires the real action to
        // be set before encoding ends.
        if (caps.hasDeferredStoreActions)
        {
            attachment.storeAction = MTLStoreActionUnknown;
            stored[i] = resolve != nullptr ? 1 : 0;
            attachment.setResolveTexture(resolve != nullptr ? resolve : surface->resolveTexture);
        }
        else
        {
            // A back buffer ignores its render flags, so the single-sample rule of
            // ChooseStoreActionMetal cannot apply to it.
            const uint32_t renderFlags = surface->backBuffer != 0 ? 0u : surface->renderFlags;
            attachment.storeAction = ChooseStoreActionMetal(setup.colorStoreAction[i], renderFlags, texture->storageMode(),
                                                            resolve != nullptr, 0);
            attachment.setResolveTexture(resolve);
        }
    }

    // When the screen's depth buffer does not fit, the pass goes on without depth and stencil
    // instead of failing as a whole.
    if (setup.depth != nullptr && BackBufferDepthFits(*pass))
    {
        RenderSurfaceMetal* depth = AsMetalSurface(setup.depth);
        const bool backBufferDepth = setup.depth->backBuffer != 0;
        // Without store-and-resolve, a depth surface marked single-sample is rendered directly
        // into its resolve textures, as the colors are above.
        const bool single = !backBufferDepth && (depth->renderFlags & kMetalSurfaceRenderSingleSample) != 0 &&
                            !caps.hasStoreAndResolve;
        // The single-sample texture is made the first time such a pass needs it. A surface with no
        // depth format recorded uses format 2.
        if (depth->samples >= 2 && single && depth->resolveTexture == nullptr)
            CreateSingleSampleDepthTexture(m_MTLDevice, *depth, depth->depthFormat != 0 ? depth->depthFormat : 2,
                                           GetOSVersion());
        // Depth and stencil follow the same steps, so both run through one loop. Each has its own
        // bit in the clear flags, 2 and 4, and its own lost-contents flag, so one can be cleared
        // while the other is loaded.
        struct DepthPart
        {
            MTLRenderPassAttachment* attachment;
            MTLTexture* main;
            MTLTexture* resolve;
            uint32_t pendingBit;
            uint8_t* contentsLost;
        } parts[2] = {
            {&pass->depthAttachment, depth->mainTexture, depth->resolveTexture, 2u, &depth->contentsLost},
            {&pass->stencilAttachment, depth->stencilTexture, depth->stencilResolveTexture, 4u, &depth->stencilContentsLost},
        };
        for (int p = 0; p < 2; ++p)
        {
            DepthPart& part = parts[p];
            MTLTexture* texture = single ? part.resolve : part.main;
            if (texture == nullptr)
                continue;
            MTLRenderPassAttachment& attachment = *part.attachment;
            attachment.setTexture(texture);
            SetAttachmentLevelAndSlice(attachment, *depth, setup.mipLevel, setup.cubeFace, setup.depthSlice, texture);
            const bool pendingPart = pending && (clear.flags & part.pendingBit) != 0;
            // A requested clear depth of 1.0 reaches Metal as 0.0, and 0.25 as 0.75. Stencil
            // values pass through unchanged.
            if (p == 0)
                attachment.clearDepth = 1.0 - (pendingPart ? clear.depth : m_TargetClearDepth); // reversed depth
            else
                attachment.clearStencil = pendingPart ? clear.stencil : m_TargetClearStencil;
            attachment.loadAction = PassesMetalLoadAction(setup.depthLoadAction, pendingPart);
            if (*part.contentsLost != 0)
            {
                *part.contentsLost = 0;
                if (attachment.loadAction == MTLLoadActionDontCare)
                    attachment.loadAction = MTLLoadActionClear;
            }
            // Depth knows just keep or discard here: any request other than don't-care is a store,
            // and a resolve is chosen by the next test.
            attachment.storeAction =
                setup.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
            // In this case the samples themselves are not kept; what survives the pass is the
            // resolved texture.
            if (part.resolve != nullptr && !single && caps.isGpuFamily3 && !caps.hasStoreAndResolve)
            {
                attachment.storeAction = MTLStoreActionMultisampleResolve;
                attachment.setResolveTexture(part.resolve);
            }
            // Overrides both choices above, so it has to follow them.
            if (caps.hasDeferredStoreActions)
                attachment.storeAction = MTLStoreActionUnknown;
            // Memoryless depth (the display's, as the player settings may ask) is neither loaded nor kept.
            if (texture->storageMode() == MTLStorageModeMemoryless)
            {
                // Metal rejects a load from a memoryless texture. This block stays last because it
                // must also replace the unknown store action set just above.
                if (attachment.loadAction == MTLLoadActionLoad)
                    attachment.loadAction = MTLLoadActionClear;
                attachment.storeAction = MTLStoreActionDontCare;
            }
        }
    }
    // The clear now belongs to this descriptor, so a later pass on the same targets loads instead
    // of clearing again.
    m_Context.PendingRenderPass() = false;
    return pass;
}

// Opens a render encoder and makes the device send its state again. A new Metal encoder inherits
// nothing from the one before, so raster state, depth-stencil state, textures, viewport and
// scissor all have to be set anew. Returns null when there is no descriptor or the context cannot
// begin one.
MTLRenderCommandEncoder* GfxDeviceMetalBase::BeginRenderEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor)
{
    MTLRenderCommandEncoder* encoder = nullptr;
    if (descriptor != nullptr)
    {
        // The compute encoder must be closed first, as two encoders cannot be open on one command
        // buffer.
        m_Context.EndComputeEncoder();
        encoder = m_Context.BeginRenderEncoder(descriptor);
    }
    // The context's encoder start re-sends the buffer bindings since their reset.
    m_TexturesWhole = true;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    if (encoder != nullptr)
        OnRenderEncoderBegun(descriptor);
    // These return without effect when no encoder was opened, and the stored rectangles wait for
    // the next one.
    ApplyViewport();
    ApplyScissor();
    return encoder;
}

// Passes begin lazily: switching targets just records them, and the first caller that needs an
// encoder opens it here. While one is open it is returned as it is, without building a descriptor.
MTLRenderCommandEncoder* GfxDeviceMetalBase::EnsureRenderEncoder()
{
    if (MTLRenderCommandEncoder* open = m_Context.GetRenderEncoder())
        return open;
    // The pass about to begin performs the back buffer's clear, so EndCurrentPass need not add an
    // empty one for it.
    m_BackBufferNeedsPass = false;
    return BeginRenderEncoderWithDescriptor(BuildRenderPassDescriptor());
}

// Closes the open pass and generates mips for the surfaces that ask for them, or runs an empty
// pass if a clear is still owed. With keepTargets false the device then returns to the back
// buffer. Copies, target switches and surface changes call it before they do anything else to the
// textures.
void GfxDeviceMetalBase::EndCurrentPass(bool keepTargets)
{
    const bool wasOpen = m_Context.GetRenderEncoder() != nullptr;
    if (wasOpen)
    {
        m_Context.EndRenderEncoding();
        m_Context.EndComputeEncoder();
        for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < static_cast<uint32_t>(kMaxColorRenderTargets); ++i)
        {
            RenderSurfaceBase* color = m_ActiveTargets.color[i];
            if (color == nullptr || color->backBuffer != 0)
                continue;
            RenderSurfaceMetal* surface = AsMetalSurface(color);
            // Both flags are required: the surface must have mips and must ask for them to be
            // generated.
            const uint32_t mips = kSurfaceCreateMipmap | kMetalSurfaceGenerateMips;
            if (surface->mainTexture == nullptr || (surface->flags & mips) != mips)
                continue;
            // Possible because the render encoder has ended above; a blit encoder cannot be opened
            // beside it.
            if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
            {
                blit->generateMipmapsForTexture(surface->mainTexture);
                m_Context.EndBlitEncoder();
            }
        }
    }
    else if ((m_Context.PendingRenderPass() || m_BackBufferNeedsPass) && m_ActiveTargets.colorCount + (m_ActiveTargets.depth != nullptr) > 0)
    {
        // A recorded clear and no draw: an empty pass carries it out.
        m_BackBufferNeedsPass = false;
        // Begun directly on the context, because nothing is drawn and the viewport, scissor and
        // dirty flags are not needed. The load action alone performs the clear.
        if (m_Context.BeginRenderEncoder(BuildRenderPassDescriptor()) != nullptr)
            m_Context.EndRenderEncoding();
    }
    if (!keepTargets)
    {
        // Starts from a copy, so whatever is not set below, such as the load and store actions,
        // carries over from the old targets.
        GfxRenderTargetSetup backBuffer = m_ActiveTargets;
        backBuffer.color[0] = GetBackBufferColorSurface();
        for (int i = 1; i < kMaxColorRenderTargets; ++i)
            backBuffer.color[i] = nullptr;
        backBuffer.depth = GetBackBufferDepthSurface();
        backBuffer.colorCount = 1;
        backBuffer.mipLevel = 0;
        m_ActiveTargets = backBuffer;
        int width = 0, height = 0;
        // TargetSize reads the active targets, so they must be replaced before this call.
        TargetSize(width, height);
        m_Viewport = Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        m_Scissor = m_Viewport;
    }
}

// Makes other surfaces current without opening a pass. The old pass is finished first, then the
// viewport and scissor are reset to the new size and the clear values are stored for
// BuildRenderPassDescriptor.
void GfxDeviceMetalBase::SwitchRenderTargets(const GfxRenderTargetSetup& setup, const float (*colors)[4],
                                             const float* depth, const uint32_t* stencil)
{
    // Multisampled surfaces that leave their slot lose their render flags. It has to happen before
    // EndCurrentPass, which may still build a pass that reads those flags. A color moved to
    // another slot counts as leaving.
    if (GetGraphicsCaps().metalCaps.resolveOnTargetSwitch)
    {
        for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < static_cast<uint32_t>(kMaxColorRenderTargets); ++i)
        {
            RenderSurfaceBase* color = m_ActiveTargets.color[i];
            if (color != nullptr && color->backBuffer == 0 && color->samples >= 2 &&
                (i >= setup.colorCount || setup.color[i] != color))
                AsMetalSurface(color)->renderFlags = 0;
        }
        RenderSurfaceBase* oldDepth = m_ActiveTargets.depth;
        if (oldDepth != nullptr && oldDepth->backBuffer == 0 && oldDepth->samples >= 2 && oldDepth != setup.depth)
            AsMetalSurface(oldDepth)->renderFlags = 0;
    }
    // Must run while the old targets are still active: a recorded clear would otherwise land on
    // the new ones.
    EndCurrentPass(true);
    m_ActiveTargets = setup;
    int width = 0, height = 0;
    TargetSize(width, height);
    m_Viewport = Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    m_Scissor = m_Viewport;
    // Given colors fill the slots below colorCount and leave the remaining slots as they were.
    // Without colors, all slots go back to zero.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        for (int c = 0; c < 4; ++c)
            m_TargetClearColors[i][c] = colors != nullptr && static_cast<uint32_t>(i) < setup.colorCount ? colors[i][c]
                                        : colors != nullptr                                             ? m_TargetClearColors[i][c]
                                                                                                        : 0.0f;
    m_TargetClearDepth = depth != nullptr ? *depth : 0.0f;
    m_TargetClearStencil = stencil != nullptr ? *stencil : 0u;
    // A back buffer set to clear must be cleared even if nothing is drawn into it, so
    // EndCurrentPass is told to run an empty pass in that case.
    m_BackBufferNeedsPass = setup.colorCount > 0 && setup.color[0] != nullptr && setup.color[0]->backBuffer != 0 &&
                            setup.colorLoadAction[0] == kLoadActionClear;
}

// Load and store actions are left out of the comparison, because a change in them does not need a
// new pass. All color slots are compared, including those past colorCount, so unused slots should
// be null.
bool GfxDeviceMetalBase::SameTargets(const GfxRenderTargetSetup& a, const GfxRenderTargetSetup& b)
{
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        if (a.color[i] != b.color[i])
            return false;
    return a.depth == b.depth && a.colorCount == b.colorCount && a.mipLevel == b.mipLevel && a.cubeFace == b.cubeFace &&
           a.depthSlice == b.depthSlice;
}

// Splits on whether the targets really change. New ones go through SwitchRenderTargets, which ends
// the pass; the same ones keep the open encoder, which avoids a store and reload, and just take
// over the new actions.
void GfxDeviceMetalBase::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    if (!SameTargets(setup, m_ActiveTargets))
    {
        ++m_Stats.state.renderTargetChanges;
        SplitCommandBuffer();
        SwitchRenderTargets(setup, nullptr, nullptr, nullptr);
        return;
    }
    // The same targets: the open pass stays; a pending clear happens now.
    if (m_Context.PendingRenderPass())
        EnsureRenderEncoder();
    // The actions are replaced after the recorded clear has been given its pass, so that pass was
    // still built with the old ones.
    GfxRenderTargetSetup kept = setup;
    for (uint32_t i = 0; i < kept.colorCount && i < static_cast<uint32_t>(kMaxColorRenderTargets); ++i)
        if (m_ActiveTargets.colorStoreAction[i] == kStoreActionDontCare)
            kept.colorStoreAction[i] = kStoreActionDontCare; // discarded attachments stay discarded
    if (m_ActiveTargets.depthStoreAction == kStoreActionDontCare)
        kept.depthStoreAction = kStoreActionDontCare;
    m_ActiveTargets = kept;
    // A back buffer asked to clear again (a new frame on the same targets) still gets its pass.
    if (m_Context.GetRenderEncoder() == nullptr && kept.colorCount > 0 && kept.color[0] != nullptr &&
        kept.color[0]->backBuffer != 0 && kept.colorLoadAction[0] == kLoadActionClear)
        m_BackBufferNeedsPass = true;
}

// Flattens a render pass into plain targets. Depth is taken out of the attachment list and the
// colors close the gap: with color, depth, color and a depth index of 1, attachment 2 lands in
// color slot 1. MakeSubPassRemapKeyMetal relies on this same numbering.
void GfxDeviceMetalBase::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    GfxRenderTargetSetup targets;
    float colors[kMaxColorRenderTargets][4] = {};
    float depth = 0.0f;
    uint32_t stencil = 0;
    // Kept for the whole pass, because NextSubPassImpl needs it again for each subpass.
    m_PassDepthIndex = setup.depthAttachment;
    for (size_t a = 0; a < setup.attachments.size(); ++a)
    {
        const RenderPassSetup::Attachment& attachment = setup.attachments[a];
        if (static_cast<int>(a) == setup.depthAttachment)
        {
            targets.depth = attachment.surface;
            targets.depthLoadAction = static_cast<uint8_t>(attachment.loadAction);
            targets.depthStoreAction = static_cast<uint8_t>(attachment.storeAction);
            depth = attachment.ClearDepth();
            stencil = attachment.ClearStencil();
            continue;
        }
        // Colors past the last slot are dropped, while the loop goes on so that a depth attachment
        // further back is still found.
        if (targets.colorCount >= static_cast<uint32_t>(kMaxColorRenderTargets))
            continue;
        const uint32_t c = targets.colorCount++;
        targets.color[c] = attachment.surface;
        targets.colorLoadAction[c] = static_cast<uint8_t>(attachment.loadAction);
        targets.colorStoreAction[c] = static_cast<uint8_t>(attachment.storeAction);
        memcpy(colors[c], attachment.clearValue, sizeof(colors[c]));
    }
    // One face, mip and slice serve all attachments, and the first attachment supplies them.
    if (!setup.attachments.empty())
    {
        targets.cubeFace = setup.attachments[0].CubeFace();
        targets.mipLevel = setup.attachments[0].MipLevel();
        targets.depthSlice = setup.attachments[0].DepthSlice();
    }
    ++m_Stats.state.renderTargetChanges;
    SwitchRenderTargets(targets, colors, &depth, &stencil);
    SplitCommandBuffer();
    // Prepares the remap key of the starting subpass, so draws do not use the key of an earlier
    // pass.
    NextSubPassImpl();
}

// Packs the subpass's attachment mapping into 64 bits, outputs in the upper half and inputs in the
// lower, 4 bits per entry. With a depth index of 1 and colors {2, 0}, entry 0 becomes 1, entry 1
// stays 0 and the rest keep their own numbers, so the upper half is 0x10234567.
uint64_t MakeSubPassRemapKeyMetal(const RenderPassSetup::SubPass& subPass, int depthIndex)
{
    uint64_t outputs = 0;
    uint64_t inputs = 0;
    for (int i = 0; i < 8; ++i)
    {
        // Entries past the subpass's own count map to themselves, so a subpass that uses its
        // colors in order gives the identity 0x01234567.
        int out = i;
        if (i < subPass.colorCount)
        {
            out = subPass.colors[i];
            // Attachment numbers include the depth and color slots do not, so numbers above the
            // depth's move down by one, as the slots were filled in BeginRenderPassImpl.
            if (depthIndex >= 0 && out > depthIndex)
                --out;
        }
        int in = i;
        if (i < subPass.inputCount)
        {
            in = subPass.inputs[i] == depthIndex ? 7 : subPass.inputs[i];
            if (depthIndex >= 0 && in > depthIndex)
                --in;
        }
        // Entry k is nibble k from the most significant end of its half.
        outputs |= static_cast<uint64_t>(out & 0xF) << (28 - 4 * i);
        inputs |= static_cast<uint64_t>(in & 0xF) << (28 - 4 * i);
    }
    return (outputs << 32) | inputs;
}

void GfxDeviceMetalBase::NextSubPassImpl()
{
    const int index = GetCurrentSubPassIndex();
    // An index outside the pass leaves the previous key in place.
    if (index < 0 || index >= static_cast<int>(m_RenderPass.subPasses.size()))
        return;
    m_RemapKey = MakeSubPassRemapKeyMetal(m_RenderPass.subPasses[index], m_PassDepthIndex);
}

void GfxDeviceMetalBase::EndRenderPassImpl()
{
    // Draws outside a render pass must see their attachments unmapped.
    m_RemapKey = kMetalIdentityRemapKey;
    m_PassDepthIndex = -1;
}

// A fence is a frame number, not a GPU object. With current frame 10 and completed frame 8 the
// handle is 10; if frame 10 has already completed it becomes 11, so a fence just inserted never
// counts as passed.
void GfxDeviceMetalBase::InsertGPUFence(GPUFence* fence, int /*stage*/, int /*value*/)
{
    if (fence == nullptr)
        return;
    const uint32_t current = GetMetalCurrentFrame();
    const uint32_t completed = GetMetalLastCompletedFrame();
    fence->SetHandle(completed >= current ? completed + 1 : current);
}

bool GfxDeviceMetalBase::HasGPUFencePassed(uint64_t fenceHandle) const
{
    // The fence's granularity is a whole frame: it passes when the frame it was placed in has
    // completed, not at the point of insertion.
    return GetMetalLastCompletedFrame() >= fenceHandle;
}

// Declares that the contents are no longer needed. The next load may skip them, and if the surface
// is bound now, its store at the end of the pass is dropped too. SetRenderTargetsImpl preserves
// that choice when the same targets are set again.
void GfxDeviceMetalBase::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    surface->loadAction = kLoadActionDontCare;
    for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < static_cast<uint32_t>(kMaxColorRenderTargets); ++i)
        if (m_ActiveTargets.color[i] == surface)
            m_ActiveTargets.colorStoreAction[i] = kStoreActionDontCare;
    if (m_ActiveTargets.depth == surface)
        m_ActiveTargets.depthStoreAction = kStoreActionDontCare;
}

void GfxDeviceMetalBase::SetViewport(const Rectf& rect)
{
    // Stored even when no encoder is open; BeginRenderEncoderWithDescriptor applies it to the next
    // one.
    m_Viewport = rect;
    ApplyViewport();
}

void GfxDeviceMetalBase::ApplyViewport()
{
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (encoder == nullptr)
        return;
    MTLViewport viewport;
    // Fractions are cut off, so 10.7 becomes 10 and the viewport falls on whole pixels. The double
    // cast is for Metal's fields, not for precision.
    viewport.originX = static_cast<double>(static_cast<int>(m_Viewport.x));
    viewport.originY = static_cast<double>(static_cast<int>(m_Viewport.y));
    viewport.width = static_cast<double>(static_cast<int>(m_Viewport.width));
    viewport.height = static_cast<double>(static_cast<int>(m_Viewport.height));
    viewport.znear = 0.0;
    viewport.zfar = 1.0;
    encoder->setViewport(viewport);
}

void GfxDeviceMetalBase::SetScissorRect(const Rectf& rect)
{
    // Set before the call below, which sends nothing while the scissor is disabled.
    m_ScissorEnabled = true;
    m_Scissor = rect;
    ApplyScissor();
}

void GfxDeviceMetalBase::ApplyScissor()
{
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (encoder == nullptr || !m_ScissorEnabled)
        return;
    MTLScissorRect rect;
    // Negative values become 0 before the cast to unsigned, where -5 would turn into a huge
    // number.
    rect.x = static_cast<uint64_t>(std::max(0, static_cast<int>(m_Scissor.x)));
    rect.y = static_cast<uint64_t>(std::max(0, static_cast<int>(m_Scissor.y)));
    rect.width = static_cast<uint64_t>(std::max(0, static_cast<int>(m_Scissor.width)));
    rect.height = static_cast<uint64_t>(std::max(0, static_cast<int>(m_Scissor.height)));
    encoder->setScissorRect(rect);
}

// Metal has no switch for the scissor test, so turning it off means setting a rectangle that
// covers the whole target.
void GfxDeviceMetalBase::DisableScissor()
{
    // The encoder's scissor goes back to the whole target before the enabled flag is cleared.
    int width = 0, height = 0;
    TargetSize(width, height);
    m_Scissor = Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    ApplyScissor();
    // From here on ApplyScissor sends nothing, and new encoders start with Metal's default, which
    // is the full attachment.
    m_ScissorEnabled = false;
}

uint32_t GfxDeviceMetalBase::GetRenderSurfaceRecordSize(bool /*colorSurface*/) const
{
    // Surfaces are handled through the base type but cast to the Metal record throughout, so room
    // for the larger record is needed for both color and depth.
    return sizeof(RenderSurfaceMetal);
}

bool GfxDeviceMetalBase::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    FAIL_IF_V(surface == nullptr, false, "CreateColorRenderSurface without a surface");
    return CreateColorSurfaceTextures(m_MTLDevice, *AsMetalSurface(surface), format, 0, 0, GetOSVersion());
}

bool GfxDeviceMetalBase::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    FAIL_IF_V(surface == nullptr, false, "CreateDepthRenderSurface without a surface");
    return CreateDepthSurfaceTextures(m_MTLDevice, *AsMetalSurface(surface), depthFormat, 0, 0, GetOSVersion());
}

// Unbinds the surface, removes its texture entry and releases its textures, in that order. Back
// buffer surfaces are left alone.
void GfxDeviceMetalBase::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    // The surface leaves the targets it was bound as.
    for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < static_cast<uint32_t>(kMaxColorRenderTargets); ++i)
        if (m_ActiveTargets.color[i] == surface)
        {
            // The pass ends while the surface is still in its slot, so its mips and any recorded
            // clear are finished first. The slot is then set to null and colorCount stays, since
            // the passes skip empty slots.
            EndCurrentPass(true);
            m_ActiveTargets.color[i] = nullptr;
        }
    if (m_ActiveTargets.depth == surface)
    {
        EndCurrentPass(true);
        m_ActiveTargets.depth = nullptr;
    }
    if (surface->textureID != 0 && m_Textures != nullptr)
    {
        TextureEntryMetal* entry = GetTextureEntryMetal(surface->textureID);
        // The entry is deleted if it still refers to this surface's texture; one that has since
        // been given another texture is kept.
        if (entry != nullptr && entry->texture == metal->mainTexture)
            m_Textures->DeleteTexture(surface->textureID);
    }
    // Comes last because the test above compares against mainTexture.
    ReleaseSurfaceTextures(*metal);
}

// Completes a surface record that was copied from another. The textures are shared, and both
// records later release them, which is why references are added here.
void GfxDeviceMetalBase::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID /*id*/)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    RetainSurfaceTextures(*metal); // the copied record holds references of its own
    if (surface->textureID != 0 && metal->mainTexture != nullptr)
    {
        // The surface's ID is made to find the shared texture, with the resolve texture as the
        // entry's second one when there is one.
        RegisterTextureEntry(surface->textureID, metal->mainTexture);
        if (metal->resolveTexture != nullptr)
            SetEntrySecondaryTexture(surface->textureID, metal->resolveTexture);
    }
}

void GfxDeviceMetalBase::SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    // Written as a negated comparison so that NaN is rejected together with zero and negative
    // scales.
    if (surface == nullptr || surface->backBuffer != 0 || !(widthScale > 0.0f) || !(heightScale > 0.0f))
        return;
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    // A scaled size of 0 means that the surface has not been scaled, so its full size is the
    // current one.
    const uint16_t oldWidth = metal->scaledWidth != 0 ? metal->scaledWidth : metal->width;
    const uint16_t oldHeight = metal->scaledHeight != 0 ? metal->scaledHeight : metal->height;
    // Scaled from the full size and not from the current one, so repeated calls do not add up.
    // Rounding goes up: 1001 at 0.5 gives 501.
    const uint16_t width = static_cast<uint16_t>(std::ceil(metal->width * widthScale));
    const uint16_t height = static_cast<uint16_t>(std::ceil(metal->height * heightScale));
    if (width == oldWidth && height == oldHeight)
        return;
    // Rescaling several surfaces by the same pair waits once: the first call commits and waits,
    // and the following ones find the pair unchanged.
    if (widthScale != s_PassesMetalLastScale[0] || heightScale != s_PassesMetalLastScale[1])
    {
        s_PassesMetalLastScale[0] = widthScale;
        s_PassesMetalLastScale[1] = heightScale;
        // The textures about to be replaced may still be read by work in flight.
        EndCurrentPass(true);
        m_Context.Commit(2);
    }
    ScaleSurfaceTextures(m_MTLDevice, *metal, widthScale, heightScale, GetOSVersion());
}

namespace
{
// Names a texture and its resolve partner for GPU debugging tools. A multisampled texture named
// Shadow is labelled "Shadow MSAA" and its partner "Shadow MSAA resolved".
void PassesMetalLabel(MTLTexture* main, MTLTexture* resolve, const char* name)
{
    if (main == nullptr || name == nullptr)
        return;
    std::string label = name;
    if (main->sampleCount() > 1)
        label += " MSAA";
    main->setLabel(label.c_str());
    if (resolve != nullptr)
        resolve->setLabel((label + " resolved").c_str());
}

// Copies slice 0, level 0 of one texture to another. The caller must have ended the render pass,
// since this opens a blit encoder.
void PassesMetalBlitWhole(MetalCommandContext& context, MTLTexture* source, MTLTexture* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    MTLBlitCommandEncoder* blit = context.GetBlitEncoder();
    if (blit == nullptr)
        return;
    // Limited to the area both textures have, because a blit reaching past either edge is invalid.
    // A 512 x 512 source and a 256 x 1024 destination share 256 x 512.
    const uint64_t width = std::min(source->width(), destination->width());
    const uint64_t height = std::min(source->height(), destination->height());
    blit->copyFromTexture(source, 0, 0, MTLOriginMake(0, 0, 0), MTLSizeMake(width, height, 1), destination, 0, 0,
                          MTLOriginMake(0, 0, 0));
    context.EndBlitEncoder();
}
} // namespace

// Gives a surface defined contents after its old ones were lost, by means of a pass that clears
// and draws nothing. It opens an encoder of its own, so callers end the current pass first.
// Surfaces whose contents are intact are left untouched.
void GfxDeviceMetalBase::ClearLostContents(RenderSurfaceBase* base)
{
    if (base == nullptr || base->backBuffer != 0)
        return;
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if (surface->contentsLost == 0 || surface->mainTexture == nullptr)
        return;
    surface->contentsLost = 0;
    MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    // With a resolve texture, the cleared result is kept there and the samples are dropped.
    const MTLStoreAction store = surface->resolveTexture != nullptr ? MTLStoreActionMultisampleResolve : MTLStoreActionStore;
    if (surface->colorSurface != 0)
    {
        MTLRenderPassAttachment& attachment = pass->colorAttachments[0];
        attachment.setTexture(surface->mainTexture);
        attachment.setResolveTexture(surface->resolveTexture);
        attachment.loadAction = MTLLoadActionClear;
        attachment.storeAction = store;
        attachment.clearColor = MTLClearColorMake(0.0, 0.0, 0.0, 1.0);
    }
    else
    {
        MTLRenderPassAttachment& attachment = pass->depthAttachment;
        attachment.setTexture(surface->mainTexture);
        attachment.setResolveTexture(surface->resolveTexture);
        attachment.loadAction = MTLLoadActionClear;
        attachment.storeAction = store;
        attachment.clearDepth = 0.0; // the far plane under reversed depth
        // Stencil has its own flag and is cleared just when its contents were lost as well;
        // otherwise it is not attached and stays as it is.
        if (surface->stencilTexture != nullptr && surface->stencilContentsLost != 0)
        {
            surface->stencilContentsLost = 0;
            MTLRenderPassAttachment& stencil = pass->stencilAttachment;
            stencil.setTexture(surface->stencilTexture);
            stencil.setResolveTexture(surface->stencilResolveTexture);
            stencil.loadAction = MTLLoadActionClear;
            stencil.storeAction = surface->stencilResolveTexture != nullptr ? MTLStoreActionMultisampleResolve
                                                                             : MTLStoreActionStore;
            stencil.clearStencil = 0;
        }
    }
    // The load action does the clearing when the encoder begins, and ending it performs the store
    // or resolve.
    if (m_Context.BeginRenderEncoder(pass) != nullptr)
        m_Context.EndRenderEncoding();
}

// Copies a surface's resolved image into another surface. Two cases differ: a source that keeps
// its contents is blitted after the pass has ended, and one created without store hands its
// texture over instead.
void GfxDeviceMetalBase::ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    if (src == nullptr || dst == nullptr || dst->backBuffer != 0)
        return;
    FAIL_IF(src->backBuffer != 0, "ResolveColorSurface: the back buffer cannot be resolved from");
    RenderSurfaceMetal* source = AsMetalSurface(src);
    RenderSurfaceMetal* destination = AsMetalSurface(dst);
    // The resolve texture is preferred because a blit cannot convert between sample counts.
    MTLTexture* texture = source->resolveTexture != nullptr ? source->resolveTexture : source->mainTexture;
    FAIL_IF(texture == nullptr, "ResolveColorSurface: the source has no texture");
    if ((source->flags & kSurfaceCreateNoStore) != 0)
    {
        // A memoryless source keeps nothing to copy: the destination takes its texture.
        MTLAssign(destination->mainTexture, texture);
        // The destination's ID would otherwise go on finding the texture it had before.
        if (destination->textureID != 0)
            RegisterTextureEntry(destination->textureID, texture);
        return;
    }
    // Changed before EndCurrentPass, which may still build a pass from these actions.
    for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < static_cast<uint32_t>(kMaxColorRenderTargets); ++i)
        if (m_ActiveTargets.color[i] == src && m_ActiveTargets.colorStoreAction[i] == kStoreActionDontCare)
            m_ActiveTargets.colorStoreAction[i] = kStoreActionStore; // its contents are wanted now
    EndCurrentPass(true);
    // The blit may cover just a part of the destination, so the remainder has to be defined first.
    ClearLostContents(destination);
    PassesMetalBlitWhole(m_Context, texture, destination->mainTexture);
}

// The source argument is ignored: the depth surface currently bound is the one copied. Nothing
// happens when that surface or the destination belongs to the back buffer.
void GfxDeviceMetalBase::ResolveDepthSurface(RenderSurfaceBase* /*src*/, RenderSurfaceBase* dst)
{
    if (dst == nullptr || dst->backBuffer != 0 || m_ActiveTargets.depth == nullptr || m_ActiveTargets.depth->backBuffer != 0)
        return;
    RenderSurfaceMetal* depth = AsMetalSurface(m_ActiveTargets.depth);
    EndCurrentPass(true);
    ClearLostContents(dst);
    PassesMetalBlitWhole(m_Context, depth->mainTexture, AsMetalSurface(dst)->mainTexture);
}

void GfxDeviceMetalBase::SetTextureName(TextureID id, const char* name)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry != nullptr)
        PassesMetalLabel(entry->texture, entry->secondaryTexture, name);
}

void GfxDeviceMetalBase::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // Surfaces created without a texture have nothing to label, and the back buffer's textures are
    // not named here.
    if (surface == nullptr || surface->backBuffer != 0 || (surface->flags & kSurfaceCreateNoTexture) != 0)
        return;
    RenderSurfaceMetal* metal = AsMetalSurface(surface);
    PassesMetalLabel(metal->mainTexture, metal->resolveTexture, name);
    // A stencil that shares the depth texture was labelled above and is skipped.
    if (metal->colorSurface == 0 && metal->stencilTexture != nullptr && metal->stencilTexture != metal->mainTexture)
        PassesMetalLabel(metal->stencilTexture, metal->stencilResolveTexture, name);
}
