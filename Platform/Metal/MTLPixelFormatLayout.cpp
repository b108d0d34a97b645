#include "Platform/Metal/MTLPixelFormatLayout.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct AstcBlock
{
    MTLPixelFormat srgb;
    MTLPixelFormat ldr;
    uint32_t width;
    uint32_t height;
};
const AstcBlock kAstc[] = {
    {MTLPixelFormatASTC_4x4_sRGB, MTLPixelFormatASTC_4x4_LDR, 4, 4},
    {MTLPixelFormatASTC_5x4_sRGB, MTLPixelFormatASTC_5x4_LDR, 5, 4},
    {MTLPixelFormatASTC_5x5_sRGB, MTLPixelFormatASTC_5x5_LDR, 5, 5},
    {MTLPixelFormatASTC_6x5_sRGB, MTLPixelFormatASTC_6x5_LDR, 6, 5},
    {MTLPixelFormatASTC_6x6_sRGB, MTLPixelFormatASTC_6x6_LDR, 6, 6},
    {MTLPixelFormatASTC_8x5_sRGB, MTLPixelFormatASTC_8x5_LDR, 8, 5},
    {MTLPixelFormatASTC_8x6_sRGB, MTLPixelFormatASTC_8x6_LDR, 8, 6},
    {MTLPixelFormatASTC_8x8_sRGB, MTLPixelFormatASTC_8x8_LDR, 8, 8},
    {MTLPixelFormatASTC_10x5_sRGB, MTLPixelFormatASTC_10x5_LDR, 10, 5},
    {MTLPixelFormatASTC_10x6_sRGB, MTLPixelFormatASTC_10x6_LDR, 10, 6},
    {MTLPixelFormatASTC_10x8_sRGB, MTLPixelFormatASTC_10x8_LDR, 10, 8},
    {MTLPixelFormatASTC_10x10_sRGB, MTLPixelFormatASTC_10x10_LDR, 10, 10},
    {MTLPixelFormatASTC_12x10_sRGB, MTLPixelFormatASTC_12x10_LDR, 12, 10},
    {MTLPixelFormatASTC_12x12_sRGB, MTLPixelFormatASTC_12x12_LDR, 12, 12},
};

uint32_t PlainBytes(MTLPixelFormat format)
{
    switch (format)
    {
        case MTLPixelFormatA8Unorm:
        case MTLPixelFormatR8Unorm:
        case MTLPixelFormatR8Unorm_sRGB:
        case MTLPixelFormatR8Snorm:
        case MTLPixelFormatR8Uint:
        case MTLPixelFormatR8Sint:
        case MTLPixelFormatStencil8:
            return 1;
        case MTLPixelFormatR16Unorm:
        case MTLPixelFormatR16Snorm:
        case MTLPixelFormatR16Uint:
        case MTLPixelFormatR16Sint:
        case MTLPixelFormatR16Float:
        case MTLPixelFormatRG8Unorm:
        case MTLPixelFormatRG8Unorm_sRGB:
        case MTLPixelFormatRG8Snorm:
        case MTLPixelFormatRG8Uint:
        case MTLPixelFormatRG8Sint:
        case MTLPixelFormatB5G6R5Unorm:
        case MTLPixelFormatA1BGR5Unorm:
        case MTLPixelFormatABGR4Unorm:
        case MTLPixelFormatBGR5A1Unorm:
        case MTLPixelFormatDepth16Unorm:
            return 2;
        case MTLPixelFormatR32Uint:
        case MTLPixelFormatR32Sint:
        case MTLPixelFormatR32Float:
        case MTLPixelFormatRG16Unorm:
        case MTLPixelFormatRG16Snorm:
        case MTLPixelFormatRG16Uint:
        case MTLPixelFormatRG16Sint:
        case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB:
        case MTLPixelFormatRGBA8Snorm:
        case MTLPixelFormatRGBA8Uint:
        case MTLPixelFormatRGBA8Sint:
        case MTLPixelFormatBGRA8Unorm:
        case MTLPixelFormatBGRA8Unorm_sRGB:
        case MTLPixelFormatRGB10A2Unorm:
        case MTLPixelFormatRGB10A2Uint:
        case MTLPixelFormatRG11B10Float:
        case MTLPixelFormatRGB9E5Float:
        case MTLPixelFormatBGR10A2Unorm:
        case MTLPixelFormatDepth32Float:
        case MTLPixelFormatDepth24Unorm_Stencil8:
        case MTLPixelFormatX24_Stencil8:
        case MTLPixelFormatBGR10_XR:
        case MTLPixelFormatBGR10_XR_sRGB:
        case MTLPixelFormatGBGR422:
        case MTLPixelFormatBGRG422:
            return 4;
        case MTLPixelFormatRG32Uint:
        case MTLPixelFormatRG32Sint:
        case MTLPixelFormatRG32Float:
        case MTLPixelFormatRGBA16Unorm:
        case MTLPixelFormatRGBA16Snorm:
        case MTLPixelFormatRGBA16Uint:
        case MTLPixelFormatRGBA16Sint:
        case MTLPixelFormatRGBA16Float:
        case MTLPixelFormatDepth32Float_Stencil8:
        case MTLPixelFormatX32_Stencil8:
        case MTLPixelFormatBGRA10_XR:
        case MTLPixelFormatBGRA10_XR_sRGB:
            return 8;
        case MTLPixelFormatRGBA32Uint:
        case MTLPixelFormatRGBA32Sint:
        case MTLPixelFormatRGBA32Float:
            return 16;
        default:
            return 0;
    }
}

