/*
 * Answers questions about pixel formats and computes the memory their images take. Most answers
 * come from a format's GetGraphicsFormatDesc record: flags decide the class tests, block sizes and
 * sides drive the size functions. ComputeImageSize is the base for slices, single mip levels and
 * ComputeMipChainImageSize, while ComputeMipChainSize counts whole blocks itself. The last part
 * maps legacy texture and render texture formats to GraphicsFormat. Several tests compare enum
 * values, so the order of GraphicsFormat is part of the logic.
 */
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include <cmath>
#include <cstdio>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// All the given bits must be set, not just one: IsUNormFormat passes two flags, and a signed
// normalised format fails for lack of the unsigned one.
bool HasFlags(GraphicsFormat format, uint32_t flags)
{
    return (GetGraphicsFormatDesc(format).flags & flags) == flags;
}

// A number outside the enum becomes 0 before it is compared with ranges of formats or used in a
// switch.
uint32_t Clamped(GraphicsFormat format)
{
    const uint32_t value = static_cast<uint32_t>(format);
    return value < kGraphicsFormatCount ? value : 0;
}

uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    // 5 texels over a block side of 4 give (5 + 3) / 4 = 2 blocks, and 4 texels give 1. The
    // divisor must not be 0, so callers test the block sides first.
    return (value + divisor - 1) / divisor;
}
} // namespace

bool IsValidFormat(GraphicsFormat format)
{
    return static_cast<uint32_t>(format) < kGraphicsFormatCount;
}

uint32_t GetBlockSize(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).blockSize;
}

uint32_t GetColorComponentCount(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).colorComponents;
}

uint32_t GetAlphaComponentCount(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).alphaComponents;
}

GraphicsFormat GetLinearFormat(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).linearFormat;
}

GraphicsFormat GetSRGBFormat(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).srgbFormat;
}

TextureFormat GetTextureFormat(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).textureFormat;
}

RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).renderTextureFormat;
}

bool IsCompressedFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagCompressed);
}

bool IsSRGBFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagSRGB);
}

bool IsUNormFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagNorm | kFormatFlagUnsigned);
}

bool IsSNormFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagNorm | kFormatFlagSigned);
}

bool IsIntegerFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagInteger);
}

bool IsUIntFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagInteger | kFormatFlagUnsigned);
}

bool IsSIntFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagInteger | kFormatFlagSigned);
}

bool IsIEEE754Format(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagIEEE754);
}

bool IsDepthFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagDepth);
}

bool IsStencilFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagStencil);
}

bool IsNarrowAlphaFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagNarrowAlpha);
}

namespace
{
// Compares the block's size with what equally wide components would take. A one-pixel block of 8
// bytes with four components matches 2 bytes each and counts as half. A 4-byte one with three
// components would need 6 or 12 bytes and matches neither, which keeps packed floats out.
bool IsFloatFormatOfComponentBytes(GraphicsFormat format, uint32_t componentBytes)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if (!IsIEEE754Format(format) || IsCompressedFormat(format))
        return false;
    const uint32_t components = desc.colorComponents + desc.alphaComponents;
    return desc.blockSize ==
           static_cast<uint32_t>(desc.blockWidth) * desc.blockHeight * desc.blockDepth * components * componentBytes;
}
} // namespace

bool IsFloat32Format(GraphicsFormat format)
{
    return IsFloatFormatOfComponentBytes(format, 4);
}

bool IsHalfFormat(GraphicsFormat format)
{
    return IsFloatFormatOfComponentBytes(format, 2);
}

bool Is16BitPackedFormat(GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Three or more colour components in 2 bytes cannot have a byte each. The comparison leaves
    // out kFormatYUV and whatever follows it in the enum.
    return desc.colorComponents >= 3 && desc.blockSize == 2 && Clamped(format) < kFormatYUV;
}

bool IsPVRTCFormat(GraphicsFormat format)
{
    const uint32_t value = Clamped(format);
    // Relies on the PVRTC formats being neighbours in the enum; a format inserted between the two
    // ends would count as PVRTC too.
    return value >= kFormatRGB_PVRTC_2BPP_SRGB && value <= kFormatRGBA_PVRTC_4BPP_UNorm;
}

