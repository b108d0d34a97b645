// Keyword maps: the built-in keywords at their fixed indices, creation order, the type rule, the
// refusal of keywords past a map's range, local maps and the locked global map under threads.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A global map as start-up makes it, of the test's own.
struct FreshGlobalMap
{
    // Registration comes before a test adds names of its own, as the built-ins need indices 0 to
    // 32; the first name added then takes 33.
    FreshGlobalMap() { RegisterBuiltinShaderKeywords(map); }
    ShaderGlobalKeywordMap map;
};

std::string Name(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

// The search resumes one character past each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(ShaderKeywordMapTest, BuiltinKeywordsHaveTheirFixedIndicesAndTheFirstShaderKeywordIs33)
{
    FreshGlobalMap fresh;
    for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
    {
        EXPECT_EQ(i, fresh.map.Find(kBuiltinShaderKeywords[i].name)) << kBuiltinShaderKeywords[i].name;
        EXPECT_EQ(kBuiltinShaderKeywords[i].type, fresh.map.GetType(i)) << kBuiltinShaderKeywords[i].name;
    }
    // The loop above compares the map with the table it was filled from, so a reordered table
    // would still pass it. These literal indices pin the positions themselves.
    EXPECT_EQ(0, fresh.map.Find("SPOT"));
    EXPECT_EQ(5, fresh.map.Find("SHADOWS_DEPTH"));
    EXPECT_EQ(25, fresh.map.Find("INSTANCING_ON"));
    EXPECT_EQ(32, fresh.map.Find("EDITOR_VISUALIZATION"));
    EXPECT_EQ(33, fresh.map.Create("_NORMALMAP"));
    EXPECT_EQ(33, fresh.map.Create("_NORMALMAP")) << "an existing name takes no new index";
    EXPECT_EQ(34u, fresh.map.GetCount());
    EXPECT_STREQ("_NORMALMAP", fresh.map.GetName(33));
    // Index 34 equals the count, one past the last keyword, and gives a null name and type 0.
    EXPECT_EQ(nullptr, fresh.map.GetName(34));
    EXPECT_EQ(0, fresh.map.GetType(34));
    EXPECT_EQ(-1, fresh.map.Find("_NEVER"));
    EXPECT_EQ(-1, fresh.map.Create(""));
    EXPECT_EQ(-1, fresh.map.Create(nullptr));
}

TEST(ShaderKeywordMapTest, TheProcessMapStartsWithTheBuiltins)
{
    // Nothing is registered here, so the built-ins must already be in the process's map.
    EXPECT_EQ(0, GetGlobalKeywordMap().Find("SPOT"));
    EXPECT_EQ(32, GetGlobalKeywordMap().Find("EDITOR_VISUALIZATION"));
}

TEST(ShaderKeywordMapTest, AShaderKeywordBecomesEngineDefinedButNoOtherTypeChanges)
{
    FreshGlobalMap fresh;
    const int32_t index = fresh.map.Create("BILLBOARD_FACE_CAMERA_POS");
    EXPECT_EQ(kShaderKeywordTypeShaderDefined, fresh.map.GetType(index)) << "type 1 is stored as 16";
    // Creating an existing name again still applies the type rule, so these calls are made for
    // their effect on the type and their index is dropped.
    fresh.map.Create("BILLBOARD_FACE_CAMERA_POS", kShaderKeywordTypeEngineDefined);
    EXPECT_EQ(kShaderKeywordTypeEngineDefined, fresh.map.GetType(index));
    fresh.map.Create("BILLBOARD_FACE_CAMERA_POS", kShaderKeywordTypeShaderDefined);
    EXPECT_EQ(kShaderKeywordTypeEngineDefined, fresh.map.GetType(index));
    fresh.map.Create("SPOT", kShaderKeywordTypeEngineDefined);
    EXPECT_EQ(kShaderKeywordTypeBuiltin, fresh.map.GetType(0));
}

TEST(ShaderKeywordMapTest, The257thGlobalKeywordIsRefusedAndReportedOnceInsteadOfSharingIndex255)
{
    // A text is reported once until this is cleared, so an earlier report of the same text would
    // otherwise leave the capture below empty.
    ClearLogMessageOnce();
    FreshGlobalMap fresh;
    // The fill starts at the count, 33, and adds 223 names at indices 33 to 255, which brings the
    // map to its limit of 256.
    for (int i = int(fresh.map.GetCount()); i < 256; ++i)
        ASSERT_EQ(i, fresh.map.Create(Name("GLOBAL_FILL_", i).c_str()));
    LogCapture capture;
    EXPECT_EQ(-1, fresh.map.Create("ONE_TOO_MANY"));
    EXPECT_EQ(-1, fresh.map.Create("ONE_TOO_MANY"));
    EXPECT_EQ(-1, fresh.map.Find("ONE_TOO_MANY"));
    EXPECT_EQ(256u, fresh.map.GetCount());
    EXPECT_STREQ("GLOBAL_FILL_255", fresh.map.GetName(255)) << "the last keyword keeps its index alone";
    const std::string text = capture.Text();
    EXPECT_EQ(1u, Occurrences(text, "Maximum number (256) of shader global keywords exceeded, keyword ONE_TOO_MANY "
                                    "will be ignored.\nYou will have to delete some shaders or make them use less "
                                    "keywords.\nKeywords used in project now:"))
        << text;
    EXPECT_NE(std::string::npos, text.find(" DIRECTIONAL")) << "the keywords in use are listed";
    // The refused name is part of the text, so another name makes another text and gets a report
    // of its own.
    EXPECT_EQ(-1, fresh.map.Create("ANOTHER_TOO_MANY"));
    EXPECT_EQ(1u, Occurrences(capture.Text(), "keyword ANOTHER_TOO_MANY will be ignored")) << "once per text";
}

TEST(ShaderKeywordMapTest, The65thLocalKeywordIsRefusedInsteadOfSharingIndex319)
{
    ClearLogMessageOnce();
    ShaderLocalKeywordSpace space;
    // Local indices follow the 256 global ones, from 256 to 256 + 63 = 319, so one keyword set can
    // hold both kinds without overlap.
    CreateLocalKeywordSpace(space, GetGlobalKeywordMap());
    EXPECT_EQ(&GetGlobalKeywordMap(), space.globalMap);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(256 + i, space.localMap.Create(Name("_LOCAL_", i).c_str()));
    LogCapture capture;
    EXPECT_EQ(-1, space.localMap.Create("_LOCAL_TOO_MANY"));
    EXPECT_STREQ("_LOCAL_63", space.localMap.GetName(319));
    EXPECT_TRUE(capture.Contains("Maximum number (64) of shader local keywords exceeded, keyword _LOCAL_TOO_MANY will "
                                 "be ignored."))
        << capture.Text();
    ShaderKeywordSet set;
    // The -1 of the refused creation goes straight into Enable, which has to ignore it.
    set.Enable(space.localMap.Create("_LOCAL_TOO_MANY"));
    EXPECT_TRUE(set.IsEmpty()) << "a refused keyword sets no bit";
}

TEST(ShaderKeywordMapTest, LocalMapsOfTwoShadersAreIndependent)
{
    ShaderLocalKeywordMap first, second;
    // Index 256 means "_A" in one map and "_B" in the other, so a set's local bits can only be
    // read with the map that gave them out.
    EXPECT_EQ(256, first.Create("_A"));
    EXPECT_EQ(256, second.Create("_B"));
    EXPECT_EQ(257, first.Create("_B"));
    EXPECT_EQ(-1, second.Find("_A"));
    EXPECT_EQ(nullptr, first.GetName(255)) << "global indices are not a local map's";
    // The mask covers the range a map may hand out, not the keywords created: 319 is in it
    // although this map has only 256 and 257 in use.
    EXPECT_TRUE(first.GetOwnedIndexMask().IsEnabled(319));
    EXPECT_FALSE(first.GetOwnedIndexMask().IsEnabled(255));
}

TEST(ShaderKeywordMapTest, ResizingNarrowsTheRangeAndItsMask)
{
    FreshGlobalMap fresh;
    // A size of 34 leaves one free place after the 33 built-ins, so "_FITS" takes index 33 and the
    // next name is refused with the new limit in its message.
    fresh.map.Resize(34);
    EXPECT_EQ(34, fresh.map.GetEndIndex());
    EXPECT_EQ(34, fresh.map.GetOwnedIndexMask().Count());
    EXPECT_EQ(33, fresh.map.Create("_FITS"));
    ClearLogMessageOnce();
    LogCapture capture;
    EXPECT_EQ(-1, fresh.map.Create("_DOES_NOT"));
    EXPECT_TRUE(capture.Contains("Maximum number (34)"));
}

TEST(ShaderKeywordMapTest, ThreadsCreatingTheSameKeywordsAgreeOnTheirIndices)
{
    FreshGlobalMap fresh;
    const int kThreads = 4;
    const int kNames = 100;
    // Sized before the threads start, and each thread writes only its own row, so the results need
    // no lock.
    std::vector<std::vector<int32_t>> results(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    // The offset starts the threads at names 0, 37, 74 and 11, and the modulo
                    // takes each through all 100 names. They thus create the same names in
                    // different orders while running together.
                    const int n = (i + t * 37) % kNames;
                    results[t][n] = fresh.map.Create(Name("THREAD_KEYWORD_", n).c_str());
                    // Reads a name while other threads may still be adding theirs; the result is
                    // not needed.
                    fresh.map.GetName(results[t][n]);
                }
            });
    // The rows and the count are read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    // The 400 creations leave 100 new names, so the count is 33 + 100 = 133.
    EXPECT_EQ(33u + kNames, fresh.map.GetCount());
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(results[0][i], results[t][i]) << i;
        EXPECT_EQ(Name("THREAD_KEYWORD_", i), fresh.map.GetName(results[0][i]));
    }
}

