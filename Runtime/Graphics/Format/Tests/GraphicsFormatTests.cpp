// The format table as its users rely on it: block sizes by family, display names, the legacy
// mappings both ways, counterparts and fallback chains that end, and the size arithmetic.
#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/ColorUtility.h"

namespace
{
// Static, so the lambda that ScopedColorSpace installs can read it without capturing anything.
int s_ColorSpace = 0;

// Makes GetActiveColorSpace answer the given space for the scope.
class ScopedColorSpace
{
public:
    // The initialiser takes the current query before the body replaces it, so the destructor has
    // the earlier one to put back. The tests pass 0 for gamma and 1 for linear.
    explicit ScopedColorSpace(int space) : m_Previous(GetActiveColorSpaceQuery())
    {
        s_ColorSpace = space;
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    }
    // Runs on every way out of the scope, also when a failed ASSERT returns early, so a test does
    // not leave its colour space to the next one.
    ~ScopedColorSpace() { SetActiveColorSpaceQuery(m_Previous); }

private:
    ActiveColorSpaceQuery m_Previous;
};

// Takes raw numbers, also those past the last table entry, so that the tables below can be written
// by value and check the numbering itself along with the properties.
GraphicsFormat F(uint32_t value)
{
    return static_cast<GraphicsFormat>(value);
}
} // namespace

// Walks the numeric ranges instead of named formats: moving an enumerator to another place breaks
// the extent of its family here, even where the code still compiles.
TEST(GraphicsFormat, BlockBytesAndExtentOfEveryValueByFamily)
{
    const struct
    {
        uint32_t first, last;
        uint32_t width, height, depth;
    } families[] = {
        {0, 0, 0, 0, 0},      // None
        {1, 95, 1, 1, 1},     // plain, packed, depth and stencil
        {96, 109, 4, 4, 1},   // DXT and BC
        {110, 111, 16, 8, 1}, // PVRTC 2 bits RGB
        {112, 113, 8, 8, 1},  // PVRTC 4 bits RGB
        {114, 115, 16, 8, 1}, // PVRTC 2 bits RGBA
        {116, 117, 8, 8, 1},  // PVRTC 4 bits RGBA
        {118, 130, 4, 4, 1},  // ETC, ETC2, EAC, ASTC 4x4
        {131, 132, 5, 5, 1},  {133, 134, 6, 6, 1}, {135, 136, 8, 8, 1},   {137, 138, 10, 10, 1}, {139, 140, 12, 12, 1},
        {141, 141, 2, 2, 2},  {142, 143, 1, 1, 1}, {144, 144, 2, 2, 2},   {145, 145, 4, 4, 1},   {146, 146, 5, 5, 1},
        {147, 147, 6, 6, 1},  {148, 148, 8, 8, 1}, {149, 149, 10, 10, 1}, {150, 150, 12, 12, 1},
    };
    uint32_t covered = 0;
    for (const auto& family : families)
    {
        // The covered counter advances with every value checked, across all the ranges, and is
        // compared once after the loops.
        for (uint32_t value = family.first; value <= family.last; ++value, ++covered)
        {
            const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(F(value));
            EXPECT_EQ(desc.blockWidth, family.width) << value;
            EXPECT_EQ(desc.blockHeight, family.height) << value;
            EXPECT_EQ(desc.blockDepth, family.depth) << value;
        }
    }
    // The ranges run from 0 to 150 without a gap, which makes 151 values. A format added to the
    // table needs a range here and a new total.
    EXPECT_EQ(covered, 151u);

    // Sizes are per block, not per pixel. A PVRTC 2 bit block of 16 x 8 pixels takes 16 * 8 * 2 /
    // 8 = 32 bytes, while a DXT1 block of 4 x 4 takes 8. For plain formats the block is one pixel.
    const struct
    {
        GraphicsFormat format;
        uint32_t bytes;
    } bytes[] = {{kFormatR8_UNorm, 1},
                 {kFormatRGB8_SRGB, 3},
                 {kFormatRGBA16_SFloat, 8},
                 {kFormatRGBA32_SInt, 16},
                 {kFormatRGB32_SFloat, 12},
                 {kFormatRGB5A1_UNorm, 2},
                 {kFormatBGRA10XR_UNorm, 8},
                 {kFormatD24_UNorm, 3},
                 {kFormatD32_SFloat_S8_UInt, 8},
                 {kFormatS8_UInt, 1},
                 {kFormatRGBA_DXT1_UNorm, 8},
                 {kFormatRGBA_BC7_SRGB, 16},
                 {kFormatRGBA_PVRTC_2BPP_UNorm, 32},
                 {kFormatR_EAC_SNorm, 8},
                 {kFormatRGBA_ETC2_UNorm, 16},
                 {kFormatRGBA_ASTC10X10_UFloat, 16},
                 {kFormatYUV, 2},
                 {kFormatNone, 0}};
    for (const auto& c : bytes)
        EXPECT_EQ(GetBlockSize(c.format), c.bytes) << c.format;
}