bool IsASTCFormat(GraphicsFormat format)
{
    const uint32_t value = Clamped(format);
    // Two ranges, because the UFloat variants are numbered apart from the sRGB and UNorm ones.
    return (value >= kFormatRGBA_ASTC4X4_SRGB && value <= kFormatRGBA_ASTC12X12_UNorm) ||
           (value >= kFormatRGBA_ASTC4X4_UFloat && value <= kFormatRGBA_ASTC12X12_UFloat);
}

uint32_t GetMinimumDimension(GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Without the flag the smallest side is 1, even for a block format. With it the longest block
    // side counts for all directions: 8 x 5 blocks give 8.
    if ((desc.flags & kFormatFlagMinimumOneBlock) == 0)
        return 1;
    uint32_t side = desc.blockWidth;
    if (desc.blockHeight > side)
        side = desc.blockHeight;
    if (desc.blockDepth > side)
        side = desc.blockDepth;
    return side;
}

core::string GetFormatString(GraphicsFormat format)
{
    // The names fixed here bypass the pieces put together below: channels, then bits per component
    // or the compressed name, then the number kind.
    switch (Clamped(format))
    {
        case kFormatNone: return core::string("None");
        case kFormatLuminance8_UNorm: return core::string("Luminance8 UNorm");
        case kFormatYUV:
        case kFormatVideo: return core::string("YUV");
        default: break;
    }
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint32_t flags = desc.flags;
    core::string name;
    if ((flags & kFormatFlagPacked) != 0)
        name += desc.name;
    else if (desc.alphaComponents == 1 && desc.colorComponents == 0)
        name += "Alpha";
    else
    {
        static const char* const kLetters[] = {"R", "G", "B", "A"};
        // Swizzle entries beyond A have no letter and add nothing to the name.
        for (GraphicsFormatSwizzle channel : desc.swizzle)
            if (channel <= kSwizzleA)
                name += kLetters[channel];
    }

    if ((flags & kFormatFlagCompressed) != 0)
    {
        name += " Compressed ";
        name += desc.name;
    }
    else if ((flags & kFormatFlagPacked) == 0)
    {
        const uint32_t components = desc.colorComponents + desc.alphaComponents;
        if (components != 0)
        {
            char bits[16];
            // Bits per component: 8 bytes per pixel over four components give 64 / 4 = 16, as in
            // "RGBA16 SFloat". The test above prevents a division by zero.
            snprintf(bits, sizeof(bits), "%u", desc.blockSize * 8u / components);
            name += bits;
        }
    }

    // The first match wins, so the order counts: a format with both the sRGB and the normalised
    // flags is labelled sRGB alone. Depth and stencil formats get no suffix.
    if ((flags & (kFormatFlagDepth | kFormatFlagStencil)) == 0)
    {
        if ((flags & kFormatFlagSRGB) != 0)
            name += " sRGB";
        else if ((flags & (kFormatFlagIEEE754 | kFormatFlagUnsigned)) == (kFormatFlagIEEE754 | kFormatFlagUnsigned))
            name += " UFloat";
        else if ((flags & (kFormatFlagIEEE754 | kFormatFlagSigned)) == (kFormatFlagIEEE754 | kFormatFlagSigned))
            name += " SFloat";
        else if ((flags & (kFormatFlagNorm | kFormatFlagUnsigned)) == (kFormatFlagNorm | kFormatFlagUnsigned))
            name += " UNorm";
        else if ((flags & (kFormatFlagNorm | kFormatFlagSigned)) == (kFormatFlagNorm | kFormatFlagSigned))
            name += " SNorm";
        else if ((flags & (kFormatFlagInteger | kFormatFlagUnsigned)) == (kFormatFlagInteger | kFormatFlagUnsigned))
            name += " UInt";
        else if ((flags & (kFormatFlagInteger | kFormatFlagSigned)) == (kFormatFlagInteger | kFormatFlagSigned))
            name += " SInt";
    }
    return name;
}

