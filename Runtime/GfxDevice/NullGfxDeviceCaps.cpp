#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// The headless device answers as an OpenGL ES 3.2 class device would: every plain colour format
// is sampled, the ones of 1, 2, 4, 8 or 16 bytes a pixel are rendered (and blended, multisampled
// and read back unless integer), depth and stencil formats are sampled and rendered, and of the
// compressed families it has ETC, ETC2, EAC and low-dynamic-range ASTC. It has no DXT/BC, no
// PVRTC, no HDR ASTC, no extended-range colour and no YUV. 32-bit float formats are not filtered.
namespace
{
bool IsSampled(GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if (format == kFormatNone || format == kFormatYUV || format == kFormatVideo)
        return false;
    if ((desc.flags & kFormatFlagExtendedRange) != 0)
        return false;
    if (!IsCompressedFormat(format))
        return true;
    return (format >= kFormatRGB_ETC_UNorm && format <= kFormatRG_EAC_SNorm) ||
           (format >= kFormatRGBA_ASTC4X4_SRGB && format <= kFormatRGBA_ASTC12X12_UNorm);
}

bool IsDepthOrStencil(GraphicsFormat format)
{
    return IsDepthFormat(format) || IsStencilFormat(format);
}

bool IsRendered(GraphicsFormat format)
{
    if (!IsSampled(format) || IsCompressedFormat(format))
        return false;
    if (IsDepthOrStencil(format))
        return true;
    const uint32_t bytes = GetBlockSize(format);
    const bool wholeWords = bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8 || bytes == 16;
    const bool alphaOrLuminance = format >= kFormatLuminance8_UNorm && format <= kFormatAlpha16_UNorm;
    return wholeWords && !alphaOrLuminance && format != kFormatRGB9E5_UFloat;
}

bool IsLoadStore(GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint32_t components = desc.colorComponents + desc.alphaComponents;
    return IsRendered(format) && !IsDepthOrStencil(format) && !IsSRGBFormat(format) &&
           (desc.flags & kFormatFlagPacked) == 0 && (components == 1 || components == 4) && desc.blockSize >= 4;
}

uint32_t NullDeviceUsage(GraphicsFormat format, const GraphicsCaps& caps)
{
    if (!IsSampled(format))
        return 0;
    uint32_t usage = 1u << kUsageSample;
    const bool integer = IsIntegerFormat(format);
    if (!integer && !IsDepthOrStencil(format) && !IsFloat32Format(format))
        usage |= 1u << kUsageLinear;
    if (GraphicsCaps::IsUsageBit6Format(format))
        usage |= 1u << kUsageBit6;
    if (GraphicsCaps::IsUsageBit7Format(format))
        usage |= 1u << kUsageBit7;
    if (GraphicsCaps::IsSetPixelsFormat(format))
        usage |= 1u << kUsageSetPixels32;
    if (!IsRendered(format))
        return usage;
    usage |= 1u << kUsageRender;
    if (!integer && !IsDepthOrStencil(format))
        usage |= 1u << kUsageBlend;
    if (caps.IsReadPixelsFormat(format))
        usage |= 1u << kUsageReadPixels;
    if (IsLoadStore(format))
        usage |= 1u << kUsageLoadStore;
    if (!integer)
        usage |= (1u << kUsageMSAA2x) | (1u << kUsageMSAA4x) | (1u << kUsageMSAA8x);
    return usage;
}
} // namespace

void FillNullGfxDeviceCaps(GraphicsCaps& caps)
{
    caps.isMobileClassApi = false;
    for (uint32_t format = 0; format < kGraphicsFormatCount; ++format)
        caps.formatUsage[format] = NullDeviceUsage(static_cast<GraphicsFormat>(format), caps);
    caps.allowsRenderFormatClass29 = false;
    caps.npotSupport = 2;
    caps.maxTextureSize = 16384;
    caps.supportsMipStreaming = true;
    caps.maxRenderTextureSize = 16384;
    caps.maxCubemapSize = 16384;
    // Volume textures, 2D arrays and cube arrays, as OpenGL ES 3.2 has them.
    caps.has3DTextures = true;
    caps.has2DArrayTextures = true;
    caps.shaderCapsFlags |= kShaderCaps2DArrays | kShaderCapsCubeArrays;
    caps.maxTextureArraySlices = 2048;
    // Instanced draws with the smallest uniform buffer an OpenGL ES 3 class device guarantees.
    caps.hasInstancing = true;
    caps.hasIndirectDraw = true;
    caps.shaderCapsFlags |= kShaderCapsRandomWrite;
    caps.maxConstantBufferSize = 16384;
    caps.maxInstanceCount = -1;
    caps.InitializeDefaultFormats();
}