TEST(ShaderKeywordSetTest, BitsIterateInAscendingOrderAndCompareByWord)
{
    ShaderKeywordSet set;
    // The indices are the first and last bit, 0 and 319, and neighbours of the boundaries at 64
    // and 256. They are enabled out of order, so the ascending visit below comes from the scan.
    for (int index : {319, 0, 64, 63, 256})
        set.Enable(index);
    // These lie just outside 0 to 319 and must be ignored, which the count of 5 below confirms.
    set.Enable(-1);
    set.Enable(320);
    std::vector<int> visited;
    // FindNext gives the next enabled index above the one passed and a negative value after the
    // last, which ends the loop. An empty set ends it at once, as FindFirst gives -1.
    for (int index = set.FindFirst(); index >= 0; index = set.FindNext(index))
        visited.push_back(index);
    EXPECT_EQ((std::vector<int>{0, 63, 64, 256, 319}), visited);
    EXPECT_EQ(5, set.Count());
    ShaderKeywordSet other = set;
    EXPECT_EQ(set, other);
    EXPECT_EQ(set.GetHash(), other.GetHash());
    other.Disable(64);
    EXPECT_NE(set, other);
    EXPECT_NE(set.GetHash(), other.GetHash());
    EXPECT_TRUE(set.Intersects(other));
    EXPECT_EQ(-1, ShaderKeywordSet().FindFirst());
}
