// Texture copies on the Metal device: blits between textures of compatible formats.
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TextureCopyEndpoints.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Halves the side once per mip and stops at the given floor: 100 at mip 3 gives 12 with a floor of
// 1, while 8 at mip 2 would give 2 and a floor of 4 lifts it to 4. The mip must not be negative,
// since it is used as a shift count.
uint64_t CopyLevelSideMetal(uint64_t side, int mip, uint64_t minimum)
{
    const uint64_t shifted = side >> mip;
    return shifted > minimum ? shifted : minimum;
}

// Gives the copy's destination a usage it lacks: a clone with the usage and the destination's
// contents takes its place, and its entry's when it has one. False if no clone could be made.
bool CopyGiveDestinationUsageMetal(GfxDeviceMetal& device, TextureCopyEndpoints& copy, uint32_t usage)
{
    MTLTexture* destination = copy.destination;
    // One shared bit is enough to pass, so callers ask for a single usage at a time.
    if ((destination->usage() & usage) != 0)
        return true;
    MTLTexture* clone = CloneTextureWithUsage(device.GetMTLDevice(), destination, usage, -1);
    if (clone == nullptr)
        return false;
    MetalCommandContext& context = device.GetCommandContext();
    // The whole texture is carried over, not just the area about to be written, because the copy
    // that follows may cover only part of it and the rest must keep its old contents.
    CopyTextureAllSlicesAndLevels(context.GetBlitEncoder(), destination, clone);
    context.EndBlitEncoder();
    // An ID of 0 means that the destination has no texture entry to repoint.
    if (copy.destinationID != 0)
        ReplaceEntryTexture(copy.destinationID, destination, clone);
    destination->release();
    // Callers must read copy.destination again after this call: the pointer they held before may
    // be the texture just released.
    copy.destination = clone;
    return true;
}
} // namespace

