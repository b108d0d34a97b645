// The translation tables: format rows that depend on the level and the driver, the vertex
// formats, texture dimensions and the constant tables.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/FormatTableGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Checks how engine numbers for formats, vertex formats, texture dimensions and render states turn
// into GL constants. The rows of kFormatRows drive FormatRowTest, which fills a fresh GraphicsCaps
// from one row, builds a FormatTableGLES and compares the four translated fields. The other tests
// build tables by hand or call the free lookup functions, with most of the attention on the first
// and last valid index and the value returned past the end. The cases share no state, so each can
// run alone and in any order.
struct FormatRowCase
{
    const char* name;
    int level;
    bool textureStorage;
    bool srgbRendering;
    bool swizzle;
    bool packedDepthStencil;
    bool vivante;
    // Index handed to GetFormatDesc as it is, which lets rows probe values outside the table such
    // as 151 and -1.
    int format;
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    // Rows expect 1 where the format may use immutable storage and 0 where it may not. A8 kept as
    // GL_ALPHA expects 0 even though its row has textureStorage on.
    uint32_t flags;
};

class FormatRowTest : public testing::TestWithParam<FormatRowCase>
{
};

// Every capability that a row can switch is set before Build, because the expected fields depend
// on the level and the driver flags together.
TEST_P(FormatRowTest, TheRowFollowsTheLevelAndTheDriver)
{
    const FormatRowCase& row = GetParam();
    GraphicsCaps caps;
    caps.glesCaps.contextLevel = row.level;
    caps.glesCaps.hasTextureStorage = row.textureStorage;
    caps.hasSRGBReadWrite = row.srgbRendering;
    caps.glesCaps.hasTextureSwizzle = row.swizzle;
    caps.glesCaps.hasPackedDepthStencil = row.packedDepthStencil;
    // On for all rows, which is why D24S8 without packed depth-stencil still expects the 24-bit
    // GL_DEPTH_COMPONENT24.
    caps.glesCaps.hasDepth24 = true;
    caps.glesCaps.isVivanteWorkaround = row.vivante;
    // Derived from the level instead of being a column: off at kGLES20, where format 5 expects
    // GL_LUMINANCE, and on at the other levels, where swizzled A8 expects GL_R8.
    caps.glesCaps.hasRGTextures = row.level != kGLES20;
    FormatTableGLES table;
    table.Build(caps, row.level);
    const FormatDescGLES& desc = table.GetFormatDesc(row.format);
    EXPECT_EQ(row.internalFormat, desc.internalFormat) << row.name;
    EXPECT_EQ(row.externalFormat, desc.externalFormat) << row.name;
    EXPECT_EQ(row.type, desc.type) << row.name;
    EXPECT_EQ(row.flags, desc.flags) << row.name;
}

