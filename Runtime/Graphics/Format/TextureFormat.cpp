/*
 * Answers size, mapping and capability questions about the legacy texture formats. Two sources
 * feed the answers: a constant table, searched through FindLegacy, and range checks on the numeric
 * values, which hold only while the enumerators keep their order. Mip chain sizes add up
 * ComputeTextureImageSize over the levels, and that function falls back to the bytes per pixel of
 * the table for formats it has no block rule for. Nothing here keeps mutable state; only
 * AlignTextureSize and IsNPOTAllowed depend on something else, the npotSupport value of the
 * graphics caps.
 */
#include "Runtime/Graphics/Format/TextureFormat.h"
#include <algorithm>
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Bits to be combined. Every crunched row sets both, so a crunched format also passes
// IsCompressedTextureFormat.
enum LegacyFormatFlags : uint8_t
{
    kLegacyCompressed = 1,
    kLegacyCrunched = 2,
};

// The rows below are filled by position, so a field added or moved here means changing every row.
struct LegacyTextureFormatDesc
{
    TextureFormat format;
    GraphicsFormat linear;
    // kFormatNone where there is no sRGB variant. The kTexFormatETC_RGB4 row uses the ETC2 sRGB
    // format, so the two columns need not name the same codec.
    GraphicsFormat srgb;
    // 0 for compressed rows, which have no whole number of bytes per pixel; the two Alt rows hold
    // 0 as well.
    uint8_t bytesPerPixel;
    // 4 for the DXT, BC, ETC and EAC rows and 1 elsewhere. PVRTC and ASTC rows also hold 1, so
    // this is not their real block size.
    uint8_t blockDimension;
    uint8_t flags;
};

