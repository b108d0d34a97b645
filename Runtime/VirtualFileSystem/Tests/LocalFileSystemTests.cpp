#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
class LocalFileSystemTest : public TemporaryFolderTest
{
protected:
    FileEntry Entry(const std::string& name) const { return FileEntry(PathOf(name).c_str()); }
    FileSystemHandler& Local() { return *GetVirtualFileSystem().GetLocalHandler(); }

    std::set<std::string> List(const std::string& folder, bool recursive, uint32_t flags = 0, uint64_t* total = nullptr)
    {
        FileEntry entry = Entry(folder);
        FileSystemEntryList list(kMemTempAlloc);
        uint64_t size = 0;
        EXPECT_TRUE(Local().Enumerate(entry, list, recursive, size, flags));
        if (total != nullptr)
            *total = size;
        std::set<std::string> names;
        for (const FileSystemEntry& item : list)
            names.insert(std::string(item.path).substr(m_Root.size() + 1));
        return names;
    }
};
} // namespace

TEST_F(LocalFileSystemTest, EntriesRouteToTheLocalHandlerAndConvertBackslashes)
{
    FileEntry entry("C:\\data\\file.txt");
    EXPECT_STREQ("C:/data/file.txt", entry.GetPath());
    EXPECT_EQ(&Local(), entry.GetHandler());
    EXPECT_STREQ("Local", entry.GetHandler()->GetName());
    // Without anything mounted, even the memory prefix goes to the local handler.
    EXPECT_EQ(&Local(), FileEntry("mem:/x").GetHandler());
}