// Picks one of three routes: incompatible formats are drawn through the final blit, equal formats
// are copied directly, and compatible but different formats are copied through a view of the
// destination. The copy may end up with a different destination texture than it came with.
void GfxDeviceMetal::CopyTextureBetween(TextureCopyEndpoints& copy, const TextureCopyParamsMetal& p)
{
    // Metal allows one open encoder per command buffer, so the render pass has to end before a
    // blit starts. It comes before the null check, so a recorded clear is carried out even when
    // there is nothing to copy.
    EndCurrentPass(true);
    if (copy.source == nullptr || copy.destination == nullptr)
        return;
    MTLTexture* source = copy.source;
    MTLTexture* destination = copy.destination;
    if (!copy.compatible)
    {
        // Tested before the destination is touched, so an empty copy never costs a clone.
        if (p.sliceCount == 0 || p.mipCount == 0)
            return;
        // Converting copies are drawn by the final blit, into a destination it can render to.
        FAIL_IF(!CopyGiveDestinationUsageMetal(*this, copy, MTLTextureUsageRenderTarget),
                "Metal: CopyTexture could not make the destination a render target");
        destination = copy.destination;
        FinalBlitMetal& blit = GetFinalBlit();
        FAIL_IF(!blit.Prepare(*this, destination), "Metal: CopyTexture has no blit shader to convert pixel format %d",
                int(source->pixelFormat()));
        // Elements and mips advance together on both sides: with srcMip 1 and dstMip 0, the second
        // round draws source mip 2 into destination mip 1.
        for (uint32_t s = 0; s < p.sliceCount; ++s)
            for (int m = 0; m < p.mipCount; ++m)
                blit.Blit(*this, source, int(p.srcElement + s), p.srcMip + m, int(p.dstElement + s), p.dstMip + m, false);
        return;
    }

    // Region checks before anything is made or copied.
    const bool sourceRegion = p.srcX != 0 || p.srcY != 0 || p.srcZ != 0 ||
                              p.width != CopyLevelSideMetal(source->width(), p.srcMip, 1) ||
                              p.height != CopyLevelSideMetal(source->height(), p.srcMip, 1);
    const bool destinationRegion = p.dstX != 0 || p.dstY != 0 || p.dstZ != 0 ||
                                   p.width != CopyLevelSideMetal(destination->width(), p.dstMip, 1) ||
                                   p.height != CopyLevelSideMetal(destination->height(), p.dstMip, 1);
    // Each side is tested against its own size, because a copy can span the whole source level and
    // still land in a part of a larger destination.
    if ((IsMetalPVRTCFormat(source->pixelFormat()) && sourceRegion) ||
        (IsMetalPVRTCFormat(destination->pixelFormat()) && destinationRegion))
    {
        ConsolePrintf("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n");
        return;
    }

    MTLTexture* view = nullptr;
    // A Metal blit between textures needs the same pixel format on both sides, which the view
    // provides by reinterpreting the destination's storage without converting it.
    if (source->pixelFormat() != destination->pixelFormat())
    {
        // Same class, other format: copy into a view of the destination in the source's format.
        FAIL_IF(!CopyGiveDestinationUsageMetal(*this, copy, MTLTextureUsagePixelFormatView),
                "Metal: CopyTexture could not give the destination pixel-format views");
        destination = copy.destination;
        // The view spans all mips and slices, so the destination's mip and element numbers stay
        // valid on it. A cube is counted as 6 slices, and an array length of 0 is taken as 1.
        view = destination->newTextureViewWithPixelFormat(source->pixelFormat(), destination->textureType(), 0,
                                                          destination->mipmapLevelCount(),
                                                          0, destination->textureType() == MTLTextureTypeCube ? 6
                                                             : destination->arrayLength() > 0 ? destination->arrayLength() : 1);
        FAIL_IF(view == nullptr, "Metal: CopyTexture could not view the destination in the source's format");
        destination = view;
    }

    int mipCount = p.mipCount;
    const int64_t sourceLevels = static_cast<int64_t>(source->mipmapLevelCount());
    const int64_t destinationLevels = static_cast<int64_t>(destination->mipmapLevelCount());
    // Cuts the mip count to what each texture has. With 10 source levels, srcMip 8 and 4 mips
    // asked, 2 remain; a destination of 9 levels with dstMip 8 then leaves 1. A start past the
    // last level gives zero or less, and nothing is copied.
    if (p.srcMip + mipCount > sourceLevels)
        mipCount = static_cast<int>(sourceLevels - p.srcMip);
    if (p.dstMip + mipCount > destinationLevels)
        mipCount = static_cast<int>(destinationLevels - p.dstMip);
    // A null encoder skips the loop but still reaches the release of the view below.
    MTLBlitCommandEncoder* blit = mipCount > 0 && p.sliceCount > 0 ? m_Context.GetBlitEncoder() : nullptr;
    for (uint32_t s = 0; blit != nullptr && s < p.sliceCount; ++s)
        for (int m = 0; m < mipCount; ++m)
        {
            MTLOrigin from;
            // Offsets and sizes are given for the first mip copied, so they shrink by m and not by
            // the absolute mip: an x of 16 becomes 8 at the next one.
            from.x = p.srcX >> m;
            from.y = p.srcY >> m;
            from.z = p.srcZ >> m;
            MTLOrigin to;
            to.x = p.dstX >> m;
            to.y = p.dstY >> m;
            to.z = p.dstZ >> m;
            MTLSize size;
            // The floor keeps small mips from going below the smallest size these endpoints
            // accept: a width of 8 at m = 2 gives 2, which a minimum of 4 raises to 4.
            size.width = CopyLevelSideMetal(p.width, m, copy.minimumCopySize);
            size.height = CopyLevelSideMetal(p.height, m, copy.minimumCopySize);
            size.depth = CopyLevelSideMetal(p.depth, m, 1);
            blit->copyFromTexture(source, p.srcElement + s, p.srcMip + m, from, size, destination, p.dstElement + s,
                                  p.dstMip + m, to);
        }
    if (blit != nullptr)
        m_Context.EndBlitEncoder();
    // Creating the view returned a reference owned here. The texture beneath it stays with
    // copy.destination.
    if (view != nullptr)
        view->release();
}

