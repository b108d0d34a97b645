// The archive file system over archives written by DataBuilder.
#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// Sorted, so the expectations don't depend on the order in which entries are enumerated.
// Directories get a trailing slash to tell them from files; in the sort "Folder/Sub/" comes before
// "Folder/a.txt", because capitals sort before small letters.
std::vector<std::string> Listed(const FileSystemEntryList& list)
{
    std::vector<std::string> paths;
    for (const FileSystemEntry& entry : list)
        paths.push_back(std::string(entry.path) + (entry.isDirectory ? "/" : ""));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Failures come back as marker texts instead of assertions, so a test compares one string and a
// mismatch shows what went wrong.
std::string ReadWhole(FileSystemHandler& handler, const std::string& path)
{
    FileEntry entry(path.c_str(), &handler);
    FileAccessor file;
    if (!file.Open(entry, kFileOpenRead))
        return "<missing>";
    std::string text(file.Size(), '\0');
    uint64_t count = 0;
    // An empty file skips the read and gives "", which stays distinct from "<missing>". A read
    // that succeeds with fewer bytes than the file's size counts as a failure.
    if (!text.empty() && (!file.Read(text.size(), text.data(), &count) || count != text.size()))
        return "<short>";
    return text;
}

// The first bytes of the file through the manager's worker (worker true) or its synchronous
// path; "<failed>" when the read fails.
std::string ReadThroughManager(AsyncReadManagerThreaded& manager, const std::string& path, size_t size, bool worker)
{
    // The command writes straight into this string, so it has to stay alive and keep its size
    // until the read has completed.
    std::string bytes(size, '\0');
    AsyncReadCommand command;
    command.path = core::string(path.c_str());
    command.buffer = bytes.data();
    command.size = size;
    if (worker)
    {
        PlatformSemaphore done;
        done.Create();
        // The callback is a lambda without captures, so the semaphore reaches it through userData.
        command.userData = &done;
        command.callback = [](AsyncReadCommand& read, AsyncReadCommand::Status status) {
            // The status has to be stored before the signal. Once signalled, the waiting thread
            // goes on and reads it from the command.
            read.SetStatus(status);
            static_cast<PlatformSemaphore*>(read.userData)->Signal();
        };
        manager.Request(command);
        // The wait is limited, so a completion that doesn't arrive shows up as "<hung>" in a
        // comparison instead of blocking the test run.
        if (!done.WaitForSignal(10000))
            return "<hung>";
    }
    else
        manager.RequestSync(command);
    return command.GetStatus() == AsyncReadCommand::kStatusDone ? bytes : "<failed>";
}

// Takes the characters without a terminating zero, so "managers" makes a file of 8 bytes.
ArchiveInputFile TextFile(const std::string& path, const std::string& text)
{
    ArchiveInputFile file;
    file.path = path;
    file.bytes.assign(text.begin(), text.end());
    return file;
}
} // namespace

class ArchiveFileSystemTest : public ArchiveTest
{
protected:
    // The names probe the path handling. "Folder-e" and "FolderX" begin like "Folder" but are not
    // inside it, and "-" sorts before "/", so "Folder-e" falls between the folder and its children
    // in a sorted list. "Loose/x" has no node for its folder, and "b.tmp" is there for the temp
    // file filter.
    std::string WriteSample(const std::string& name, const std::string& managersText = "managers")
    {
        return WriteArchive(name,
                            {TextFile("globalgamemanagers", managersText), SampleFolder("Folder"),
                             TextFile("Folder/a.txt", "a"), TextFile("Folder/b.tmp", "b"), SampleFolder("Folder/Sub"),
                             TextFile("Folder/Sub/c.bin", "c"), TextFile("Folder-e", "e"), SampleFolder("FolderX"),
                             TextFile("FolderX/d", "d"), TextFile("Loose/x", "x")},
                            ArchiveWriteOptions());
    }
};

