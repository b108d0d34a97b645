// Keyword names of a set, the stored name tables with their keyword lists, and the renumbering
// of stored channel bindings.
#include <gtest/gtest.h>
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The space keeps a pointer to the global map beside it, so a copy of this struct would still
// point at the original's map. The map is declared first, so it is built before the space and
// destroyed after it.
struct FreshSpace
{
    FreshSpace()
    {
        RegisterBuiltinShaderKeywords(global);
        CreateLocalKeywordSpace(space, global);
    }
    ShaderGlobalKeywordMap global;
    ShaderLocalKeywordSpace space;
};
} // namespace

TEST(ShaderKeywordsTest, ASetGivesSortedGlobalAndLocalNames)
{
    FreshSpace fresh;
    const int32_t local = fresh.space.localMap.Create("_DETAIL");
    ASSERT_EQ(256, local);
    ShaderKeywordSet set;
    set.Enable(1);
    set.Enable(256);
    ShaderKeywordNames globalNames, localNames;
    // The leftover entry must be gone afterwards, as the output lists are replaced and not
    // appended to.
    globalNames.push_back("STALE");
    KeywordSetToNames(fresh.space, set, globalNames, localNames);
    EXPECT_EQ(ShaderKeywordNames{"DIRECTIONAL"}, globalNames);
    EXPECT_EQ(ShaderKeywordNames{"_DETAIL"}, localNames);

    // The enabled indices are now 0, 1 and 17, yet "SPOT", index 0, comes last because the order
    // is by name.
    set.Enable(17);
    set.Enable(0);
    KeywordSetToNames(fresh.space, set, globalNames, localNames);
    EXPECT_EQ((ShaderKeywordNames{"DIRECTIONAL", "FOG_LINEAR", "SPOT"}), globalNames);
}

TEST(ShaderKeywordsTest, AnIndexNoMapKnowsIsReportedAndSkipped)
{
    FreshSpace fresh;
    ShaderKeywordSet set;
    // 200 lies in the global range and 300 in the local one, but neither was created. Index 3 is a
    // built-in and must still come through beside them.
    set.Enable(200);
    set.Enable(300);
    set.Enable(3);
    ShaderKeywordNames globalNames, localNames;
    LogCapture capture;
    KeywordSetToNames(fresh.space, set, globalNames, localNames);
    EXPECT_EQ(ShaderKeywordNames{"POINT"}, globalNames);
    EXPECT_TRUE(localNames.empty());
    EXPECT_TRUE(capture.Contains("Requesting non existant keyword at index 200.")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Requesting non existant keyword at index 300."));
}

TEST(ShaderKeywordsTest, KeywordListsGoThroughTheNameTableAndBack)
{
    FreshSpace writer;
    StoredNameTable table;
    // It takes position 0, so the keywords added later start at 1.
    EXPECT_EQ(0, table.Add("_MainTex")); // a parameter name comes first
    writer.space.localMap.Create("_ALPHATEST_ON");
    ShaderKeywordSet set;
    // Stored integers are positions in the name table, not map indices: 19 ("FOG_EXP2") becomes 1,
    // 5 ("SHADOWS_DEPTH") becomes 2 and the local 256 becomes 3.
    set.Enable(19);
    set.Enable(5);
    set.Enable(256);
    StoredKeywordIndices globalIndices, localIndices;
    WriteStoredKeywordIndices(table, writer.space, set, globalIndices, localIndices);
    // Sorted names: "FOG_EXP2", "SHADOWS_DEPTH", then the local one.
    EXPECT_EQ((StoredKeywordIndices{1, 2}), globalIndices);
    EXPECT_EQ((StoredKeywordIndices{3}), localIndices);
    EXPECT_EQ(1, table.GetIndices().at("FOG_EXP2"));

    // A reader with other keywords already in its maps gets the same names, at its own indices.
    FreshSpace reader;
    reader.global.Create("_SOMETHING_ELSE");
    // This takes local index 256, so reading "_ALPHATEST_ON" creates it at 257, although the
    // writer had it at 256.
    reader.space.localMap.Create("_FIRST_LOCAL");
    ShaderKeywordSet back;
    back.Enable(100);
    StoredKeywordIndices withUnknown = globalIndices;
    withUnknown.push_back(999);
    ReadStoredKeywordIndices(StoredNameLookup(table), reader.space, withUnknown, localIndices, back);
    ShaderKeywordSet expected;
    expected.Enable(19);
    expected.Enable(5);
    expected.Enable(257);
    EXPECT_EQ(expected, back) << "cleared first; an integer the table lacks sets nothing";
    EXPECT_EQ(257, reader.space.localMap.Find("_ALPHATEST_ON"));
}

TEST(ShaderKeywordsTest, KeywordsTheMapsRefuseSetNoBitWhenRead)
{
    FreshSpace reader;
    // Fills local indices 256 to 319, so the table's one name has no index left to take when it is
    // read as a local keyword.
    for (int i = 0; i < 64; ++i)
        reader.space.localMap.Create(("_L" + std::to_string(i)).c_str());
    StoredNameTable table;
    table.Add("_ONE_MORE");
    ShaderKeywordSet set;
    LogCapture capture;
    ReadStoredKeywordIndices(StoredNameLookup(table), reader.space, StoredKeywordIndices{}, StoredKeywordIndices{0},
                             set);
    EXPECT_TRUE(set.IsEmpty()) << "not bit 319, which belongs to _L63";
}

TEST(ShaderKeywordsTest, OldChannelBindingsAreRenumbered)
{
    const struct
    {
        // Source and target are renumbered independently: target 2 becomes 1 with source 1 as well
        // as with source 2. A target of -1 stays as it is.
        int8_t source, target, newSource, newTarget;
    } cases[] = {
        {0, 0, 0, 0}, {1, 1, 1, 3},  {2, 2, 3, 1}, {3, 3, 4, 4},   {6, 7, 7, 8},
        {7, 5, 2, 2}, {8, 9, 9, 10}, {1, 2, 1, 1}, {0, -1, 0, -1},
    };
    for (const auto& c : cases)
    {
        ShaderBindChannel channel = {c.source, c.target};
        int32_t map = 0;
        UpgradeStoredChannelBindings(map, &channel, 1);
        EXPECT_EQ(c.newSource, channel.source) << "source " << int(c.source) << " target " << int(c.target);
        EXPECT_EQ(c.newTarget, channel.target) << "source " << int(c.source) << " target " << int(c.target);
    }
    const struct
    {
        uint32_t before, after;
    } maps[] = {
        {0x3u, 0x3u}, {0x4u, 0x8u}, {0x40u, 0x80u}, {0x80u, 0x4u}, {0x100u, 0x200u}, {0xFFu, 0xFFu}, {0x1FFu, 0x2FFu},
    };
    for (const auto& m : maps)
    {
        int32_t map = int32_t(m.before);
        // With no channels, a null array is passed and only the map is upgraded.
        UpgradeStoredChannelBindings(map, nullptr, 0);
        EXPECT_EQ(m.after, uint32_t(map)) << std::hex << m.before;
    }
}