// The legacy formats that exist, in value order (35 to 40 and 54 to 59 have no entry).
const LegacyTextureFormatDesc kLegacyTextureFormats[] = {
    {kTexFormatNone, kFormatNone, kFormatNone, 0, 1, 0},
    {kTexFormatAlpha8, kFormatAlpha8_UNorm, kFormatNone, 1, 1, 0},
    {kTexFormatARGB4444, kFormatBGRA4_UNorm, kFormatNone, 2, 1, 0},
    {kTexFormatRGB24, kFormatRGB8_UNorm, kFormatRGB8_SRGB, 3, 1, 0},
    {kTexFormatRGBA32, kFormatRGBA8_UNorm, kFormatRGBA8_SRGB, 4, 1, 0},
    {kTexFormatARGB32, kFormatARGB8_UNorm, kFormatARGB8_SRGB, 4, 1, 0},
    {kTexFormatARGBFloat, kFormatARGB32_SFloat, kFormatNone, 16, 1, 0},
    {kTexFormatRGB565, kFormatB5G6R5_UNorm, kFormatNone, 2, 1, 0},
    {kTexFormatBGR24, kFormatBGR8_UNorm, kFormatBGR8_SRGB, 3, 1, 0},
    {kTexFormatR16, kFormatR16_UNorm, kFormatNone, 2, 1, 0},
    {kTexFormatDXT1, kFormatRGBA_DXT1_UNorm, kFormatRGBA_DXT1_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatDXT3, kFormatRGBA_DXT3_UNorm, kFormatRGBA_DXT3_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatDXT5, kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatRGBA4444, kFormatRGBA4_UNorm, kFormatNone, 2, 1, 0},
    {kTexFormatBGRA32, kFormatBGRA8_UNorm, kFormatBGRA8_SRGB, 4, 1, 0},
    {kTexFormatRHalf, kFormatR16_SFloat, kFormatNone, 2, 1, 0},
    {kTexFormatRGHalf, kFormatRG16_SFloat, kFormatNone, 4, 1, 0},
    {kTexFormatRGBAHalf, kFormatRGBA16_SFloat, kFormatNone, 8, 1, 0},
    {kTexFormatRFloat, kFormatR32_SFloat, kFormatNone, 4, 1, 0},
    {kTexFormatRGFloat, kFormatRG32_SFloat, kFormatNone, 8, 1, 0},
    {kTexFormatRGBAFloat, kFormatRGBA32_SFloat, kFormatNone, 16, 1, 0},
    {kTexFormatYUY2, kFormatYUV, kFormatNone, 2, 1, 0},
    {kTexFormatRGB9e5Float, kFormatRGB9E5_UFloat, kFormatNone, 4, 1, 0},
    {kTexFormatRGBFloat, kFormatRGB32_SFloat, kFormatNone, 12, 1, 0},
    {kTexFormatBC6H, kFormatRGB_BC6H_UFloat, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatBC7, kFormatRGBA_BC7_UNorm, kFormatRGBA_BC7_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatBC4, kFormatR_BC4_UNorm, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatBC5, kFormatRG_BC5_UNorm, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatDXT1Crunched, kFormatRGBA_DXT1_UNorm, kFormatRGBA_DXT1_SRGB, 0, 4, kLegacyCompressed | kLegacyCrunched},
    {kTexFormatDXT5Crunched, kFormatRGBA_DXT5_UNorm, kFormatRGBA_DXT5_SRGB, 0, 4, kLegacyCompressed | kLegacyCrunched},
    {kTexFormatPVRTC_RGB2, kFormatRGB_PVRTC_2BPP_UNorm, kFormatRGB_PVRTC_2BPP_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatPVRTC_RGBA2, kFormatRGBA_PVRTC_2BPP_UNorm, kFormatRGBA_PVRTC_2BPP_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatPVRTC_RGB4, kFormatRGB_PVRTC_4BPP_UNorm, kFormatRGB_PVRTC_4BPP_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatPVRTC_RGBA4, kFormatRGBA_PVRTC_4BPP_UNorm, kFormatRGBA_PVRTC_4BPP_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatETC_RGB4, kFormatRGB_ETC_UNorm, kFormatRGB_ETC2_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatEAC_R, kFormatR_EAC_UNorm, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatEAC_R_SIGNED, kFormatR_EAC_SNorm, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatEAC_RG, kFormatRG_EAC_UNorm, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatEAC_RG_SIGNED, kFormatRG_EAC_SNorm, kFormatNone, 0, 4, kLegacyCompressed},
    {kTexFormatETC2_RGB, kFormatRGB_ETC2_UNorm, kFormatRGB_ETC2_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatETC2_RGBA1, kFormatRGBA_ETC2_punchthrough_UNorm, kFormatRGBA_ETC2_punchthrough_SRGB, 0, 4,
     kLegacyCompressed},
    {kTexFormatETC2_RGBA8, kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_SRGB, 0, 4, kLegacyCompressed},
    {kTexFormatASTC_4x4, kFormatRGBA_ASTC4X4_UNorm, kFormatRGBA_ASTC4X4_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_5x5, kFormatRGBA_ASTC5X5_UNorm, kFormatRGBA_ASTC5X5_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_6x6, kFormatRGBA_ASTC6X6_UNorm, kFormatRGBA_ASTC6X6_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_8x8, kFormatRGBA_ASTC8X8_UNorm, kFormatRGBA_ASTC8X8_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_10x10, kFormatRGBA_ASTC10X10_UNorm, kFormatRGBA_ASTC10X10_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_12x12, kFormatRGBA_ASTC12X12_UNorm, kFormatRGBA_ASTC12X12_SRGB, 0, 1, kLegacyCompressed},
    {kTexFormatETC_RGB4_Alt, kFormatRGB_ETC_UNorm, kFormatNone, 0, 1, 0},
    {kTexFormatETC_RGBA8_Alt, kFormatRGBA_ETC2_UNorm, kFormatNone, 0, 1, 0},
    {kTexFormatRG16, kFormatRG8_UNorm, kFormatNone, 2, 1, 0},
    {kTexFormatR8, kFormatR8_UNorm, kFormatNone, 1, 1, 0},
    {kTexFormatETC_RGB4Crunched, kFormatRGB_ETC_UNorm, kFormatRGB_ETC2_SRGB, 0, 4, kLegacyCompressed | kLegacyCrunched},
    {kTexFormatETC2_RGBA8Crunched, kFormatRGBA_ETC2_UNorm, kFormatRGBA_ETC2_SRGB, 0, 4,
     kLegacyCompressed | kLegacyCrunched},
    {kTexFormatASTC_HDR_4x4, kFormatRGBA_ASTC4X4_UFloat, kFormatNone, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_HDR_5x5, kFormatRGBA_ASTC5X5_UFloat, kFormatNone, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_HDR_6x6, kFormatRGBA_ASTC6X6_UFloat, kFormatNone, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_HDR_8x8, kFormatRGBA_ASTC8X8_UFloat, kFormatNone, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_HDR_10x10, kFormatRGBA_ASTC10X10_UFloat, kFormatNone, 0, 1, kLegacyCompressed},
    {kTexFormatASTC_HDR_12x12, kFormatRGBA_ASTC12X12_UFloat, kFormatNone, 0, 1, kLegacyCompressed},
};

