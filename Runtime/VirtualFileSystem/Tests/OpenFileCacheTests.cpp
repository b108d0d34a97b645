#include <gtest/gtest.h>
#include <string>
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/MemoryFileSystemTestMount.h"

// The cache is observed through memory files, whose nodes show whether a file is still open.
namespace
{
class OpenFileCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Mount.IsMounted());
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(MountedMemoryFileSystem::WriteFile(Path(i).c_str(), "file " + std::to_string(i)));
    }

    static core::string Path(int index) { return core::string(("mem:/cache/file" + std::to_string(index)).c_str()); }
    bool IsOpen(int index)
    {
        return m_Mount.Handler().GetNodeState(Path(index).c_str()) != MemoryFileSystem::kNodeClosed;
    }

    MountedMemoryFileSystem m_Mount;
};
} // namespace

TEST_F(OpenFileCacheTest, AnEleventhFileClosesTheLeastRecentlyUsed)
{
    OpenFileCache cache(kMemFile);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(nullptr, cache.OpenFile(Path(i))) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(IsOpen(i)) << i;

    ASSERT_NE(nullptr, cache.OpenFile(Path(10)));
    EXPECT_FALSE(IsOpen(0));
    EXPECT_FALSE(cache.IsCached(Path(0)));
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(cache.IsCached(Path(i))) << i;

    // Reading the first again closes the second.
    File* first = cache.OpenFile(Path(0));
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(IsOpen(1));
    char buffer[6];
    EXPECT_EQ(6u, first->Read(0, buffer, 6));
    EXPECT_EQ("file 0", std::string(buffer, 6));

    // A use keeps a file: touching 2 makes 3 the next to go.
    EXPECT_NE(nullptr, cache.OpenFile(Path(2)));
    ASSERT_NE(nullptr, cache.OpenFile(Path(11)));
    EXPECT_TRUE(IsOpen(2));
    EXPECT_FALSE(IsOpen(3));
}

TEST_F(OpenFileCacheTest, AHitGivesTheSameOpenFileAndPathsAreCaseSensitive)
{
    OpenFileCache cache(kMemFile);
    File* file = cache.OpenFile(Path(0));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(file, cache.OpenFile(Path(0)));
    // The memory file system ignores case, the cache does not: a second slot opens.
    File* other = cache.OpenFile(core::string("mem:/CACHE/file0"));
    ASSERT_NE(nullptr, other);
    EXPECT_NE(file, other);
}

TEST_F(OpenFileCacheTest, AFailedOpenIsLoggedAndFreesItsSlot)
{
    OpenFileCache cache(kMemFile);
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(nullptr, cache.OpenFile(Path(i)));
    {
        LogCapture capture;
        EXPECT_EQ(nullptr, cache.OpenFile(core::string("mem:/cache/missing")));
        EXPECT_TRUE(capture.Contains("Could not open file mem:/cache/missing for read"));
    }
    EXPECT_FALSE(cache.IsCached(core::string("mem:/cache/missing")));
    // The slot the failure took is free again: the next new file takes it without evicting.
    ASSERT_NE(nullptr, cache.OpenFile(Path(9)));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(IsOpen(i)) << i;
    ASSERT_NE(nullptr, cache.OpenFile(Path(10)));
    EXPECT_FALSE(IsOpen(0));
}

TEST_F(OpenFileCacheTest, ClosingOneOrAllFiles)
{
    {
        OpenFileCache cache(kMemFile);
        ASSERT_NE(nullptr, cache.OpenFile(Path(0)));
        ASSERT_NE(nullptr, cache.OpenFile(Path(1)));
        ASSERT_NE(nullptr, cache.OpenFile(Path(2)));
        cache.CloseFile(Path(1));
        cache.CloseFile(core::string("mem:/not/cached"));
        EXPECT_TRUE(IsOpen(0));
        EXPECT_FALSE(IsOpen(1));
        EXPECT_FALSE(cache.IsCached(Path(1)));
        cache.CloseAll();
        EXPECT_FALSE(IsOpen(0));
        EXPECT_FALSE(IsOpen(2));
        ASSERT_NE(nullptr, cache.OpenFile(Path(3)));
    }
    EXPECT_FALSE(IsOpen(3)); // the destructor closes what is left
}
