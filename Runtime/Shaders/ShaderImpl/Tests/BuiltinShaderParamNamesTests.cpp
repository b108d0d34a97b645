// The built-in parameter tables: every canonical name comes back from its own index, the extra
// names and array bases land on the right slot, and lookups are exact.
#include <gtest/gtest.h>
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

namespace
{
// Puts the four tables behind one signature, so that a single loop can test them all: find writes
// the index through its pointer, and name maps an index back to its text.
struct Table
{
    const char* label;
    int count;
    bool (*find)(const char*, int32_t*);
    const char* (*name)(int32_t);
};
// The order of the rows matters: ExtraNamesAndArrayBasesFindTheirSlot picks a table by its
// position here, so a new row belongs at the end.
const Table kTables[] = {
    {"per-draw matrices", kBuiltinPerDrawMatrixCount, FindBuiltinMatrixParam, GetBuiltinMatrixParamName},
    {"vectors", kBuiltinVectorParamCount, FindBuiltinVectorParam, GetBuiltinVectorName},
    {"matrices", kBuiltinMatrixParamCount, FindBuiltinMatrixProperty, GetBuiltinMatrixName},
    {"textures", kBuiltinTextureCount, FindBuiltinTexture, GetBuiltinTextureName},
};

class BuiltinShaderParamNamesTest : public ::testing::Test
{
protected:
    // The lookups need their tables built first. The fixture does this before each test, so Create
    // runs several times in one process.
    void SetUp() override { BuiltinParameterNames::Create(); }
};
} // namespace

TEST_F(BuiltinShaderParamNamesTest, EveryCanonicalNameRoundTripsThroughItsIndex)
{
    for (const Table& table : kTables)
    {
        for (int32_t i = 0; i < table.count; ++i)
        {
            const char* name = table.name(i);
            // An assertion and not an expectation, because a hole in the table makes the lookup
            // below meaningless; the test ends at the first one.
            ASSERT_STRNE(name, "<noninit>") << table.label << " " << i;
            // -1 is no valid index, so a finder that returns true without writing its result fails
            // the comparison.
            int32_t found = -1;
            EXPECT_TRUE(table.find(name, &found)) << table.label << " " << name;
            EXPECT_EQ(found, i) << table.label << " " << name;
        }
        // The first index past the table and the index of an unset name: both must give the
        // placeholder and not read outside the array.
        EXPECT_STREQ(table.name(table.count), "<noninit>") << table.label;
        EXPECT_STREQ(table.name(-1), "<noninit>") << table.label;
    }
}

TEST_F(BuiltinShaderParamNamesTest, ExtraNamesAndArrayBasesFindTheirSlot)
{
    struct Case
    {
        int table;
        const char* name;
        int32_t index;
    };
    // The name of an array lands on its element 0, so _World2Shadow and tevra_WorldToShadow both
    // give matrix 6, and tevra_World2Shadow2 gives 6 + 2 = 8. In the same way the light positions
    // start at vector 8, so glstate_light1_position gives 9.
    const Case cases[] = {
        {0, "_Object2World", 0},
        {0, "_World2Object", 1},
        {0, "tevra_MatrixVP", 5},
        {1, "tevra_LightColor", 0},
        {1, "glstate_light3_diffuse", 3},
        {1, "glstate_light1_position", 9},
        {1, "glstate_light2_spotDirection", 18},
        {1, "glstate_light3_attenuation", 27},
        {1, "_ShadowOffsets", 48},
        {1, "tevra_CameraWorldClipPlanes", 90},
        {1, "tevra_LightIndices", 116},
        {1, "tevra_HalfStereoSeparation", 120},
        {2, "tevra_World2Shadow2", 8},
        {2, "_World2Shadow", 6},
        {2, "tevra_WorldToShadow", 6},
        {2, "_CameraToWorld", 5},
        {2, "_ProjectorClip", 13},
        {3, "gray", 3},
        {3, "grey", 4},
    };
    for (const Case& c : cases)
    {
        int32_t found = -1;
        EXPECT_TRUE(kTables[c.table].find(c.name, &found)) << c.name;
        EXPECT_EQ(found, c.index) << c.name;
    }
}

TEST_F(BuiltinShaderParamNamesTest, LookupsAreExactAndTablesAreSeparate)
{
    // The eight light colours end at element 7, so tevra_LightColor8 must miss and not run on into
    // slot 8, where the light positions start.
    const char* const misses[] = {"tevra_lightcolor0", "TEVRA_LIGHTCOLOR0", "tevra_LightColor8", "", "white "};
    for (const char* name : misses)
        EXPECT_FALSE(FindBuiltinVectorParam(name)) << name;
    EXPECT_FALSE(FindBuiltinVectorParam(nullptr));
    EXPECT_FALSE(FindBuiltinMatrixParam("tevra_WorldToShadow0")) << "not a per-draw matrix";
    EXPECT_FALSE(FindBuiltinMatrixProperty("tevra_ObjectToWorld")) << "per-draw only";
    EXPECT_FALSE(FindBuiltinTexture("White"));
}

TEST_F(BuiltinShaderParamNamesTest, ArraySizesCoverTheArrayFromItsFirstSlot)
{
    struct Case
    {
        uint16_t (*size)(int32_t);
        int32_t index;
        uint16_t expected;
    };
    // Only the first slot of an array gives its length: 0 gives 8, while 1, inside the same array,
    // gives 1. An index outside the table (121 for vectors, 21 or -1 for matrices) gives 0.
    const Case cases[] = {
        {GetBuiltinVectorArraySize, 0, 8},   {GetBuiltinVectorArraySize, 1, 1},    {GetBuiltinVectorArraySize, 8, 8},
        {GetBuiltinVectorArraySize, 48, 4},  {GetBuiltinVectorArraySize, 56, 4},   {GetBuiltinVectorArraySize, 90, 6},
        {GetBuiltinVectorArraySize, 116, 2}, {GetBuiltinVectorArraySize, 117, 1},  {GetBuiltinVectorArraySize, 121, 0},
        {GetBuiltinMatrixArraySize, 6, 4},   {GetBuiltinMatrixArraySize, 7, 1},    {GetBuiltinMatrixArraySize, 21, 0},
        {GetBuiltinMatrixArraySize, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size(c.index), c.expected) << c.index;
}
