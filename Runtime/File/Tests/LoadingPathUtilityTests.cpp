#include <gtest/gtest.h>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/File/LoadingPathUtility.h"

TEST(StartsWithPath, Table)
{
    struct Case
    {
        const char* path;
        const char* directory;
        bool expected;
    };
    const Case cases[] = {
        {"Assets/Scenes/Level.tevra", "Assets/Scenes", true},
        {"assets/scenes/Level.tevra", "Assets/Scenes/", true}, // other letter case, trailing '/'
        {"Assets/Scenes", "Assets/Scenes/", true},             // the directory itself
        {"Assets/Scenes/", "Assets/Scenes", true},
        {"Assets/ScenesX/Level.tevra", "Assets/Scenes", false}, // a longer first component
        {"Assets/Scene", "Assets/Scenes", false},               // shorter than the directory
        {"Assets", "", true},                                   // an empty directory holds everything
        {"", "", true},
        {"", "Assets", false},
        {"a/b/c", "axb", false}, // a '/' matches no other character
        {"a/c", "abc", false},   // nor stands in for one
        {"Assets/Scenes/x", "AssetsXScenes", false},
        {"Assets/Scenes/x", "Assets\\Scenes", true},  // a directory written with '\'
        {"Assets\\Scenes/x", "Assets/Scenes", false}, // the path's '\' is no separator
        {"A/b", "a", true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, StartsWithPath(core::string(test.path), test.directory))
            << test.path << " in " << test.directory;
    EXPECT_TRUE(StartsWithPath(core::string("x"), nullptr));
}

// What the loading code relies on of the engine string and array helpers.
TEST(LoadingStringUtilities, ToLowerTouchesOnlyAsciiCapitals)
{
    const core::string text("Ab\xC3\x84Z@[`{\xE2\x82\xAC", kMemResource);
    const core::string lowered = ToLower(text);
    EXPECT_STREQ("ab\xC3\x84z@[`{\xE2\x82\xAC", lowered.c_str());
    EXPECT_EQ(kMemResource.identifier, lowered.get_memory_label().identifier);

    const core::string joined = "prefix/" + core::string("Name", kMemResource);
    EXPECT_STREQ("prefix/Name", joined.c_str());
    EXPECT_EQ(kMemResource.identifier, joined.get_memory_label().identifier);
}

TEST(LoadingStringUtilities, InsertingAnEmptyRangeChangesNothing)
{
    dynamic_array<int> values(kMemTempAlloc);
    values.push_back(1);
    values.push_back(2);
    const int more[] = {7, 8, 9};
    int* at = values.insert(values.begin() + 1, more, more);
    EXPECT_EQ(values.begin() + 1, at);
    EXPECT_EQ(2u, values.size());
    at = values.insert(values.begin() + 1, more, more + 3);
    EXPECT_EQ(values.begin() + 1, at);
    const int expected[] = {1, 7, 8, 9, 2};
    ASSERT_EQ(5u, values.size());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], values[i]);
}
