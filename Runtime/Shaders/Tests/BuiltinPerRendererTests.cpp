// The per-draw layout checks of batching: group placement, alignment, precision and the sizes
// the device can bind.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"

namespace
{
// The builder matches members by property-name index, so the tables turn their text into an index
// here.
int32_t PerDrawName(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// One row of the table. A negative group0Start means that only the reason is checked, and
// group0Size is then not looked at.
struct PerDrawCase
{
    const char* what;
    int32_t bufferSize;
    std::vector<PerDrawMember> (*members)();
    int32_t reason;
    int32_t group0Start;
    int32_t group0Size;
};

// A member is its name, byte offset, rows, columns and data type, where 0 is single precision, 2
// an integer and 3 half. Two matrices of 64 bytes and two rows of 16 fill the 160 bytes.
std::vector<PerDrawMember> FullGroupZero()
{
    return {{PerDrawName("tevra_ObjectToWorld"), 0, 4, 4, 0},
            {PerDrawName("tevra_WorldToObject"), 64, 4, 4, 0},
            {PerDrawName("tevra_LODFade"), 128, 1, 4, 0},
            {PerDrawName("tevra_WorldTransformParams"), 144, 1, 4, 0}};
}
// ObjectToWorld at 0 sets the group's start to 0, and the exchanged rows at 128 and 144 neither
// move it nor get refused.
std::vector<PerDrawMember> SwappedTail()
{
    return {{PerDrawName("tevra_ObjectToWorld"), 0, 4, 4, 0},
            {PerDrawName("tevra_WorldToObject"), 64, 4, 4, 0},
            {PerDrawName("tevra_WorldTransformParams"), 128, 1, 4, 0},
            {PerDrawName("tevra_LODFade"), 144, 1, 4, 0}};
}
// LODFade belongs 128 bytes into group 0, so finding it at 0 puts the start at 0 - 128 = -128,
// which no buffer can hold.
std::vector<PerDrawMember> LodFadeAlone()
{
    return {{PerDrawName("tevra_LODFade"), 0, 1, 4, 0}};
}
// A row of four single-precision values takes 16 bytes, and 8 is not a multiple of that.
std::vector<PerDrawMember> ShSingleAtEight()
{
    return {{PerDrawName("tevra_SHAr"), 8, 1, 4, 0}};
}
// The same offset with half precision: the row takes 4 * 2 = 8 bytes, so 8 is a valid start.
std::vector<PerDrawMember> ShHalfAtEight()
{
    return {{PerDrawName("tevra_SHAr"), 8, 1, 4, 3}};
}
std::vector<PerDrawMember> AnyCase()
{
    return {{PerDrawName("TEVRA_OBJECTTOWORLD"), 0, 4, 4, 0}, {PerDrawName("tevra_worldtoobject"), 64, 4, 4, 0},
            {PerDrawName("tevra_LODFade"), 128, 1, 4, 0}, {PerDrawName("tevra_WorldTransformParams"), 144, 1, 4, 0}};
}
std::vector<PerDrawMember> HalfMatrix()
{
    return {{PerDrawName("tevra_ObjectToWorld"), 0, 4, 4, 3}};
}
std::vector<PerDrawMember> TwoComponents()
{
    return {{PerDrawName("tevra_LODFade"), 0, 1, 2, 0}};
}
std::vector<PerDrawMember> IntegerMember()
{
    return {{PerDrawName("tevra_LODFade"), 0, 1, 4, 2}};
}
// The matrix would cover bytes 32 to 95 of a buffer that ends at 64.
std::vector<PerDrawMember> PastTheEnd()
{
    return {{PerDrawName("tevra_ObjectToWorld"), 32, 4, 4, 0}};
}
// Both rows are aligned and inside the 64 bytes, so the mix of types 3 and 0 is what gets refused.
std::vector<PerDrawMember> MixedPrecision()
{
    return {{PerDrawName("tevra_SHAr"), 0, 1, 4, 3}, {PerDrawName("tevra_SHAg"), 16, 1, 4, 0}};
}
// ObjectToWorld covers bytes 0 to 63, and the row at 48 belongs to another group, so group 0 is
// not one unbroken run.
std::vector<PerDrawMember> Overlapping()
{
    return {{PerDrawName("tevra_ObjectToWorld"), 0, 4, 4, 0}, {PerDrawName("tevra_RenderingLayer"), 48, 1, 4, 0}};
}

TEST(PerDrawLayoutBuilderTest, LayoutsAndReasonsOfTheTable)
{
    // The half-precision row at 8 is compatible yet has start -1: it holds no member of group 0,
    // so there is no placement to compare.
    const PerDrawCase kCases[] = {
        {"group 0 in order", 160, &FullGroupZero, kBatchingCompatible, 0, 160},
        {"the first member met fixes the start", 160, &SwappedTail, kBatchingCompatible, 0, 160},
        {"LODFade alone at 0 would start the group at -128", 160, &LodFadeAlone, kBatchingGroupNotContiguous, -1, 0},
        {"single precision at 8", 64, &ShSingleAtEight, kBatchingMisalignedSingle, -1, 0},
        {"half precision at 8 is aligned", 64, &ShHalfAtEight, kBatchingCompatible, -1, 0},
        {"names in any letter case", 160, &AnyCase, kBatchingCompatible, 0, 160},
        {"a matrix may not be half", 64, &HalfMatrix, kBatchingHalfNotAllowed, -1, 0},
        {"two components a row", 16, &TwoComponents, kBatchingNarrowPerDrawMember, -1, 0},
        {"an integer member", 16, &IntegerMember, kBatchingPerDrawDataType, -1, 0},
        {"a member past the end", 64, &PastTheEnd, kBatchingPastBufferEnd, -1, 0},
        {"half and single among half-capable entries", 64, &MixedPrecision, kBatchingMixedPrecision, -1, 0},
        {"another group inside group 0", 160, &Overlapping, kBatchingGroupNotContiguous, -1, 0},
    };
    for (const PerDrawCase& c : kCases)
    {
        // A builder remembers the size of its first buffer, so one reused from a 160-byte row to a
        // 64-byte row would report differing sizes instead of the row's own reason.
        PerDrawLayoutBuilder builder;
        builder.BeginBuffer(c.bufferSize);
        for (const PerDrawMember& member : c.members())
            builder.AddMember(member);
        builder.Finish();
        EXPECT_EQ(c.reason, builder.GetReason()) << c.what;
        // The layout is copied out just for rows that expect group 0. Bit 0 of groupMask and
        // element 0 of the arrays both stand for that group.
        if (c.group0Start >= 0)
        {
            PerDrawLayout layout;
            builder.CopyTo(layout);
            EXPECT_EQ(1u, layout.groupMask & 1u) << c.what;
            EXPECT_EQ(c.group0Start, layout.groupStart[0]) << c.what;
            EXPECT_EQ(c.group0Size, layout.groupSize[0]) << c.what;
            EXPECT_EQ(c.bufferSize, layout.bufferSize) << c.what;
        }
    }
}

TEST(PerDrawLayoutBuilderTest, AHalfPrecisionShGroupIsPlacedWithHalfRows)
{
    PerDrawLayoutBuilder builder;
    // Seven rows of four half values at 2 bytes each: 7 * 8 = 56, so the buffer is filled to its
    // last byte.
    builder.BeginBuffer(56);
    const char* names[] = {"tevra_SHAr", "tevra_SHAg", "tevra_SHAb", "tevra_SHBr", "tevra_SHBg", "tevra_SHBb",
                           "tevra_SHC"};
    // Offsets run 0, 8, 16 up to 48, in the order of the names. These rows form group 3, hence the
    // index below.
    for (int i = 0; i < 7; ++i)
        builder.AddMember({PerDrawName(names[i]), 8 * i, 1, 4, 3});
    builder.Finish();
    ASSERT_EQ(kBatchingCompatible, builder.GetReason());
    EXPECT_TRUE(builder.GetLayout().usesHalf);
    EXPECT_EQ(0, builder.GetLayout().groupStart[3]);
    EXPECT_EQ(56, builder.GetLayout().groupSize[3]);
}

TEST(PerDrawLayoutBuilderTest, BuffersOfAnotherSizeAreRefused)
{
    PerDrawLayoutBuilder builder;
    builder.BeginBuffer(160);
    // Repeating the same size is accepted, as when several programs share one layout; 176 after
    // 160 is not.
    builder.BeginBuffer(160);
    EXPECT_EQ(kBatchingCompatible, builder.GetReason());
    builder.BeginBuffer(176);
    EXPECT_EQ(kBatchingPerDrawSizesDiffer, builder.GetReason());
}

class PerDrawLimitTest : public ShaderTestEngine
{
};

// A stored buffer size beyond what the device binds is refused before anything is allocated for it.
TEST_F(PerDrawLimitTest, ASizeAboveTheDevicesConstantBufferLimitGetsReasonSixAndNoByteMap)
{
    // The capabilities are shared by the whole process, so a copy is kept and written back at the
    // end. The checks between are EXPECTs, which do not return early and skip that.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().maxConstantBufferSize = 65536;
    // One byte above the limit, the largest 32-bit value, and a negative size, which a comparison
    // with the upper limit alone would let through.
    for (int32_t size : {65537, 0x7FFFFFFF, -16})
    {
        PerDrawLayoutBuilder builder;
        builder.BeginBuffer(size);
        EXPECT_EQ(kBatchingPastBufferEnd, builder.GetReason()) << size;
        EXPECT_FALSE(builder.HasByteMap()) << size;
        // Members may still arrive after a refusal. With no byte map to mark, the calls must leave
        // the first reason standing.
        builder.AddMember({PerDrawName("tevra_ObjectToWorld"), 0, 4, 4, 0});
        builder.Finish();
        EXPECT_EQ(kBatchingPastBufferEnd, builder.GetReason()) << size;
    }
    // The limit itself is allowed: 65536 gets its byte map, while 65537 above did not.
    PerDrawLayoutBuilder fits;
    fits.BeginBuffer(65536);
    EXPECT_TRUE(fits.HasByteMap());
    GetGraphicsCaps() = saved;
}

TEST(BuiltinPerRendererTest, TexturesMatchExactlyAndPerDrawNamesInAnyCase)
{
    EXPECT_EQ(2, FindBuiltinPerRendererTexture("tevra_Lightmap"));
    EXPECT_EQ(-1, FindBuiltinPerRendererTexture("TEVRA_LIGHTMAP"));
    EXPECT_TRUE(IsBuiltinPerDrawName("TEVRA_shar"));
    EXPECT_FALSE(IsBuiltinPerDrawName("tevra_Lightmap"));
    EXPECT_TRUE(IsPassValueOrObjectIdName("_ObjectId"));
    EXPECT_FALSE(IsPassValueOrObjectIdName("_objectid"));
    // Type 3 is half precision, 2 bytes a component. A type without a known size gives 0 instead
    // of a guess.
    EXPECT_EQ(2, GetConstantBufferComponentSize(3));
    EXPECT_EQ(0, GetConstantBufferComponentSize(6));
}
} // namespace