TEST_F(ArchiveFileSystemTest, NodesAreFoundUnderTheMountFolderAndBareWithTheirCase)
{
    // The mount folder is given with a trailing slash and reported without one.
    ArchiveFileSystem fileSystem(kMemFile, (m_Root + "/").c_str());
    EXPECT_EQ(m_Root, fileSystem.GetMountFolder().c_str());
    ASSERT_TRUE(fileSystem.MountArchive(WriteSample("data.tevra3d").c_str(), nullptr));
    EXPECT_TRUE(FileEntry((m_Root + "/globalgamemanagers").c_str(), &fileSystem).Exists());
    // Each node can be found under two names, its full path and its bare path in the archive.
    EXPECT_TRUE(FileEntry("globalgamemanagers", &fileSystem).Exists());
    // Lookups are case sensitive, so a name that differs just in its capitals is not found.
    EXPECT_FALSE(FileEntry((m_Root + "/GlobalGameManagers").c_str(), &fileSystem).Exists());
    EXPECT_EQ("managers", ReadWhole(fileSystem, m_Root + "/globalgamemanagers"));
    EXPECT_EQ(8u, FileEntry("globalgamemanagers", &fileSystem).Size());
    // A missing file reports size 0, the same as an empty one. Use Exists() to tell them apart.
    EXPECT_EQ(0u, FileEntry("nothing", &fileSystem).Size());
    EXPECT_TRUE(FileEntry((m_Root + "/Folder").c_str(), &fileSystem).IsDirectory());
    EXPECT_FALSE(FileEntry((m_Root + "/Folder/a.txt").c_str(), &fileSystem).IsDirectory());
    EXPECT_STREQ("Archive", fileSystem.GetName());

    core::string parent;
    FileEntry inFolder((m_Root + "/Folder/a.txt").c_str(), &fileSystem);
    EXPECT_TRUE(fileSystem.GetParentDirectory(inFolder, parent));
    EXPECT_EQ(m_Root + "/Folder", parent.c_str());
    FileEntry loose((m_Root + "/Loose/x").c_str(), &fileSystem);
    // The parent has to be a node itself. The archive lists "Loose/x" but no "Loose", so there is
    // no parent to return, even though the path has one.
    EXPECT_FALSE(fileSystem.GetParentDirectory(loose, parent));
}

TEST_F(ArchiveFileSystemTest, MountingTwiceFailsAndALaterArchiveTakesOverKeys)
{
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    const std::string first = WriteSample("first.tevra3d", "first");
    ASSERT_TRUE(fileSystem.MountArchive(first.c_str(), nullptr));
    LogCapture capture;
    EXPECT_FALSE(fileSystem.MountArchive(first.c_str(), nullptr));
    // Mounting an archive again is refused quietly: it returns false and logs nothing.
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ("first", ReadWhole(fileSystem, m_Root + "/globalgamemanagers"));
    ASSERT_TRUE(fileSystem.MountArchive(WriteSample("second.tevra3d", "second").c_str(), nullptr));
    // Both archives have the same keys, and the one mounted last wins. The first stays mounted all
    // the same, as the count of 2 shows.
    EXPECT_EQ("second", ReadWhole(fileSystem, m_Root + "/globalgamemanagers"));
    EXPECT_EQ(2u, fileSystem.GetArchives().size());

    // A prefix puts an archive's files under it.
    ASSERT_TRUE(fileSystem.MountArchive(WriteSample("third.tevra3d", "third").c_str(), "Third/"));
    EXPECT_EQ("third", ReadWhole(fileSystem, m_Root + "/Third/globalgamemanagers"));
}

TEST_F(ArchiveFileSystemTest, AnArchiveThatCannotBeReadIsNotMounted)
{
    WriteFile("broken.tevra3d", "TevraFS\0junk");
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    LogCapture capture;
    EXPECT_FALSE(fileSystem.MountArchive(PathOf("broken.tevra3d").c_str(), nullptr));
    EXPECT_TRUE(capture.Contains("Unable to read header from archive file: " + PathOf("broken.tevra3d")))
        << capture.Text();
    // A file that can't be opened and one whose header can't be read give different log texts, and
    // neither leaves an entry in the list of archives.
    EXPECT_FALSE(fileSystem.MountArchive(PathOf("missing.tevra3d").c_str(), nullptr));
    EXPECT_TRUE(capture.Contains("Unable to open archive file: " + PathOf("missing.tevra3d"))) << capture.Text();
    EXPECT_TRUE(fileSystem.GetArchives().empty());
}

