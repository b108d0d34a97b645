// Global shader keywords keep the index they were created with.
#include <gtest/gtest.h>
#include "Runtime/Shaders/ShaderGlobalKeywordMap.h"

namespace
{
TEST(ShaderGlobalKeywordMap, ANameKeepsItsIndexAndNewNamesTakeTheNext)
{
    // The static calls act on shared state, so the index is only required to be non-negative, and
    // the count is read after this creation rather than assumed.
    const int32_t first = ShaderGlobalKeywordMap::Create("KEYWORD_MAP_TEST_FIRST");
    ASSERT_GE(first, 0);
    const uint32_t count = ShaderGlobalKeywordMap::GetCount();
    EXPECT_EQ(first, ShaderGlobalKeywordMap::Create("KEYWORD_MAP_TEST_FIRST"));
    EXPECT_EQ(count, ShaderGlobalKeywordMap::GetCount());
    // Indices are dense from zero, so a new name's index equals the count before it was added.
    const int32_t second = ShaderGlobalKeywordMap::Create("KEYWORD_MAP_TEST_SECOND");
    EXPECT_EQ(int32_t(count), second);
    EXPECT_EQ(second, ShaderGlobalKeywordMap::Find("KEYWORD_MAP_TEST_SECOND"));
}

TEST(ShaderGlobalKeywordMap, MissingOrEmptyNamesHaveNoIndex)
{
    EXPECT_EQ(-1, ShaderGlobalKeywordMap::Find("KEYWORD_MAP_TEST_NEVER_CREATED"));
    EXPECT_EQ(-1, ShaderGlobalKeywordMap::Find(nullptr));
    // Comparing the count around both refusals shows that they use up no index.
    const uint32_t count = ShaderGlobalKeywordMap::GetCount();
    EXPECT_EQ(-1, ShaderGlobalKeywordMap::Create(""));
    EXPECT_EQ(-1, ShaderGlobalKeywordMap::Create(nullptr));
    EXPECT_EQ(count, ShaderGlobalKeywordMap::GetCount());
}
} // namespace
