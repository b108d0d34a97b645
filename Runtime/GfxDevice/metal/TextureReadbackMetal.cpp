// Pixel readback on the Metal device: the active target's colour read into CPU images. The
// frame's command buffer is committed and waited for, so what was drawn (and cleared) before is
// in the texture the bytes come from.
#include <cstring>
#include <vector>
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char kReadbackWriteOnlyMessage[] =
    "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";
const char kReadbackOutOfBoundsMessage[] = "Reading pixels out of bounds of the current active render texture";
// Wait mode of a commit: until the command buffer completed.
constexpr int kReadbackWaitCompleted = 2;

// The texture a surface's pixels are read from: the resolve texture of a multisampled surface,
// else its main texture (the back buffer's is this frame's drawable).
MTLTexture* ReadbackSourceTexture(RenderSurfaceMetal& surface)
{
    if (surface.backBuffer != 0)
        return GetMetalShellServices().acquireMainDrawableTexture != nullptr
                   ? GetMetalShellServices().acquireMainDrawableTexture()
                   : nullptr;
    return surface.resolveTexture != nullptr ? surface.resolveTexture : surface.mainTexture;
}
} // namespace

bool GfxDeviceMetal::ReadSurfacePixels(RenderSurfaceBase* base, int x, int y, int width, int height,
                                       std::vector<uint8_t>& pixels, TextureFormat& format, uint32_t& rowBytes)
{
    if (base == nullptr)
        return false;
    RenderSurfaceMetal& surface = *AsMetalSurface(base);
    // The pass ends keeping its targets: its contents are stored and the next pass loads them.
    EndCurrentPass(true);
    MTLTexture* source = ReadbackSourceTexture(surface);
    FAIL_IF_V(source == nullptr, false, "Metal: the surface to read pixels from has no texture");
    MTLTexture* twin = nullptr;
    if (source->storageMode() == MTLStorageModePrivate && !source->isFramebufferOnly())
    {
        // Private storage is not CPU-visible: read a shared copy.
        twin = CloneTextureWithUsage(m_MTLDevice, source, 0, MTLResourceStorageModeShared);
        FAIL_IF_V(twin == nullptr, false, "Metal: no shared texture to read pixels through");
        if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        {
            CopyTextureAllSlicesAndLevels(blit, source, twin);
            m_Context.EndBlitEncoder();
        }
    }
    CommitAndWait(kReadbackWaitCompleted);

    if (!GetInvertProjectionMatrix())
        y = int(source->height()) - y - height;
    format = GetReadbackTextureFormat(source->pixelFormat());
    rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    pixels.assign(size_t(rowBytes) * size_t(height), 0);
    bool read = false;
    if (source->isFramebufferOnly())
        TEVRA_LOG_ERROR("%s", kReadbackWriteOnlyMessage);
    else
    {
        MTLTexture* from = twin != nullptr ? twin : source;
        const MTLRegion region = MTLRegionMake2D(uint64_t(x), uint64_t(y), uint64_t(width), uint64_t(height));
        const int face = m_ActiveTargets.cubeFace;
        if (surface.dimension == kTexDimCube && face >= 0)
            read = from->getBytes(pixels.data(), rowBytes, uint64_t(rowBytes) * uint64_t(height), region, 0,
                                  uint64_t(face));
        else
            read = from->getBytes(pixels.data(), rowBytes, region, 0);
    }
    MTLRelease(twin);
    return read;
}

bool GfxDeviceMetal::ReadPixelsIntoImage(ImageReference& destination, RenderSurfaceBase* surface, int x, int y,
                                         int width, int height)
{
    std::vector<uint8_t> pixels;
    TextureFormat format = kTexFormatNone;
    uint32_t rowBytes = 0;
    // Nothing reaches the destination when the read failed: it keeps what it held.
    if (!ReadSurfacePixels(surface, x, y, width, height, pixels, format, rowBytes))
        return false;
    ImageReference read(width, height, int(rowBytes), format, pixels.data());
    read.FlipImageY();
    destination.BlitImage(read, 0);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(int left, int bottom, int right, int top, ImageReference& image)
{
    RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    const int64_t width = int64_t(right) - left, height = int64_t(top) - bottom;
    const int targetWidth = color != nullptr ? color->width : 0, targetHeight = color != nullptr ? color->height : 0;
    // A rectangle before the near edges is as far out of bounds as one past the far edges.
    FAIL_IF_V(left < 0 || bottom < 0 || width <= 0 || height <= 0 || right > targetWidth || top > targetHeight, false,
              "%s", kReadbackOutOfBoundsMessage);
    FAIL_IF_V(image.GetImageData() == nullptr || width > image.GetWidth() || height > image.GetHeight(), false,
              "ReadbackImage was given an image of %d x %d without room for %lld x %lld pixels", image.GetWidth(),
              image.GetHeight(), static_cast<long long>(width), static_cast<long long>(height));
    RenderSurfaceMetal* surface = AsMetalSurface(color);
    if (surface->backBuffer == 0 && surface->mainTexture != nullptr &&
        surface->mainTexture->storageMode() == MTLStorageModeMemoryless)
        return false;
    ImageReference target = image.ClipImage(0, 0, int(width), int(height));
    return ReadPixelsIntoImage(target, color, left, bottom, int(width), int(height));
}

bool GfxDeviceMetal::ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY)
{
    FAIL_IF_V(destination == nullptr || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
                  int64_t(destX) + width > 16384 || int64_t(destY) + height > 16384,
              false, "%s", kReadbackOutOfBoundsMessage);
    ImageReference image(destX + width, destY + height, (destX + width) * 4, kTexFormatRGBA32, destination);
    ImageReference target = image.ClipImage(destX, destY, width, height);
    return ReadbackImage(left, bottom, left + width, bottom + height, target);
}
