/*
 * Exercises the mounted memory file system through the public path, entry and accessor calls,
 * covering routing, sharing rules, copying, moving, deleting, listing and use from several
 * threads. Each test gets its own fixture, whose mount routes "mem:/" paths to the handler and
 * empties the tree again when the test ends. Tests build a small tree with the static helpers, act
 * on it, then compare contents, listings or node states. Node state matters throughout: it follows
 * the open files, and decides which opens, copies and moves are refused.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemFile.h"
#include "Runtime/VirtualFileSystem/Tests/MemoryFileSystemTestMount.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// googletest builds a new fixture object for each test, so m_Mount is constructed and destroyed
// around every test body. Accessors local to a test are gone before the mount's destructor deletes
// the remaining files.
class MemoryFileSystemTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works on paths that are
    // not routed.
    void SetUp() override { ASSERT_TRUE(m_Mount.IsMounted()); }

    static bool Write(const char* path, const std::string& content)
    {
        return MountedMemoryFileSystem::WriteFile(path, content);
    }
    static std::string Read(const char* path) { return MountedMemoryFileSystem::ReadFile(path); }
    static bool Exists(const char* path) { return FileEntry(path).Exists(); }
    // Calls the source's handler directly, so the result is the handler's own answer. The target
    // does not have to exist.
    static bool Copy(const char* from, const char* to)
    {
        FileEntry source(from), target(to);
        return source.GetHandler()->Copy(source, target);
    }
    static bool Move(const char* from, const char* to)
    {
        FileEntry source(from), target(to);
        return source.GetHandler()->Move(source, target);
    }
    MemoryFileSystem::NodeState State(const char* path) { return m_Mount.Handler().GetNodeState(path); }

    // The listed paths of a folder, sorted; folders end in '/'.
    static std::vector<std::string> List(const char* path, bool recursive = false, uint32_t flags = 0)
    {
        // The '/' is added before sorting, so it takes part in the order. Sorting is by byte
        // value: '-' comes before '.', then '/', capitals and small letters, and expected lists
        // must be written in that order.
        FileSystemEntryList list(kMemTempAlloc);
        EXPECT_TRUE(GetVirtualFileSystem().Enumerate(path, list, recursive, flags)) << path;
        std::vector<std::string> names;
        for (const FileSystemEntry& item : list)
            names.push_back(std::string(item.path) + (item.isDirectory ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reaches through an open accessor to its block store, so a test can ask which blocks are
    // allocated. Gives null when the file is not open or its data is of another kind. The pointer
    // is borrowed, so the file should stay open while it is used.
    static MultiBlocksMemoryFileData* BlocksOf(FileAccessor& file)
    {
        MemoryFile* open = static_cast<MemoryFile*>(file.GetEntry().GetHandlerData());
        return open != nullptr ? dynamic_cast<MultiBlocksMemoryFileData*>(open->GetData()) : nullptr;
    }

    MountedMemoryFileSystem m_Mount;
};

// Lets a list be written as Names({...}) inside EXPECT_EQ; the parentheses keep the commas from
// being taken as separate macro arguments.
typedef std::vector<std::string> Names;
} // namespace

TEST_F(MemoryFileSystemTest, RoutesMemoryPathsOnlyWhileMounted)
{
    EXPECT_EQ(&m_Mount.Handler(), GetVirtualFileSystem().FindHandler("mem:/level0"));
    EXPECT_STREQ("Memory", m_Mount.Handler().GetName());
    EXPECT_EQ("mem:", std::string(m_Mount.Handler().GetPrefix().c_str()));
    EXPECT_TRUE(GetVirtualFileSystem().IsAbsolutePath("mem:/a"));
    EXPECT_EQ("mem:/a", std::string(GetVirtualFileSystem().ToAbsolutePath("mem:/a").c_str()));
    // A relative path gains the "mem:/" start, while a path that already has it comes back
    // unchanged instead of getting it twice.
    EXPECT_EQ("mem:/a/b", std::string(m_Mount.Handler().ToAbsolutePath("a/b").c_str()));
    EXPECT_EQ("mem:/a", std::string(m_Mount.Handler().ToAbsolutePath("mem:/a").c_str()));
    // CanHandle() accepts the prefix anywhere in the path, but IsAbsolutePath() wants it at the
    // start, so the two answers differ for this path.
    EXPECT_TRUE(m_Mount.Handler().CanHandle("archive/mem:/x"));
    EXPECT_FALSE(m_Mount.Handler().IsAbsolutePath("archive/mem:/x"));
    EXPECT_FALSE(m_Mount.Handler().CanHandle("/tmp/x"));
}

TEST_F(MemoryFileSystemTest, OpenWriteReadSeekAndDeleteThroughTheFileSystem)
{
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open("mem:/Data/level0", kFileOpenWrite));
        EXPECT_EQ(&m_Mount.Handler(), file.GetEntry().GetHandler());
        uint64_t count = 0;
        EXPECT_TRUE(file.Write(11, "hello world", &count));
        EXPECT_EQ(11u, count);
        EXPECT_EQ(11u, file.Position());
        // Seeking back to 5 and writing one byte replaces the space, so the file becomes
        // "hello_world" and keeps its 11 bytes.
        EXPECT_TRUE(file.Seek(5, kFileOriginBegin));
        EXPECT_TRUE(file.Write(1, "_", &count));
        // The node counts as open for writing until Close(), and the entry reports itself as
        // locked for the same time.
        EXPECT_EQ(MemoryFileSystem::kNodeOpenForWrite, State("mem:/Data/level0"));
        EXPECT_TRUE(FileEntry("mem:/Data/level0").IsLocked());
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/Data/level0"));
    EXPECT_FALSE(FileEntry("mem:/Data/level0").IsLocked());
    EXPECT_TRUE(Exists("mem:/Data/level0"));
    EXPECT_FALSE(FileEntry("mem:/Data/level0").IsDirectory());
    EXPECT_EQ(11u, FileEntry("mem:/Data/level0").Size());

    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/Data/level0", kFileOpenRead));
    char buffer[16] = {};
    uint64_t count = 0;
    EXPECT_TRUE(file.Read(5, buffer, &count));
    // Read() adds no terminator, so the string is built from the returned count.
    EXPECT_EQ("hello", std::string(buffer, count));
    // The read left the position at 5, so one step forward skips the '_' and lands on the 'w' at
    // 6.
    EXPECT_TRUE(file.Seek(1, kFileOriginCurrent));
    // Asks for 16 bytes with only 5 left. A short read at the end still succeeds, and the count
    // tells how much arrived.
    EXPECT_TRUE(file.Read(16, buffer, &count));
    EXPECT_EQ("world", std::string(buffer, count));
    // 11 - 5 gives position 6, the same 'w' as before.
    EXPECT_TRUE(file.Seek(5, kFileOriginEnd)); // counts back from the end
    EXPECT_TRUE(file.Read(16, buffer, &count));
    EXPECT_EQ("world", std::string(buffer, count));
    EXPECT_TRUE(file.ReadAt(0, 6, buffer, &count));
    EXPECT_EQ("hello_", std::string(buffer, count));
    EXPECT_FALSE(file.Write(1, "x", &count)); // opened for reading
    EXPECT_EQ(0u, count);
    EXPECT_EQ(MemoryFileSystem::kNodeOpenForRead, State("mem:/Data/level0"));

    // Deleting the node leaves the open file readable.
    EXPECT_TRUE(FileEntry("mem:/Data/level0").Delete(false));
    EXPECT_FALSE(Exists("mem:/Data/level0"));
    EXPECT_TRUE(file.ReadAt(0, 5, buffer, &count));
    EXPECT_EQ("hello", std::string(buffer, count));
    EXPECT_TRUE(file.Close());

    FileAccessor missing;
    EXPECT_FALSE(missing.Open("mem:/Data/level0", kFileOpenRead));
    // The node is already gone, so deleting it a second time must fail.
    EXPECT_FALSE(FileEntry("mem:/Data/level0").Delete(false));
}

TEST_F(MemoryFileSystemTest, PathsDifferingInLetterCaseNameOneFileListedAsCreated)
{
    ASSERT_TRUE(FileEntry("mem:/Levels").CreateDirectory());
    ASSERT_TRUE(Write("mem:/Levels/Level0.Bytes", "abc"));
    EXPECT_EQ("abc", Read("mem:/levels/LEVEL0.bytes"));
    // The doubled slash, the trailing slash and the capitals all reduce to the same node.
    EXPECT_TRUE(Exists("mem://LEVELS/level0.bytes/"));
    // Lookup ignores letter case, but the listing shows the spelling used at creation, not the one
    // used to ask.
    EXPECT_EQ(Names({"mem:/Levels/Level0.Bytes"}), List("mem:/levels"));
    // A path without the prefix lists without it.
    FileEntry bare("levels", &m_Mount.Handler());
    FileSystemEntryList list(kMemTempAlloc);
    uint64_t total = 0;
    // Goes straight to the handler, since a path without "mem:" gives the file system no prefix to
    // route by.
    ASSERT_TRUE(m_Mount.Handler().Enumerate(bare, list, false, total, 0));
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("Levels/Level0.Bytes", list[0].path);
}

TEST_F(MemoryFileSystemTest, OneWriterAtATimeAndNoReadersWhileItWrites)
{
    ASSERT_TRUE(Write("mem:/shared", "data"));
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/shared", kFileOpenReadWrite));
    FileAccessor second, reader;
    // An open writer shuts out every further open, whether for writing, appending or reading.
    EXPECT_FALSE(second.Open("mem:/shared", kFileOpenReadWrite));
    EXPECT_FALSE(second.Open("mem:/shared", kFileOpenAppend));
    EXPECT_FALSE(reader.Open("mem:/shared", kFileOpenRead));
    EXPECT_TRUE(writer.Close());

    // From here the order is turned round: readers come first and a writer joins them. Only an
    // open writer keeps others out; open readers do not.
    EXPECT_TRUE(reader.Open("mem:/shared", kFileOpenRead));
    FileAccessor otherReader;
    EXPECT_TRUE(otherReader.Open("mem:/shared", kFileOpenRead));
    // A writer is not refused by readers, and they see what it writes.
    ASSERT_TRUE(second.Open("mem:/shared", kFileOpenReadWrite));
    uint64_t count = 0;
    EXPECT_TRUE(second.WriteAt(0, 4, "DATA", &count));
    char buffer[4];
    EXPECT_TRUE(reader.ReadAt(0, 4, buffer, &count));
    EXPECT_EQ("DATA", std::string(buffer, 4));
    // With readers and a writer open together, the state reports the writer.
    EXPECT_EQ(MemoryFileSystem::kNodeOpenForWrite, State("mem:/shared"));
    EXPECT_TRUE(second.Close());
    // Once the writer is gone, readers are welcome again even though others are still open.
    EXPECT_EQ(MemoryFileSystem::kNodeOpenForRead, State("mem:/shared"));
    FileAccessor lateReader;
    EXPECT_TRUE(lateReader.Open("mem:/shared", kFileOpenRead));
    // The state falls back to closed only when the last of the three readers is gone, so they must
    // all be closed before the final check.
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(otherReader.Close());
    EXPECT_TRUE(lateReader.Close());
    EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/shared"));
}

TEST_F(MemoryFileSystemTest, OpenModesTruncateKeepOrAppend)
{
    struct Case
    {
        FileOpenMode mode;
        uint64_t position;
        const char* after;
    };
    // Plain write mode empties the file first, so only "XY" remains. Read-write keeps the bytes
    // and starts at 0, replacing "ab". Append keeps them and starts at the old end, 6.
    const Case cases[] = {
        {kFileOpenWrite, 0, "XY"},
        {kFileOpenReadWrite, 0, "XYcdef"},
        {kFileOpenAppend, 6, "abcdefXY"},
    };
    for (const Case& test : cases)
    {
        // Restores the same 6 bytes for each mode, since the case before has changed the file.
        ASSERT_TRUE(Write("mem:/modes", "abcdef"));
        FileAccessor file;
        ASSERT_TRUE(file.Open("mem:/modes", test.mode)) << test.mode;
        EXPECT_EQ(test.position, file.Position()) << test.mode;
        uint64_t count = 0;
        EXPECT_TRUE(file.Write(2, "XY", &count));
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(test.after, Read("mem:/modes")) << test.mode;
    }
    // Writing modes create a missing file; reading does not.
    FileAccessor file;
    EXPECT_FALSE(file.Open("mem:/new", kFileOpenRead));
    EXPECT_FALSE(Exists("mem:/new"));
    EXPECT_TRUE(file.Open("mem:/new", kFileOpenAppend));
    EXPECT_TRUE(Exists("mem:/new"));
    // Append starts at the end of the data, which is 0 for a file it has just created.
    EXPECT_EQ(0u, file.Position());
}

TEST_F(MemoryFileSystemTest, ReadingAtTheEndGivesNothingAndSeekingPastItFails)
{
    ASSERT_TRUE(Write("mem:/short", "abc"));
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/short", kFileOpenRead));
    char buffer[8];
    // Starts at 99 so that the 0 below must come from the read.
    uint64_t count = 99;
    EXPECT_TRUE(file.ReadAt(3, 8, buffer, &count));
    EXPECT_EQ(0u, count);
    // Position 3 equals the size and is a valid place to read nothing, but 4 lies past the end and
    // is an error. The count is still set to 0.
    EXPECT_FALSE(file.ReadAt(4, 8, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(file.ReadAt(1, 8, buffer, &count)); // short read near the end
    EXPECT_EQ(2u, count);

    EXPECT_TRUE(file.Seek(3, kFileOriginBegin));
    EXPECT_FALSE(file.Seek(4, kFileOriginBegin));
    EXPECT_EQ(3u, file.Position());
    // From position 3 of 3 these calls aim at 4, 4, -1 and -1 in turn, all outside the range 0 to
    // 3. The last call passes an origin value that is not valid. None of them may move the
    // position.
    EXPECT_FALSE(file.Seek(1, kFileOriginCurrent));
    EXPECT_FALSE(file.Seek(-1, kFileOriginEnd));
    EXPECT_FALSE(file.Seek(4, kFileOriginEnd));
    EXPECT_FALSE(file.Seek(-4, kFileOriginCurrent));
    EXPECT_FALSE(file.Seek(0, static_cast<FileOrigin>(0)));
    EXPECT_EQ(3u, file.Position());
}

TEST_F(MemoryFileSystemTest, WriteFarIntoAnEmptyFileLeavesUnwrittenBlocksEmpty)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/sparse", kFileOpenReadWrite));
    MultiBlocksMemoryFileData* blocks = BlocksOf(file);
    ASSERT_NE(nullptr, blocks);
    EXPECT_EQ(8192u, blocks->GetBlockSize());
    uint64_t count = 0;
    // 20000 / 8192 is 2, so the write falls in block 2, which starts at 16384. Blocks 0 and 1 are
    // skipped and get no memory, yet still count towards the size of 20004.
    ASSERT_TRUE(file.WriteAt(20000, 4, "tail", &count));
    EXPECT_EQ(20004u, file.Size());
    EXPECT_FALSE(blocks->IsBlockAllocated(0));
    EXPECT_FALSE(blocks->IsBlockAllocated(1));
    EXPECT_TRUE(blocks->IsBlockAllocated(2));

    // Filled with 'x' so that each zero found afterwards must have been written by the read, also
    // for the blocks that have no memory.
    std::vector<char> bytes(20004, 'x');
    ASSERT_TRUE(file.ReadAt(0, bytes.size(), bytes.data(), &count));
    EXPECT_EQ(20004u, count);
    EXPECT_EQ(20000, std::count(bytes.begin(), bytes.begin() + 20000, '\0'));
    EXPECT_EQ("tail", std::string(bytes.data() + 20000, 4));
    // The rest of the written block reads as zeros too.
    EXPECT_TRUE(file.SetLength(24576));
    std::vector<char> rest(24576 - 20004, 'x');
    ASSERT_TRUE(file.ReadAt(20004, rest.size(), rest.data(), &count));
    EXPECT_EQ(static_cast<long>(rest.size()), std::count(rest.begin(), rest.end(), '\0'));
}

TEST_F(MemoryFileSystemTest, CopyingThenWritingTheCopyLeavesTheSourceUnchanged)
{
    ASSERT_TRUE(Write("mem:/source", "original"));
    ASSERT_TRUE(Copy("mem:/source", "mem:/copy"));
    EXPECT_EQ("original", Read("mem:/copy"));
    // The copy shares its bytes with the source until it is written. Opening it for writing must
    // therefore give it bytes of its own first, or emptying it would empty the source too.
    ASSERT_TRUE(Write("mem:/copy", "changed"));
    EXPECT_EQ("changed", Read("mem:/copy"));
    EXPECT_EQ("original", Read("mem:/source"));

    // Only the copy is protected: until it is written, writes through the source show in it.
    ASSERT_TRUE(Copy("mem:/source", "mem:/second"));
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open("mem:/source", kFileOpenReadWrite));
        uint64_t count = 0;
        EXPECT_TRUE(file.WriteAt(0, 1, "O", &count));
    }
    // "mem:/second" has not been written since it was copied, so it still shares the source's
    // bytes and shows the capital 'O'.
    EXPECT_EQ("Original", Read("mem:/second"));

    // Copying over an existing file replaces its bytes.
    ASSERT_TRUE(Copy("mem:/copy", "mem:/second"));
    EXPECT_EQ("changed", Read("mem:/second"));
    // Both paths name the same node, because letter case is ignored. Copying onto itself succeeds,
    // while moving onto itself is refused in MoveRefusals.
    EXPECT_TRUE(Copy("mem:/copy", "mem:/COPY")); // onto itself: nothing changes
    EXPECT_EQ("changed", Read("mem:/copy"));
}

TEST_F(MemoryFileSystemTest, CopyRefusesFoldersMissingSourcesAndFilesOpenForWriting)
{
    ASSERT_TRUE(FileEntry("mem:/folder").CreateDirectory());
    ASSERT_TRUE(Write("mem:/file", "bytes"));
    EXPECT_FALSE(Copy("mem:/missing", "mem:/target"));
    EXPECT_FALSE(Exists("mem:/target"));
    EXPECT_FALSE(Copy("mem:/folder", "mem:/target"));
    EXPECT_FALSE(Copy("mem:/file", "mem:/folder")); // a folder does not become a file
    EXPECT_TRUE(FileEntry("mem:/folder").IsDirectory());

    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/file", kFileOpenReadWrite));
    // The source has an open writer, so its bytes may still change and the copy is refused.
    EXPECT_FALSE(Copy("mem:/file", "mem:/target"));
    ASSERT_TRUE(Write("mem:/other", "other"));
    FileAccessor otherWriter;
    ASSERT_TRUE(otherWriter.Open("mem:/other", kFileOpenReadWrite));
    // Closing the source's writer first leaves the open target as the only reason for the next
    // copy to fail.
    writer.Close();
    EXPECT_FALSE(Copy("mem:/file", "mem:/other")); // the target's writer keeps its bytes
    otherWriter.Close();
    EXPECT_EQ("other", Read("mem:/other"));
}

// A file whose bytes are shared with a copy is closed again when its first writer closes; it is
// not left locked.
TEST_F(MemoryFileSystemTest, FilesSharingBytesWithACopyCloseNormally)
{
    ASSERT_TRUE(Write("mem:/source", "abc"));
    ASSERT_TRUE(Copy("mem:/source", "mem:/copy"));
    // The second round repeats the opens to show that the first one left neither node locked,
    // although both point at the same bytes.
    for (int round = 0; round < 2; ++round)
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/source", kFileOpenReadWrite)) << round;
        writer.Close();
        // The state is kept for each node and not for the shared bytes, so each node is checked
        // under its own path.
        EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/source"));
        EXPECT_FALSE(FileEntry("mem:/source").IsLocked());
        FileAccessor reader;
        ASSERT_TRUE(reader.Open("mem:/copy", kFileOpenRead)) << round;
        reader.Close();
        EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/copy"));
    }
    EXPECT_EQ("abc", Read("mem:/source"));
}

TEST_F(MemoryFileSystemTest, DeletingAFolderNeedsRecursionAndSparesSiblingsWithTheSameStart)
{
    ASSERT_TRUE(FileEntry("mem:/dir").CreateDirectory());
    ASSERT_TRUE(FileEntry("mem:/dir/sub").CreateDirectory());
    ASSERT_TRUE(Write("mem:/dir/a", "a"));
    ASSERT_TRUE(Write("mem:/dir/sub/b", "b"));
    // "dir-2" and "dirx" begin with the same letters as "dir" but do not lie under it. Deleting
    // has to compare up to a whole path part, "dir/", and not just the start of the string.
    ASSERT_TRUE(Write("mem:/dir-2", "sibling"));
    // No folder "dirx" is created first; a file can exist without a node for its parent.
    ASSERT_TRUE(Write("mem:/dirx/c", "c"));
    ASSERT_TRUE(FileEntry("mem:/empty").CreateDirectory());

    EXPECT_FALSE(FileEntry("mem:/dir").Delete(false));
    // The refused delete must not have removed anything on the way, so the full content is listed
    // again.
    EXPECT_EQ(Names({"mem:/dir/a", "mem:/dir/sub/", "mem:/dir/sub/b"}), List("mem:/dir", true));
    // Without recursion a folder can still be deleted as long as nothing lies under it.
    EXPECT_TRUE(FileEntry("mem:/empty").Delete(false));
    EXPECT_FALSE(Exists("mem:/empty"));

    EXPECT_TRUE(FileEntry("mem:/DIR").Delete(true));
    EXPECT_FALSE(Exists("mem:/dir"));
    EXPECT_FALSE(Exists("mem:/dir/sub/b"));
    EXPECT_EQ("sibling", Read("mem:/dir-2"));
    EXPECT_EQ("c", Read("mem:/dirx/c"));

    EXPECT_FALSE(FileEntry("mem:/").Delete(true)); // the root stays
    EXPECT_TRUE(Exists("mem:/"));
    EXPECT_TRUE(FileEntry("mem:/").IsDirectory());
}

TEST_F(MemoryFileSystemTest, MovingAFolderMovesEverythingUnderItKeepingLetterCase)
{
    ASSERT_TRUE(FileEntry("mem:/Old").CreateDirectory());
    ASSERT_TRUE(FileEntry("mem:/Old/Sub").CreateDirectory());
    ASSERT_TRUE(Write("mem:/Old/Sub/Deep.TXT", "deep"));
    ASSERT_TRUE(Write("mem:/Old/Top", "top"));
    ASSERT_TRUE(Write("mem:/Older", "sibling"));
    // Marks the file so that the check after the move can show that attributes travel with the
    // node.
    ASSERT_TRUE(FileEntry("mem:/Old/Top")
                    .SetAttributes(MemoryFileSystem::kQueriedAttribute, MemoryFileSystem::kQueriedAttribute));

    // The source is found without regard to letter case. The moved part takes the target's
    // spelling, "New", while the rest of each path keeps the spelling it was created with.
    ASSERT_TRUE(Move("mem:/old", "mem:/New"));
    EXPECT_EQ(Names({"mem:/New/Sub/", "mem:/New/Sub/Deep.TXT", "mem:/New/Top"}), List("mem:/new", true));
    EXPECT_FALSE(Exists("mem:/Old"));
    EXPECT_FALSE(Exists("mem:/Old/Top"));
    EXPECT_EQ("deep", Read("mem:/new/sub/deep.txt"));
    // "Older" starts with "Old" but is a sibling, so the move must leave it alone.
    EXPECT_EQ("sibling", Read("mem:/Older"));
    FileEntry moved("mem:/New/Top");
    EXPECT_TRUE(moved.GetHandler()->QueryAttribute(moved));

    // A file moves over an existing file, replacing it.
    ASSERT_TRUE(Write("mem:/target", "old bytes"));
    // Replacing works for a file on a file; moving a file onto a folder is refused, as
    // MoveRefusals shows.
    EXPECT_TRUE(Move("mem:/New/Top", "mem:/target"));
    EXPECT_EQ("top", Read("mem:/target"));
    EXPECT_FALSE(Exists("mem:/New/Top"));
}

TEST_F(MemoryFileSystemTest, MoveRefusals)
{
    ASSERT_TRUE(FileEntry("mem:/dir").CreateDirectory());
    ASSERT_TRUE(Write("mem:/dir/file", "f"));
    ASSERT_TRUE(FileEntry("mem:/folder").CreateDirectory());
    ASSERT_TRUE(Write("mem:/busy", "b"));

    EXPECT_FALSE(Move("mem:/missing", "mem:/x"));
    EXPECT_FALSE(Move("mem:/", "mem:/x"));              // the root
    EXPECT_FALSE(Move("mem:/dir/file", "mem:/folder")); // onto an existing folder
    EXPECT_FALSE(Move("mem:/dir", "mem:/DIR"));         // onto itself
    // A folder cannot go below itself, because its new path would depend on the folder being moved
    // away.
    EXPECT_FALSE(Move("mem:/dir", "mem:/dir/inner"));   // into itself
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/dir/file", kFileOpenReadWrite));
        // The folder itself is not open, so the check has to look at every node under it.
        EXPECT_FALSE(Move("mem:/dir", "mem:/moved")); // something under it is being written
        FileAccessor busy;
        ASSERT_TRUE(busy.Open("mem:/busy", kFileOpenReadWrite));
        // Closed before the next move so that only the writer on the target can be the reason for
        // the refusal.
        writer.Close();
        EXPECT_FALSE(Move("mem:/dir/file", "mem:/busy")); // the target is being written
    }
    // None of the refused moves may leave a trace: no "x", "moved" or "inner" appears, and every
    // source is still in place.
    EXPECT_EQ(Names({"mem:/busy", "mem:/dir/", "mem:/dir/file", "mem:/folder/"}), List("mem:/", true));

    // An open reader keeps reading the moved bytes; its node closes normally afterwards.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/dir/file", kFileOpenRead));
    // An open reader does not stop a move, unlike the writer above.
    EXPECT_TRUE(Move("mem:/dir", "mem:/moved"));
    char byte = 0;
    uint64_t count = 0;
    EXPECT_TRUE(reader.ReadAt(0, 1, &byte, &count));
    EXPECT_EQ('f', byte);
    // The close has to find the node at its new path, or "mem:/moved/file" would stay open for
    // reading for good.
    reader.Close();
    EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/moved/file"));
}

TEST_F(MemoryFileSystemTest, MovingAFileLeavesWhatLiesUnderItsKey)
{
    // Any path may hold a file, so a file's key can have other files under it.
    ASSERT_TRUE(Write("mem:/a", "outer"));
    ASSERT_TRUE(Write("mem:/a/b", "inner"));

    // Both targets lie under the source's own path, the second one spelled with a capital. They
    // are refused for a file just as for a folder.
    EXPECT_FALSE(Move("mem:/a", "mem:/a/b"));
    EXPECT_FALSE(Move("mem:/a", "mem:/A/new"));
    EXPECT_EQ(Names({"mem:/a", "mem:/a/b"}), List("mem:/", true));
    EXPECT_EQ("outer", Read("mem:/a"));
    EXPECT_EQ("inner", Read("mem:/a/b"));

    // Moving a file takes only its own node. "mem:/a/b" stays where it is, whereas a folder would
    // take everything under it along.
    ASSERT_TRUE(Move("mem:/a", "mem:/c"));
    EXPECT_EQ(Names({"mem:/a/b", "mem:/c"}), List("mem:/", true));
    EXPECT_EQ("outer", Read("mem:/c"));
    EXPECT_EQ("inner", Read("mem:/a/b"));
}

TEST_F(MemoryFileSystemTest, MovingAFolderUpOverItsOwnPathKeepsEveryFile)
{
    // Moving "p/x" to "p" turns "p/x/x/y" into "p/x/y", the old path of another moving file.
    ASSERT_TRUE(Write("mem:/p", "replaced"));
    ASSERT_TRUE(FileEntry("mem:/p/x").CreateDirectory());
    ASSERT_TRUE(FileEntry("mem:/p/x/x").CreateDirectory());
    ASSERT_TRUE(Write("mem:/p/x/x/y", "deep"));
    ASSERT_TRUE(Write("mem:/p/x/y", "shallow"));

    // New and old paths overlap, so all moving nodes have to be taken out before any is put back.
    // Renaming them one by one could let "deep" overwrite "shallow" at "p/x/y". The file at "p" is
    // replaced by the folder.
    ASSERT_TRUE(Move("mem:/p/x", "mem:/p"));
    EXPECT_EQ(Names({"mem:/p/", "mem:/p/x/", "mem:/p/x/y", "mem:/p/y"}), List("mem:/", true));
    EXPECT_EQ("deep", Read("mem:/p/x/y"));
    EXPECT_EQ("shallow", Read("mem:/p/y"));
}

TEST_F(MemoryFileSystemTest, RepeatedSlashesNameOneNodeThatItsListedPathReaches)
{
    ASSERT_TRUE(Write("mem:/trail//", "t"));
    ASSERT_TRUE(FileEntry("mem://Dir").CreateDirectory());
    ASSERT_TRUE(Write("mem:/dir///File", "f"));
    EXPECT_EQ("f", Read("mem:/DIR/file"));
    // The extra slashes are gone from the stored paths. The file keeps the "dir" it was created
    // with, although its folder is spelled "Dir", so a listing may show both spellings.
    EXPECT_EQ(Names({"mem:/Dir/", "mem:/dir/File", "mem:/trail"}), List("mem:/", true));
    EXPECT_EQ(Names({"mem:/dir/File"}), List("mem:/dir//"));

    // Whatever a listing reports can be deleted by that path.
    FileSystemEntryList list(kMemTempAlloc);
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate("mem:/", list, true));
    std::vector<std::string> listed;
    for (const FileSystemEntry& item : list)
        listed.push_back(item.path);
    // The recursive listing names a folder before its contents. The order matters because the
    // deletes below are not recursive and would fail on a folder that still has something in it.
    std::reverse(listed.begin(), listed.end()); // contents before their folder
    for (const std::string& path : listed)
    {
        FileEntry entry(path.c_str());
        EXPECT_TRUE(entry.GetHandler()->Delete(entry, false)) << path;
    }
    EXPECT_EQ(Names(), List("mem:/", true));
}

TEST_F(MemoryFileSystemTest, EnumerationFlagsAndRecursion)
{
    ASSERT_TRUE(FileEntry("mem:/list").CreateDirectory());
    ASSERT_TRUE(FileEntry("mem:/list/Folder").CreateDirectory());
    // Empty files are enough, since only names and kinds decide what is listed.
    ASSERT_TRUE(Write("mem:/list/Folder/inner", ""));
    ASSERT_TRUE(Write("mem:/list/.hidden", ""));
    ASSERT_TRUE(Write("mem:/list/CVS", ""));
    ASSERT_TRUE(Write("mem:/list/backup~", ""));
    ASSERT_TRUE(Write("mem:/list/scratch.TMP", ""));
    ASSERT_TRUE(Write("mem:/list/plain", ""));
    // Shares the start of its name with the folder "list", so it would appear in the results if
    // the match did not stop at the slash.
    ASSERT_TRUE(Write("mem:/list-other", ""));

    struct Case
    {
        uint32_t flags;
        bool recursive;
        Names expected;
    };
    // Rows are in byte order, as List() sorts them. Skipping ignored names drops ".hidden", "CVS"
    // and "backup~" but keeps "scratch.TMP", which only the temporary-file flag drops, capitals
    // and all. Skipping visible files also removes the nested "inner". The two flags combined in
    // the last row leave the list as it is without flags.
    const Case cases[] = {
        {0,
         false,
         {"mem:/list/.hidden", "mem:/list/CVS", "mem:/list/Folder/", "mem:/list/backup~", "mem:/list/plain",
          "mem:/list/scratch.TMP"}},
        {0,
         true,
         {"mem:/list/.hidden", "mem:/list/CVS", "mem:/list/Folder/", "mem:/list/Folder/inner", "mem:/list/backup~",
          "mem:/list/plain", "mem:/list/scratch.TMP"}},
        {kEnumerateSkipVisibleFolders,
         false,
         {"mem:/list/.hidden", "mem:/list/CVS", "mem:/list/backup~", "mem:/list/plain", "mem:/list/scratch.TMP"}},
        {kEnumerateSkipVisibleFiles, true, {"mem:/list/Folder/"}},
        {kEnumerateSkipIgnoredNames, false, {"mem:/list/Folder/", "mem:/list/plain", "mem:/list/scratch.TMP"}},
        {kEnumerateSkipTempFiles,
         false,
         {"mem:/list/.hidden", "mem:/list/CVS", "mem:/list/Folder/", "mem:/list/backup~", "mem:/list/plain"}},
        {kEnumerateSkipHiddenFiles | kEnumerateOnlyTotalSize,
         false,
         {"mem:/list/.hidden", "mem:/list/CVS", "mem:/list/Folder/", "mem:/list/backup~", "mem:/list/plain",
          "mem:/list/scratch.TMP"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, List("mem:/list/", test.recursive, test.flags)) << test.flags << " " << test.recursive;

    // The listing is not recursive, so "mem:/list" appears without its contents. "list-other"
    // comes first because '-' sorts before '/'.
    EXPECT_EQ(Names({"mem:/list-other", "mem:/list/"}), List("mem:/"));
    FileSystemEntryList list(kMemTempAlloc);
    // A missing folder makes the call fail, which is different from an empty folder giving an
    // empty list.
    EXPECT_FALSE(GetVirtualFileSystem().Enumerate("mem:/missing", list, false));
    EXPECT_TRUE(list.empty());
}

TEST_F(MemoryFileSystemTest, FoldersAttributesAndParents)
{
    FileEntry folder("mem:/a");
    EXPECT_TRUE(folder.CreateDirectory());
    EXPECT_EQ(kFileSystemErrorNone, folder.GetError());
    // Creating the folder again is an error and not a silent success, and the reason is kept on
    // the entry that made the call.
    EXPECT_FALSE(folder.CreateDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, folder.GetError());
    EXPECT_TRUE(folder.IsExistingDirectory());
    EXPECT_EQ(0u, folder.Size());

    FileEntry file("mem:/a/b.bin");
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_FALSE(file.CreateAsFile());
    EXPECT_FALSE(file.IsDirectory());
    // The handler reports 0 as the modification time, so callers cannot use it to tell which file
    // is newer.
    EXPECT_EQ(0, file.GetHandler()->GetLastModified(file));
    EXPECT_FALSE(file.GetHandler()->IsSymLink(file));

    FileAccessor opened;
    EXPECT_FALSE(opened.Open("mem:/a", kFileOpenWrite)); // a folder is not written
    EXPECT_TRUE(opened.Open("mem:/a", kFileOpenRead));   // but reads as empty
    EXPECT_EQ(0u, opened.Size());
    opened.Close();

    // The attribute starts off and follows the second argument in the calls below: (0, bit) turns
    // it on and (bit, 0) turns it off again.
    EXPECT_FALSE(file.GetHandler()->QueryAttribute(file));
    EXPECT_TRUE(file.SetAttributes(0, MemoryFileSystem::kQueriedAttribute));
    EXPECT_TRUE(file.GetHandler()->QueryAttribute(file));
    EXPECT_TRUE(file.SetAttributes(MemoryFileSystem::kQueriedAttribute, 0));
    EXPECT_FALSE(file.GetHandler()->QueryAttribute(file));
    // Attributes belong to a node, so setting them on a path that has none fails and does not
    // create one.
    EXPECT_FALSE(FileEntry("mem:/nothing").SetAttributes(1, 1));

    core::string parent;
    EXPECT_TRUE(file.GetHandler()->GetParentDirectory(file, parent));
    EXPECT_EQ("mem:/a", std::string(parent.c_str()));
    FileEntry orphan("mem:/x/y");
    // The parent path is worked out from the text alone, so it is filled in even here. The result
    // only says whether that parent exists, and "mem:/x" does not.
    EXPECT_FALSE(orphan.GetHandler()->GetParentDirectory(orphan, parent));
    EXPECT_EQ("mem:/x", std::string(parent.c_str()));
    EXPECT_TRUE(folder.GetHandler()->GetParentDirectory(folder, parent)); // the root
    // The root's path comes back without its slash, so code that joins a name to it has to add
    // one.
    EXPECT_EQ("mem:", std::string(parent.c_str()));

    MemoryFileSystem& handler = m_Mount.Handler();
    EXPECT_STREQ("b.bin", handler.LastPathComponent("mem:/a/b.bin"));
    // A backslash separates path parts too, and a path with no separator is returned whole.
    EXPECT_STREQ("c", handler.LastPathComponent("a\\c"));
    EXPECT_STREQ("name", handler.LastPathComponent("name"));
}

TEST_F(MemoryFileSystemTest, LockingIsRefusedWithoutHarm)
{
    ASSERT_TRUE(Write("mem:/locked", "bytes"));
    FileEntry entry("mem:/locked");
    FileAccessor accessor;
    // Fails with an accessor to fill and also without one, so callers cannot rely on entry locks
    // here.
    EXPECT_FALSE(FileEntry::LockEntry(entry, kFileLockExclusive, &accessor));
    EXPECT_FALSE(FileEntry::LockEntry(entry, kFileLockShared, nullptr));
    EXPECT_FALSE(entry.GetHandler()->Touch(entry));
    // The refused calls must not count as an open, or the file could not be opened normally
    // afterwards.
    EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/locked"));

    // The bytes of an open file can be locked in one piece.
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/locked", kFileOpenRead));
    // The accessor's handler data is the MemoryFile behind it, whose GetData() gives the byte
    // store. Lock() on that store is separate from the refused locking of entries.
    MemoryFileData* data = static_cast<MemoryFile*>(file.GetEntry().GetHandlerData())->GetData();
    void* bytes = nullptr;
    ASSERT_TRUE(data->Lock(&bytes));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ("bytes", std::string(static_cast<const char*>(bytes), 5));
    // Pairs with Lock() and gets the same pointer back, while the file is still open.
    data->Unlock(bytes);
}

TEST_F(MemoryFileSystemTest, OperationsWithoutMeaningHereAnswerFalseWithoutAnError)
{
    ASSERT_TRUE(Write("mem:/file", "x"));
    FileEntry entry("mem:/file");
    FileSystemHandler* handler = entry.GetHandler();
    FileEntry real;
    core::string physical;
    uint64_t offset = 0, size = 0;
    EXPECT_FALSE(handler->GetRealPath(entry, real));
    EXPECT_FALSE(handler->IsAvailable(entry, 0));
    EXPECT_FALSE(handler->GetFileLocation(entry, physical, offset, size));
    // Answers false and deletes nothing, as the last check confirms; recursive deletion goes
    // through Delete(true) instead.
    EXPECT_FALSE(handler->DeleteRecursive(entry));
    // No error is recorded, so a caller sees the difference between an operation that does not
    // apply and one that went wrong.
    EXPECT_EQ(kFileSystemErrorNone, entry.GetError());
    EXPECT_TRUE(Exists("mem:/file"));
}

// Several threads create, write and read their own files while others read one shared file
// that a writer keeps changing: every read sees whole bytes and the tree stays consistent.
TEST_F(MemoryFileSystemTest, ThreadsUseTheFileSystemAtTheSameTime)
{
    // 20000 bytes cover three blocks of 8192, so every rewrite by the writer thread touches
    // several blocks.
    const std::string shared(20000, 'a');
    ASSERT_TRUE(Write("mem:/shared", shared));
    const int kThreads = 4;
    // Every worker gets its own folder, so workers never compete for a path and any failure on
    // their own files is a real one.
    for (int t = 0; t < kThreads; ++t)
        ASSERT_TRUE(FileEntry(("mem:/thread" + std::to_string(t)).c_str()).CreateDirectory());
    std::vector<std::thread> threads;
    // One counter per worker and a last one for the writer. The vector has its full size before
    // the threads start and no two threads touch the same element, so it needs no lock.
    std::vector<int> failures(kThreads + 1, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value, because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back(
            [t, &failures]
            {
                for (int i = 0; i < 40; ++i)
                {
                    // i % 5 gives five names, so each file is written again 8 times in 40 rounds,
                    // and the content length changes from round to round.
                    const std::string path = "mem:/thread" + std::to_string(t) + "/file" + std::to_string(i % 5);
                    const std::string content(100 + i, static_cast<char>('A' + t));
                    if (!MountedMemoryFileSystem::WriteFile(path.c_str(), content) ||
                        MountedMemoryFileSystem::ReadFile(path.c_str()) != content)
                        ++failures[t];
                    FileAccessor reader;
                    // The open may fail while the writer holds the file; that is expected and not
                    // counted.
                    if (reader.Open("mem:/shared", kFileOpenRead))
                    {
                        char buffer[16];
                        uint64_t count = 0;
                        // The writer fills the whole file with a single letter, so 16 equal bytes
                        // show that no half-finished write was visible. Bytes 8000 to 8015 all lie
                        // in block 0, which ends at 8192.
                        if (!reader.ReadAt(8000, sizeof(buffer), buffer, &count) || count != sizeof(buffer) ||
                            std::count(buffer, buffer + 16, buffer[0]) != 16)
                            ++failures[t];
                    }
                }
            });
    }
    threads.emplace_back(
        [&failures]
        {
            for (int i = 0; i < 40; ++i)
            {
                // Readers never keep the only writer out.
                FileAccessor writer;
                // This thread is the only writer of the file, and readers do not refuse a writer,
                // so every one of the 40 opens has to succeed.
                if (!writer.Open("mem:/shared", kFileOpenReadWrite))
                {
                    ++failures[kThreads];
                    continue;
                }
                // Cycles through the letters 'b' to 'u', so rounds next to each other use
                // different ones and a mixed read would be noticed.
                const std::string block(20000, static_cast<char>('b' + i % 20));
                uint64_t count = 0;
                if (!writer.WriteAt(0, block.size(), block.data(), &count))
                    ++failures[kThreads];
            }
        });
    // All threads must have ended before the counters are read, since nothing else orders those
    // reads after the writes.
    for (std::thread& thread : threads)
        thread.join();
    // Runs up to and including kThreads, because the last counter belongs to the writer.
    for (int t = 0; t <= kThreads; ++t)
        EXPECT_EQ(0, failures[t]) << t;
    // Each folder must hold exactly its five names, so no file was lost or listed twice under
    // parallel use.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(5u, List(("mem:/thread" + std::to_string(t)).c_str()).size());
    // Neither the readers nor the writer call Close(); their accessors end with each round, and
    // every one of those opens must have been taken back.
    EXPECT_EQ(MemoryFileSystem::kNodeClosed, State("mem:/shared"));
}