void GfxDeviceMetal::CopyTexture(TextureID src, TextureID dst)
{
    TextureCopyEndpoints copy(src, dst, 0);
    // Ending the pass here matches what CopyTextureBetween does for a missing endpoint, so the
    // device is left in the same state either way.
    if (copy.source == nullptr || copy.destination == nullptr)
        return EndCurrentPass(true);
    TextureCopyParamsMetal p;
    p.sliceCount = copy.sliceCount;
    p.mipCount = copy.mipCount;
    // Sizes are those of mip 0; CopyTextureBetween derives the smaller levels from them.
    p.width = copy.source->width();
    p.height = copy.source->height();
    p.depth = copy.source->depth() > 0 ? copy.source->depth() : 1;
    CopyTextureBetween(copy, p);
}

void GfxDeviceMetal::CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst,
                                       int dstElement, int dstMip)
{
    TextureCopyEndpoints copy(src, dst, 0);
    if (copy.source == nullptr || copy.destination == nullptr)
        return EndCurrentPass(true);
    // Rejected before the casts below, where an element of -1 would become 4294967295, and before
    // the mips are used as shift counts.
    FAIL_IF(srcElement < 0 || dstElement < 0 || srcMip < 0 || dstMip < 0 || srcMipCount < 1,
            "Metal: CopyTexture of element %d mip %d into element %d mip %d is out of range", srcElement, srcMip,
            dstElement, dstMip);
    TextureCopyParamsMetal p;
    p.srcElement = static_cast<uint32_t>(srcElement);
    p.srcMip = srcMip;
    p.dstElement = static_cast<uint32_t>(dstElement);
    p.dstMip = dstMip;
    p.sliceCount = 1;
    p.mipCount = srcMipCount;
    // The size is that of the source at srcMip, since CopyTextureBetween shrinks it further from
    // there: a source 256 wide with srcMip 2 starts at 64.
    p.width = CopyLevelSideMetal(copy.source->width(), srcMip, copy.minimumCopySize);
    p.height = CopyLevelSideMetal(copy.source->height(), srcMip, copy.minimumCopySize);
    p.depth = 1;
    CopyTextureBetween(copy, p);
}

void GfxDeviceMetal::CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height,
                                     TextureID dst, int dstElement, int dstMip, int dstX, int dstY)
{
    TextureCopyEndpoints copy(src, dst, 1);
    if (copy.source == nullptr || copy.destination == nullptr)
        return EndCurrentPass(true);
    // Negative offsets would turn into huge unsigned values in the casts below, and a width or
    // height below 1 would be raised to the minimum size and copied instead of being ignored.
    FAIL_IF(srcElement < 0 || dstElement < 0 || srcMip < 0 || dstMip < 0 || x < 0 || y < 0 || width < 1 ||
                height < 1 || dstX < 0 || dstY < 0,
            "Metal: CopyTexture of a region at (%d, %d) size %d x %d is out of range", x, y, width, height);
    TextureCopyParamsMetal p;
    p.srcElement = static_cast<uint32_t>(srcElement);
    p.srcMip = srcMip;
    p.srcX = static_cast<uint64_t>(x);
    p.srcY = static_cast<uint64_t>(y);
    p.dstElement = static_cast<uint32_t>(dstElement);
    p.dstMip = dstMip;
    p.dstX = static_cast<uint64_t>(dstX);
    p.dstY = static_cast<uint64_t>(dstY);
    p.sliceCount = 1;
    p.mipCount = 1;
    p.width = static_cast<uint64_t>(width);
    p.height = static_cast<uint64_t>(height);
    p.depth = 1;
    CopyTextureBetween(copy, p);
}

void GfxDeviceMetal::GenerateMips(RenderSurfaceBase* surface)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateMipmap) == 0)
        return;
    MTLTexture* texture = AsMetalSurface(surface)->mainTexture;
    if (texture == nullptr)
        return;
    // Ends the pass after the early returns, so a surface without mips does not break up
    // rendering. What was drawn into the top level is then encoded ahead of the mip generation
    // that reads it.
    EndCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
    {
        blit->generateMipmapsForTexture(texture);
        m_Context.EndBlitEncoder();
    }
}