uint8_t ToUnorm8(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

double LinearToSRGB(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
}

uint16_t ToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent <= 0)
        return static_cast<uint16_t>(sign);
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    mantissa += 0x1000u; // round to nearest
    if (mantissa & 0x800000u)
    {
        mantissa = 0;
        if (exponent + 1 >= 31)
            return static_cast<uint16_t>(sign | 0x7C00u);
        return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent + 1) << 10));
    }
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
}
} // namespace

MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format)
{
    MTLPixelFormatLayout layout;
    if (const uint32_t bytes = PlainBytes(format))
    {
        layout.blockBytes = bytes;
        return layout;
    }
    if (format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB)
    {
        const bool twoBit = format == MTLPixelFormatPVRTC_RGB_2BPP || format == MTLPixelFormatPVRTC_RGB_2BPP_sRGB ||
                            format == MTLPixelFormatPVRTC_RGBA_2BPP || format == MTLPixelFormatPVRTC_RGBA_2BPP_sRGB;
        layout.blockWidth = twoBit ? 8 : 4;
        layout.blockHeight = 4;
        layout.blockBytes = 8;
        layout.minWidth = twoBit ? 16 : 8;
        layout.minHeight = 8;
        return layout;
    }
    if ((format >= MTLPixelFormatEAC_R11Unorm && format <= MTLPixelFormatETC2_RGB8A1_sRGB) ||
        (format >= MTLPixelFormatBC1_RGBA && format <= MTLPixelFormatBC7_RGBAUnorm_sRGB))
    {
        const bool eightByte = format == MTLPixelFormatEAC_R11Unorm || format == MTLPixelFormatEAC_R11Snorm ||
                               format == MTLPixelFormatETC2_RGB8 || format == MTLPixelFormatETC2_RGB8_sRGB ||
                               format == MTLPixelFormatETC2_RGB8A1 || format == MTLPixelFormatETC2_RGB8A1_sRGB ||
                               format == MTLPixelFormatBC1_RGBA || format == MTLPixelFormatBC1_RGBA_sRGB ||
                               format == MTLPixelFormatBC4_RUnorm || format == MTLPixelFormatBC4_RSnorm;
        layout.blockWidth = 4;
        layout.blockHeight = 4;
        layout.blockBytes = eightByte ? 8 : 16;
        return layout;
    }
    for (const AstcBlock& block : kAstc)
        if (format == block.srgb || format == block.ldr)
        {
            layout.blockWidth = block.width;
            layout.blockHeight = block.height;
            layout.blockBytes = 16;
            return layout;
        }
    return layout;
}

uint64_t MTLPixelFormatRowBytes(MTLPixelFormat format, uint64_t width)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(format);
    width = std::max<uint64_t>(width, layout.minWidth);
    return (width + layout.blockWidth - 1) / layout.blockWidth * layout.blockBytes;
}