// Compares values instead of indexing, because rows and values part after the first gap: value 41
// is in row 35. The result points into the constant table and stays valid; it is null for a value
// without a row, which every caller has to handle.
const LegacyTextureFormatDesc* FindLegacy(TextureFormat format)
{
    for (const LegacyTextureFormatDesc& desc : kLegacyTextureFormats)
        if (desc.format == format)
            return &desc;
    return nullptr;
}

// Rounds up, so a partial block counts as a whole one: (5 + 3) / 4 = 2. The divisor must not be 0.
uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}
} // namespace

GraphicsFormat GetLinearGraphicsFormatOfTextureFormat(TextureFormat format)
{
    const LegacyTextureFormatDesc* desc = FindLegacy(format);
    return desc != nullptr ? desc->linear : kFormatNone;
}

// kFormatNone can mean an unknown format or one without sRGB, such as kTexFormatAlpha8. There is
// no fallback to the linear format here; a caller that wants one must do it.
GraphicsFormat GetSRGBGraphicsFormatOfTextureFormat(TextureFormat format)
{
    const LegacyTextureFormatDesc* desc = FindLegacy(format);
    return desc != nullptr ? desc->srgb : kFormatNone;
}

uint32_t GetBytesPerPixelForTextureFormat(TextureFormat format)
{
    // These three have no row in the table, so they are answered before the search, which would
    // give 0 for them.
    switch (format)
    {
        case kTexFormatABGR32: return 4;
        case kTexFormatLuminance8: return 1;
        case kTexFormatARGB1555: return 2;
        default: break;
    }
    const LegacyTextureFormatDesc* desc = FindLegacy(format);
    return desc != nullptr ? desc->bytesPerPixel : 0;
}

uint32_t GetUncompressedBytesPerPixel(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixelForTextureFormat(format);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    const LegacyTextureFormatDesc* desc = FindLegacy(format);
    return desc != nullptr && (desc->flags & kLegacyCompressed) != 0;
}

bool IsCrunchedTextureFormat(TextureFormat format)
{
    const LegacyTextureFormatDesc* desc = FindLegacy(format);
    return desc != nullptr && (desc->flags & kLegacyCrunched) != 0;
}

uint32_t GetTextureFormatBlockDimension(TextureFormat format)
{
    const LegacyTextureFormatDesc* desc = FindLegacy(format);
    // 1 for an unknown format, never 0, so AlignTextureSize can divide by the result.
    return desc != nullptr ? desc->blockDimension : 1;
}

uint32_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    if (width <= 0)
        return 0;
    // Gives 0 for compressed formats, since their bytes per pixel are 0 in the table.
    return static_cast<uint32_t>(width) * GetBytesPerPixelForTextureFormat(format);
}

