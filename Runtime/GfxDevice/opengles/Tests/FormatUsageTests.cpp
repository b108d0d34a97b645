// The usage word of a format by level, driver extensions and clamping.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/FormatUsageGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Checks the usage bits computed for a graphics format from the context level, the driver's
// extensions and the capability flags. Each row of kUsageRows sets the extension flags, fills a
// GraphicsCaps and compares the word from GetFormatUsageWordGLES; two further tests cover driver
// conditions and the bits that BuildFormatUsageGLES adds on top. The extension flags are global,
// not part of the caps, so each test clears them before asking for a word.
struct UsageCase
{
    int level;
    int format;
    // Switched on before the lookup; extensions not listed here are off.
    std::vector<GLExtensionGLES> extensions;
    bool clamped;
    // Bit 0x1 means sampleable and bit 0x10 renderable, as the last test in this file reads them.
    // A word of 0x33 has both, 0x3 only the first, and 0 means the format has no use at that
    // level.
    uint32_t expected;
};

class FormatUsageTest : public testing::TestWithParam<UsageCase>
{
};

// The word is computed a second time for the failure message, so that it prints in hexadecimal
// like the expected values in the rows.
TEST_P(FormatUsageTest, TheWordOfTheLevelWithTheDriversChanges)
{
    const UsageCase& row = GetParam();
    // Flags set by an earlier test or row would otherwise leak into this one.
    ClearExtensionsGLES();
    for (GLExtensionGLES extension : row.extensions)
        SetExtensionGLES(extension, true);
    GraphicsCaps caps;
    caps.glesCaps.contextLevel = row.level;
    caps.glesCaps.forceClamped = row.clamped;
    EXPECT_EQ(row.expected, GetFormatUsageWordGLES(caps, row.format))
        << "level " << row.level << ", format " << row.format << std::hex << ", got 0x"
        << GetFormatUsageWordGLES(caps, row.format);
    // Leaves the global flags empty for tests that never touch them.
    ClearExtensionsGLES();
}

// The first block fixes the words of each level with no extension set. Later rows repeat a format
// with extensions: format 5 at kGLES20 is 0x3 alone, 0x33 with GL_EXT_texture_rg, and 0x3 again
// when clamping is forced. Formats 0 and 151 and the level kGLESNone all give 0.
const UsageCase kUsageRows[] = {
    // The six columns with no extension.
    {kGLES20, 8, {}, false, 0x33},
    {kGLES30, 8, {}, false, 0x33},
    {kGLES31, 8, {}, false, 0x433},
    {kGLES32, 8, {}, false, 0x433},
    {kGL32, 8, {}, false, 0x33},
    {kGL45, 8, {}, false, 0x433},
    {kGLES20, 5, {}, false, 0x3},
    {kGLES20, 6, {}, false, 0x2},
    {kGL45, 6, {}, false, 0x433},
    {kGLES31, 12, {}, false, 0x403},
    {kGLES31, 9, {}, false, 0x3},
    {kGLES20, 48, {}, false, 0},
    {kGLES31, 48, {}, false, 0x403},
    {kGLES32, 48, {}, false, 0x433},
    {kGLES32, 50, {}, false, 0x11},
    {kGLES32, 49, {}, false, 0x411},
    {kGLES20, 92, {}, false, 0x10},
    {kGL32, 90, {}, false, 0x33},
    {kGLES30, 142, {}, false, 0x10},
    {kGL45, 142, {}, false, 0x12},
    {kGLES32, 129, {}, false, 0x3},
    {kGLES31, 129, {}, false, 0x2},
    {kGLES31AEP, 129, {}, false, 0x3},
    {kGLES31AEP, 74, {}, false, 0x33},
    {kGLES31AEP, 12, {}, false, 0x403},
    {kGL41, 106, {}, false, 0x2},
    {kGL42, 106, {}, false, 0x3},
    {kGL44, 5, {}, false, 0x433},
    {kGLESNone, 8, {}, false, 0},
    {kGLES32, 0, {}, false, 0},
    {kGLES32, 151, {}, false, 0},
    // What extensions change at levels 1 and 2.
    {kGLES20, 5, {kGL_EXT_texture_rg}, false, 0x33},
    {kGLES20, 5, {kGL_EXT_texture_rg}, true, 0x3},
    {kGLES30, 8, {kGL_ARB_sparse_texture}, false, 0x37},
    {kGLES20, 9, {kGL_EXT_render_snorm}, false, 0x32},
    {kGLES30, 9, {kGL_EXT_render_snorm, kGL_ARB_sparse_texture}, false, 0x37},
    {kGLES30, 13, {kGL_ARB_sparse_texture}, false, 0x15},
    {kGLES30, 39, {kGL_ARB_sparse_texture}, false, 0x5},
    {kGLES20, 48, {kGL_EXT_color_buffer_half_float, kGL_EXT_texture_rg, kGL_OES_texture_half_float}, false, 0x31},
    {kGLES20, 48, {kGL_OES_texture_half_float_linear}, false, 0x2},
    {kGLES30, 48, {kGL_EXT_color_buffer_float}, false, 0x33},
    {kGLES20, 52, {kGL_OES_texture_float, kGL_OES_texture_float_linear}, false, 0x3},
    {kGLES30, 52, {kGL_EXT_color_buffer_float}, false, 0x11},
    {kGLES20, 57, {kGL_APPLE_texture_format_BGRA8888}, false, 0x3},
    {kGLES20, 91, {kGL_OES_depth24}, false, 0x31},
    {kGLES20, 92, {kGL_OES_packed_depth_stencil}, false, 0x31},
    {kGLES30, 118, {}, false, 0x3},
    {kGLES20, 118, {kGL_OES_compressed_ETC1_RGB8_texture}, false, 0x3},
    {kGLES20, 119, {kGL_OES_compressed_ETC1_RGB8_texture}, false, 0x2},
    {kGLES20, 97, {kGL_EXT_texture_compression_s3tc}, false, 0x3},
    {kGLES20, 129, {kGL_KHR_texture_compression_astc_ldr}, false, 0x3},
    {kGLES30, 146, {kGL_KHR_texture_compression_astc_hdr}, false, 0x3},
    {kGLES30, 146, {kGL_KHR_texture_compression_astc_hdr}, true, 0x2},
    // Extensions change nothing above level 2: the level's column stands.
    {kGLES31, 129, {kGL_KHR_texture_compression_astc_ldr}, false, 0x2},
};
INSTANTIATE_TEST_SUITE_P(Rows, FormatUsageTest, testing::ValuesIn(kUsageRows));