TEST_F(ArchiveFileSystemTest, SeekingReadingAndWritingAnArchiveFile)
{
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    ASSERT_TRUE(fileSystem.MountArchive(WriteSample("data.tevra3d", "0123456789").c_str(), nullptr));
    FileEntry entry((m_Root + "/globalgamemanagers").c_str(), &fileSystem);
    FileAccessor writer;
    // Archive files are read-only, so opening one for writing fails right away and not at the
    // first write.
    EXPECT_FALSE(writer.Open(entry, kFileOpenWrite));

    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenRead));
    // The file has 10 bytes, so positions 0 to 9 can be reached by seeking. The end itself is
    // refused.
    EXPECT_FALSE(file.Seek(10, kFileOriginBegin));
    EXPECT_FALSE(file.Seek(-1, kFileOriginBegin));
    // An offset from the end counts backwards: 1 gives position 10 - 1 = 9, the last byte.
    ASSERT_TRUE(file.Seek(1, kFileOriginEnd));
    EXPECT_EQ(9u, file.Position());
    char text[16] = {};
    uint64_t count = 0;
    // Five bytes are asked for but one is left, so the read succeeds with a count of 1.
    ASSERT_TRUE(file.Read(5, text, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ('9', text[0]);
    // ReadAt allows an offset equal to the size and returns 0 bytes; one further is an error. This
    // differs from Seek, which refuses 10, and from the archive reader's ReadRange, which fails at
    // the end of its data.
    ASSERT_TRUE(file.ReadAt(10, 4, text, &count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(file.ReadAt(11, 4, text, &count));
    EXPECT_EQ(0u, count);
    ASSERT_TRUE(file.Seek(2, kFileOriginBegin));
    // Position 2 moved on by 3 is 5, so the next three characters are "567".
    ASSERT_TRUE(file.Seek(3, kFileOriginCurrent));
    ASSERT_TRUE(file.Read(3, text, &count));
    EXPECT_EQ("567", std::string(text, 3));
    EXPECT_FALSE(file.Write(1, "x", &count));
    EXPECT_FALSE(file.SetLength(1));
    EXPECT_TRUE(file.Close());

    // Nothing changes an archive.
    EXPECT_FALSE(entry.Delete(false));
    EXPECT_FALSE(entry.CreateAsFile());
    EXPECT_FALSE(FileEntry((m_Root + "/NewFolder").c_str(), &fileSystem).CreateDirectory());
}

TEST_F(ArchiveFileSystemTest, EnumeratingListsDirectChildrenOrTheWholeTree)
{
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    ASSERT_TRUE(fileSystem.MountArchive(WriteSample("data.tevra3d").c_str(), nullptr));
    FileEntry folder((m_Root + "/Folder").c_str(), &fileSystem);
    FileSystemEntryList list(kMemTempAlloc);
    uint64_t total = 0;
    // Without recursion "Sub" is listed but its contents are not. "Folder-e" and "FolderX/d" must
    // not appear, although they begin with the same letters.
    ASSERT_TRUE(fileSystem.Enumerate(folder, list, false, total, 0));
    EXPECT_EQ((std::vector<std::string>{m_Root + "/Folder/Sub/", m_Root + "/Folder/a.txt", m_Root + "/Folder/b.tmp"}),
              Listed(list));
    list.clear();
    // Recursion adds "Sub/c.bin", and the flag drops "b.tmp".
    ASSERT_TRUE(fileSystem.Enumerate(folder, list, true, total, kEnumerateSkipTempFiles));
    EXPECT_EQ(
        (std::vector<std::string>{m_Root + "/Folder/Sub/", m_Root + "/Folder/Sub/c.bin", m_Root + "/Folder/a.txt"}),
        Listed(list));
    list.clear();
    // This flag drops files but keeps folders, so "Sub" is all that remains of the tree.
    ASSERT_TRUE(fileSystem.Enumerate(folder, list, true, total, kEnumerateSkipVisibleFiles));
    EXPECT_EQ((std::vector<std::string>{m_Root + "/Folder/Sub/"}), Listed(list));

    // Bare keys list bare paths; a folder the archive does not list as a node is not there.
    list.clear();
    FileEntry bare("FolderX", &fileSystem);
    ASSERT_TRUE(fileSystem.Enumerate(bare, list, false, total, 0));
    EXPECT_EQ((std::vector<std::string>{"FolderX/d"}), Listed(list));
    FileEntry loose((m_Root + "/Loose").c_str(), &fileSystem);
    // "Loose" exists just as a part of "Loose/x", so enumerating it fails instead of giving an
    // empty list.
    EXPECT_FALSE(fileSystem.Enumerate(loose, list, true, total, 0));
}

TEST_F(ArchiveFileSystemTest, OnlyPathsInsideItsFoldersAreClaimed)
{
    // No mount folder: the archive's own folder is the only one, and an empty folder claims nothing.
    ArchiveFileSystem fileSystem(kMemFile, "");
    // With no mount folder and no archive yet, there is no folder a path could lie in.
    EXPECT_FALSE(fileSystem.CanHandle("/anything"));
    ASSERT_TRUE(fileSystem.MountArchive(WriteSample("data.tevra3d").c_str(), nullptr));
    EXPECT_TRUE(fileSystem.CanHandle((m_Root + "/globalgamemanagers").c_str()));
    EXPECT_TRUE(fileSystem.CanHandle(m_Root.c_str()));
    // The folder has to match up to a separator. Comparing just the leading characters would
    // wrongly claim this neighbour, whose name is the folder's with an "X" added.
    EXPECT_FALSE(fileSystem.CanHandle((m_Root + "X/globalgamemanagers").c_str()));
    EXPECT_FALSE(fileSystem.CanHandle("/elsewhere/globalgamemanagers"));
    EXPECT_TRUE(FileEntry((m_Root + "/globalgamemanagers").c_str(), &fileSystem).Exists());
    // A folder that already ends in a slash gets no second one when it is joined with a relative
    // path.
    EXPECT_STREQ("data/x", ArchiveFileSystem(kMemFile, "data/").ToAbsolutePath("x").c_str());
}

TEST_F(ArchiveFileSystemTest, OpeningFailsWhenTheArchiveFileIsGone)
{
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    const std::string path = WriteSample("data.tevra3d");
    ASSERT_TRUE(fileSystem.MountArchive(path.c_str(), nullptr));
    // On POSIX a file that is already open can still be read after unlink. The open below fails,
    // so a mounted archive doesn't keep its file open: it opens it again when one of its files is
    // opened.
    ASSERT_EQ(0, unlink(path.c_str()));
    LogCapture capture;
    FileAccessor file;
    EXPECT_FALSE(file.Open(FileEntry((m_Root + "/globalgamemanagers").c_str(), &fileSystem), kFileOpenRead));
    EXPECT_TRUE(capture.Contains("Unable to open archive file: " + path)) << capture.Text();
}

TEST_F(ArchiveFileSystemTest, StoredFilesHaveALocationInTheArchiveFile)
{
    ArchiveWriteOptions stored;
    stored.blockCompression = kCompressionNone;
    stored.blockSize = 1000;
    const ArchiveInputFile big = SampleFile("big", 5000, 3);
    // The 5-byte file in front puts "big" at data offset 5, so it starts inside block 0 and runs
    // to 5004, in block 5. One offset and size can still describe it, because stored blocks follow
    // each other in the file without gaps.
    const std::string path = WriteArchive("stored.tevra3d", {TextFile("first", "12345"), big}, stored);
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    ASSERT_TRUE(fileSystem.MountArchive(path.c_str(), nullptr));
    FileEntry entry((m_Root + "/big").c_str(), &fileSystem);
    core::string physical;
    uint64_t offset = 0;
    uint64_t size = 0;
    ASSERT_TRUE(entry.GetFileLocation(physical, offset, size));
    EXPECT_EQ(path, physical.c_str());
    EXPECT_EQ(5000u, size);
    const std::string archive = ReadFile("stored.tevra3d");
    // The offset counts from the start of the archive file itself, so the bytes found there have
    // to be those of "big".
    EXPECT_TRUE(std::equal(big.bytes.begin(), big.bytes.end(), archive.begin() + offset));

    const std::string packed = WriteArchive("packed.tevra3d", {big}, ArchiveWriteOptions());
    ArchiveFileSystem packedSystem(kMemFile, m_Root.c_str());
    ASSERT_TRUE(packedSystem.MountArchive(packed.c_str(), nullptr));
    // With the default options the data is packed, so no range of the archive file holds the
    // file's bytes as they are, and no location is given.
    EXPECT_FALSE(FileEntry((m_Root + "/big").c_str(), &packedSystem).GetFileLocation(physical, offset, size));
}

TEST_F(ArchiveFileSystemTest, PlayerDataArchiveIsSearchedBeforeLocalFiles)
{
    WriteSample("data.tevra3d", "from the archive");
    WriteFile("local.txt", "local");
    // The same name exists in the archive and on disk with different texts, so the text that comes
    // back shows which was searched first. "local.txt" exists just on disk and shows that the
    // search goes on past the archive.
    WriteFile("globalgamemanagers", "local copy");
    VirtualFileSystem fileSystem(kMemFile);
    ASSERT_TRUE(fileSystem.InstallPlayerDataArchive(m_Root.c_str(), PathOf("data.tevra3d").c_str()));
    FileSystemHandler* root = fileSystem.GetRootHandler();
    EXPECT_STREQ("Archive", fileSystem.GetArchiveHandler()->GetName());
    EXPECT_EQ("from the archive", ReadWhole(*root, PathOf("globalgamemanagers")));
    EXPECT_EQ("local", ReadWhole(*root, PathOf("local.txt")));
}

// A game may unmount an archive and destroy it right after reading from it. The read manager's
// caches keep the files they read open; the unmount closes those of the archive, so that neither
// reading the same path again nor evicting the cached file later reaches the destroyed handler.
TEST_F(ArchiveFileSystemTest, UnmountingClosesTheArchiveFilesTheReadManagerKeptOpen)
{
    const std::string archive = WriteSample("data.tevra3d");
    // Exactly as many loose files as the cache has places, so reading all of them later pushes out
    // whatever was there before.
    for (int i = 0; i < OpenFileCache::kCacheSize; ++i)
        WriteFile("loose" + std::to_string(i), "loose");
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());

    const std::string inArchive = PathOf("Data/globalgamemanagers");
    // Created on the heap so that the test can destroy it while the read manager is still running.
    ArchiveFileSystem* fileSystem = TEVRA_NEW(ArchiveFileSystem, kMemFile)(kMemFile, PathOf("Data").c_str());
    ASSERT_TRUE(fileSystem->MountArchive(archive.c_str(), nullptr));
    // The read manager gets just a path and finds the handler through the global file system, so
    // the archive has to be mounted there and not in a local one.
    ASSERT_TRUE(GetVirtualFileSystem().MountHandler(fileSystem));
    // One read through the worker and one through the synchronous path, so that both have had the
    // archive's file open before it is unmounted.
    EXPECT_EQ("managers", ReadThroughManager(manager, inArchive, 8, true));
    EXPECT_EQ("managers", ReadThroughManager(manager, inArchive, 8, false));
    // This has to come before the delete: unmounting is what closes the cached files that still
    // refer to this handler.
    EXPECT_TRUE(GetVirtualFileSystem().UnmountHandler(fileSystem));
    TEVRA_DELETE(fileSystem, kMemFile);

    LogCapture capture;
    // No loose copy exists: without the archive the path names nothing, also for the cache that
    // read it last.
    EXPECT_EQ("<failed>", ReadThroughManager(manager, inArchive, 8, false));
    EXPECT_TRUE(capture.Contains("Could not open file " + inArchive));
    // As many other files as the worker's cache holds: the least recently used, the archive's,
    // would be closed to make room.
    for (int i = 0; i < OpenFileCache::kCacheSize; ++i)
        EXPECT_EQ("loose", ReadThroughManager(manager, PathOf("loose" + std::to_string(i)), 5, true));
    // The worker's path is asked again as well, after its cache has been filled with other files.
    // It has to fail like the synchronous one instead of serving the file from a cached entry.
    EXPECT_EQ("<failed>", ReadThroughManager(manager, inArchive, 8, true));
    manager.Stop();
}
