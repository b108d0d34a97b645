/*
 * Creates, resizes and releases the textures behind Metal render surfaces. The two creation
 * functions record the format, leave early for surfaces that carry no texture, settle the sample
 * count, drop the old textures and only then build new ones from a shared descriptor, with a
 * resolve texture where multisampling needs it. ScaleSurfaceTextures runs the same functions again
 * with a new size. Throughout, each of the four texture fields owns its own reference, even where
 * the stencil field names the same texture as the main one.
 */
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include <cmath>
#include <string>
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The scaled size counts only when both of its sides are set; with either at 0 the surface is
// unscaled and its own size holds.
uint16_t RenderSurfaceMetalWidth(const RenderSurfaceMetal& surface)
{
    return surface.scaledWidth != 0 && surface.scaledHeight != 0 ? surface.scaledWidth : surface.width;
}

uint16_t RenderSurfaceMetalHeight(const RenderSurfaceMetal& surface)
{
    return surface.scaledWidth != 0 && surface.scaledHeight != 0 ? surface.scaledHeight : surface.height;
}

bool RenderSurfaceMetalIsProxy(const RenderSurfaceMetal& surface)
{
    return (surface.flags & kSurfaceCreateNoTexture) != 0;
}

MTLTextureDescriptor* RenderSurfaceMetalDescriptor(const RenderSurfaceMetal& surface, MTLPixelFormat format, int width,
                                                   int height)
{
    const int w = width > 0 ? width : RenderSurfaceMetalWidth(surface);
    const int h = height > 0 ? height : RenderSurfaceMetalHeight(surface);
    const int depth = surface.depth > 0 ? surface.depth : 1;
    const int dimension = static_cast<int>(surface.dimension != 0 ? surface.dimension : 2);
    // The depth adds mip levels only for a 3D surface; for other kinds it must not lengthen the
    // chain.
    const int mips = (surface.flags & kSurfaceCreateMipmap) != 0 ? CalculateMipMapCount(w, h, dimension == 3 ? depth : 1)
                                                                : 1;
    // The flag overrides the sample count here without changing surface.samples, so the creation
    // functions ask the descriptor how many samples the texture has.
    const int samples = (surface.renderFlags & kMetalSurfaceRenderSingleSample) != 0 ? 1 : surface.samples;
    MTLTextureDescriptor* descriptor = MakeTextureDescriptorMetal(dimension, format, w, h, depth, mips, samples);
    descriptor->usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget |
                        ((surface.flags & kMetalSurfaceRandomWrite) != 0 ? MTLTextureUsageShaderWrite : 0u);
    if (GetGraphicsCaps().hasMemorylessTargets && (surface.flags & kSurfaceCreateNoStore) != 0)
        descriptor->setResourceOptions(48);
    return descriptor;
}

// Makes the single-sampled 2D twin of a multisampled texture from a copy of its descriptor, so
// format, size and usage match. The caller owns the result, which is null when the device cannot
// make it.
MTLTexture* RenderSurfaceMetalResolve(MTLDevice* device, const MTLTextureDescriptor* main, const MTLTexture* mainTexture)
{
    MTLTextureDescriptor* descriptor = main->copy();
    descriptor->sampleCount = 1;
    descriptor->textureType = MTLTextureType2D;
    if (GetGraphicsCaps().hasMemorylessTargets && descriptor->storageMode == MTLStorageModeMemoryless)
        descriptor->setResourceOptions(32); // a resolve target must keep its contents
    MTLTexture* resolve = device->newTextureWithDescriptor(descriptor);
    descriptor->release();
    if (resolve != nullptr && mainTexture != nullptr && mainTexture->hasLabel())
        resolve->setLabel((mainTexture->label() + " resolved").c_str());
    return resolve;
}
} // namespace

int GetSupportedSampleCount(const MTLDevice* device, int count)
{
    // Counts of 0 and 8 become 1 and 4. Without a device the clamped count is returned as it is;
    // with one, an unsupported 2 or 3 becomes 4.
    const int clamped = count < 1 ? 1 : count > 4 ? 4 : count;
    if (device != nullptr && !device->supportsTextureSampleCount(static_cast<uint64_t>(clamped)))
        return 4;
    return clamped;
}

void ValidateSampleCount(const MTLDevice* device, RenderSurfaceMetal& surface)
{
    surface.samples = static_cast<uint8_t>(GetSupportedSampleCount(device, surface.samples));
}

uint32_t GetMetalDepthPixelFormat(int depthFormat, int osVersion)
{
    // The device's depth buffers are 32-bit float (the formats its pixel-format table has); the
    // 24-bit format with stencil becomes 32-bit float depth with 8-bit stencil.
    if (depthFormat == 1)
        return GetMetalPixelFormat(kFormatD32_SFloat, osVersion);
    if (depthFormat >= 2)
        return GetMetalPixelFormat(kFormatD32_SFloat_S8_UInt, osVersion);
    return MTLPixelFormatInvalid;
}