// Neighbouring rows mostly repeat a format with one condition changed, so a failure points at that
// condition. Format 4 expects the unsized GL_SRGB_ALPHA_EXT without storage but the sized
// GL_SRGB8_ALPHA8 with it. Compressed formats expect 0 for external format and type, since
// compressed uploads take neither. The last three rows pin the ends: 150 is still a real format,
// while 0, 151 and -1 give an all-zero description.
const FormatRowCase kFormatRows[] = {
    {"sRGB RGBA8 at level 1 without storage", kGLES20, false, true, false, true, false, 4, GL_SRGB_ALPHA_EXT,
     GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0},
    {"the same without sRGB rendering", kGLES20, false, false, false, true, false, 4, GL_SRGB_ALPHA_EXT, GL_RGBA,
     GL_UNSIGNED_BYTE, 0},
    {"sRGB RGBA8 with storage", kGLES30, true, true, true, true, false, 4, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
    {"A8 without swizzle is alpha, never immutable", kGLES30, true, true, false, true, false, 54, GL_ALPHA, GL_ALPHA,
     GL_UNSIGNED_BYTE, 0},
    {"A8 with swizzle is R8", kGLES30, true, true, true, true, false, 54, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {"D24S8 without packed depth-stencil is the depth row", kGLES20, false, false, false, false, false, 92,
     GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 0},
    {"D24S8 with packed depth-stencil", kGLES30, true, true, true, true, false, 92, GL_DEPTH24_STENCIL8,
     GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1},
    {"S3TC on Vivante never immutable", kGLES30, true, true, true, true, true, 99, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0,
     0, 0},
    {"S3TC elsewhere", kGLES30, true, true, true, true, false, 101, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 1},
    {"half float at level 1", kGLES20, false, false, false, true, false, 48, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT_OES, 0},
    {"half float at level 2", kGLES30, true, true, true, true, false, 48, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 1},
    {"R8 at level 1 is luminance", kGLES20, false, false, false, true, false, 5, GL_LUMINANCE, GL_LUMINANCE,
     GL_UNSIGNED_BYTE, 0},
    {"ETC at level 1 is ETC1", kGLES20, false, false, false, true, false, 118, GL_ETC1_RGB8_OES, 0, 0, 0},
    {"BGRA8 without swizzle on ES with storage", kGLES30, true, true, false, true, false, 59, GL_BGRA8_EXT,
     GL_BGRA_EXT, GL_UNSIGNED_BYTE, 1},
    {"BGRA8 without swizzle on desktop", kGL45, true, true, false, true, false, 59, GL_RGBA8, GL_BGRA_EXT,
     GL_UNSIGNED_BYTE, 1},
    {"ASTC 12x12 linear", kGLES32, true, true, true, true, false, 150, GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, 1},
    {"ASTC 4x4 sRGB", kGLES32, true, true, true, true, false, 129, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, 1},
    {"format None", kGLES32, true, true, true, true, false, 0, 0, 0, 0, 0},
    {"a format out of range", kGLES32, true, true, true, true, false, 151, 0, 0, 0, 0},
    {"a negative format", kGLES32, true, true, true, true, false, -1, 0, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, FormatRowTest, testing::ValuesIn(kFormatRows));

// Builds one table per level from the same default caps, so any difference between them comes from
// the level argument alone.
TEST(FormatTable, IntegerVertexFormatsNeedES3)
{
    GraphicsCaps caps;
    FormatTableGLES es2;
    es2.Build(caps, kGLES20);
    FormatTableGLES es3;
    es3.Build(caps, kGLES30);
    // The OES and core half float enums have different values, so passing the wrong one to a
    // driver would be an invalid type.
    EXPECT_EQ(GL_HALF_FLOAT_OES, es2.GetVertexFormat(1).type);
    EXPECT_EQ(GL_HALF_FLOAT, es3.GetVertexFormat(1).type);
    EXPECT_EQ(static_cast<uint32_t>(VertexFormatGLES::kFlagNormalized), es2.GetVertexFormat(2).flags);
    // Formats 6 to 11 are the integer ones. OpenGL ES 2.0 has no integer attribute pointer call,
    // so there they carry no flag, while level 2 marks them as integers.
    for (int format = 6; format < 12; ++format)
    {
        EXPECT_EQ(0u, es2.GetVertexFormat(format).flags) << format;
        EXPECT_EQ(static_cast<uint32_t>(VertexFormatGLES::kFlagInteger), es3.GetVertexFormat(format).flags) << format;
    }
    EXPECT_EQ(static_cast<uint32_t>(GL_INT), es3.GetVertexFormat(11).type);
    // Index 11 is the last vertex format; 12 is past the end and gives a zero type.
    EXPECT_EQ(0u, es3.GetVertexFormat(12).type);
}

// Targets and sampler types go through the same lookup, and several GL enums map to one dimension:
// plain, multisampled and unsigned integer 2D all give 2.
TEST(FormatTable, TextureDimensionsOfTargetsAndSamplerTypes)
{
    // Build is not called here, so the dimension and target lookups must work on a freshly
    // constructed table.
    FormatTableGLES table;
    EXPECT_EQ(2, table.GetTextureDimension(GL_TEXTURE_2D_MULTISAMPLE));
    EXPECT_EQ(5, table.GetTextureDimension(GL_TEXTURE_2D_MULTISAMPLE_ARRAY));
    EXPECT_EQ(4, table.GetTextureDimension(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(7, table.GetTextureDimension(GL_TEXTURE_BUFFER));
    EXPECT_EQ(2, table.GetTextureDimension(GL_UNSIGNED_INT_SAMPLER_2D));
    EXPECT_EQ(4, table.GetTextureDimension(GL_SAMPLER_CUBE_SHADOW));
    EXPECT_EQ(6, table.GetTextureDimension(GL_SAMPLER_CUBE_MAP_ARRAY));
    EXPECT_EQ(-1, table.GetTextureDimension(GL_FLOAT_VEC4)) << "not a sampler type";
    EXPECT_EQ(1, table.GetTextureTargetCount(2));
    // A candidate is appended behind the existing target. Index 0 stays GL_TEXTURE_2D, index 1
    // becomes the external target, the count goes from 1 to 2, and index 2 gives 0.
    table.AddTextureTargetCandidate(2, GL_TEXTURE_EXTERNAL_OES);
    EXPECT_EQ(2, table.GetTextureTargetCount(2));
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_2D), table.GetTextureTarget(2));
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_EXTERNAL_OES), table.GetTextureTarget(2, 1));
    EXPECT_EQ(0u, table.GetTextureTarget(2, 2));
    EXPECT_EQ(0, table.GetTextureTargetCount(8));
}

// The same table is built twice, so the second Build must replace the framebuffer targets left by
// the first.
TEST(FormatTable, FramebufferTargetsSplitOnlyWithMultisampleResolve)
{
    GraphicsCaps caps;
    FormatTableGLES table;
    table.Build(caps, kGLES20);
    // Index 1 is the read side, as the split below shows. Without the split it has to fall back to
    // the combined target.
    EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER), table.GetFramebufferTarget(1));
    caps.glesCaps.hasMultisampleResolve = true;
    table.Build(caps, kGLES30);
    EXPECT_EQ(static_cast<uint32_t>(GL_DRAW_FRAMEBUFFER), table.GetFramebufferTarget(0));
    EXPECT_EQ(static_cast<uint32_t>(GL_READ_FRAMEBUFFER), table.GetFramebufferTarget(1));
    EXPECT_EQ(static_cast<uint32_t>(GL_BUFFER_OBJECT_EXT), table.GetLabelIdentifier(0));
    // Index 9 is the last label identifier, and 10 already yields 0.
    EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER), table.GetLabelIdentifier(9));
    EXPECT_EQ(0u, table.GetLabelIdentifier(10));
}

