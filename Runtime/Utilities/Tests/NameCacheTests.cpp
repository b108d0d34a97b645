// The core's name cache: one stored copy per name, emptied whole by a clear.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Utilities/NameCache.h"

namespace
{
TEST(NameCache, EqualNamesShareOneStoredCopy)
{
    // The cache is shared by the whole process, so the exact count of 3 below needs an empty
    // start.
    ClearNameCache();
    std::string turret = "Turret";
    const char* first = GetCachedName(turret.c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_NE(turret.c_str(), first) << "the cache keeps its own copy";
    turret[0] = 'X';
    EXPECT_STREQ("Turret", first) << "the caller's text may change afterwards";
    // The literal lies at another address than the first caller's text, so the match must go by
    // content.
    EXPECT_EQ(first, GetCachedName("Turret"));
    const char* other = GetCachedName("Turret2");
    EXPECT_NE(first, other);
    EXPECT_STREQ("Turret2", other);
    EXPECT_STREQ("", GetCachedName(""));
    EXPECT_EQ(3u, GetNameCacheSize()) << "\"Turret\", \"Turret2\" and \"\"";
    EXPECT_EQ(nullptr, GetCachedName(nullptr));
    EXPECT_EQ(3u, GetNameCacheSize()) << "null is not stored";
}

TEST(NameCache, AClearFreesEveryNameAndTheCacheFillsAgain)
{
    // Names from earlier tests may still be stored, which is why the size is checked with at least
    // 2 rather than exactly 2. Pointers handed out before the clear must not be read after it.
    GetCachedName("Arena");
    GetCachedName("Walker");
    ASSERT_GE(GetNameCacheSize(), 2u);
    ClearNameCache();
    EXPECT_EQ(0u, GetNameCacheSize());
    ClearNameCache();
    EXPECT_EQ(0u, GetNameCacheSize()) << "clearing an empty cache is harmless";
    EXPECT_STREQ("Arena", GetCachedName("Arena"));
    EXPECT_EQ(1u, GetNameCacheSize());
    // Leaves no names behind for the tests that follow.
    ClearNameCache();
}
} // namespace