void PrintFormatDecompressionWarning(GraphicsFormat format)
{
    ConsolePrintf("WARNING: %s format is not supported, decompressing texture\n", GetFormatString(format).c_str());
}

uint32_t ComputeRowBytes(int width, GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if (desc.blockWidth == 0 || width <= 0)
        return 0;
    // Multiplying in 64 bits before dividing avoids overflow for large widths. For block formats
    // this is one row of blocks: width 64 with 16-byte blocks 4 texels wide gives 256.
    return static_cast<uint32_t>(static_cast<uint64_t>(width) * desc.blockSize / desc.blockWidth);
}

uint64_t ComputeImageSize(int width, int height, GraphicsFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint32_t value = Clamped(format);
    // Depends on the formats from the first PVRTC to the last EAC being contiguous in the enum.
    if (value >= kFormatRGB_PVRTC_2BPP_SRGB && value <= kFormatRG_EAC_SNorm)
    {
        // PVRTC, ETC and EAC sizes go by bits per pixel over at least one block: a 1 x 1 image of
        // 2-bit PVRTC is one 16 x 8 block (32 bytes), as the legacy size rule has it too. Raising
        // both sides to the largest block side first would count two blocks.
        const uint64_t bitsPerPixel = static_cast<uint64_t>(desc.blockSize) * 8 / desc.blockWidth / desc.blockHeight;
        const uint64_t w =
            static_cast<uint64_t>(width) > desc.blockWidth ? static_cast<uint64_t>(width) : desc.blockWidth;
        const uint64_t h =
            static_cast<uint64_t>(height) > desc.blockHeight ? static_cast<uint64_t>(height) : desc.blockHeight;
        // Adding 7 rounds a partial byte up. An 8 x 8 image in 8-byte 4 x 4 blocks has 4 bits per
        // pixel: 256 bits, so 32 bytes.
        return (bitsPerPixel * w * h + 7) >> 3;
    }
    const uint64_t minimum = GetMinimumDimension(format);
    const uint64_t w = static_cast<uint64_t>(width) > minimum ? static_cast<uint64_t>(width) : minimum;
    const uint64_t h = static_cast<uint64_t>(height) > minimum ? static_cast<uint64_t>(height) : minimum;
    if (IsCompressedFormat(format))
    {
        // Keeps CeilDiv from dividing by zero.
        if (desc.blockWidth == 0 || desc.blockHeight == 0)
            return 0;
        // 10 x 6 texels in 16-byte 4 x 4 blocks take 3 x 2 blocks, 96 bytes.
        return desc.blockSize * CeilDiv(h, desc.blockHeight) * CeilDiv(w, desc.blockWidth);
    }
    return desc.blockSize * w * h;
}

uint64_t ComputeImageSizeSlices(int width, int height, int slices, GraphicsFormat format)
{
    // A negative count would turn into a huge number in the unsigned cast below.
    if (slices <= 0)
        return 0;
    return ComputeImageSize(width, height, format) * static_cast<uint64_t>(slices);
}

namespace
{
// Levels up to 31 can differ in size; every later one is 1 x 1 x 1.
constexpr int kMipLevelsWithSides = 32;

int MipSide(int size, int level)
{
    // Shifting a 32-bit int by 32 or more is undefined, and at 31 a positive size has already
    // reached 0, so late levels answer 1 directly. Before that, 100 is 12 at level 3, and at level
    // 7 its 0 is raised to 1. The level must not be negative.
    if (level >= 31)
        return 1;
    const int side = size >> level;
    return side > 1 ? side : 1;
}
} // namespace

uint64_t ComputeMipLevelSize(int width, int height, GraphicsFormat format, int level)
{
    if (level < 0 || width <= 0 || height <= 0)
        return 0;
    return ComputeImageSize(MipSide(width, level), MipSide(height, level), format);
}

