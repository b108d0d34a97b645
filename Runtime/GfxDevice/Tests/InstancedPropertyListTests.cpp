// The instanced property list: where records go, what they say about each member, which members
// are refused, and which built-in groups are found back to back.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/GfxDevice/InstancedPropertyList.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Records store a name as its index, so expected names go through the same lookup before they are
// compared.
int32_t Id(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

TEST(InstancedPropertyList, RecordsDescribeEachMemberAndStaySortedByBufferAndOffset)
{
    // The first two rows of fields are the arguments to Add, the rest is what the resulting record
    // must hold.
    struct Case
    {
        const char* name;
        int cb, type, rows, columns, arrayStride, offset;
        uint8_t kind, components, builtin;
        uint16_t stride;
        const char* listedName;
    };
    // The high digit of kind tells scalar (0), vector (1) and matrix (2) apart, the low digit
    // float (0), half (1) and integer (2). An arrayStride of 0 is replaced by the packed size:
    // three halves give 6, a 4x4 float matrix 64. A given stride such as 96 is kept. A builtin of
    // 255 marks a name that is no built-in.
    const Case cases[] = {
        {"_Color", 1, 0, 1, 4, 0, 16, 0x10, 4, 255, 16, "_Color"},
        {"_Scale", 0, 0, 1, 1, 0, 8, 0x00, 1, 255, 4, "_Scale"},
        {"_Tint", 0, 3, 1, 3, 0, 0, 0x11, 3, 255, 6, "_Tint"},
        {"_Index", 1, 1, 1, 2, 96, 0, 0x12, 2, 255, 96, "_Index"},
        {"_Flags", 0, 5, 1, 1, 0, 12, 0x02, 1, 255, 4, "_Flags"},
        {"tevra_ObjectToWorldArray", 0, 0, 4, 4, 0, 64, 0x20, 16, 14, 64, "tevra_ObjectToWorldArray"},
        {"tevra_LODFadeArray", 2, 0, 1, 2, 128, 32, 0x10, 2, 1, 128, "tevra_LODFade"},
    };
    InstancedPropertyList list;
    for (const Case& c : cases)
        ASSERT_NE(list.Add(Id(c.name), c.cb, c.type, c.rows, c.columns, c.arrayStride, c.offset), nullptr) << c.name;

    const auto& records = list.GetProperties();
    ASSERT_EQ(records.size(), 7u);
    // The cases are added with buffers and offsets mixed, so the order must come from the list.
    // The strict comparison also rules out two records at one place.
    for (size_t r = 1; r < records.size(); ++r)
    {
        const bool ordered =
            records[r - 1].cbIndex < records[r].cbIndex ||
            (records[r - 1].cbIndex == records[r].cbIndex && records[r - 1].offset < records[r].offset);
        EXPECT_TRUE(ordered) << "record " << r;
    }
    // Looks records up by buffer and offset because the name may change on the way in:
    // tevra_LODFadeArray is listed as tevra_LODFade, while the matrix array keeps its full name.
    for (const Case& c : cases)
    {
        const InstancedProperty* found = nullptr;
        for (const InstancedProperty& record : records)
            if (record.cbIndex == c.cb && record.offset == c.offset)
                found = &record;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->nameID, Id(c.listedName)) << c.name;
        EXPECT_EQ(found->kind, c.kind) << c.name;
        EXPECT_EQ(found->componentCount, c.components) << c.name;
        EXPECT_EQ(found->builtinIndex, c.builtin) << c.name;
        EXPECT_EQ(found->stride, c.stride) << c.name;
    }
}