void ReleaseSurfaceTextures(RenderSurfaceMetal& surface)
{
    MTLRelease(surface.mainTexture);
    MTLRelease(surface.resolveTexture);
    MTLRelease(surface.stencilTexture);
    MTLRelease(surface.stencilResolveTexture);
}

void RetainSurfaceTextures(RenderSurfaceMetal& surface)
{
    // A texture held in two fields is retained twice, matching the two releases in
    // ReleaseSurfaceTextures.
    for (MTLTexture* texture :
         {surface.mainTexture, surface.resolveTexture, surface.stencilTexture, surface.stencilResolveTexture})
        if (texture != nullptr)
            texture->retain();
}

void SetDisplaySurfaceTexture(RenderSurfaceMetal& surface, MTLTexture* texture, MTLTexture* resolve)
{
    if (texture == nullptr || surface.colorSurface == 0)
        resolve = nullptr;
    // Retain first: the textures may already be the surface's own.
    if (texture != nullptr)
        texture->retain();
    if (resolve != nullptr)
        resolve->retain();
    ReleaseSurfaceTextures(surface);
    if (texture == nullptr)
        return;
    surface.mainTexture = texture;
    surface.resolveTexture = resolve;
    surface.width = surface.scaledWidth = static_cast<uint16_t>(texture->width());
    surface.height = surface.scaledHeight = static_cast<uint16_t>(texture->height());
    surface.samples = static_cast<uint8_t>(texture->sampleCount() > 1 ? texture->sampleCount() : 1);
    if (surface.colorSurface == 0 && HasMetalStencil(texture->pixelFormat()))
    {
        // The stencil field needs a reference of its own, as ReleaseSurfaceTextures releases it
        // apart from the main one.
        texture->retain();
        surface.stencilTexture = texture;
    }
}

bool CreateColorSurfaceTextures(MTLDevice* device, RenderSurfaceMetal& surface, GraphicsFormat format, int width,
                                int height, int osVersion)
{
    // Without the keep flag an sRGB format becomes its linear counterpart. The converted format is
    // what gets stored, so a later resize passes it in again and comes to the same texture format.
    if ((surface.flags & kMetalSurfaceKeepSRGB) == 0 && IsSRGBFormat(format))
        format = GetLinearFormat(format);
    surface.colorFormat = format;
    if (RenderSurfaceMetalIsProxy(surface))
        return true;
    const MTLPixelFormat pixelFormat = GetMetalPixelFormat(format, osVersion);
    // Checked before the release below: an unusable format or a missing device leaves the old
    // textures in place, while a failed creation further down leaves the surface without a main
    // texture.
    FAIL_IF_V(pixelFormat == MTLPixelFormatInvalid || device == nullptr, false,
              "Metal: no render texture format for %s", GetFormatString(format).c_str());
    ValidateSampleCount(device, surface);
    ReleaseSurfaceTextures(surface);
    MTLTextureDescriptor* descriptor = RenderSurfaceMetalDescriptor(surface, pixelFormat, width, height);
    surface.mainTexture = device->newTextureWithDescriptor(descriptor);
    FAIL_IF_V(surface.mainTexture == nullptr, false, "Metal: could not create a %s render texture",
              GetFormatString(format).c_str());
    if (surface.textureID != 0)
        RegisterTextureEntry(surface.textureID, surface.mainTexture);
    if (descriptor->sampleCount >= 2)
    {
        surface.resolveTexture = RenderSurfaceMetalResolve(device, descriptor, surface.mainTexture);
        if (surface.textureID != 0)
            SetEntrySecondaryTexture(surface.textureID, surface.resolveTexture);
    }
    return true;
}

bool CreateDepthSurfaceTextures(MTLDevice* device, RenderSurfaceMetal& surface, int depthFormat, int width, int height,
                                int osVersion)
{
    surface.depthFormat = depthFormat;
    // Metal has no 3D depth textures; the change stays on the surface, so later re-creations are
    // 2D too.
    if (surface.dimension == 3)
        surface.dimension = 2;
    if (RenderSurfaceMetalIsProxy(surface) || depthFormat == 0)
        return true; // a target without depth buffer
    const MTLPixelFormat pixelFormat = static_cast<MTLPixelFormat>(GetMetalDepthPixelFormat(depthFormat, osVersion));
    FAIL_IF_V(pixelFormat == MTLPixelFormatInvalid || device == nullptr, false,
              "Metal: no depth format for depth-buffer format %d", depthFormat);
    ValidateSampleCount(device, surface);
    ReleaseSurfaceTextures(surface);
    MTLTextureDescriptor* descriptor = RenderSurfaceMetalDescriptor(surface, pixelFormat, width, height);
    surface.mainTexture = device->newTextureWithDescriptor(descriptor);
    FAIL_IF_V(surface.mainTexture == nullptr, false, "Metal: could not create a depth texture");
    if (surface.textureID != 0)
        RegisterTextureEntry(surface.textureID, surface.mainTexture);
    const bool resolves = (surface.flags & kMetalSurfaceNoResolve) == 0;
    // Only devices with this capability get a multisampled depth texture's resolve target; the
    // others go through the single-sample path at the end.
    if (descriptor->sampleCount >= 2 && resolves && GetGraphicsCaps().metalCaps.isGpuFamily3)
        surface.resolveTexture = RenderSurfaceMetalResolve(device, descriptor, surface.mainTexture);
    if (HasMetalStencil(pixelFormat))
    {
        // Depth and stencil share one combined texture, so the stencil fields point to the same
        // objects. This has to follow the creation of the resolve texture, or the stencil resolve
        // field would miss it.
        MTLAssign(surface.stencilTexture, surface.mainTexture);
        MTLAssign(surface.stencilResolveTexture, surface.resolveTexture);
    }
    // Does its work only for surfaces flagged to render at one sample: it then drops the textures
    // made above and leaves a single one in resolveTexture.
    if (resolves && !GetGraphicsCaps().metalCaps.isGpuFamily3)
        CreateSingleSampleDepthTexture(device, surface, depthFormat, osVersion);
    return true;
}