uint64_t ComputeTextureImageSize(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened before any multiplication, so that the area of a large image does not overflow an
    // int.
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    // Used only by the formats with 4 x 4 blocks; the others work out their own counts below.
    const uint64_t blocks = CeilDiv(w, 4) * CeilDiv(h, 4);
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatBC4:
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1: return blocks * 8;
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatBC6H:
        case kTexFormatBC7:
        case kTexFormatBC5:
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8:
        case kTexFormatASTC_4x4:
        case kTexFormatASTC_HDR_4x4: return blocks * 16;
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            // Each 8 x 4 cell takes 8 bytes, so the width rounded up to 8 is also the bytes in one
            // row of cells. The least size is 16 x 8: a 1 x 1 image gives 16 * 2 = 32 bytes, and a
            // width of 20 counts as 24.
            return ((std::max<uint64_t>(w, 16) + 7) & ~uint64_t(7)) * CeilDiv(std::max<uint64_t>(h, 8), 4);
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            // Cells of 4 x 4 pixels with 8 bytes each and at least 8 x 8 pixels: a 1 x 1 image
            // gives 2 * 2 * 8 = 32.
            return CeilDiv(std::max<uint64_t>(w, 8), 4) * CeilDiv(std::max<uint64_t>(h, 8), 4) * 8;
        case kTexFormatYUY2: return w * h * 2;
        default: break;
    }
    // Every ASTC block takes 16 bytes whatever its side. The 4x4 formats are missing here because
    // the switch has already returned for them.
    static const struct
    {
        TextureFormat ldr;
        TextureFormat hdr;
        uint64_t side;
    } kASTC[] = {{kTexFormatASTC_5x5, kTexFormatASTC_HDR_5x5, 5},
                 {kTexFormatASTC_6x6, kTexFormatASTC_HDR_6x6, 6},
                 {kTexFormatASTC_8x8, kTexFormatASTC_HDR_8x8, 8},
                 {kTexFormatASTC_10x10, kTexFormatASTC_HDR_10x10, 10},
                 {kTexFormatASTC_12x12, kTexFormatASTC_HDR_12x12, 12}};
    for (const auto& astc : kASTC)
        if (format == astc.ldr || format == astc.hdr)
            return CeilDiv(w, astc.side) * CeilDiv(h, astc.side) * 16;
    // Crunched formats have no case above and reach this line with 0 bytes per pixel, so their
    // size is 0. Values without a known format end the same way.
    return h * w * GetBytesPerPixelForTextureFormat(format);
}

// Halves the longest side, rounding down, until it reaches 1. 256 x 17 gives 9 levels, as the
// shorter side just stays at 1. One positive side is enough for a count.
int CalculateMipMapCount(int width, int height, int depth)
{
    int side = width;
    if (height > side)
        side = height;
    if (depth > side)
        side = depth;
    if (side <= 0)
        return 0;
    int count = 1;
    while (side > 1)
    {
        side >>= 1;
        ++count;
    }
    return count;
}

uint64_t ComputeTextureMipChainSize(int width, int height, TextureFormat format, int levels)
{
    if (width <= 0 || height <= 0)
        return 0;
    uint64_t total = 0;
    // From level 31 on every level is 1 x 1: a count read from a file costs no more than 32 steps.
    for (int i = 0; i < levels && i < 32; ++i)
    {
        // The loop bound and this test keep the shift at 30 or less; shifting an int by 32 or more
        // would be undefined.
        const int w = i >= 31 ? 1 : std::max(1, width >> i);
        const int h = i >= 31 ? 1 : std::max(1, height >> i);
        total += ComputeTextureImageSize(w, h, format);
    }
    // The levels past the 32 in the loop are all 1 x 1, so they are multiplied instead of added
    // one by one. Widening the count first keeps the product in 64 bits.
    if (levels > 32)
        total += static_cast<uint64_t>(levels - 32) * ComputeTextureImageSize(1, 1, format);
    return total;
}

