// Dynamic property sheets: pending floats, vectors and matrices own their bytes at once and join
// their kinds' ranges when committed.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Adding and finding both go through this helper, so the tests rely on one name giving the same
// index each time it is looked up.
int32_t PendingId(const char* name)
{
    return FastPropertyName::FromName(name).index;
}
} // namespace

TEST(DynamicPropertySheetTest, CommittingAFloatAndAVectorMovesEveryLaterKind)
{
    DynamicPropertySheet sheet(kMemShader);
    sheet.SetFloat(PendingId("_F0"), 0, 1.0f);
    sheet.SetFloat(PendingId("_F1"), 0, 2.0f);
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(PendingId("_V0"), v, 0);
    sheet.SetTextureByID(PendingId("_T0"), 5, 2, 0);
    // The direct setters above place their values straight into the ranges, so nothing waits for a
    // commit yet.
    EXPECT_FALSE(sheet.HasPendingProperties());

    const float pendingFloat = 9.0f;
    const float pendingVector[4] = {5, 6, 7, 8};
    // The return value is the place in the pending list, 0 and then 1, not the index the property
    // gets in the sheet.
    EXPECT_EQ(0, sheet.AddPendingProperty(PendingId("_PF"), kShaderPropFloat, 1, &pendingFloat));
    EXPECT_EQ(1, sheet.AddPendingProperty(PendingId("_PV"), kShaderPropVector, 1, pendingVector));
    EXPECT_TRUE(sheet.HasPendingProperties());
    EXPECT_EQ(1, sheet.FindPendingProperty(PendingId("_PV"), kShaderPropVector));
    // Name and kind must both match: the same name asked for as a float is not found.
    EXPECT_EQ(-1, sheet.FindPendingProperty(PendingId("_PV"), kShaderPropFloat));
    EXPECT_EQ(ShaderPropertySheet::kNotFound, sheet.FindPropertyOffset(PendingId("_PF"), kShaderPropFloat))
        << "not visible until committed";

    sheet.CommitPendingProperties();
    EXPECT_FALSE(sheet.HasPendingProperties());
    // Start of each kind's range, with the total last. Before the commit the starts were 0, 2, 3,
    // 3, 4, 4 and the total 4; one more float and one more vector give floats 0 to 2, vectors 3
    // and 4, an empty range at 5, and the texture at 5.
    const int expected[7] = {0, 3, 5, 5, 6, 6, 6};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(expected[k], sheet.GetKindBegin(ShaderPropertyKind(k))) << "range " << k;
    EXPECT_EQ(expected[6], sheet.GetPropertyCount());
    // A committed property goes to the end of its own kind, so _V0 moves from index 2 to 3 and _T0
    // from 3 to 5.
    const int32_t order[6] = {PendingId("_F0"), PendingId("_F1"), PendingId("_PF"),
                              PendingId("_V0"), PendingId("_PV"), PendingId("_T0")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], sheet.GetName(i)) << i;
    float f;
    std::memcpy(&f, sheet.GetValueBytes() + sheet.FindPropertyOffset(PendingId("_PF"), kShaderPropFloat), 4);
    EXPECT_EQ(9.0f, f);
    // The texture moved by two places, and its data has to move with its name.
    EXPECT_EQ(5u, sheet.GetTextureAt(sheet.FindPropertyIndex(PendingId("_T0"), kShaderPropTexture))->textureID);
    float stored[4];
    std::memcpy(stored, sheet.GetValueBytes() + sheet.FindPropertyOffset(PendingId("_PV"), kShaderPropVector), 16);
    EXPECT_EQ(8.0f, stored[3]);
}

TEST(DynamicPropertySheetTest, OnlyFloatsVectorsAndMatricesMayBePending)
{
    DynamicPropertySheet sheet(kMemShader);
    LogCapture capture;
    EXPECT_EQ(-1, sheet.AddPendingProperty(PendingId("_Tex"), kShaderPropTexture, 1, nullptr));
    // The matrix is of an allowed kind but has a count of zero, which is refused with -1 like the
    // texture.
    EXPECT_EQ(-1, sheet.AddPendingProperty(PendingId("_M"), kShaderPropMatrix, 0, nullptr));
    EXPECT_FALSE(sheet.HasPendingProperties());
    EXPECT_EQ(0u, sheet.GetValueByteCount());
    EXPECT_TRUE(capture.Contains("Only floats, vectors and matrices"));
}

TEST(DynamicPropertySheetTest, ReleasingASharedDynamicSheetFreesItsPendingList)
{
    DynamicPropertySheet* sheet = TEVRA_NEW(DynamicPropertySheet, kMemShader)(kMemShader);
    // Four floats with no source values are accepted. They are not committed, so the list still
    // holds them when the sheet is released.
    sheet->AddPendingProperty(PendingId("_PF"), kShaderPropFloat, 4, nullptr);
    ShaderPropertySheet* base = sheet;
    EXPECT_TRUE(base->HasPendingProperties());
    base->Release(); // the leak checker catches a pending list left behind
}
