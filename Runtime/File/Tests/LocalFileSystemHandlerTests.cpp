/*
 * Checks the local file system through three layers: FileEntry and the handler for creating paths,
 * the virtual file system for enumeration, and FileAccessor for reading, writing and seeking. Each
 * test works in a fresh folder that the fixture creates and removes.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"

namespace
{
class LocalFileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tevra-vfs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Root = pattern;
    }
    void TearDown() override
    {
        // The quotes keep the path a single word for the shell.
        const std::string command = "rm -rf '" + m_Root + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string PathOf(const std::string& name) const { return m_Root + "/" + name; }
    std::string m_Root;
};
} // namespace

TEST_F(LocalFileSystemTest, CreateReportsAnExistingPath)
{
    // An entry is a path with its handler; nothing has to exist there yet.
    FileEntry entry = GetVirtualFileSystem().GetEntry(PathOf("dir").c_str());
    EXPECT_TRUE(entry.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorNone, entry.GetLastError());
    EXPECT_FALSE(entry.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, entry.GetLastError());
    EXPECT_FALSE(entry.CreateAsFile()); // exists

    // Without a handler the entry answers as if nothing were there, although the directory exists
    // at this point.
    FileEntry detached(PathOf("dir").c_str(), nullptr);
    EXPECT_FALSE(detached.Exists());
    EXPECT_FALSE(detached.IsDirectory());
    EXPECT_EQ(0u, detached.Size());
}

TEST_F(LocalFileSystemTest, EnumerateListsFullPaths)
{
    LocalFileSystemHandler& handler = GetLocalFileSystemHandler();
    FileSystemError error;
    ASSERT_TRUE(handler.CreateAsDirectory(PathOf("a").c_str(), error));
    ASSERT_TRUE(handler.CreateAsDirectory(PathOf("a/b").c_str(), error));
    ASSERT_TRUE(handler.CreateAsFile(PathOf("a/b/file").c_str()));
    ASSERT_TRUE(handler.CreateAsFile(PathOf("top").c_str()));

    dynamic_array<FileEntry> flat(kMemTempAlloc);
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate(m_Root.c_str(), flat, false));
    // Collected in a set because the order of an enumeration is not part of what is checked.
    std::set<std::string> flatPaths;
    for (const FileEntry& entry : flat)
        flatPaths.insert(entry.GetPath());
    EXPECT_EQ((std::set<std::string>{PathOf("a"), PathOf("top")}), flatPaths);

    dynamic_array<FileEntry> deep(kMemTempAlloc);
    // The recursive listing holds the directories themselves as well as the files in them.
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate(m_Root.c_str(), deep, true));
    std::set<std::string> deepPaths;
    for (const FileEntry& entry : deep)
        deepPaths.insert(entry.GetPath());
    EXPECT_EQ((std::set<std::string>{PathOf("a"), PathOf("a/b"), PathOf("a/b/file"), PathOf("top")}), deepPaths);

    dynamic_array<FileEntry> none(kMemTempAlloc);
    EXPECT_FALSE(GetVirtualFileSystem().Enumerate(PathOf("missing").c_str(), none, false));
}

TEST_F(LocalFileSystemTest, AccessorWritesAppendsAndSeeks)
{
    const FileEntry entry = GetVirtualFileSystem().GetEntry(PathOf("f").c_str());
    FileAccessor accessor;
    EXPECT_FALSE(accessor.IsOpen());
    EXPECT_TRUE(accessor.Close()); // nothing open
    ASSERT_TRUE(accessor.Open(entry, kFileOpenWrite, 0));
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Write(5, "hello", &count));
    EXPECT_EQ(5u, count);
    EXPECT_TRUE(accessor.Close());

    ASSERT_TRUE(accessor.Open(entry, kFileOpenAppend, 0));
    // Appending starts at the end of the 5 bytes written before, so the 3 new ones make the size
    // 8.
    EXPECT_EQ(5u, accessor.GetPosition());
    EXPECT_TRUE(accessor.Write(3, "!!!", &count));
    EXPECT_TRUE(accessor.Close());

    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead, 0));
    EXPECT_EQ(8u, accessor.Size());
    char buffer[8];
    // Only 3 bytes lie beyond offset 5. The short read still succeeds, so callers have to look at
    // the count; the position stays at 0.
    EXPECT_TRUE(accessor.ReadAt(5, 8, buffer, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0u, accessor.GetPosition());
    EXPECT_TRUE(accessor.Seek(2, kFileOriginBegin));
    // 2 + 1 = 3, and the two bytes of "hello!!!" from there are "lo", which moves the position to
    // 5.
    EXPECT_TRUE(accessor.Seek(1, kFileOriginCurrent));
    EXPECT_TRUE(accessor.Read(2, buffer, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ('l', buffer[0]);
    EXPECT_EQ('o', buffer[1]);
    EXPECT_EQ(5u, accessor.GetPosition());
    // 5 - 6 would be before the start, so the seek is refused and the position kept.
    EXPECT_FALSE(accessor.Seek(-6, kFileOriginCurrent));
    EXPECT_EQ(5u, accessor.GetPosition());
    EXPECT_FALSE(accessor.Write(1, "x", &count)); // opened for reading
}