uint64_t ComputeTextureMipChainSize(int width, int height, TextureFormat format)
{
    // Needed before counting the levels, as the longer side alone would give 0 x 8 four of them.
    if (width <= 0 || height <= 0)
        return 0;
    return ComputeTextureMipChainSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

int AlignTextureSize(int size, bool powerOfTwo, TextureFormat format)
{
    const int block = static_cast<int>(GetTextureFormatBlockDimension(format));
    if (size <= 0)
        return size;
    // Leaves very large sizes as they are. Up to 2^30, neither the rounding below nor the doubling
    // of power can overflow an int.
    if (size > (1 << 30))
        return size;
    // Rounds up to whole blocks: 5 in a format with block dimension 4 becomes 8. With dimension 1
    // the size stays.
    int aligned = (size + block - 1) / block * block;
    // Rounding to a power of two happens only if the caller asks and npotSupport is not 2; 100
    // then becomes 128. The result is still a multiple of the block, since it is a power of two no
    // smaller than 4 when the block is 4.
    if (powerOfTwo && GetGraphicsCaps().npotSupport != 2)
    {
        int power = 1;
        while (power < aligned)
            power <<= 1;
        aligned = power;
    }
    return aligned;
}

// Without mips any size is accepted. With mips it takes the same npotSupport value that makes
// AlignTextureSize skip its power of two step.
bool IsNPOTAllowed(bool mipsWanted)
{
    return !mipsWanted || GetGraphicsCaps().npotSupport == 2;
}

namespace
{
// Both ends are included. The callers pass enumerators as bounds, so a new format numbered inside
// such a range silently joins it.
bool InRange(TextureFormat format, uint32_t first, uint32_t last)
{
    const uint32_t value = static_cast<uint32_t>(format);
    return value >= first && value <= last;
}
} // namespace

// Not the same as having a table row: 60 and 61 have rows but are refused, while kTexFormatABGR32
// and kTexFormatARGB1555 have none and are accepted.
bool IsValidTextureFormat(TextureFormat format)
{
    return InRange(format, 1, 34) || InRange(format, 41, 53) || InRange(format, 62, 71) || format == kTexFormatABGR32 ||
           format == kTexFormatARGB1555;
}

// One limit for both sides, so PVRTC 2 bits gives 16 although its size rule needs a height of only
// 8. ASTC gives 1.
uint32_t GetTextureFormatMinimumSize(TextureFormat format)
{
    if (InRange(format, kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2))
        return 16;
    if (InRange(format, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4))
        return 8;
    if (InRange(format, kTexFormatDXT1, kTexFormatDXT5) || InRange(format, kTexFormatBC6H, kTexFormatDXT5Crunched) ||
        format == kTexFormatETC_RGB4 || InRange(format, kTexFormatEAC_R, kTexFormatETC2_RGBA8) ||
        format == kTexFormatETC_RGB4Crunched || format == kTexFormatETC2_RGBA8Crunched)
        return 4;
    return 1;
}

// The second range starts after kTexFormatYUY2, which sits between the float formats and
// kTexFormatRGB9e5Float. RGB9e5 and BC6H count as HDR, yet are neither half nor float by the two
// functions below.
bool IsHDRTextureFormat(TextureFormat format)
{
    return format == kTexFormatARGBFloat || InRange(format, kTexFormatRHalf, kTexFormatRGBAFloat) ||
           InRange(format, kTexFormatRGB9e5Float, kTexFormatBC6H) ||
           InRange(format, kTexFormatASTC_HDR_4x4, kTexFormatASTC_HDR_12x12);
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return InRange(format, kTexFormatRHalf, kTexFormatRGBAHalf);
}

bool IsFloatTextureFormat(TextureFormat format)
{
    return format == kTexFormatARGBFloat || InRange(format, kTexFormatRFloat, kTexFormatRGBAFloat) ||
           format == kTexFormatRGBFloat;
}

// kTexFormatDXT1 counts as having no alpha, although it maps to an RGBA graphics format. The
// ranges skip formats between them, such as kTexFormatRGB24.
bool HasAlphaTextureFormat(TextureFormat format)
{
    return InRange(format, kTexFormatAlpha8, kTexFormatARGB4444) ||
           InRange(format, kTexFormatRGBA32, kTexFormatARGBFloat) ||
           InRange(format, kTexFormatDXT3, kTexFormatBGRA32) || format == kTexFormatRGBAHalf ||
           format == kTexFormatRGBAFloat || format == kTexFormatBC7 || format == kTexFormatDXT5Crunched ||
           format == kTexFormatPVRTC_RGBA2 || format == kTexFormatPVRTC_RGBA4 ||
           InRange(format, kTexFormatETC2_RGBA1, kTexFormatASTC_12x12) ||
           InRange(format, kTexFormatETC2_RGBA8Crunched, kTexFormatASTC_HDR_12x12);
}

// Call this first when the decoded size is wanted: 4 x 4 in kTexFormatDXT1Crunched computes as 0
// bytes, in kTexFormatDXT1 as 8.
TextureFormat GetUncrunchedTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1Crunched: return kTexFormatDXT1;
        case kTexFormatDXT5Crunched: return kTexFormatDXT5;
        case kTexFormatETC_RGB4Crunched: return kTexFormatETC_RGB4;
        case kTexFormatETC2_RGBA8Crunched: return kTexFormatETC2_RGBA8;
        default: return format;
    }
}

TextureFormat UpgradeDeprecatedTextureFormat(TextureFormat format)
{
    // Moves 54 to 59 onto the ASTC formats 48 to 53, so 54 becomes 48. It has to run before any
    // table lookup, as the old values have no rows.
    if (InRange(format, 54, 59))
        return static_cast<TextureFormat>(static_cast<uint32_t>(format) - 6);
    return format;
}
