/*
 * Table tests for helpers that work on path text: joining, splitting off extensions, cutting
 * components, turning backslashes round, and skipping or replacing a prefix. Each table pairs an
 * input with the exact text expected, and the input is added to the failure message. Results that
 * are core::string go through one conversion helper, so they can be compared with plain literals.
 * The tests create no files.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Copies by size, not up to the terminator, so a result with a wrong length fails the comparison
// too.
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

struct PathCase
{
    const char* input;
    const char* expected;
};
} // namespace

TEST(PathNameUtility, AppendPathNameTable)
{
    // Exactly one slash joins two non-empty parts, whether neither, one or both bring their own.
    // An empty part adds no slash: "a" and "" give "a".
    const struct
    {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},  {"", "b", "b"},   {"a", "", "a"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "b", "/b"}, {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Str(AppendPathName(c.a, c.b))) << c.a << " + " << c.b;
    // The joined string carries the string memory label although both inputs are plain literals.
    EXPECT_EQ(kMemString, AppendPathName("a", "b").get_memory_label());
}

TEST(PathNameUtility, ExtensionsTable)
{
    // The extension follows the last dot of the last component and excludes the dot. In
    // "dir.d/file" the dot stands before the slash, so there is none; ".hidden" is all extension
    // and leaves an empty name.
    const struct
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"dir/file.txt", "txt", "dir/file"},
        {"dir.d/file", "", "dir.d/file"},
        {"archive.tar.gz", "gz", "archive.tar"},
        {"noext", "", "noext"},
        {".hidden", "hidden", ""},
        {"dir/", "", "dir/"},
        {"a.b/c.d", "d", "a.b/c"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.extension, Str(GetPathNameExtension(c.path)));
        EXPECT_EQ(c.withoutExtension, Str(DeletePathNameExtension(c.path)));
    }
    // The helper supplies the dot itself, and an empty extension adds none.
    EXPECT_EQ("file.png", Str(AppendPathNameExtension("file", "png")));
    EXPECT_EQ("file", Str(AppendPathNameExtension("file", "")));
}

TEST(PathNameUtility, DeleteLastPathNameComponentTable)
{
    // A trailing slash does not count as a component of its own, so "a/b/c/" and "a/b/c" both give
    // "a/b". Repeated slashes at the cut go together, as in "a//b", but a root slash stays: "/a"
    // gives "/".
    const PathCase cases[] = {
        {"a/b/c/", "a/b"}, {"a/b/c", "a/b"}, {"/a", "/"},  {"abc", ""}, {"a//b", "a"},
        {"a/", ""},        {"/", "/"},       {"//a", "/"}, {"", ""},    {"/a/b", "/a"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.expected, Str(DeleteLastPathNameComponent(c.input))) << c.input;
}

TEST(PathNameUtility, ComponentTables)
{
    // Here a trailing slash does count: the last component of "a/b/" is empty.
    const PathCase last[] = {{"a/b/c", "c"}, {"abc", "abc"}, {"a/b/", ""}, {"/x", "x"}};
    for (const PathCase& c : last)
        EXPECT_EQ(c.expected, Str(GetLastPathNameComponent(c.input))) << c.input;

    // Everything up to and including the first slash goes, so "abc" leaves nothing and "/x" loses
    // just its slash.
    const PathCase first[] = {{"a/b/c", "b/c"}, {"abc", ""}, {"/x", "x"}, {"a/", ""}};
    for (const PathCase& c : first)
        EXPECT_EQ(c.expected, Str(RemoveFirstPathComponent(c.input))) << c.input;

    // One leading slash is removed, but "//a" and a lone "/" stay as they are.
    const PathCase strip[] = {{"/a", "a"}, {"//a", "//a"}, {"/", "/"}, {"a/b", "a/b"}, {"", ""}};
    for (const PathCase& c : strip)
        EXPECT_EQ(c.expected, Str(StripLeadingSlash(c.input))) << c.input;
}

TEST(PathNameUtility, ConvertBackslashes)
{
    core::string text("C:\\dir\\file");
    ConvertBackslashes(text);
    EXPECT_EQ("C:/dir/file", Str(text));
    // The character overload edits the text in place, so it needs a writable array and not a
    // pointer to a literal.
    char raw[] = "a\\b\\";
    ConvertBackslashes(raw);
    EXPECT_STREQ("a/b/", raw);
}

TEST(PathNameUtility, SkipPathPrefix)
{
    const char* path = "/home/user/project/Assets/x";
    // With true the prefix must stand at the start. The slash after the 10 matched characters is
    // skipped as well, so the result begins at "project"; without a match the whole path comes
    // back.
    EXPECT_STREQ("project/Assets/x", SkipPathPrefix(path, "/home/user", 10, true));
    EXPECT_STREQ(path, SkipPathPrefix(path, "/other", 6, true));
    // With false the text may match further inside: "Assets" is found in the middle and what
    // follows its slash is returned.
    EXPECT_STREQ("x", SkipPathPrefix(path, "Assets", 6, false));
    EXPECT_STREQ(path, SkipPathPrefix(path, "Missing", 7, false));
    // Only the given length of the prefix counts.
    EXPECT_STREQ("user/project/Assets/x", SkipPathPrefix(path, "/home/XXXX", 5, true));
}

TEST(PathNameUtility, ReplacePathPrefix)
{
    // The part that is kept has its backslashes converted, so "\\sub\\file" ends up with forward
    // slashes behind the new root.
    EXPECT_EQ("/new/root/sub/file", Str(ReplacePathPrefix("C:\\old\\sub\\file", "C:\\old", "/new/root")));
    // A trailing slash on the old prefix does not swallow the separator: the result still has one
    // slash before "sub".
    EXPECT_EQ("/new/sub", Str(ReplacePathPrefix("/old/sub", "/old/", "/new")));
    EXPECT_EQ("/new", Str(ReplacePathPrefix("/old", "/old", "/new")));
    // A path that does not begin with the old prefix is not cut.
    EXPECT_EQ("/elsewhere/file", Str(ReplacePathPrefix("/elsewhere/file", "/old", "/new")));
    // A path shorter than the prefix is no match, even though its two characters agree with the
    // start of "/old".
    EXPECT_EQ("/o", Str(ReplacePathPrefix("/o", "/old", "/new")));
}