// One caps object is changed step by step, so a flag stays in force for the later expectations
// unless it is reset. The last step moves to level 1.
TEST(FormatUsage, ConditionsOfTheDriverChangeLevel2Words)
{
    GraphicsCaps caps;
    caps.glesCaps.contextLevel = kGLES30;
    ClearExtensionsGLES();
    caps.glesCaps.isAmd = true;
    EXPECT_EQ(0x2u, GetFormatUsageWordGLES(caps, 120)) << "ETC2 decoding only on AMD";
    // Reset before the Intel case so that only one vendor condition applies at a time.
    caps.glesCaps.isAmd = false;
    caps.glesCaps.isIntel = true;
    EXPECT_EQ(0x3u, GetFormatUsageWordGLES(caps, 96)) << "sRGB S3TC on Intel";
    caps.hasShadowSamplers = true;
    EXPECT_EQ(0x12u, GetFormatUsageWordGLES(caps, 143));
    caps.glesCaps.contextLevel = kGLES20;
    caps.hasNativeDepthTexture = true;
    EXPECT_EQ(0x10u, GetFormatUsageWordGLES(caps, 142));
}

// Compares the built array with the plain table word for all formats. The added bits lie outside
// the table's mask: 0x437 shares no bit with 0x1C0 or 0x200, so each group can be tested by
// itself.
TEST(FormatUsage, SampleableAndRenderableFormatsGainTheirListBits)
{
    GraphicsCaps caps;
    caps.glesCaps.contextLevel = kGLES32;
    ClearExtensionsGLES();
    // Needs one entry per format, because the loop below reads kGraphicsFormatCount of them.
    uint32_t usage[kGraphicsFormatCount];
    BuildFormatUsageGLES(caps, usage);
    for (int format = 0; format < static_cast<int>(kGraphicsFormatCount); ++format)
    {
        const uint32_t table = GetFormatUsageWordGLES(caps, format);
        // Equality holds only if the table word itself has no bits outside 0x437, so this also
        // catches a table entry that strays into the added groups.
        EXPECT_EQ(table, usage[format] & 0x437u) << "the table's bits stay, format " << format;
        if (!(table & 1u))
        {
            EXPECT_EQ(0u, usage[format] & 0x1C0u) << "only sampleable formats gain list bits, format " << format;
        }
        if (!(table & 0x10u))
        {
            EXPECT_EQ(0u, usage[format] & 0x200u) << "only renderable formats gain read-back, format " << format;
        }
    }
    // The loop only forbids bits, so a build that never added any would pass it. This line demands
    // one that must be present.
    EXPECT_NE(0u, usage[kFormatRGBA8_UNorm] & 0x200u) << "RGBA8 reads back";
}
} // namespace