TEST_F(LocalFileSystemTest, WriteReadSeekThroughTheVirtualFileSystem)
{
    FileAccessor accessor;
    EXPECT_FALSE(accessor.IsOpen());
    EXPECT_TRUE(accessor.Close()); // nothing open
    ASSERT_TRUE(accessor.Open(PathOf("f").c_str(), kFileOpenWrite));
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Write(5, "hello", &count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(5u, accessor.Position());
    EXPECT_TRUE(accessor.Close());

    ASSERT_TRUE(accessor.Open(PathOf("f").c_str(), kFileOpenAppend));
    EXPECT_EQ(5u, accessor.Position()); // positioned at the end
    EXPECT_TRUE(accessor.Write(3, "!!!", &count));
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ("hello!!!", ReadFile("f"));

    ASSERT_TRUE(accessor.Open(PathOf("f").c_str(), kFileOpenRead));
    EXPECT_EQ(8u, accessor.Size());
    char buffer[8] = {};
    EXPECT_TRUE(accessor.ReadAt(5, 8, buffer, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0, memcmp(buffer, "!!!", 3));
    EXPECT_EQ(8u, accessor.Position()); // a positioned read moves the position
    EXPECT_TRUE(accessor.Seek(2, kFileOriginBegin));
    EXPECT_TRUE(accessor.Seek(1, kFileOriginCurrent));
    EXPECT_TRUE(accessor.Read(2, buffer, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0, memcmp(buffer, "lo", 2));
    EXPECT_TRUE(accessor.Seek(-2, kFileOriginEnd));
    EXPECT_EQ(6u, accessor.Position());
    EXPECT_TRUE(accessor.Seek(1, static_cast<FileOrigin>(0))); // origin 0 is from the beginning
    EXPECT_EQ(1u, accessor.Position());
    {
        LogCapture capture;
        EXPECT_FALSE(accessor.Write(1, "x", &count)); // opened for reading
        EXPECT_EQ(0u, count);
        EXPECT_TRUE(capture.Contains("Could not write file")) << capture.Text();
    }
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close()); // closing again is harmless
}

// A positioned read leaves the file position after the bytes read; whatever uses the position
// next starts from there.
TEST_F(LocalFileSystemTest, PositionedReadLeavesThePositionForWhatFollows)
{
    WriteFile("data", "0123456789");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(PathOf("data").c_str(), kFileOpenReadWrite));
    char buffer[4] = {};
    uint64_t count = 0;

    ASSERT_TRUE(accessor.ReadAt(2, 3, buffer, &count));
    EXPECT_EQ(0, memcmp(buffer, "234", 3));
    ASSERT_TRUE(accessor.Read(2, buffer, &count)); // a plain read continues after it
    EXPECT_EQ(0, memcmp(buffer, "56", 2));
    EXPECT_EQ(7u, accessor.Position());

    ASSERT_TRUE(accessor.ReadAt(1, 1, buffer, &count));
    ASSERT_TRUE(accessor.Seek(2, kFileOriginCurrent)); // counts from after the positioned read
    EXPECT_EQ(4u, accessor.Position());

    ASSERT_TRUE(accessor.ReadAt(0, 2, buffer, &count));
    ASSERT_TRUE(accessor.Write(2, "ab", &count)); // a write lands after it too
    ASSERT_TRUE(accessor.ReadAt(8, 2, buffer, &count));
    ASSERT_TRUE(accessor.Seek(1, kFileOriginBegin)); // a seek from the start replaces it
    ASSERT_TRUE(accessor.Read(1, buffer, &count));
    EXPECT_EQ('1', buffer[0]);
    {
        LogCapture capture;
        EXPECT_FALSE(accessor.ReadAt(10, 1, buffer, &count)); // at the end: refused, position there
        EXPECT_TRUE(capture.Contains("Read past the end")) << capture.Text();
    }
    EXPECT_EQ(10u, accessor.Position());
    accessor.Close();
    EXPECT_EQ("01ab456789", ReadFile("data"));
}

TEST_F(LocalFileSystemTest, OpenModes)
{
    WriteFile("data", "0123456789");
    FileAccessor accessor;
    uint64_t count = 0;

    // Read and write keeps the bytes and starts at 0.
    ASSERT_TRUE(accessor.Open(PathOf("data").c_str(), kFileOpenReadWrite));
    EXPECT_EQ(0u, accessor.Position());
    EXPECT_TRUE(accessor.Write(2, "ab", &count));
    accessor.Close();
    EXPECT_EQ("ab23456789", ReadFile("data"));

    // Read and write creates a missing file, empty.
    ASSERT_TRUE(accessor.Open(PathOf("created").c_str(), kFileOpenReadWrite));
    EXPECT_EQ(0u, accessor.Size());
    accessor.Close();
    EXPECT_EQ("", ReadFile("created"));

    // Write truncates.
    ASSERT_TRUE(accessor.Open(PathOf("data").c_str(), kFileOpenWrite));
    accessor.Close();
    EXPECT_EQ("", ReadFile("data"));

    // Append creates a missing file.
    ASSERT_TRUE(accessor.Open(PathOf("appended").c_str(), kFileOpenAppend));
    EXPECT_TRUE(accessor.Write(1, "z", &count));
    accessor.Close();
    EXPECT_EQ("z", ReadFile("appended"));
}

TEST_F(LocalFileSystemTest, ReadingAtTheEndFailsWithALogEntry)
{
    WriteFile("short", "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(PathOf("short").c_str(), kFileOpenRead));
    char buffer[8];
    uint64_t count = 99;
    EXPECT_TRUE(accessor.Read(8, buffer, &count));
    EXPECT_EQ(3u, count); // a short read at the end still succeeds

    LogCapture capture;
    count = 99;
    EXPECT_FALSE(accessor.Read(8, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(capture.Contains("Read past the end of file '" + PathOf("short") + "'")) << capture.Text();
    capture.Clear();
    EXPECT_FALSE(accessor.ReadAt(100, 1, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(capture.Contains("Read past the end")) << capture.Text();
    // Zero bytes asked for is not a failure.
    EXPECT_TRUE(accessor.Read(0, buffer, &count));
}

TEST_F(LocalFileSystemTest, MissingFileFailsToOpenWithItsErrorAndALogEntry)
{
    FileAccessor accessor;
    LogCapture capture;
    EXPECT_FALSE(accessor.Open(PathOf("missing").c_str(), kFileOpenRead));
    EXPECT_EQ(kFileSystemErrorNotFound, accessor.GetError());
    EXPECT_TRUE(
        capture.Contains("Could not open file '" + PathOf("missing") + "' for reading: No such file or directory"))
        << capture.Text();
    // A failed open leaves the accessor open until Close releases what it left.
    EXPECT_TRUE(accessor.IsOpen());
    char buffer[1];
    uint64_t count = 5;
    EXPECT_FALSE(accessor.Read(1, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(accessor.Close());

    // Opening inside a missing folder for writing: not found as well.
    EXPECT_FALSE(accessor.Open(PathOf("no/such").c_str(), kFileOpenWrite));
    EXPECT_EQ(kFileSystemErrorNotFound, accessor.GetError());
}

TEST_F(LocalFileSystemTest, PermissionErrorsAreReportedAndNeverTruncate)
{
    WriteFile("readonly", "precious");
    ASSERT_EQ(0, chmod(PathOf("readonly").c_str(), 0444));
    WriteFile("secret", "hidden");
    ASSERT_EQ(0, chmod(PathOf("secret").c_str(), 0));
    MakeFolder("sealed", 0555);
    const std::string root = m_Root;

    EXPECT_TRUE(RunWithoutPrivileges(
        [&]
        {
            LogCapture capture;
            FileAccessor accessor;
            // Read-write on a file that exists but may not be written: refused, not recreated.
            if (accessor.Open((root + "/readonly").c_str(), kFileOpenReadWrite) ||
                accessor.GetError() != kFileSystemErrorAccessDenied)
                return false;
            accessor.Close();
            if (accessor.Open((root + "/secret").c_str(), kFileOpenRead) ||
                accessor.GetError() != kFileSystemErrorAccessDenied)
                return false;
            accessor.Close();
            FileEntry folder((root + "/sealed/child").c_str());
            if (folder.CreateDirectory() || folder.GetError() != kFileSystemErrorAccessDenied)
                return false;
            if (GetVirtualFileSystem().GetLastErrorString() != core::string("Permission denied"))
                return false;
            return capture.Contains("for reading and writing: Permission denied") &&
                   capture.Contains("for reading: Permission denied");
        }));
    EXPECT_EQ("precious", ReadFile("readonly"));
    EXPECT_FALSE(PathExists("sealed/child"));
}

TEST_F(LocalFileSystemTest, CreateAndExistenceQueries)
{
    FileEntry folder = Entry("dir");
    EXPECT_TRUE(folder.CreateDirectory());
    EXPECT_EQ(kFileSystemErrorNone, folder.GetError());
    EXPECT_FALSE(folder.CreateDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, folder.GetError());
    EXPECT_TRUE(folder.IsExistingDirectory());
    EXPECT_FALSE(folder.CreateAsFile()); // exists

    FileEntry file = Entry("file");
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.IsExistingDirectory());
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(0u, file.Size());
    EXPECT_FALSE(file.CreateAsFile());

    FileEntry detached(PathOf("dir").c_str(), nullptr);
    EXPECT_FALSE(detached.Exists());
    EXPECT_FALSE(detached.IsDirectory());
    EXPECT_EQ(0u, detached.Size());
    EXPECT_FALSE(detached.Delete(true));
}

TEST_F(LocalFileSystemTest, TooLongPathsAreRefusedNotCut)
{
    // Cut to the buffer, this path would name the existing file "victim".
    WriteFile("victim", "keep");
    std::string path = PathOf("victim");
    path.append(2000 - path.size(), 'x');
    LogCapture capture;
    FileEntry entry(path.c_str());
    EXPECT_TRUE(capture.Contains("File path is too long (2000 characters")) << capture.Text();
    EXPECT_STREQ("", entry.GetPath());
    EXPECT_EQ(nullptr, entry.GetHandler());
    EXPECT_EQ(kFileSystemErrorFailed, entry.GetError());
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.Delete(false));
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(path.c_str(), kFileOpenWrite));
    EXPECT_EQ("keep", ReadFile("victim"));

    // The longest path that fits is kept whole.
    const std::string fits(kFileSystemMaxPath - 1, 'a');
    EXPECT_EQ(fits.size(), strlen(FileEntry(("/" + fits.substr(1)).c_str()).GetPath()));
}

TEST_F(LocalFileSystemTest, EnumerateListsFullPathsFlatOrDeep)
{
    MakeFolder("a");
    MakeFolder("a/b");
    WriteFile("a/b/file", "12345");
    WriteFile("top", "1");
    EXPECT_EQ((std::set<std::string>{"a", "top"}), List("", false));
    EXPECT_EQ((std::set<std::string>{"a", "a/b", "a/b/file", "top"}), List("", true));

    FileSystemEntryList records(kMemTempAlloc);
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate(PathOf("a").c_str(), records, false));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(PathOf("a/b"), records[0].path);
    EXPECT_TRUE(records[0].isDirectory);
    EXPECT_FALSE(records[0].isSymLink);
    EXPECT_FALSE(records[0].isHidden);
    EXPECT_GT(records[0].lastModified, kUnixEpochTicks);

    FileSystemEntryList none(kMemTempAlloc);
    EXPECT_FALSE(GetVirtualFileSystem().Enumerate(PathOf("missing").c_str(), none, false));
    EXPECT_TRUE(none.empty());
    // A trailing slash on the folder does not double the separator.
    FileSystemEntryList slashed(kMemTempAlloc);
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate((m_Root + "/a/").c_str(), slashed, false));
    ASSERT_EQ(1u, slashed.size());
    EXPECT_EQ(PathOf("a/b"), slashed[0].path);
}

TEST_F(LocalFileSystemTest, EnumerateFilters)
{
    MakeFolder("dir");
    MakeFolder(".hiddendir");
    MakeFolder("CVS");
    WriteFile("file", "123");
    WriteFile(".hidden", "12");
    WriteFile("backup~", "1");
    WriteFile("scratch.TMP", "1234");
    WriteFile("dir/inner", "1234567");

    struct Case
    {
        uint32_t flags;
        std::set<std::string> listed;
    };
    const Case cases[] = {
        {0, {"dir", ".hiddendir", "CVS", "file", ".hidden", "backup~", "scratch.TMP"}},
        {kEnumerateSkipHiddenFiles, {"dir", ".hiddendir", "CVS", "file", "backup~", "scratch.TMP"}},
        {kEnumerateSkipHiddenFolders, {"dir", "CVS", "file", ".hidden", "backup~", "scratch.TMP"}},
        {kEnumerateSkipVisibleFiles, {"dir", ".hiddendir", "CVS", ".hidden"}},
        {kEnumerateSkipVisibleFolders, {".hiddendir", "file", ".hidden", "backup~", "scratch.TMP"}},
        {kEnumerateSkipIgnoredNames, {"dir", "file", "scratch.TMP"}},
        {kEnumerateSkipTempFiles, {"dir", ".hiddendir", "CVS", "file", ".hidden", "backup~"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.listed, List("", false, test.flags)) << "flags " << test.flags;

    // Sizes only: nothing listed; the direct files add up, folders are entered only when deep.
    uint64_t total = 0;
    EXPECT_TRUE(List("", false, kEnumerateOnlyTotalSize, &total).empty());
    EXPECT_EQ(3u + 2u + 1u + 4u, total);
    EXPECT_TRUE(List("", true, kEnumerateOnlyTotalSize, &total).empty());
    EXPECT_EQ(3u + 2u + 1u + 4u + 7u, total);
}

TEST_F(LocalFileSystemTest, EnumerateMarksLinksAndDoesNotFollowLinkCycles)
{
    MakeFolder("tree");
    MakeFolder("tree/sub");
    WriteFile("tree/sub/file", "x");
    ASSERT_EQ(0, symlink(PathOf("tree").c_str(), PathOf("tree/sub/up").c_str()));   // a cycle
    ASSERT_EQ(0, symlink(PathOf("tree/sub").c_str(), PathOf("tree/self").c_str())); // back into the tree
    ASSERT_EQ(0, symlink(PathOf("nowhere").c_str(), PathOf("tree/dangling").c_str()));

    FileEntry entry = Entry("tree");
    FileSystemEntryList list(kMemTempAlloc);
    uint64_t total = 0;
    ASSERT_TRUE(Local().Enumerate(entry, list, true, total, 0));
    std::set<std::string> names;
    for (const FileSystemEntry& item : list)
    {
        const std::string name = std::string(item.path).substr(m_Root.size() + 1);
        names.insert(name);
        if (name == "tree/sub/up" || name == "tree/self")
        {
            EXPECT_TRUE(item.isSymLink) << name;
            EXPECT_TRUE(item.isDirectory) << name;
        }
        if (name == "tree/dangling")
        {
            EXPECT_TRUE(item.isSymLink);
            EXPECT_FALSE(item.isDirectory);
            EXPECT_EQ(0, item.lastModified);
        }
    }
    // The link into a sibling folder is followed once; the links leading back up are listed
    // but not entered.
    EXPECT_EQ((std::set<std::string>{"tree/sub", "tree/sub/file", "tree/sub/up", "tree/self", "tree/self/file",
                                     "tree/self/up", "tree/dangling"}),
              names);
}

TEST_F(LocalFileSystemTest, EnumerateReportsNamesTooLongToList)
{
    // Nested folders whose full paths pass the 1040-character buffer.
    const std::string longName(250, 'n');
    std::string relative = "deep";
    MakeFolder(relative);
    while (PathOf(relative).size() < kFileSystemMaxPath + 10)
    {
        relative += "/" + longName;
        MakeFolder(relative);
    }
    WriteFile("deep/ok", "1");

    FileEntry entry = Entry("deep");
    FileSystemEntryList list(kMemTempAlloc);
    uint64_t total = 0;
    LogCapture capture;
    EXPECT_FALSE(Local().Enumerate(entry, list, true, total, 0));
    EXPECT_TRUE(capture.Contains("Path is too long to list")) << capture.Text();
    for (const FileSystemEntry& item : list)
        EXPECT_LT(strlen(item.path), static_cast<size_t>(kFileSystemMaxPath));

    // A tree that cannot be listed whole cannot be deleted whole: the answer says so.
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_TRUE(PathExists("deep"));
}

TEST_F(LocalFileSystemTest, DeleteFilesAndFolders)
{
    MakeFolder("tree");
    MakeFolder("tree/sub");
    WriteFile("tree/sub/file", "x");
    WriteFile("tree/.hidden", "x");
    WriteFile("single", "x");

    EXPECT_TRUE(Entry("single").Delete(false));
    EXPECT_FALSE(PathExists("single"));
    FileEntry missing = Entry("single");
    EXPECT_FALSE(missing.Delete(false));
    EXPECT_EQ(kFileSystemErrorNotFound, missing.GetError());

    FileEntry tree = Entry("tree");
    EXPECT_FALSE(tree.Delete(false)); // not empty
    EXPECT_TRUE(PathExists("tree/sub/file"));
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(PathExists("tree"));
}

TEST_F(LocalFileSystemTest, DeletingALinkToAFolderKeepsTheFolder)
{
    MakeFolder("outside");
    WriteFile("outside/precious", "keep me");
    MakeFolder("tree");
    ASSERT_EQ(0, symlink(PathOf("outside").c_str(), PathOf("tree/link").c_str()));
    ASSERT_EQ(0, symlink(PathOf("outside").c_str(), PathOf("toplink").c_str()));

    EXPECT_TRUE(Entry("toplink").Delete(true));
    EXPECT_FALSE(PathExists("toplink"));
    EXPECT_TRUE(Entry("tree").Delete(true));
    EXPECT_FALSE(PathExists("tree"));
    EXPECT_EQ("keep me", ReadFile("outside/precious"));
}

TEST_F(LocalFileSystemTest, FailedRecursiveDeleteReportsFailure)
{
    MakeFolder("tree");
    MakeFolder("tree/sealed");
    WriteFile("tree/sealed/file", "x");
    WriteFile("tree/loose", "x");
    ASSERT_EQ(0, chmod(PathOf("tree/sealed").c_str(), 0555));
    const std::string tree = PathOf("tree");
    EXPECT_TRUE(RunWithoutPrivileges(
        [&]
        {
            FileEntry entry(tree.c_str());
            const bool deleted = entry.Delete(true);
            FileEntry again(tree.c_str());
            const bool deletedThroughDefault = again.GetHandler()->DeleteRecursive(again);
            return !deleted && !deletedThroughDefault && entry.GetError() != kFileSystemErrorNone;
        }));
    EXPECT_TRUE(PathExists("tree/sealed/file"));
}

TEST_F(LocalFileSystemTest, LockHoldsTheFileAndCreatesAMissingOne)
{
    FileEntry first = Entry("lockfile");
    ASSERT_TRUE(Local().Lock(first, kFileLockExclusive));
    EXPECT_TRUE(PathExists("lockfile")); // created by the lock
    EXPECT_TRUE(Entry("lockfile").IsLocked());

    FileEntry second = Entry("lockfile");
    EXPECT_FALSE(Local().Lock(second, kFileLockExclusive));
    EXPECT_FALSE(Local().Lock(second, kFileLockShared));
    EXPECT_EQ(nullptr, second.GetHandlerData()); // a refused lock closes what it opened

    EXPECT_TRUE(Local().Lock(first, kFileLockRelease));
    EXPECT_FALSE(Entry("lockfile").IsLocked());
    EXPECT_FALSE(Local().Lock(first, kFileLockRelease)); // nothing held

    // Shared locks share.
    FileEntry readerA = Entry("lockfile");
    FileEntry readerB = Entry("lockfile");
    EXPECT_TRUE(Local().Lock(readerA, kFileLockShared));
    EXPECT_TRUE(Local().Lock(readerB, kFileLockShared));
    EXPECT_TRUE(Entry("lockfile").IsLocked());
    // Entries that go away release their locks.
    readerA = FileEntry();
    readerB = FileEntry();
    EXPECT_FALSE(Entry("lockfile").IsLocked());

    LogCapture capture;
    EXPECT_FALSE(Local().Lock(first, static_cast<FileLockOperation>(5)));
    EXPECT_TRUE(capture.Contains("Invalid lock operation 5"));
}

TEST_F(LocalFileSystemTest, LockedEntryHandsItsFileToAnAccessor)
{
    FileEntry entry = Entry("locked");
    FileAccessor accessor;
    ASSERT_TRUE(FileEntry::LockEntry(entry, kFileLockExclusive, &accessor));
    EXPECT_EQ(nullptr, entry.GetHandlerData());
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Write(4, "data", &count));
    EXPECT_TRUE(Entry("locked").IsLocked());
    EXPECT_TRUE(accessor.Close());
    EXPECT_FALSE(Entry("locked").IsLocked());
    EXPECT_EQ("data", ReadFile("locked"));
}

TEST_F(LocalFileSystemTest, IsLockedRules)
{
    MakeFolder("empty");
    MakeFolder("dir");
    MakeFolder("dir/sub");
    WriteFile("dir/sub/inner", "y");
    ASSERT_EQ(0, symlink(PathOf("dir").c_str(), PathOf("dir/sub/loop").c_str()));
    WriteFile("file", "x");

    EXPECT_FALSE(Entry("empty").IsLocked());
    EXPECT_FALSE(Entry("missing").IsLocked());
    EXPECT_FALSE(Entry("file").IsLocked());
    EXPECT_FALSE(Entry("dir").IsLocked()); // the link cycle inside is not walked

    const int holder = open(PathOf("dir/sub/inner").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
    EXPECT_TRUE(Entry("dir/sub/inner").IsLocked());
    EXPECT_TRUE(Entry("dir").IsLocked());
    close(holder);
    EXPECT_FALSE(Entry("dir").IsLocked());

    // A file that cannot be opened counts as locked.
    ASSERT_EQ(0, chmod(PathOf("file").c_str(), 0));
    const std::string file = PathOf("file");
    EXPECT_TRUE(RunWithoutPrivileges([&] { return FileEntry(file.c_str()).IsLocked(); }));
}

TEST_F(LocalFileSystemTest, CopyCopiesBytesAndPermissions)
{
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += static_cast<char>('a' + i % 26);
    WriteFile("source", content);
    ASSERT_EQ(0, chmod(PathOf("source").c_str(), 0640));
    FileEntry source = Entry("source");
    FileEntry target = Entry("target");
    ASSERT_TRUE(Local().Copy(source, target));
    EXPECT_EQ(content, ReadFile("target"));
    struct stat info;
    ASSERT_EQ(0, stat(PathOf("target").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 07777);

    WriteFile("empty", "");
    FileEntry empty = Entry("empty");
    FileEntry emptyCopy = Entry("emptycopy");
    EXPECT_TRUE(Local().Copy(empty, emptyCopy));
    EXPECT_EQ("", ReadFile("emptycopy"));

    FileEntry missing = Entry("missing");
    EXPECT_FALSE(Local().Copy(missing, target));
    EXPECT_EQ(kFileSystemErrorNotFound, missing.GetError());
    EXPECT_EQ(content, ReadFile("target"));
}

TEST_F(LocalFileSystemTest, CopyOntoItselfIsRefused)
{
    WriteFile("same", "content");
    ASSERT_EQ(0, symlink(PathOf("same").c_str(), PathOf("alias").c_str()));
    FileEntry source = Entry("same");
    FileEntry target = Entry("alias");
    LogCapture capture;
    EXPECT_FALSE(Local().Copy(source, target));
    EXPECT_TRUE(capture.Contains("onto itself")) << capture.Text();
    EXPECT_EQ("content", ReadFile("same"));
}

TEST_F(LocalFileSystemTest, MoveRenames)
{
    WriteFile("from", "moved");
    FileEntry source = Entry("from");
    FileEntry target = Entry("to");
    EXPECT_TRUE(Local().Move(source, target));
    EXPECT_EQ(kFileSystemErrorNone, source.GetError());
    EXPECT_FALSE(PathExists("from"));
    EXPECT_EQ("moved", ReadFile("to"));
    EXPECT_FALSE(Local().Move(source, target));
    EXPECT_EQ(kFileSystemErrorNotFound, source.GetError());
}

TEST_F(LocalFileSystemTest, AttributesTimesAndLocations)
{
    WriteFile("file", "12345");
    FileEntry file = Entry("file");
    EXPECT_FALSE(Local().IsReadOnly(file));
    EXPECT_TRUE(Local().SetReadOnly(file, true));
    EXPECT_TRUE(Local().IsReadOnly(file));
    EXPECT_TRUE(Local().SetReadOnly(file, false));
    EXPECT_FALSE(Local().IsReadOnly(file));
    EXPECT_FALSE(Local().QueryAttribute(file));
    EXPECT_FALSE(Local().IsSymLink(file));

    int64_t ticks = 0;
    SecondsSinceEpochToTicks(1000000000, ticks);
    EXPECT_TRUE(Local().SetLastModified(file, ticks));
    EXPECT_EQ(ticks, Local().GetLastModified(file));
    EXPECT_TRUE(Local().Touch(file));
    EXPECT_GT(Local().GetLastModified(file), ticks);
    FileEntry missing = Entry("missing");
    EXPECT_EQ(0, Local().GetLastModified(missing));
    EXPECT_FALSE(Local().Touch(missing));
    EXPECT_EQ(kFileSystemErrorNotFound, missing.GetError());

    core::string where;
    uint64_t offset = 9;
    uint64_t size = 0;
    EXPECT_TRUE(file.GetFileLocation(where, offset, size));
    EXPECT_EQ(PathOf("file"), where.c_str());
    EXPECT_EQ(0u, offset);
    EXPECT_EQ(5u, size);
    EXPECT_FALSE(missing.GetFileLocation(where, offset, size));

    EXPECT_TRUE(Local().IsAvailable(file, 0));
    EXPECT_FALSE(Local().IsAvailable(file, 1));
    EXPECT_TRUE(Local().SetLength(file, 2));
    EXPECT_EQ("12", ReadFile("file"));
    EXPECT_TRUE(Local().SetAttributes(file, 0, 0));
}

TEST_F(LocalFileSystemTest, RealPathResolvesLinks)
{
    MakeFolder("real");
    ASSERT_EQ(0, symlink(PathOf("real").c_str(), PathOf("link").c_str()));
    FileEntry link((PathOf("link") + "/../link/.").c_str());
    FileEntry resolved;
    ASSERT_TRUE(Local().GetRealPath(link, resolved));
    char expected[PATH_MAX];
    ASSERT_NE(nullptr, realpath(PathOf("real").c_str(), expected));
    EXPECT_STREQ(expected, resolved.GetPath());
    EXPECT_NE(nullptr, resolved.GetHandler());
    FileEntry plainLink = Entry("link");
    EXPECT_TRUE(Local().IsSymLink(plainLink));
    FileEntry missing = Entry("missing");
    EXPECT_FALSE(Local().GetRealPath(missing, resolved));
    EXPECT_EQ(kFileSystemErrorNotFound, missing.GetError());
}