int ComputeMipCount(int width, int height, int depth, GraphicsFormat format)
{
    if (width == 0 || height == 0 || depth == 0)
        return 0;
    int n = width;
    if (height > n)
        n = height;
    if (depth > n)
        n = depth;
    // Since n is the largest side, this catches sizes with all three negative, for which log2 has
    // no value.
    if (n <= 0)
        return 0;
    const float minimum = static_cast<float>(GetMinimumDimension(format));
    // Truncation gives the full chain down to 1: 256 has 9 levels, and 100 has 7 (from 7.64). The
    // levels below the format's minimum side are then taken off: with a minimum of 4, 256 keeps 9
    // - 3 + 1 = 7 levels and ends at 4.
    const int levels = static_cast<int>(std::log2(static_cast<float>(n)) + 1.0f);
    const int minimumLevels = static_cast<int>(std::log2(minimum) + 1.0f);
    return levels - minimumLevels + 1;
}

uint64_t ComputeMipChainSize(int width, int height, int depth, GraphicsFormat format, int levels)
{
    if (levels <= 0 || width <= 0 || height <= 0 || depth <= 0)
        return 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if (desc.blockWidth == 0 || desc.blockHeight == 0)
        return 0;
    uint64_t total = 0;
    // From level 31 on every level is 1 x 1 x 1: a count read from a file costs no more than 32
    // steps.
    for (int i = 0; i < levels && i < kMipLevelsWithSides; ++i)
    {
        const uint64_t w = static_cast<uint64_t>(MipSide(width, i));
        const uint64_t h = static_cast<uint64_t>(MipSide(height, i));
        const uint64_t d = static_cast<uint64_t>(MipSide(depth, i));
        // Counts whole blocks per level: 8 x 8 in 16-byte 4 x 4 blocks over four levels takes 64 +
        // 16 + 16 + 16 = 112 bytes. Depth shrinks with the level too and multiplies as slices.
        total += d * desc.blockSize * CeilDiv(w, desc.blockWidth) * CeilDiv(h, desc.blockHeight);
    }
    // The loop covers levels 0 to 31; later ones take one block each and are added in one step, so
    // 35 levels add 3 blocks here.
    if (levels > kMipLevelsWithSides)
        total += static_cast<uint64_t>(levels - kMipLevelsWithSides) * desc.blockSize;
    return total;
}

uint64_t ComputeMipChainImageSize(int width, int height, int depth, GraphicsFormat format, int levels)
{
    // A texture with no pixels has no chain (its levels would otherwise count as 1 x 1).
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    uint64_t total = 0;
    // Sizes come from ComputeImageSize, so its bits-per-pixel and minimum-side rules hold at each
    // level: 2-bit PVRTC from 16 x 8 over three levels takes 3 x 32 = 96 bytes.
    for (int i = 0; i < levels && i < kMipLevelsWithSides; ++i)
        total +=
            ComputeImageSize(MipSide(width, i), MipSide(height, i), format) * static_cast<uint64_t>(MipSide(depth, i));
    if (levels > kMipLevelsWithSides)
        total += static_cast<uint64_t>(levels - kMipLevelsWithSides) * ComputeImageSize(1, 1, format);
    return total;
}

GraphicsFormat GetGraphicsFormat(TextureFormat format, bool sRGB)
{
    // The sRGB request counts only while GetActiveColorSpace() is 1; otherwise the linear format
    // is returned. The same happens below for a format without an sRGB variant.
    const bool wantSRGB = sRGB && GetActiveColorSpace() == 1;
    const GraphicsFormat srgbFormat = GetSRGBGraphicsFormatOfTextureFormat(format);
    if (wantSRGB && srgbFormat != kFormatNone)
        return srgbFormat;
    return GetLinearGraphicsFormatOfTextureFormat(format);
}