// A refused member returns null and leaves no record, so only _A and the _B in buffer 1 remain at
// the end. The last two are refused for range: 70000 exceeds 65535 and 300 exceeds 255.
TEST(InstancedPropertyList, RefusesRepeatedOffsetsUnsupportedTypesAndLayoutsThatDoNotFit)
{
    LogCapture capture;
    InstancedPropertyList list;
    ASSERT_NE(list.Add(Id("_A"), 0, 0, 1, 4, 0, 16), nullptr);
    EXPECT_EQ(list.Add(Id("_B"), 0, 0, 1, 1, 0, 16), nullptr) << "a second member at one offset";
    EXPECT_NE(list.Add(Id("_B"), 1, 0, 1, 1, 0, 16), nullptr) << "the same offset in another buffer";
    EXPECT_EQ(list.Add(Id("_C"), 0, 2, 1, 1, 0, 32), nullptr) << "type 2";
    EXPECT_EQ(list.Add(Id("_D"), 0, 4, 1, 1, 0, 48), nullptr) << "type 4";
    EXPECT_EQ(list.Add(Id("_E"), 0, 0, 1, 1, 0, 70000), nullptr) << "offset past 16 bits";
    EXPECT_EQ(list.Add(Id("_F"), 300, 0, 1, 1, 0, 0), nullptr) << "buffer index past 8 bits";
    EXPECT_EQ(list.GetProperties().size(), 2u);
    EXPECT_TRUE(capture.Contains("offset 70000"));
    EXPECT_TRUE(capture.Contains("buffer 300"));
}

struct MergeCase
{
    const char* label;
    // Array names in declaration order, each a float4 of one 48-byte stride at 16-byte steps
    // unless the stride is overridden.
    std::vector<const char*> names;
    // Either empty, for the common stride, or one entry per name.
    std::vector<int> strides;
    // One bit per merged group. The tests here use bit 4 for SH A, 7 for SH B, 12 for the lightmap
    // pair and 14 for the matrix pair.
    uint32_t mergedGroups;
};

TEST(InstancedPropertyList, GroupsLaidOutBackToBackAreMerged)
{
    // The three failing SH A cases each break one condition: declaration order, equal strides, or
    // having all members. In the last case SHC lies between two groups at offset 48; both still
    // merge and SHC adds no bit of its own.
    const MergeCase cases[] = {
        {"SH A in order", {"tevra_SHArArray", "tevra_SHAgArray", "tevra_SHAbArray"}, {}, 1u << 4},
        {"SH A out of order", {"tevra_SHAgArray", "tevra_SHArArray", "tevra_SHAbArray"}, {}, 0},
        {"SH A strides differ", {"tevra_SHArArray", "tevra_SHAgArray", "tevra_SHAbArray"}, {48, 48, 64}, 0},
        {"SH A incomplete", {"tevra_SHArArray", "tevra_SHAgArray"}, {}, 0},
        {"SH B with SHC and lightmaps",
         {"tevra_SHBrArray", "tevra_SHBgArray", "tevra_SHBbArray", "tevra_SHCArray", "tevra_LightmapSTArray",
          "tevra_DynamicLightmapSTArray"},
         {},
         (1u << 7) | (1u << 12)},
    };
    for (const MergeCase& c : cases)
    {
        InstancedPropertyList list;
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            // The common stride of 96 has room for the longest case, six float4 members of 16
            // bytes.
            const int stride = c.strides.empty() ? 96 : c.strides[i];
            ASSERT_NE(list.Add(Id(c.names[i]), 0, 0, 1, 4, stride, static_cast<int>(16 * i)), nullptr) << c.label;
        }
        // Merging is worked out from the records present at this moment, so it has to follow the
        // last Add.
        list.FindMergedGroups();
        EXPECT_EQ(list.GetMergedGroups(), c.mergedGroups) << c.label;
    }
}

// A 4x4 float matrix takes 64 bytes. The second one at offset 64 touches the first and merges; at
// offset 80 it leaves a gap of 16 bytes and does not.
TEST(InstancedPropertyList, TheMatrixPairMergesOnlyWhenTheSecondFollowsTheFirst)
{
    InstancedPropertyList together;
    together.Add(Id("tevra_ObjectToWorldArray"), 0, 0, 4, 4, 128, 0);
    together.Add(Id("tevra_WorldToObjectArray"), 0, 0, 4, 4, 128, 64);
    together.FindMergedGroups();
    EXPECT_EQ(together.GetMergedGroups(), 1u << 14);

    InstancedPropertyList apart;
    apart.Add(Id("tevra_ObjectToWorldArray"), 0, 0, 4, 4, 144, 0);
    apart.Add(Id("tevra_WorldToObjectArray"), 0, 0, 4, 4, 144, 80);
    apart.FindMergedGroups();
    EXPECT_EQ(apart.GetMergedGroups(), 0u);
}
} // namespace
