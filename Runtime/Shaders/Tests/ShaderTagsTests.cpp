// Shader tags: fixed IDs, case-folding, names kept as first spelt, unknown IDs, and threads
// interning at once.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// The tag table as start-up leaves it.
class ShaderTagsTest : public ::testing::Test
{
protected:
    // The table is shared by the whole process. Without the cleanup, names interned by an earlier
    // test would keep their IDs and the first new name would not get 28.
    void SetUp() override
    {
        ShaderTags::Cleanup();
        ShaderTags::Initialize();
    }
};
} // namespace

TEST_F(ShaderTagsTest, FixedTagsHaveTheirIDsInAnyLetterCase)
{
    for (const char* name : {"LightMode", "lightmode", "LIGHTMODE"})
        EXPECT_EQ(kTagLightMode, ShaderTags::GetTagID(name)) << name;
    // The empty name and "<invalid>" both map to 0, the ID for no tag.
    EXPECT_EQ(0, ShaderTags::GetTagID(""));
    EXPECT_EQ(0, ShaderTags::GetTagID("<invalid>"));
    EXPECT_EQ(kTagVertex, ShaderTags::GetTagID("VERTEX"));
    EXPECT_EQ(kTagTrue, ShaderTags::GetTagID("True"));
    EXPECT_EQ(kTagRenderPipeline, ShaderTags::GetTagID("renderpipeline"));
    const int32_t passTypes[kPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26, 27};
    const char* const names[kPassTypeCount] = {"Always",        "Vertex",          "VertexLM",       "VertexLMRGBM",
                                               "ForwardBase",   "ForwardAdd",      "PrepassBase",    "PrepassFinal",
                                               "ShadowCaster",  "ShadowCollector", "Deferred",       "Meta",
                                               "MotionVectors", "NeverExecuted",   "SRPDefaultUnlit"};
    // Checks the table and the lookup by name against the same list, so the two cannot drift
    // apart.
    for (int i = 0; i < kPassTypeCount; ++i)
    {
        EXPECT_EQ(passTypes[i], kPassTypeTagIDs[i]) << i;
        EXPECT_EQ(passTypes[i], ShaderTags::GetTagID(names[i])) << names[i];
    }
}

TEST_F(ShaderTagsTest, TheFirstNewNameGets28InAnyCase)
{
    // IDs 0 to 27 are fixed, so the first unknown name gets 28. Looking it up in another case
    // finds the same entry and uses up no ID, which is why Opaque gets 29.
    EXPECT_EQ(28, ShaderTags::GetTagID("Transparent"));
    EXPECT_EQ(28, ShaderTags::GetTagID("TRANSPARENT"));
    EXPECT_EQ(29, ShaderTags::GetTagID("Opaque"));
    EXPECT_EQ("Transparent", ShaderTags::GetTagName(28)) << "the first spelling stays";
    EXPECT_NE(kTagLightMode, ShaderTags::GetTagID("LIGHTMOD\xC9")) << "only A to Z fold";
}

TEST_F(ShaderTagsTest, NamesOfIDs)
{
    EXPECT_EQ("Vertex", ShaderTags::GetTagName(4));
    EXPECT_EQ("LIGHTMODE", ShaderTags::GetTagName(1));
    EXPECT_EQ("", ShaderTags::GetTagName(0));
    // IDs outside the table, too large or negative, give a placeholder, while 0 gives an empty
    // name.
    EXPECT_EQ("<unknown tag>", ShaderTags::GetTagName(1000));
    EXPECT_EQ("<unknown tag>", ShaderTags::GetTagName(-5));
}

TEST_F(ShaderTagsTest, ThreadsAddingNamesGetDistinctIDsForDistinctNamesAndOneForTheSame)
{
    const int kThreads = 4;
    const int kNames = 200;
    // Each thread writes only to its own row, and the rows are sized beforehand, so the results
    // need no lock.
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    // 7 and 200 share no factor, so each thread visits all 200 names once. The t *
                    // 13 term gives each a different start, 0, 13, 26 and 39, so the threads meet
                    // both new and existing names.
                    const int n = (i * 7 + t * 13) % kNames;
                    // Every other thread spells the name in upper case.
                    std::string name = "ThreadTag" + std::to_string(n);
                    if (t % 2 == 1)
                        for (char& c : name)
                            c = char(toupper(c));
                    // Stored by name number, not by loop step, so that the same column in every
                    // row refers to the same name.
                    ids[t][n] = ShaderTags::GetTagID(name.c_str());
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<bool> seen(28 + kNames, false);
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(ids[0][i], ids[t][i]) << i;
        // These two are ASSERTs because the ID is used as an index into seen just below. 200
        // distinct IDs within 28 to 227 leave no gaps.
        ASSERT_GE(ids[0][i], 28);
        ASSERT_LT(ids[0][i], 28 + kNames);
        EXPECT_FALSE(seen[size_t(ids[0][i])]) << "IDs are dense and distinct";
        seen[size_t(ids[0][i])] = true;
    }
}