namespace
{
// The linear and sRGB GraphicsFormat of each legacy render texture format, in value order.
struct RenderTextureFormatPair
{
    GraphicsFormat linear;
    // kFormatNone here means there is no sRGB variant, and the lookup then returns linear.
    GraphicsFormat srgb;
};
// Indexed directly by enum value, so the rows must stay in that order and a new format needs its
// row at the matching place. The rows for Default and DefaultHDR hold kFormatNone because the
// lookup resolves both before it reads the table.
const RenderTextureFormatPair kRenderTextureFormats[kRTFormatNone] = {
    {kFormatRGBA8_UNorm, kFormatRGBA8_SRGB},       // 0 ARGB32
    {kFormatDepthAuto, kFormatNone},               // 1 Depth
    {kFormatRGBA16_SFloat, kFormatNone},           // 2 ARGBHalf
    {kFormatShadowAuto, kFormatNone},              // 3 Shadowmap
    {kFormatB5G6R5_UNorm, kFormatNone},            // 4 RGB565
    {kFormatBGRA4_UNorm, kFormatNone},             // 5 ARGB4444
    {kFormatBGR5A1_UNorm, kFormatNone},            // 6 ARGB1555
    {kFormatNone, kFormatNone},                    // 7 Default
    {kFormatRGB10A2_UNorm, kFormatNone},           // 8 ARGB2101010
    {kFormatNone, kFormatNone},                    // 9 DefaultHDR
    {kFormatRGBA16_UNorm, kFormatNone},            // 10 ARGB64
    {kFormatRGBA32_SFloat, kFormatNone},           // 11 ARGBFloat
    {kFormatRG32_SFloat, kFormatNone},             // 12 RGFloat
    {kFormatRG16_SFloat, kFormatNone},             // 13 RGHalf
    {kFormatR32_SFloat, kFormatNone},              // 14 RFloat
    {kFormatR16_SFloat, kFormatNone},              // 15 RHalf
    {kFormatR8_UNorm, kFormatNone},                // 16 R8
    {kFormatRGBA32_SInt, kFormatNone},             // 17 ARGBInt
    {kFormatRG32_SInt, kFormatNone},               // 18 RGInt
    {kFormatR32_SInt, kFormatNone},                // 19 RInt
    {kFormatBGRA8_UNorm, kFormatBGRA8_SRGB},       // 20 BGRA32
    {kFormatVideo, kFormatNone},                   // 21 Video
    {kFormatRG11B10_UFloat, kFormatNone},          // 22 RGB111110Float
    {kFormatRG16_UNorm, kFormatNone},              // 23 RG32
    {kFormatRGBA16_UInt, kFormatNone},             // 24 RGBAUShort
    {kFormatRG8_UNorm, kFormatNone},               // 25 RG16
    {kFormatBGRA10XR_UNorm, kFormatBGRA10XR_SRGB}, // 26 BGRA10101010_XR
    {kFormatBGR10XR_UNorm, kFormatBGR10XR_SRGB},   // 27 BGR101010_XR
    {kFormatR16_UNorm, kFormatNone},               // 28 R16
};
} // namespace

GraphicsFormat GetRenderTextureGraphicsFormat(RenderTextureFormat format, bool sRGB)
{
    // The two default formats depend on the device, so the graphics caps supply them and the sRGB
    // argument has no effect.
    if (format == kRTFormatDefault)
        return GetGraphicsCaps().GetDefaultGraphicsFormat(kDefaultFormatLDR);
    if (format == kRTFormatDefaultHDR)
        return GetGraphicsCaps().GetDefaultGraphicsFormat(kDefaultFormatHDR);
    // The unsigned cast makes negative values large, so one comparison guards both ends of the
    // table.
    if (static_cast<uint32_t>(format) >= kRTFormatNone)
        return kFormatNone;
    const RenderTextureFormatPair& pair = kRenderTextureFormats[format];
    return sRGB && pair.srgb != kFormatNone ? pair.srgb : pair.linear;
}

GraphicsFormat GetGraphicsFormat(RenderTextureFormat format, bool sRGB)
{
    // Adds the colour space condition; GetRenderTextureGraphicsFormat itself takes the sRGB
    // request as given.
    return GetRenderTextureGraphicsFormat(format, sRGB && GetActiveColorSpace() == 1);
}

FormatUsage GetRenderUsageForSampleCount(int samples)
{
    static const struct
    {
        FormatUsage usage;
        int samples;
    } kRows[] = {{kUsageRender, 1}, {kUsageMSAA2x, 2}, {kUsageMSAA4x, 4}, {kUsageMSAA8x, 8}};
    for (const auto& row : kRows)
        if (row.samples == samples)
            return row.usage;
    // Counts without a row, such as 3 or 16, are treated like 1 sample.
    return kRows[0].usage;
}
