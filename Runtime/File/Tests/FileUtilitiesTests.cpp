/*
 * Exercises the path, directory, lock, listing and read helpers, and then the File class, against
 * real files in a temporary folder. Tests build paths as std::string with PathOf, pass them on
 * through S, and turn results back with Str so that gtest can compare and print them. LogCapture
 * holds the messages a test wants to check, and RunWithoutPrivileges runs the cases that depend on
 * permission bits. The retry test shares two counters with a replacement sleep function, which is
 * process-wide and has to be put back afterwards.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
// Passes the size along, so a zero byte inside the string would survive and show up in a
// comparison.
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

class FileUtilitiesTest : public TemporaryFolderTest
{
protected:
    // Goes through c_str, so the result ends at the first zero byte; the paths used here have
    // none.
    static core::string S(const std::string& text) { return core::string(text.c_str()); }
};
} // namespace

TEST_F(FileUtilitiesTest, ExistenceTests)
{
    WriteFile("file.txt", "hello");
    ASSERT_EQ(0, mkdir(PathOf("dir").c_str(), 0755));

    // The file and directory checks exclude each other, while the combined check accepts both
    // kinds.
    EXPECT_TRUE(IsFileCreated(S(PathOf("file.txt"))));
    EXPECT_FALSE(IsFileCreated(S(PathOf("dir"))));
    EXPECT_FALSE(IsFileCreated(S(PathOf("missing"))));
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("dir"))));
    EXPECT_FALSE(IsDirectoryCreated(S(PathOf("file.txt"))));
    EXPECT_FALSE(IsDirectoryCreated(S(PathOf("missing"))));
    EXPECT_TRUE(IsFileOrDirectoryCreated(S(PathOf("file.txt"))));
    EXPECT_TRUE(IsFileOrDirectoryCreated(S(PathOf("dir"))));
    EXPECT_FALSE(IsFileOrDirectoryCreated(S(PathOf("missing"))));
    // An empty path is not made absolute (which would name the current directory).
    EXPECT_FALSE(IsFileOrDirectoryCreated(core::string()));

    EXPECT_EQ(5u, GetFileLength(S(PathOf("file.txt"))));
    // A missing file has length 0, just like an empty one, so a length alone does not tell whether
    // a file exists.
    EXPECT_EQ(0u, GetFileLength(S(PathOf("missing"))));
    EXPECT_TRUE(SetFileFlags(S(PathOf("file.txt")), 10, 10));
}

TEST_F(FileUtilitiesTest, AbsolutePaths)
{
    EXPECT_EQ("/abs/path", Str(ToAbsolutePath(S("/abs/path"))));
    // The same size as the buffer in GetCurrentDirectory, so both calls succeed or fail for the
    // same directory.
    char cwd[1040];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    EXPECT_EQ(std::string(cwd) + "/rel/x", Str(ToAbsolutePath(S("rel/x"))));
    EXPECT_EQ(std::string(cwd), Str(GetCurrentDirectory()));
    // The local file system expands "~" with HOME (the tests run with one set).
    const char* home = getenv("HOME");
    ASSERT_NE(nullptr, home);
    EXPECT_EQ(std::string(home) + "/notes", Str(ToAbsolutePath(S("~/notes"))));

    EXPECT_TRUE(IsAbsoluteFilePath(S("/x")));
    EXPECT_FALSE(IsAbsoluteFilePath(S("x")));
    // A path that starts with "~" is not absolute as it stands, although ToAbsolutePath can expand
    // it into one.
    EXPECT_FALSE(IsAbsoluteFilePath(S("~/x")));
    EXPECT_FALSE(IsAbsoluteFilePath(core::string()));
}

TEST_F(FileUtilitiesTest, CreateDirectoryRules)
{
    WriteFile("file", "x");
    {
        // The inner scope ends this capture before the second one starts, so the messages of the
        // two cases stay apart.
        LogCapture capture;
        // An existing file: refused, nothing created, no message.
        EXPECT_FALSE(CreateDirectory(S(PathOf("file"))));
        EXPECT_EQ("", capture.Text());
        EXPECT_TRUE(IsFileCreated(S(PathOf("file"))));
    }
    EXPECT_TRUE(CreateDirectory(S(PathOf("dir"))));
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("dir"))));
    EXPECT_TRUE(CreateDirectory(S(PathOf("dir")))); // already there

    // Not recursive: a missing parent fails with the console message.
    LogCapture capture;
    EXPECT_FALSE(CreateDirectory(S(PathOf("missing/child"))));
    // Only the part up to "failed: " is matched, because the system's error text follows it.
    EXPECT_TRUE(capture.Contains("CreateDirectory '" + PathOf("missing/child") + "' failed: ")) << capture.Text();
    EXPECT_TRUE(capture.Contains("(current dir: ")) << capture.Text();
    // The failed call must not leave the parent behind as a side effect.
    EXPECT_FALSE(IsDirectoryCreated(S(PathOf("missing"))));
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveCreatesEveryParent)
{
    EXPECT_TRUE(CreateDirectoryRecursive(S(PathOf("a/b/c"))));
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("a"))));
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("a/b"))));
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("a/b/c"))));
    EXPECT_TRUE(CreateDirectoryRecursive(S(PathOf("a/b/c/")))); // trailing slash, all present
    // The overload with a flag picks the behaviour: true creates the missing parent "x", while
    // false fails below because "p" does not exist.
    EXPECT_TRUE(CreateDirectory(PathOf("x/y").c_str(), true));
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("x/y"))));
    EXPECT_FALSE(CreateDirectory(PathOf("p/q").c_str(), false));

    // A file in the way stops the walk.
    WriteFile("blocker", "");
    LogCapture capture;
    EXPECT_FALSE(CreateDirectoryRecursive(S(PathOf("blocker/sub"))));
    EXPECT_FALSE(IsDirectoryCreated(S(PathOf("blocker/sub"))));
}

// A privileged user may write to a directory whatever its mode bits say, so the call under test
// runs through RunWithoutPrivileges.
TEST_F(FileUtilitiesTest, CreateDirectoryWithoutPermissionFails)
{
    // The unprivileged code has to pass through the root folder to reach "locked"; a folder open
    // to its owner alone would make it fail too early, with the wrong path in the message.
    ASSERT_EQ(0, chmod(m_Root.c_str(), 0755));
    // Mode 0555 allows listing and entering the directory but not adding entries, so creating "a"
    // in it is what fails.
    ASSERT_EQ(0, mkdir(PathOf("locked").c_str(), 0555));
    const std::string target = PathOf("locked/a/b");
    EXPECT_TRUE(RunWithoutPrivileges(
        [&]
        {
            LogCapture capture;
            // The message names "locked/a" and not the full target, which shows that the walk
            // stops at the first directory it cannot create.
            const bool created = CreateDirectoryRecursive(S(target));
            return !created &&
                   capture.Contains("CreateDirectory '" + PathOf("locked/a") + "' failed: Permission denied");
        }));
    EXPECT_FALSE(IsFileOrDirectoryCreated(S(PathOf("locked/a"))));
}

TEST_F(FileUtilitiesTest, CreateAsFileAndDelete)
{
    EXPECT_TRUE(CreateAsFile(PathOf("new.txt").c_str()));
    EXPECT_TRUE(IsFileCreated(S(PathOf("new.txt"))));
    EXPECT_EQ(0u, GetFileLength(S(PathOf("new.txt"))));
    WriteFile("kept.txt", "content");
    // "content" is 7 bytes long, so the length check below would see 0 if the call had truncated
    // the file.
    EXPECT_TRUE(CreateAsFile(PathOf("kept.txt").c_str())); // exists: left as it is
    EXPECT_EQ(7u, GetFileLength(S(PathOf("kept.txt"))));
    ASSERT_EQ(0, mkdir(PathOf("dir").c_str(), 0755));
    EXPECT_FALSE(CreateAsFile(PathOf("dir").c_str()));
    // Parents are not created for a new file.
    EXPECT_FALSE(CreateAsFile(PathOf("missing/x").c_str()));

    // Deleting something that is not there reports failure, so callers cannot take false to mean
    // that the path still exists.
    EXPECT_FALSE(DeleteFileOrDirectory(PathOf("missing").c_str(), false));
    EXPECT_TRUE(DeleteFileOrDirectory(PathOf("new.txt").c_str(), false));
    EXPECT_FALSE(IsFileCreated(S(PathOf("new.txt"))));

    ASSERT_TRUE(CreateDirectoryRecursive(S(PathOf("tree/sub/deeper"))));
    WriteFile("tree/sub/file", "x");
    EXPECT_FALSE(DeleteFileOrDirectory(PathOf("tree").c_str(), false)); // not empty
    EXPECT_TRUE(IsDirectoryCreated(S(PathOf("tree/sub"))));
    EXPECT_TRUE(DeleteFileOrDirectory(PathOf("tree").c_str(), true));
    EXPECT_FALSE(IsFileOrDirectoryCreated(S(PathOf("tree"))));
}

TEST_F(FileUtilitiesTest, RecursiveDeleteDoesNotFollowSymbolicLinks)
{
    ASSERT_TRUE(CreateDirectoryRecursive(S(PathOf("outside"))));
    WriteFile("outside/precious", "keep me");
    ASSERT_TRUE(CreateDirectoryRecursive(S(PathOf("tree"))));
    // The link sits inside the tree and points at a sibling directory outside it. The delete has
    // to remove the link itself and leave its target alone.
    ASSERT_EQ(0, symlink(PathOf("outside").c_str(), PathOf("tree/link").c_str()));
    EXPECT_TRUE(DeleteFileOrDirectory(PathOf("tree").c_str(), true));
    EXPECT_FALSE(IsFileOrDirectoryCreated(S(PathOf("tree"))));
    // "keep me" is 7 bytes; had the link been followed, the file would be gone and its length 0.
    EXPECT_EQ(7u, GetFileLength(S(PathOf("outside/precious"))));
}

TEST_F(FileUtilitiesTest, LockTest)
{
    WriteFile("file", "x");
    ASSERT_TRUE(CreateDirectoryRecursive(S(PathOf("dir/sub"))));
    WriteFile("dir/sub/inner", "y");
    EXPECT_FALSE(IsFileLocked(S(PathOf("file"))));
    EXPECT_FALSE(IsFileLocked(S(PathOf("dir"))));

    // An flock lock belongs to the open file description, not to the process. A separate open of
    // the same file therefore meets the lock even from within this test.
    const int holder = open(PathOf("dir/sub/inner").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // LOCK_NB makes an unexpected conflict fail the assertion instead of hanging the test.
    ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
    EXPECT_TRUE(IsFileLocked(S(PathOf("dir/sub/inner"))));
    // The locked file lies two levels down, so a directory counts as locked when a file anywhere
    // below it is.
    EXPECT_TRUE(IsFileLocked(S(PathOf("dir"))));
    EXPECT_FALSE(IsFileLocked(S(PathOf("file"))));
    // This is the only descriptor for that open file, so closing it releases the lock.
    close(holder);
    EXPECT_FALSE(IsFileLocked(S(PathOf("dir"))));
}

TEST_F(FileUtilitiesTest, FolderContents)
{
    WriteFile("a.txt", "");
    WriteFile("b.txt", "");
    ASSERT_TRUE(CreateDirectoryRecursive(S(PathOf("sub/inner"))));

    std::set<core::string> full;
    // The listing is one level deep: "sub" is reported but "sub/inner" is not. Directories and
    // files come back alike.
    EXPECT_TRUE(GetFolderContents(S(m_Root), full, kFolderContentsFullPaths));
    std::set<std::string> fullTexts;
    for (const core::string& path : full)
        fullTexts.insert(Str(path));
    EXPECT_EQ((std::set<std::string>{PathOf("a.txt"), PathOf("b.txt"), PathOf("sub")}), fullTexts);

    std::set<core::string> relative;
    // The last argument is the base that is cut from the front of each path, together with the
    // separator.
    EXPECT_TRUE(GetFolderContents(S(m_Root), relative, kFolderContentsRelativeToBase, S(m_Root)));
    std::set<std::string> relativeTexts;
    for (const core::string& path : relative)
        relativeTexts.insert(Str(path));
    EXPECT_EQ((std::set<std::string>{"a.txt", "b.txt", "sub"}), relativeTexts);

    char cwd[1040];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // The working directory belongs to the whole process, so it is put back before any check of
    // the result; a failing assertion in between would leave later tests in the wrong folder.
    ASSERT_EQ(0, chdir(m_Root.c_str()));
    std::set<core::string> fromCurrent;
    const bool listed = GetFolderContents(S("sub"), fromCurrent, kFolderContentsRelativeToCurrentDirectory);
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_TRUE(listed);
    ASSERT_EQ(1u, fromCurrent.size());
    // The entry keeps the "sub/" prefix because it is relative to the working directory, not to
    // the listed folder.
    EXPECT_EQ("sub/inner", Str(*fromCurrent.begin()));

    std::set<core::string> missing;
    EXPECT_FALSE(GetFolderContents(S(PathOf("missing")), missing, kFolderContentsFullPaths));
    EXPECT_TRUE(missing.empty());
}

TEST_F(FileUtilitiesTest, ReadFromFile)
{
    WriteFile("data.bin", "0123456789");
    char buffer[16] = {};
    EXPECT_TRUE(ReadFromFile(S(PathOf("data.bin")), buffer, 0, 10));
    EXPECT_EQ(0, memcmp(buffer, "0123456789", 10));
    // The arguments after the buffer are offset and then length: 3 bytes from offset 7 of
    // "0123456789" are "789".
    EXPECT_TRUE(ReadFromFile(S(PathOf("data.bin")), buffer, 7, 3));
    EXPECT_EQ(0, memcmp(buffer, "789", 3));
    // Reading nothing exactly at the end succeeds, since all 0 bytes asked for were delivered.
    EXPECT_TRUE(ReadFromFile(S(PathOf("data.bin")), buffer, 10, 0));
    // Fewer bytes than asked for is a failure, not a silently short buffer.
    EXPECT_FALSE(ReadFromFile(S(PathOf("data.bin")), buffer, 5, 10));
    // An offset past the end fails as well, even for a single byte.
    EXPECT_FALSE(ReadFromFile(S(PathOf("data.bin")), buffer, 100, 1));
    EXPECT_FALSE(ReadFromFile(S(PathOf("missing")), buffer, 0, 1));
}

TEST_F(FileUtilitiesTest, ReadFromFileWithoutPermissionFails)
{
    // As in the directory test above, the root must be open to the unprivileged code, or the
    // checks of existence and length would fail too.
    ASSERT_EQ(0, chmod(m_Root.c_str(), 0755));
    WriteFile("secret", "hidden");
    ASSERT_EQ(0, chmod(PathOf("secret").c_str(), 0));
    const std::string path = PathOf("secret");
    EXPECT_TRUE(RunWithoutPrivileges(
        [&]
        {
            char buffer[8];
            File file;
            // A file that cannot be opened is reported as locked. Existence and length still work
            // because they need access to the folder only, not to the file's content; "hidden" is
            // 6 bytes.
            return !ReadFromFile(S(path), buffer, 0, 6) && IsFileLocked(S(path)) &&
                   !file.Open(S(path), kFileOpenRead) && IsFileCreated(S(path)) && GetFileLength(S(path)) == 6;
        }));
}

// Rounds a bit count up to whole 32-bit words. The values fit adding 31 and dividing by 32: 33
// gives 64 / 32 = 2, and 0xFFFFFFFF wraps to 30, which gives 0.
TEST(WordsForBits, Table)
{
    EXPECT_EQ(0u, WordsForBits(0));
    EXPECT_EQ(1u, WordsForBits(1));
    EXPECT_EQ(1u, WordsForBits(32));
    EXPECT_EQ(2u, WordsForBits(33));
    EXPECT_EQ(0u, WordsForBits(0xFFFFFFFFu)); // 32-bit arithmetic wraps
}

// --- File ---------------------------------------------------------------------------------------

namespace
{
// Totals kept by CountingSleep; a test that reads them resets them first.
int s_Sleeps = 0;
double s_Slept = 0.0;

// Takes the place of the real wait, so the retry test can count the pauses without spending the
// time.
void CountingSleep(double seconds)
{
    ++s_Sleeps;
    s_Slept += seconds;
}
} // namespace

TEST_F(FileUtilitiesTest, FileReadsAtPositions)
{
    WriteFile("data", "abcdefghij");
    File file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(S(PathOf("data")), kFileOpenRead));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(10u, file.GetFileLength());

    char buffer[16] = {};
    EXPECT_EQ(0u, file.Read(uint64_t(6), buffer, 0)); // nothing read, but the position is set
    EXPECT_EQ(6u, file.GetPosition());
    // Reading 3 bytes from offset 2 leaves the position at 2 + 3 = 5.
    EXPECT_EQ(3u, file.Read(uint64_t(2), buffer, 3));
    EXPECT_EQ(0, memcmp(buffer, "cde", 3));
    EXPECT_EQ(5u, file.GetPosition());
    EXPECT_EQ(2u, file.Read(uint64_t(8), buffer, 10)); // short at the end of the file
    EXPECT_EQ(0, memcmp(buffer, "ij", 2));
    EXPECT_EQ(10u, file.GetPosition());
    EXPECT_EQ(0u, file.Read(uint64_t(50), buffer, 4));

    // The accessor's own position: the File follows a seek, and reads advance both.
    ASSERT_TRUE(file.Seek(1, kFileOriginBegin));
    EXPECT_EQ(1u, file.GetPosition());
    EXPECT_EQ(4u, file.Read(buffer, 4));
    EXPECT_EQ(0, memcmp(buffer, "bcde", 4));
    EXPECT_EQ(5u, file.GetPosition());
    EXPECT_EQ(2u, file.Read(buffer, 2));
    EXPECT_EQ(0, memcmp(buffer, "fg", 2));
    EXPECT_EQ(7u, file.GetPosition());
    // Three back from the end of a 10-byte file is 10 - 3 = 7.
    ASSERT_TRUE(file.Seek(-3, kFileOriginEnd));
    EXPECT_EQ(7u, file.GetPosition());
    // Asks for 8 bytes but gets the 3 that are left, which puts the position at 10; the refused
    // seek below is checked against that value.
    EXPECT_EQ(3u, file.Read(buffer, 8));
    EXPECT_EQ(0, memcmp(buffer, "hij", 3));
    {
        LogCapture capture;
        // The target would be 10 - 20 = -10, before the start of the file.
        EXPECT_FALSE(file.Seek(-20, kFileOriginEnd));
        EXPECT_EQ(10u, file.GetPosition()); // unchanged by the refused seek
    }

    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    // A closed File reads 0 bytes, the same result as at the end of a file.
    EXPECT_EQ(0u, file.Read(buffer, 4));
    EXPECT_TRUE(file.Close()); // nothing open
}

TEST_F(FileUtilitiesTest, FileOpenFailureLeavesItClosed)
{
    File file;
    File::SetRetrySleepFunction(&CountingSleep);
    s_Sleeps = 0;
    s_Slept = 0.0;
    EXPECT_FALSE(file.Open(S(PathOf("missing")), kFileOpenRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(0, s_Sleeps);

    // With the retry flag: five attempts, four waits of 0.2 seconds.
    EXPECT_FALSE(file.Open(S(PathOf("missing")), kFileOpenRead, File::kOpenFlagsRetry));
    EXPECT_FALSE(file.IsOpen());
    // Waits lie only between attempts, so five attempts make 4 waits and 4 * 0.2 = 0.8 seconds.
    EXPECT_EQ(4, s_Sleeps);
    EXPECT_DOUBLE_EQ(0.8, s_Slept);
    // The function is shared by all File objects, so leaving the counting one in place would
    // remove the real waits from later tests.
    File::SetRetrySleepFunction(nullptr);

    // An entry without a handler never opens.
    EXPECT_FALSE(file.Open(FileEntry(PathOf("x").c_str(), nullptr), kFileOpenRead));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileUtilitiesTest, FileOpenModes)
{
    WriteFile("data", "0123456789");
    {
        File file;
        ASSERT_TRUE(file.Open(S(PathOf("data")), kFileOpenWrite)); // truncates
    }
    EXPECT_EQ(0u, GetFileLength(S(PathOf("data"))));
    File created;
    // Opening for reading and writing creates a missing file.
    EXPECT_TRUE(created.Open(S(PathOf("created")), kFileOpenReadWrite));
    EXPECT_TRUE(IsFileCreated(S(PathOf("created"))));
    File reopened;
    // The first File is still open for writing here, and that does not keep a second one from
    // opening the same path.
    EXPECT_TRUE(reopened.Open(S(PathOf("created")), kFileOpenRead));
    // Opening again closes what the File held first.
    EXPECT_TRUE(reopened.Open(S(PathOf("created")), kFileOpenAppend));
    EXPECT_TRUE(reopened.IsOpen());
}
