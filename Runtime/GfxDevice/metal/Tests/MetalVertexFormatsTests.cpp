// Vertex channel formats and shader data types as Metal attribute formats.
#include <gtest/gtest.h>
#include <set>
#include "Runtime/GfxDevice/metal/MetalVertexFormats.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

// A hand-written table pins single answers, and then a sweep over every format and every dimension
// from 1 to 4 checks the mapping as a whole. The table alone covers inputs outside the valid
// range, which the sweep never passes.
TEST(MetalVertexFormats, ChannelFormatsAndCountsMapToAttributeFormats)
{
    // A format that exists can still be refused for its count: one Float16 or SNorm16 component
    // has no attribute format, while one Float or UInt32 has. Dimensions 0 and 5, and formats
    // kVertexFormatCount and 255, must come back as invalid, so the lookup has to check both
    // inputs before it uses them.
    const struct
    {
        uint32_t format;
        uint32_t dimension;
        MTLVertexFormat expected;
    } cases[] = {
        {kVertexFormatFloat, 1, MTLVertexFormatFloat},
        {kVertexFormatFloat, 3, MTLVertexFormatFloat3},
        {kVertexFormatFloat16, 1, MTLVertexFormatInvalid},
        {kVertexFormatFloat16, 4, MTLVertexFormatHalf4},
        {kVertexFormatUNorm8, 4, MTLVertexFormatUChar4Normalized},
        {kVertexFormatSNorm8, 2, MTLVertexFormatChar2Normalized},
        {kVertexFormatUNorm16, 3, MTLVertexFormatUShort3Normalized},
        {kVertexFormatSNorm16, 1, MTLVertexFormatInvalid},
        {kVertexFormatUInt8, 4, MTLVertexFormatUChar4},
        {kVertexFormatSInt8, 3, MTLVertexFormatChar3},
        {kVertexFormatUInt16, 2, MTLVertexFormatUShort2},
        {kVertexFormatSInt16, 4, MTLVertexFormatShort4},
        {kVertexFormatUInt32, 1, MTLVertexFormatUInt},
        {kVertexFormatSInt32, 3, MTLVertexFormatInt3},
        {kVertexFormatFloat, 0, MTLVertexFormatInvalid},
        {kVertexFormatFloat, 5, MTLVertexFormatInvalid},
        {kVertexFormatCount, 2, MTLVertexFormatInvalid},
        {255, 4, MTLVertexFormatInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GetMetalVertexFormat(c.format, c.dimension)) << c.format << " x " << c.dimension;

    // No two channel formats share an attribute format: a slip in the table shows as a repeat.
    std::set<MTLVertexFormat> seen;
    // Counting the valid pairs keeps the uniqueness check honest: a lookup that answered invalid
    // for everything would never insert a repeat, but it would leave this at 0.
    int valid = 0;
    for (uint32_t format = 0; format < kVertexFormatCount; ++format)
        for (uint32_t dimension = 1; dimension <= 4; ++dimension)
        {
            const MTLVertexFormat mtl = GetMetalVertexFormat(format, dimension);
            if (mtl == MTLVertexFormatInvalid)
                continue;
            ++valid;
            EXPECT_TRUE(seen.insert(mtl).second) << format << " x " << dimension;
        }
    // Twelve formats with 2, 3 and 4 components give 36 pairs, and one component of Float, UInt32
    // and SInt32 adds 3, so 39. A new channel format changes this sum.
    EXPECT_EQ(12 * 3 + 3, valid) << "single components only for the 32-bit formats";
}

TEST(MetalVertexFormats, DataTypeLayoutsAndStageInputFormats)
{
    const struct
    {
        MTLDataType type;
        // A three-component vector takes the room of four: Float3 is 16 bytes, Half3 is 8 and
        // Char3 is 4. Types without a plain data layout, such as structs and textures, report 0.
        uint32_t size;
        MTLVertexFormat format;
        // Stage input accepts fewer types than the plain mapping. Half maps to an attribute format
        // but is invalid here; where a row is valid in both columns, the two formats are equal.
        MTLVertexFormat stageIn;
    } cases[] = {
        {MTLDataTypeFloat, 4, MTLVertexFormatFloat, MTLVertexFormatFloat},
        {MTLDataTypeFloat2, 8, MTLVertexFormatFloat2, MTLVertexFormatFloat2},
        {MTLDataTypeFloat3, 16, MTLVertexFormatFloat3, MTLVertexFormatFloat3},
        {MTLDataTypeFloat4, 16, MTLVertexFormatFloat4, MTLVertexFormatFloat4},
        {MTLDataTypeFloat2x3, 32, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeFloat3x3, 64, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeFloat4x4, 64, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeHalf, 2, MTLVertexFormatHalf, MTLVertexFormatInvalid},
        {MTLDataTypeHalf3, 8, MTLVertexFormatHalf3, MTLVertexFormatHalf3},
        {MTLDataTypeHalf4x4, 32, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeInt, 4, MTLVertexFormatInt, MTLVertexFormatInt},
        {MTLDataTypeUInt4, 16, MTLVertexFormatUInt4, MTLVertexFormatUInt4},
        {MTLDataTypeShort, 2, MTLVertexFormatShort, MTLVertexFormatInvalid},
        {MTLDataTypeShort2, 4, MTLVertexFormatShort2, MTLVertexFormatInvalid},
        {MTLDataTypeUShort, 2, MTLVertexFormatUShort, MTLVertexFormatInvalid},
        {MTLDataTypeUShort3, 8, MTLVertexFormatUShort3, MTLVertexFormatUShort3},
        {MTLDataTypeChar, 1, MTLVertexFormatChar, MTLVertexFormatInvalid},
        {MTLDataTypeChar3, 4, MTLVertexFormatChar3, MTLVertexFormatInvalid},
        {MTLDataTypeUChar, 1, MTLVertexFormatUChar, MTLVertexFormatInvalid},
        {MTLDataTypeUChar2, 2, MTLVertexFormatUChar2, MTLVertexFormatUChar2},
        {MTLDataTypeBool, 1, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeBool4, 4, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeStruct, 0, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
        {MTLDataTypeTexture, 0, MTLVertexFormatInvalid, MTLVertexFormatInvalid},
    };
    for (const auto& c : cases)
    {
        // The out parameter starts at a real format, so rows that expect invalid, such as Bool or
        // Struct, prove that the function writes it even when it finds no match.
        MTLVertexFormat format = MTLVertexFormatFloat4;
        EXPECT_EQ(c.size, GetMetalDataTypeLayout(c.type, format)) << "type " << c.type;
        EXPECT_EQ(c.format, format) << "type " << c.type;
        EXPECT_EQ(c.stageIn, GetMetalStageInVertexFormat(c.type)) << "type " << c.type;
    }
}