void CreateSingleSampleDepthTexture(MTLDevice* device, RenderSurfaceMetal& surface, int depthFormat, int osVersion)
{
    surface.depthFormat = depthFormat;
    if (surface.dimension == 3)
        surface.dimension = 2;
    // Leaves before anything is released, so a surface without the flag keeps the textures its
    // caller has just made.
    if (RenderSurfaceMetalIsProxy(surface) || (surface.renderFlags & kMetalSurfaceRenderSingleSample) == 0 ||
        device == nullptr)
        return;
    const MTLPixelFormat pixelFormat = static_cast<MTLPixelFormat>(GetMetalDepthPixelFormat(depthFormat, osVersion));
    if (pixelFormat == MTLPixelFormatInvalid)
        return;
    std::string label = surface.mainTexture != nullptr ? surface.mainTexture->label() : std::string();
    ReleaseSurfaceTextures(surface);
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        pixelFormat, RenderSurfaceMetalWidth(surface), RenderSurfaceMetalHeight(surface), false);
    descriptor->usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    // Stored as the resolve texture because rendering goes straight into it; ScaleSurfaceTextures
    // therefore has to look at this field too.
    surface.resolveTexture = device->newTextureWithDescriptor(descriptor);
    if (surface.resolveTexture != nullptr && !label.empty())
        surface.resolveTexture->setLabel(label.c_str());
    if (HasMetalStencil(pixelFormat))
        MTLAssign(surface.stencilResolveTexture, surface.resolveTexture);
}

bool ScaleSurfaceTextures(MTLDevice* device, RenderSurfaceMetal& surface, float xScale, float yScale, int osVersion)
{
    // Scales the unscaled size, so factors do not build up: a width of 1000 at 0.5 gives 500, then
    // at 0.75 gives 750. Rounding goes up, 101 at 0.5 giving 51.
    const uint16_t width = static_cast<uint16_t>(std::ceil(surface.width * xScale));
    const uint16_t height = static_cast<uint16_t>(std::ceil(surface.height * yScale));
    // Compares with the size in force, not the unscaled one, so going back to a factor of 1
    // re-creates the textures too.
    if (width == RenderSurfaceMetalWidth(surface) && height == RenderSurfaceMetalHeight(surface))
        return false;
    surface.scaledWidth = width;
    surface.scaledHeight = height;
    const bool hadTexture = surface.mainTexture != nullptr;
    const std::string mainLabel = hadTexture ? surface.mainTexture->label() : std::string();
    if (surface.colorSurface != 0)
    {
        if (hadTexture)
            CreateColorSurfaceTextures(device, surface, surface.colorFormat, width, height, osVersion);
    }
    else
    {
        surface.hadStencil = surface.stencilTexture != nullptr ? 1 : 0;
        // A surface rendered at one sample may hold just a resolve texture; testing the main
        // texture alone would leave it at the old size.
        if (hadTexture || surface.resolveTexture != nullptr)
            CreateDepthSurfaceTextures(device, surface, surface.depthFormat, width, height, osVersion);
        surface.stencilContentsLost = surface.hadStencil;
    }
    if (surface.mainTexture != nullptr && !mainLabel.empty())
        surface.mainTexture->setLabel(mainLabel.c_str());
    if (hadTexture)
        surface.contentsLost = 1;
    return true;
}

uint32_t GetSurfacePixelFormat(const RenderSurfaceBase* surface)
{
    // The flag is tested first, so a surface made without a texture is answered without reading
    // the Metal fields.
    if (surface == nullptr || (surface->flags & kSurfaceCreateNoTexture) != 0)
        return 0;
    const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
    return metal->mainTexture != nullptr ? static_cast<uint32_t>(metal->mainTexture->pixelFormat()) : 0u;
}