uint64_t MTLPixelFormatImageBytes(MTLPixelFormat format, uint64_t width, uint64_t height)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(format);
    height = std::max<uint64_t>(height, layout.minHeight);
    return MTLPixelFormatRowBytes(format, width) * ((height + layout.blockHeight - 1) / layout.blockHeight);
}

bool MTLIsDepthStencilPixelFormat(MTLPixelFormat format)
{
    return format >= MTLPixelFormatDepth16Unorm && format <= MTLPixelFormatX24_Stencil8;
}

uint32_t MTLPackClearValue(MTLPixelFormat format, const double color[4], double depth, uint32_t stencil, uint8_t* out)
{
    const double r = color[0], g = color[1], b = color[2], a = color[3];
    switch (format)
    {
        case MTLPixelFormatA8Unorm:
            out[0] = ToUnorm8(a);
            return 1;
        case MTLPixelFormatR8Unorm:
            out[0] = ToUnorm8(r);
            return 1;
        case MTLPixelFormatR8Unorm_sRGB:
            out[0] = ToUnorm8(LinearToSRGB(r));
            return 1;
        case MTLPixelFormatRG8Unorm:
            out[0] = ToUnorm8(r);
            out[1] = ToUnorm8(g);
            return 2;
        case MTLPixelFormatRG8Unorm_sRGB:
            out[0] = ToUnorm8(LinearToSRGB(r));
            out[1] = ToUnorm8(LinearToSRGB(g));
            return 2;
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB:
        case MTLPixelFormatBGRA8Unorm:
        case MTLPixelFormatBGRA8Unorm_sRGB:
        {
            const bool srgb = format == MTLPixelFormatRGBA8Unorm_sRGB || format == MTLPixelFormatBGRA8Unorm_sRGB;
            const bool bgra = format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
            const uint8_t red = ToUnorm8(srgb ? LinearToSRGB(r) : r);
            const uint8_t green = ToUnorm8(srgb ? LinearToSRGB(g) : g);
            const uint8_t blue = ToUnorm8(srgb ? LinearToSRGB(b) : b);
            out[0] = bgra ? blue : red;
            out[1] = green;
            out[2] = bgra ? red : blue;
            out[3] = ToUnorm8(a);
            return 4;
        }
        case MTLPixelFormatR16Float:
        case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA16Float:
        {
            const uint32_t channels = format == MTLPixelFormatR16Float ? 1 : format == MTLPixelFormatRG16Float ? 2 : 4;
            for (uint32_t i = 0; i < channels; ++i)
            {
                const uint16_t half = ToHalf(static_cast<float>(color[i]));
                std::memcpy(out + i * 2, &half, 2);
            }
            return channels * 2;
        }
        case MTLPixelFormatR32Float:
        case MTLPixelFormatRG32Float:
        case MTLPixelFormatRGBA32Float:
        {
            const uint32_t channels = format == MTLPixelFormatR32Float ? 1 : format == MTLPixelFormatRG32Float ? 2 : 4;
            for (uint32_t i = 0; i < channels; ++i)
            {
                const float value = static_cast<float>(color[i]);
                std::memcpy(out + i * 4, &value, 4);
            }
            return channels * 4;
        }
        case MTLPixelFormatDepth32Float:
        {
            const float value = static_cast<float>(depth);
            std::memcpy(out, &value, 4);
            return 4;
        }
        case MTLPixelFormatStencil8:
            out[0] = static_cast<uint8_t>(stencil);
            return 1;
        case MTLPixelFormatDepth32Float_Stencil8:
        {
            const float value = static_cast<float>(depth);
            std::memcpy(out, &value, 4);
            out[4] = static_cast<uint8_t>(stencil);
            out[5] = out[6] = out[7] = 0;
            return 8;
        }
        default:
        {
            const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(format);
            if (layout.blockWidth != 1 || layout.blockBytes == 0)
                return 0;
            // Formats without a packing of their own clear to zero.
            std::memset(out, 0, layout.blockBytes);
            return layout.blockBytes;
        }
    }
}
