// Copies from the bound target into a surface: the resolve a multisampled target needs first,
// then a texture copy, a framebuffer blit, the blit program or, where none of those can, a read
// through memory.
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// A surface with format 0 counts as RGBA8, so the format comparisons further down have a concrete
// value on both sides.
GraphicsFormat FormatOf(const RenderSurfaceGLES& surface)
{
    return surface.format != 0 ? GraphicsFormat(surface.format) : kFormatRGBA8_UNorm;
}
} // namespace

// The read and draw framebuffer bindings found on entry are put back after a copy, so the caller
// can go on drawing into the same target.
void GfxDeviceGLES::CopyCurrentTargetToSurface(RenderSurfaceBase* destination, int x, int y, int width, int height)
{
    if (destination == nullptr || destination->backBuffer != 0)
        return;
    FrameBufferGLES& framebuffers = GetFramebuffers();
    framebuffers.FlushPendingState(false);
    const GfxRenderTargetSetup& setup = framebuffers.GetCurrentSetup();
    RenderSurfaceGLES* source = setup.colorCount > 0 ? static_cast<RenderSurfaceGLES*>(setup.color[0]) : nullptr;
    // The offset counts against the source only, since the destination is checked by size alone: x
    // = 200 with width = 100 fails on a source 256 wide, because 300 > 256.
    FAIL_IF(source == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > source->width ||
                y + height > source->height || width > destination->width || height > destination->height,
            "OpenGL ES: copying (%d, %d) %d x %d of the target into a %d x %d surface is out of bounds", x, y, width,
            height, destination->width, destination->height);
    RenderSurfaceGLES& target = *static_cast<RenderSurfaceGLES*>(destination);
    const GraphicsCaps& caps = m_Api.GetCaps();
    const GraphicsCapsGLES& g = caps.glesCaps;
    const GraphicsFormat sourceFormat = FormatOf(*source), targetFormat = FormatOf(target);

    // Saved before any path binds something else. Index 1 is the read binding and 0 the draw
    // binding.
    const ContextObjectGLES read = m_Api.GetFramebufferBinding(1);
    const ContextObjectGLES draw = m_Api.GetFramebufferBinding(0);
    ContextObjectGLES from = framebuffers.GetCurrentFramebuffer();
    // An offscreen surface carries its sample count, but a back buffer's has to be asked of GL.
    // That query answers for the bound draw framebuffer, so it must run before the binding
    // changes.
    const bool sourceMultisampled = source->backBuffer != 0 ? m_Api.GetInteger(GL_SAMPLES) > 0 : source->samples > 1;
    const bool floatDiffers = g.hasBlitFramebuffer && IsIEEE754Format(sourceFormat) != IsIEEE754Format(targetFormat);
    const bool resolve = g.maxSamples > 1 && (sourceMultisampled || floatDiffers);

    GfxRenderTargetSetup targetSetup;
    FrameBufferGLES::InitSetup(targetSetup, &target, nullptr);
    RenderSurfaceGLES temporary = {};
    bool hasTemporary = false;
    TextureID sourceTexture = source->textureID;
    int sourceWidth = source->width, sourceHeight = source->height;
    // A destination a program wrote as an image sees those writes before anything lands in it
    // (the direct resolve included).
    if (const TextureRecordGLES* written = target.textureID != 0 ? TextureIdMapGLES::Get(target.textureID) : nullptr)
        m_Barriers.IssueIfNeeded(m_Api, written->imageWriteTime, GL_FRAMEBUFFER_BARRIER_BIT);
    if (resolve)
    {
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        // Unequal formats may still be blitted directly if the destination has no more color and
        // no more alpha components than the source: RGBA into RGB passes, RGB into RGBA goes
        // through the temporary.
        const bool holds = sourceFormat == targetFormat ||
                           (GetColorComponentCount(targetFormat) <= GetColorComponentCount(sourceFormat) &&
                            GetAlphaComponentCount(targetFormat) <= GetAlphaComponentCount(sourceFormat));
        // OpenGL ES does not let a multisampled blit move or scale its rectangle, so a partial
        // region is first resolved at full size and cut out afterwards.
        if (whole && holds)
        {
            m_Api.BlitFramebufferSimple(from, 1, framebuffers.GetFramebuffer(targetSetup), width, height, 0);
            m_Api.BindFramebuffer(1, read);
            m_Api.BindFramebuffer(0, draw);
            return;
        }
        // The temporary has the source's full size and format, which keeps x and y valid as
        // coordinates in it.
        temporary.textureID = AllocTextureID();
        temporary.width = temporary.scaledWidth = source->width;
        temporary.height = temporary.scaledHeight = source->height;
        temporary.depth = 1;
        temporary.samples = 1;
        temporary.mipCount = 1;
        temporary.dimension = 2;
        temporary.colorSurface = 1;
        CreateColorSurfaceGLES(m_Api, temporary, sourceFormat);
        hasTemporary = true;
        GfxRenderTargetSetup temporarySetup;
        FrameBufferGLES::InitSetup(temporarySetup, &temporary, nullptr);
        const ContextObjectGLES resolved = framebuffers.GetFramebuffer(temporarySetup);
        m_Api.BlitFramebufferSimple(from, 1, resolved, source->width, source->height, 0);
        // From here the resolved copy stands in for the source, both as framebuffer and as
        // texture, and the paths below need not know that a resolve took place.
        from = resolved;
        sourceTexture = temporary.textureID;
    }

    const TextureRecordGLES* sourceRecord = sourceTexture != 0 ? TextureIdMapGLES::Get(sourceTexture) : nullptr;
    const bool sourceHasTexture = sourceRecord != nullptr && sourceRecord->texture != 0;
    const TextureRecordGLES* targetRecord = target.textureID != 0 ? TextureIdMapGLES::Get(target.textureID) : nullptr;
    const ContextObjectGLES into = framebuffers.GetFramebuffer(targetSetup);
    // Without a texture there is nothing for the blit program to sample, and integer texels need a
    // sampler type of their own in GLSL, so both cases copy from the framebuffer.
    if (!sourceHasTexture || IsIntegerFormat(sourceFormat))
    {
        const bool sameIntegerness = IsIntegerFormat(sourceFormat) == IsIntegerFormat(targetFormat);
        if (targetRecord != nullptr && targetRecord->texture != 0 && sourceFormat == targetFormat)
        {
            m_State.SetTexture(targetRecord->texture, targetRecord->target, 0, -1);
            m_Api.BindFramebuffer(1, from);
            m_Api.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        }
        else if (g.hasBlitFramebuffer && sameIntegerness)
        {
            // The rectangles hold corners, not sizes: x = 10 with width = 50 reads from 10 to 60
            // and writes from 0 to 50.
            const GLint fromRect[4] = {x, y, x + width, y + height};
            const GLint intoRect[4] = {0, 0, width, height};
            m_Api.BlitFramebuffer(from, 1, into, into, fromRect, intoRect, 0);
        }
        else if (targetRecord != nullptr && targetRecord->texture != 0)
        {
            dynamic_array<uint8_t> pixels(kMemTempAlloc);
            pixels.resize_uninitialized(size_t(width) * height * 4);
            m_Api.BindFramebuffer(1, from);
            // Rows must be packed without padding to fit the array sized above: at width 3 a row
            // is 12 bytes, but an alignment of 8 would spread it over 16.
            m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            m_Api.UploadTextureRegion(targetRecord->texture, targetRecord->target, 0, kFormatRGBA8_UNorm, 0, 0, 0, 0,
                                      width, height, 1, GLsizei(pixels.size()), pixels.data());
        }
    }
    else if (m_Blit.Init(m_Api, m_State, 1, false))
    {
        // Binding the destination for reading as well leaves the source's framebuffer unbound
        // while its texture is sampled.
        m_Api.BindFramebuffer(0, into);
        m_Api.BindFramebuffer(1, into);
        m_Blit.DrawRegion(m_Api, m_State, sourceWidth, sourceHeight, sourceTexture, x, y, width, height);
    }
    // The old bindings return before the temporary is destroyed, since its framebuffer may still
    // be the one bound for reading.
    m_Api.BindFramebuffer(1, read);
    m_Api.BindFramebuffer(0, draw);
    if (hasTemporary)
    {
        framebuffers.DestroySurface(&temporary);
        FreeTextureID(temporary.textureID);
    }
}