// GL_POINTS and GL_NONE are themselves 0, so for those entries a valid result looks the same as
// the zero returned past the end. The neighbouring indices are what show where each table stops.
TEST(FormatTable, ConstantTablesAndTheirEnds)
{
    EXPECT_EQ(0u, GetTopologyModeGLES(2)) << "topology 2 is points, value 0";
    EXPECT_EQ(static_cast<uint32_t>(GL_POINTS), GetTopologyModeGLES(5));
    EXPECT_EQ(0u, GetTopologyModeGLES(6));
    EXPECT_EQ(static_cast<uint32_t>(GL_COMPUTE_SHADER), GetShaderTypeGLES(5));
    EXPECT_EQ(static_cast<uint32_t>(GL_NONE), GetReadBufferGLES(1));
    EXPECT_EQ(static_cast<uint32_t>(GL_BACK), GetReadBufferGLES(2));
    // Index 10 is the last entry, colour attachment 7, and 11 returns 0.
    EXPECT_EQ(static_cast<uint32_t>(GL_COLOR_ATTACHMENT7), GetReadBufferGLES(10));
    EXPECT_EQ(0u, GetReadBufferGLES(11));
    // The argument is a bit mask, not an index: 3 is 1 | 2, which becomes the colour bit and the
    // depth bit.
    EXPECT_EQ(static_cast<uint32_t>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), GetBlitMaskGLES(3));
    // The second argument tells whether mip levels are present. Without them, filter 2 drops to
    // plain GL_LINEAR, because a mipmap filter would leave a texture of one level incomplete.
    EXPECT_EQ(static_cast<uint32_t>(GL_LINEAR_MIPMAP_LINEAR), GetMinFilterGLES(2, true));
    EXPECT_EQ(static_cast<uint32_t>(GL_LINEAR), GetMinFilterGLES(2, false));
    EXPECT_EQ(static_cast<uint32_t>(GL_ATOMIC_COUNTER_BUFFER), GetBufferTargetGLES(9));
    EXPECT_EQ(static_cast<uint32_t>(GL_DEPTH_CLAMP), GetCapabilityGLES(17));
    EXPECT_EQ(static_cast<uint32_t>(GL_DECR_WRAP), GetStencilOperationGLES(7));
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE), GetSwizzleGLES(5));
    EXPECT_EQ(static_cast<uint32_t>(GL_ALWAYS), GetCompareFunctionGLES(0)) << "disabled compares always pass";
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA), GetBlendFactorGLES(10));
    EXPECT_EQ(static_cast<uint32_t>(GL_MAX), GetBlendEquationGLES(4));
    // Index 35 is the last blend equation, one of the advanced KHR ones, and 36 is past the end.
    EXPECT_EQ(static_cast<uint32_t>(GL_HSL_LUMINOSITY_KHR), GetBlendEquationGLES(35));
    EXPECT_EQ(0u, GetBlendEquationGLES(36));
}
} // namespace