TEST(GraphicsFormat, ValuesFrom151UpReadAsNone)
{
    // 151 is the first value past the table, and 0xFFFFFFFF would be -1 if a bounds check compared
    // signed numbers and so let it through.
    for (uint32_t value : {151u, 152u, 1000u, 0xFFFFFFFFu})
    {
        const GraphicsFormat format = F(value);
        EXPECT_FALSE(IsValidFormat(format));
        // Compares addresses, not contents: an out-of-range value has to yield the very entry of
        // kFormatNone, so callers can use the reference without a check of their own.
        EXPECT_EQ(&GetGraphicsFormatDesc(format), &GetGraphicsFormatDesc(kFormatNone));
        EXPECT_EQ(GetBlockSize(format), 0u);
        EXPECT_EQ(GetFormatString(format), "None");
        EXPECT_EQ(GetRenderTextureFormat(format), kRTFormatNone);
        EXPECT_FALSE(IsCompressedFormat(format) || IsSRGBFormat(format) || IsDepthFormat(format) ||
                     IsPVRTCFormat(format) || IsASTCFormat(format) || IsFloat32Format(format) ||
                     Is16BitPackedFormat(format));
    }
}

TEST(GraphicsFormat, DisplayNamesOfEachFamily)
{
    // The shown name does not always follow the enumerator: kFormatRGBA_DXT1_SRGB reads as RGB.
    // Nor is it unique, as kFormatYUV and kFormatVideo both read "YUV", so a name cannot serve as
    // a key to find the format again.
    const struct
    {
        GraphicsFormat format;
        const char* name;
    } cases[] = {
        {kFormatNone, "None"},
        {kFormatRGBA8_SRGB, "RGBA8 sRGB"},
        {kFormatR8_SNorm, "R8 SNorm"},
        {kFormatRG16_UInt, "RG16 UInt"},
        {kFormatRGBA32_SInt, "RGBA32 SInt"},
        {kFormatRGB16_SFloat, "RGB16 SFloat"},
        {kFormatBGRA8_UNorm, "BGRA8 UNorm"},
        {kFormatARGB32_SFloat, "ARGB32 SFloat"},
        {kFormatLuminance8_UNorm, "Luminance8 UNorm"},
        {kFormatAlpha8_UNorm, "Alpha8 UNorm"},
        {kFormatAlpha16_UNorm, "Alpha16 UNorm"},
        {kFormatB5G6R5_UNorm, "B5G6B5 UNorm"},
        {kFormatRGB9E5_UFloat, "RGB9E5 UFloat"},
        {kFormatBGR10A2XR_SRGB, "BGR10A2XR sRGB"},
        {kFormatD24_UNorm_S8_UInt, "D24 UNorm S8 UInt"},
        {kFormatD32_SFloat_S8_UInt, "D32 SFloat S8 UInt"},
        {kFormatS8_UInt, "S8 UInt"},
        {kFormatRGBA_DXT1_SRGB, "RGB Compressed DXT1 sRGB"},
        {kFormatRGBA_DXT5_UNorm, "RGBA Compressed DXT5 UNorm"},
        {kFormatR_BC4_SNorm, "R Compressed BC4 SNorm"},
        {kFormatRGB_BC6H_UFloat, "RGB Compressed BC6H UFloat"},
        {kFormatRGBA_PVRTC_4BPP_SRGB, "RGBA Compressed PVRTC 4BPP sRGB"},
        {kFormatRGBA_ETC2_punchthrough_UNorm, "RGBA Compressed ETC2 punchthrough UNorm"},
        {kFormatRG_EAC_UNorm, "RG Compressed EAC UNorm"},
        {kFormatRGBA_ASTC6X6_SRGB, "RGBA Compressed ASTC6X6 sRGB"},
        {kFormatRGBA_ASTC12X12_UFloat, "RGBA Compressed ASTC12X12 UFloat"},
        {kFormatYUV, "YUV"},
        {kFormatDepthAuto, "RGBA4"},
        {kFormatVideo, "YUV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFormatString(c.format), c.name) << c.format;
}

// The way back is not always the inverse. Crunched format 28 shares linear format 97 with format
// 10, so it comes back as 10; likewise 60 comes back as 34 and 61 as 47. The back column holds
// these cases.
TEST(GraphicsFormat, EveryLegacyTextureFormatMapsBothWays)
{
    // value, linear, sRGB (0: none), the legacy format its linear format maps back to.
    const struct
    {
        uint32_t value, linear, srgb, back;
    } cases[] = {
        {1, 54, 0, 1},      {2, 67, 0, 2},      {3, 7, 3, 3},       {4, 8, 4, 4},       {5, 88, 87, 5},
        {6, 89, 0, 6},      {7, 69, 0, 7},      {8, 58, 56, 8},     {9, 21, 0, 9},      {10, 97, 96, 10},
        {11, 99, 98, 11},   {12, 101, 100, 12}, {13, 66, 0, 13},    {14, 59, 57, 14},   {15, 45, 0, 15},
        {16, 46, 0, 16},    {17, 48, 0, 17},    {18, 49, 0, 18},    {19, 50, 0, 19},    {20, 52, 0, 20},
        {21, 141, 0, 21},   {22, 73, 0, 22},    {23, 51, 0, 23},    {24, 106, 0, 24},   {25, 109, 108, 25},
        {26, 102, 0, 26},   {27, 104, 0, 27},   {28, 97, 96, 10},   {29, 101, 100, 12}, {30, 111, 110, 30},
        {31, 115, 114, 31}, {32, 113, 112, 32}, {33, 117, 116, 33}, {34, 118, 119, 34}, {41, 125, 0, 41},
        {42, 126, 0, 42},   {43, 127, 0, 43},   {44, 128, 0, 44},   {45, 120, 119, 45}, {46, 122, 121, 46},
        {47, 124, 123, 47}, {48, 130, 129, 48}, {49, 132, 131, 49}, {50, 134, 133, 50}, {51, 136, 135, 51},
        {52, 138, 137, 52}, {53, 140, 139, 53}, {60, 118, 0, 34},   {61, 124, 0, 47},   {62, 6, 0, 62},
        {63, 5, 0, 63},     {64, 118, 119, 34}, {65, 124, 123, 47}, {66, 145, 0, 66},   {67, 146, 0, 67},
        {68, 147, 0, 68},   {69, 148, 0, 69},   {70, 149, 0, 70},   {71, 150, 0, 71},
    };
    {
        // In gamma space the sRGB request has no effect: both calls must give the linear column.
        // The braces end this scope before the linear one below starts.
        ScopedColorSpace gamma(0);
        for (const auto& c : cases)
        {
            const TextureFormat tf = static_cast<TextureFormat>(c.value);
            EXPECT_EQ(GetGraphicsFormat(tf, false), F(c.linear)) << c.value;
            EXPECT_EQ(GetGraphicsFormat(tf, true), F(c.linear)) << c.value;
            // The way back takes no colour space, so checking it once, under gamma, is enough.
            EXPECT_EQ(GetTextureFormat(F(c.linear)), static_cast<TextureFormat>(c.back)) << c.value;
        }
    }
    ScopedColorSpace linear(1);
    for (const auto& c : cases)
    {
        const TextureFormat tf = static_cast<TextureFormat>(c.value);
        EXPECT_EQ(GetGraphicsFormat(tf, false), F(c.linear)) << c.value;
        // A format with no sRGB partner falls back to its linear one instead of kFormatNone: value
        // 1 gives 54 for either request, while value 3 gives 7 or 3.
        EXPECT_EQ(GetGraphicsFormat(tf, true), F(c.srgb != 0 ? c.srgb : c.linear)) << c.value;
    }
    // These are the ends of the two gaps, zero, the first value past 71 and one far off. 54 gives
    // kFormatNone here although UpgradeDeprecatedTextureFormat would turn it into 48: the mapping
    // does not upgrade by itself.
    for (uint32_t unused : {0u, 35u, 40u, 54u, 59u, 72u, 1000u})
        EXPECT_EQ(GetGraphicsFormat(static_cast<TextureFormat>(unused), true), kFormatNone) << unused;
}

TEST(GraphicsFormat, EveryLegacyRenderTextureFormatMapsBothWays)
{
    // No two rows share a linear format, so the way back is exact and the table needs no extra
    // column for it, unlike the one for texture formats. A new row that reuses a linear value
    // would break that.
    const struct
    {
        uint32_t value, linear, srgb;
    } cases[] = {
        {0, 8, 4},   {1, 142, 0}, {2, 48, 0},  {3, 143, 0},  {4, 69, 0},   {5, 67, 0},   {6, 71, 0},
        {8, 75, 0},  {10, 24, 0}, {11, 52, 0}, {12, 50, 0},  {13, 46, 0},  {14, 49, 0},  {15, 45, 0},
        {16, 5, 0},  {17, 44, 0}, {18, 42, 0}, {19, 41, 0},  {20, 59, 57}, {21, 144, 0}, {22, 74, 0},
        {23, 22, 0}, {24, 32, 0}, {25, 6, 0},  {26, 86, 85}, {27, 84, 83}, {28, 21, 0},
    };
    for (int space : {0, 1})
    {
        // Made anew in each pass, so the earlier query is restored between the two spaces.
        ScopedColorSpace colorSpace(space);
        for (const auto& c : cases)
        {
            const RenderTextureFormat rt = static_cast<RenderTextureFormat>(c.value);
            EXPECT_EQ(GetGraphicsFormat(rt, false), F(c.linear)) << c.value;
            // The sRGB column counts only in linear space and only where it is not zero. Value 0
            // gives 4 in space 1 but 8 in space 0; value 2 gives 48 in both.
            const uint32_t wished = space == 1 && c.srgb != 0 ? c.srgb : c.linear;
            EXPECT_EQ(GetGraphicsFormat(rt, true), F(wished)) << c.value;
            EXPECT_EQ(GetRenderTextureFormat(F(c.linear)), rt) << c.value;
        }
    }
    EXPECT_EQ(GetGraphicsFormat(kRTFormatNone, false), kFormatNone);
    EXPECT_EQ(GetGraphicsFormat(static_cast<RenderTextureFormat>(4000), false), kFormatNone);
}

// Applying a conversion twice must change nothing more than applying it once. The checks are
// EXPECT, so one run lists every value that breaks the rule instead of stopping at the first.
TEST(GraphicsFormat, CounterpartsEndAtThemselves)
{
    for (uint32_t value = 0; value < kGraphicsFormatCount; ++value)
    {
        const GraphicsFormat format = F(value);
        const GraphicsFormat linear = GetLinearFormat(format);
        const GraphicsFormat srgb = GetSRGBFormat(format);
        EXPECT_FALSE(IsSRGBFormat(linear)) << value;
        EXPECT_EQ(GetLinearFormat(linear), linear) << value;
        EXPECT_EQ(GetSRGBFormat(srgb), srgb) << value;
        // A format without an sRGB partner returns itself, so a caller that needs sRGB has to test
        // the result with IsSRGBFormat.
        EXPECT_TRUE(srgb == format || IsSRGBFormat(srgb)) << value;
        // Only sRGB formats may change on the way to linear; the others have to come back as they
        // went in.
        if (!IsSRGBFormat(format))
        {
            EXPECT_EQ(linear, format) << value;
        }
        // The alpha counterpart has alpha, or there is none.
        const GraphicsFormat alpha = GetGraphicsFormatDesc(format).alphaFormat;
        EXPECT_TRUE(alpha == kFormatNone || GetAlphaComponentCount(alpha) == 1) << value;
    }
}

TEST(GraphicsFormat, FallbackChainsEndAtNoneWithoutCycles)
{
    for (uint32_t value = 0; value < kGraphicsFormatCount; ++value)
    {
        // The start value goes in first, so a chain that leads back to its own beginning is caught
        // as well.
        std::set<uint32_t> visited = {value};
        GraphicsFormat current = F(value);
        while (GetGraphicsFormatDesc(current).fallbackFormat != kFormatNone)
        {
            current = GetGraphicsFormatDesc(current).fallbackFormat;
            // Must be ASSERT: insert reports false for a format already seen, and with EXPECT the
            // loop would go round the cycle for ever.
            ASSERT_TRUE(visited.insert(current).second) << "chain from " << value << " loops at " << current;
        }
    }
}

TEST(GraphicsFormat, PredicatesFollowTheFlags)
{
    EXPECT_TRUE(IsFloat32Format(kFormatRGBA32_SFloat));
    EXPECT_TRUE(IsFloat32Format(kFormatARGB32_SFloat));
    EXPECT_FALSE(IsFloat32Format(kFormatRGBA16_SFloat));
    EXPECT_TRUE(IsHalfFormat(kFormatRG16_SFloat));
    // Packed floats do not count as half: the predicate asks for 2-byte float components, and
    // RG11B10 has none.
    EXPECT_FALSE(IsHalfFormat(kFormatRG11B10_UFloat));
    EXPECT_TRUE(IsFloat32Format(kFormatD32_SFloat)); // one 4-byte float component
    // Compressed formats hold float data too, but have no 4-byte component, so BC6H is not a
    // Float32 format.
    EXPECT_FALSE(IsFloat32Format(kFormatRGB_BC6H_SFloat));
    EXPECT_TRUE(Is16BitPackedFormat(kFormatB5G6R5_UNorm));
    EXPECT_FALSE(Is16BitPackedFormat(kFormatDepthAuto));
    EXPECT_FALSE(Is16BitPackedFormat(kFormatRG8_UNorm));
    // sRGB formats count as UNorm too, so IsUNormFormat alone does not tell that the data is
    // linear.
    EXPECT_TRUE(IsUNormFormat(kFormatRGBA8_SRGB));
    EXPECT_TRUE(IsSNormFormat(kFormatR_EAC_SNorm));
    EXPECT_TRUE(IsUIntFormat(kFormatRGB10A2_UInt));
    EXPECT_FALSE(IsSIntFormat(kFormatRGB10A2_UInt));
    EXPECT_TRUE(IsDepthFormat(kFormatD16_UNorm) && !IsStencilFormat(kFormatD16_UNorm));
    // Depth and stencil are separate flags: D16 has only the first and S8 only the second.
    EXPECT_TRUE(IsStencilFormat(kFormatS8_UInt) && !IsDepthFormat(kFormatS8_UInt));
    EXPECT_TRUE(IsNarrowAlphaFormat(kFormatRGBA_DXT1_UNorm));
    // These are the two ends of the PVRTC values, 110 and 117; the ETC format in the next check is
    // 118, just past them.
    EXPECT_TRUE(IsPVRTCFormat(kFormatRGB_PVRTC_2BPP_SRGB) && IsPVRTCFormat(kFormatRGBA_PVRTC_4BPP_UNorm));
    EXPECT_FALSE(IsPVRTCFormat(kFormatRGB_ETC_UNorm));
    EXPECT_TRUE(IsASTCFormat(kFormatRGBA_ASTC4X4_SRGB) && IsASTCFormat(kFormatRGBA_ASTC12X12_UFloat));
    // The ASTC values lie in two groups, 129 to 140 and 145 to 150. kFormatYUV is 141, between
    // them, so a single range check from the first to the last would take it in.
    EXPECT_FALSE(IsASTCFormat(kFormatYUV) || IsASTCFormat(kFormatVideo));
    EXPECT_EQ(GetMinimumDimension(kFormatRGB_PVRTC_2BPP_UNorm), 16u);
    EXPECT_EQ(GetMinimumDimension(kFormatRGB_ETC2_UNorm), 4u);
    // DXT5 has 4 x 4 blocks but a minimum of 1, so the minimum cannot be read off the block size.
    // For PVRTC 2 bits it is 16, the longer side of the block.
    EXPECT_EQ(GetMinimumDimension(kFormatRGBA_DXT5_UNorm), 1u);
}

TEST(GraphicsFormat, ImageAndMipSizes)
{
    // Partial blocks are paid in full: 5 x 5 in DXT1 is 2 x 2 blocks of 8 bytes, 32 in all, and 6
    // x 6 in ASTC 5x5 is 2 x 2 blocks of 16. A zero or negative side gives 0. The last row needs
    // more than 32 bits.
    const struct
    {
        int width, height;
        GraphicsFormat format;
        uint64_t bytes;
    } images[] = {
        {1, 1, kFormatRGB_PVRTC_2BPP_UNorm, 32}, {1, 1, kFormatRGBA_DXT5_UNorm, 16},
        {0, 5, kFormatRGBA8_UNorm, 0},           {5, -1, kFormatRGBA8_UNorm, 0},
        {3, 3, kFormatRGBA8_UNorm, 36},          {5, 5, kFormatRGBA_DXT1_UNorm, 32},
        {1, 1, kFormatRGB_ETC_UNorm, 8},         {6, 6, kFormatRGBA_ASTC5X5_UNorm, 64},
        {8, 8, kFormatRGB_PVRTC_4BPP_UNorm, 32}, {100000, 100000, kFormatRGBA32_SFloat, 160000000000ull},
    };
    for (const auto& c : images)
        EXPECT_EQ(ComputeImageSize(c.width, c.height, c.format), c.bytes) << c.format << " " << c.width;

    EXPECT_EQ(ComputeRowBytes(10, kFormatRGBA8_UNorm), 40u);
    // For a compressed format this is the width times the block bytes over the block width, 10 *
    // 16 / 4 = 40. It is not rounded up to three whole blocks, which would be 48.
    EXPECT_EQ(ComputeRowBytes(10, kFormatRGBA_DXT5_UNorm), 40u);
    EXPECT_EQ(ComputeRowBytes(10, kFormatNone), 0u);
    EXPECT_EQ(ComputeImageSizeSlices(4, 4, 6, kFormatR8_UNorm), 96u);
    EXPECT_EQ(ComputeMipLevelSize(256, 64, kFormatRGBA8_UNorm, 7), 8u); // 2 x 1

    EXPECT_EQ(ComputeMipCount(256, 256, 1, kFormatRGBA8_UNorm), 9);
    EXPECT_EQ(ComputeMipCount(256, 0, 1, kFormatRGBA8_UNorm), 0);
    // The count stops at the minimum dimension: 256, 128, 64, 32 and 16 make five levels. DXT1 in
    // the next check goes down to 1, so 300 gives nine.
    EXPECT_EQ(ComputeMipCount(256, 256, 1, kFormatRGB_PVRTC_2BPP_UNorm), 5);
    EXPECT_EQ(ComputeMipCount(300, 20, 1, kFormatRGBA_DXT1_UNorm), 9);

    // 4x4 then 2x2 and 1x1, which round up to one block each without the minimum rule too.
    EXPECT_EQ(ComputeMipChainSize(4, 4, 1, kFormatRGBA_DXT5_UNorm, 3), 48u);
    // The depth halves along with the other sides: 4 x 4 x 4, then 2 x 2 x 2, then 1.
    EXPECT_EQ(ComputeMipChainSize(4, 4, 4, kFormatR8_UNorm, 3), 64u + 8u + 1u);
    EXPECT_EQ(ComputeMipChainSize(4, 4, 1, kFormatRGBA8_UNorm, 0), 0u);
    // PVRTC levels stay at least a block (16 x 8) large with the minimum rule; without it an 8 x 8
    // level is one block of rows across and one down as well.
    EXPECT_EQ(ComputeMipChainImageSize(16, 16, 1, kFormatRGB_PVRTC_2BPP_UNorm, 2), 64u + 32u);
    EXPECT_EQ(ComputeMipChainSize(16, 16, 1, kFormatRGB_PVRTC_2BPP_UNorm, 2), 64u + 32u);
    EXPECT_EQ(ComputeMipChainImageSize(0, 16, 1, kFormatRGBA8_UNorm, 3), 0u);
    // A level count from a file: every level past the 1 x 1 one adds one pixel, in no time.
    const uint64_t fullChain = ComputeMipChainSize(4, 4, 1, kFormatRGBA8_UNorm, 3);
    // The 3ull moves the product to 64 bits; the sum, 8589934660, does not fit in 32. Summing
    // level by level would take some two thousand million steps.
    EXPECT_EQ(ComputeMipChainSize(4, 4, 1, kFormatRGBA8_UNorm, INT32_MAX), fullChain + (INT32_MAX - 3ull) * 4u);
    EXPECT_EQ(ComputeMipChainImageSize(4, 4, 1, kFormatRGBA8_UNorm, INT32_MAX), fullChain + (INT32_MAX - 3ull) * 4u);
}

TEST(GraphicsFormat, RenderUsageBySampleCount)
{
    // Only exactly 2, 4 and 8 samples have a usage of their own. Other counts are not rounded to a
    // neighbour: 3 and 16 ask for plain rendering, as 0 and 1 do.
    const struct
    {
        int samples;
        FormatUsage usage;
    } cases[] = {{1, kUsageRender}, {2, kUsageMSAA2x},  {3, kUsageRender}, {4, kUsageMSAA4x},
                 {8, kUsageMSAA8x}, {16, kUsageRender}, {0, kUsageRender}};
    for (const auto& c : cases)
        EXPECT_EQ(GetRenderUsageForSampleCount(c.samples), c.usage) << c.samples;
}

TEST(LegacyTextureFormat, ImageSizesAndBlockFacts)
{
    // A 1 x 1 PVRTC image is raised to the smallest size first, hence 32 bytes for both kinds. 13
    // x 1 in ASTC 12x12 needs two blocks across. Crunched formats and the unlisted value 37 give
    // 0, because they have no bytes per pixel.
    const struct
    {
        int width, height;
        TextureFormat format;
        uint64_t bytes;
    } images[] = {
        {1, 1, kTexFormatPVRTC_RGB2, 32},  {1, 1, kTexFormatPVRTC_RGB4, 32},
        {4, 4, kTexFormatDXT1Crunched, 0}, {5, 5, kTexFormatDXT1, 32},
        {5, 5, kTexFormatDXT5, 64},        {4, 4, kTexFormatETC2_RGBA1, 8},
        {4, 4, kTexFormatEAC_RG, 16},      {6, 6, kTexFormatASTC_HDR_5x5, 64},
        {13, 1, kTexFormatASTC_12x12, 32}, {3, 2, kTexFormatYUY2, 12},
        {3, 2, kTexFormatRGB24, 18},       {3, 2, kTexFormatRGBAFloat, 96},
        {0, 4, kTexFormatRGBA32, 0},       {4, 4, static_cast<TextureFormat>(37), 0},
        {2, 2, kTexFormatABGR32, 16},      {2, 2, kTexFormatLuminance8, 4},
        {2, 2, kTexFormatARGB1555, 8},
    };
    for (const auto& c : images)
        EXPECT_EQ(ComputeTextureImageSize(c.width, c.height, c.format), c.bytes) << c.format;

    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatDXT1));
    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatETC_RGB4));
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatRGBA4444));
    // The Alt format carries no compressed flag in the legacy table, although it maps to the same
    // linear format as kTexFormatETC_RGB4.
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatETC_RGB4_Alt));
    EXPECT_TRUE(IsCrunchedTextureFormat(kTexFormatETC2_RGBA8Crunched));
    EXPECT_FALSE(IsCrunchedTextureFormat(kTexFormatETC2_RGBA8));
    EXPECT_EQ(GetUncompressedBytesPerPixel(kTexFormatDXT5), 0u);
    EXPECT_EQ(GetUncompressedBytesPerPixel(kTexFormatARGBFloat), 16u);
    EXPECT_EQ(GetTextureFormatBlockDimension(kTexFormatBC7), 4u);
    // The legacy table gives ASTC a block dimension of 1, whatever its real footprint;
    // ComputeTextureImageSize knows the real sides.
    EXPECT_EQ(GetTextureFormatBlockDimension(kTexFormatASTC_4x4), 1u);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, kTexFormatRGB565), 14u);

    EXPECT_EQ(CalculateMipMapCount(256, 17, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(0, 0, 0), 0);
    EXPECT_EQ(ComputeTextureMipChainSize(4, 4, kTexFormatRGBA32, 3), 64u + 16u + 4u);
    // Without a level count the chain runs down to 1 x 1: 8 x 8 is four blocks, and 4 x 4, 2 x 2
    // and 1 x 1 take one block each.
    EXPECT_EQ(ComputeTextureMipChainSize(8, 8, kTexFormatDXT1), 32u + 8u + 8u + 8u);
    EXPECT_EQ(ComputeTextureMipChainSize(0, 8, kTexFormatDXT1), 0u);
    EXPECT_EQ(ComputeTextureMipChainSize(4, 4, kTexFormatRGBA32, INT32_MAX), 84u + (INT32_MAX - 3ull) * 4u);
}
