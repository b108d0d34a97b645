/*
 * Reads a file of known content through a block cache of 256-byte blocks and checks every byte
 * that comes back by its position. Blocks are locked by index, which yields a start and an end
 * pointer, and are unlocked when done with; a CachedReader on top turns this into a plain stream
 * of bytes. The cache holds two blocks at a time, so the later tests are about who may take a
 * slot: nested readers, refused blocks and a third lock while two are held.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// A file of 1000 bytes, byte i holding i % 251, and the process's read manager.
class FileCacherReadTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        std::string content(1000, '\0');
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i % 251);
        WriteFile("data", content);
        m_Path = core::string(PathOf("data").c_str());
        // Asked before the create call, since afterwards a manager exists either way. TearDown
        // destroys the manager only if there was none here.
        m_CreatedManager = GetAsyncReadManager() == nullptr;
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        if (m_CreatedManager)
            DestroyAsyncReadManager();
        TemporaryFolderTest::TearDown();
    }
    // position is the file offset of bytes[0]. As 251 does not divide 256, the blocks start with
    // different values (0, 5, 10 and 15), so a block served in place of another is noticed.
    static bool Holds(const uint8_t* bytes, size_t position, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            if (bytes[i] != static_cast<uint8_t>((position + i) % 251))
                return false;
        }
        return true;
    }

    core::string m_Path;
    bool m_CreatedManager = false;
};
} // namespace

TEST_F(FileCacherReadTest, BlocksAreReadWithAndWithoutReadAhead)
{
    for (const bool readAhead : {false, true})
    {
        FileCacherRead file(kMemFile, m_Path, 256, readAhead);
        EXPECT_EQ(1000u, file.GetStreamLength());
        for (size_t block = 0; block < 4; ++block)
        {
            const uint8_t* start = nullptr;
            const uint8_t* end = nullptr;
            ASSERT_TRUE(file.LockCacheBlock(block, &start, &end)) << block;
            // 1000 bytes make three full blocks and a last one of 232; its end pointer stops at
            // the end of the file, not of the block.
            EXPECT_EQ(block < 3 ? 256 : 1000 - 768, end - start);
            EXPECT_TRUE(Holds(start, block * 256, static_cast<size_t>(end - start))) << block << " " << readAhead;
            file.UnlockCacheBlock(block);
        }
        CachedReader reader;
        // The 700 bytes from offset 100 start inside block 0, cover blocks 1 and 2 and end 32
        // bytes into block 3. EndRead then gives a file position, 100 + 700, not a byte count.
        reader.InitRead(file, 100, 800);
        uint8_t bytes[700];
        ASSERT_TRUE(reader.ReadLarge(bytes, sizeof(bytes)));
        EXPECT_TRUE(Holds(bytes, 100, sizeof(bytes)));
        EXPECT_EQ(800u, reader.EndRead());
    }
}

TEST_F(FileCacherReadTest, BlocksPastTheEndAreRefusedAndNeverStale)
{
    FileCacherRead file(kMemFile, m_Path, 256, false);
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    ASSERT_TRUE(file.LockCacheBlock(0, &start, &end));
    file.UnlockCacheBlock(0);
    ASSERT_TRUE(file.LockCacheBlock(1, &start, &end));
    file.UnlockCacheBlock(1);
    // Block 4 lies past the end: refused, with no bounds, and the slot it would have taken no
    // longer claims to hold anything.
    EXPECT_FALSE(file.LockCacheBlock(4, &start, &end));
    EXPECT_EQ(nullptr, start);
    EXPECT_EQ(nullptr, end);
    ASSERT_TRUE(file.LockCacheBlock(1, &start, &end));
    EXPECT_TRUE(Holds(start, 256, 256));
    file.UnlockCacheBlock(1);

    uint8_t bytes[16];
    // Byte 990 of the file is 237, not 0xAB, so even a partial read would change bytes[0].
    memset(bytes, 0xAB, sizeof(bytes));
    LogCapture capture;
    // Only 10 bytes are left at 990, fewer than the 16 asked for. At 984 exactly 16 are left, the
    // last position that works.
    EXPECT_FALSE(file.DirectRead(bytes, 990, 16));
    EXPECT_TRUE(capture.Contains("m_FileSize - position < size"));
    EXPECT_EQ(0xAB, bytes[0]) << "an out-of-range direct read does not read";
    EXPECT_TRUE(file.DirectRead(bytes, 984, 16));
    EXPECT_TRUE(Holds(bytes, 984, 16));
}

TEST_F(FileCacherReadTest, AMissingFileReadsNothing)
{
    LogCapture capture;
    FileCacherRead file(kMemFile, core::string(PathOf("missing").c_str()), 256, true);
    EXPECT_EQ(0u, file.GetStreamLength());
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    EXPECT_FALSE(file.LockCacheBlock(0, &start, &end));
    CachedReader reader;
    reader.InitRead(file);
    // Starts at 7 to show that a failed read sets the destination to zero and does not leave it as
    // it was.
    uint32_t value = 7;
    EXPECT_FALSE(reader.Read(&value, 4));
    EXPECT_EQ(0u, value);
}

TEST_F(FileCacherReadTest, AReaderNestedInAnotherLeavesItsBlockAlone)
{
    for (const bool readAhead : {false, true})
    {
        SCOPED_TRACE(readAhead);
        FileCacherRead file(kMemFile, m_Path, 256, readAhead);
        CachedReader outer;
        outer.InitRead(file, 0, 1000);
        uint8_t head[10];
        ASSERT_TRUE(outer.Read(head, sizeof(head)));
        EXPECT_TRUE(Holds(head, 0, sizeof(head)));
        {
            // Another object read from the same file meanwhile, over the outer reader's block and on.
            CachedReader inner;
            inner.InitRead(file, 0, 1000);
            uint8_t bytes[700];
            ASSERT_TRUE(inner.ReadLarge(bytes, sizeof(bytes)));
            EXPECT_TRUE(Holds(bytes, 0, sizeof(bytes)));
        }
        // Bytes 10 to 509: 246 from block 0, which the outer reader has held since its first read,
        // and 254 from block 1.
        uint8_t rest[500];
        ASSERT_TRUE(outer.Read(rest, sizeof(rest)));
        EXPECT_TRUE(Holds(rest, sizeof(head), sizeof(rest))) << "the outer reader's block was not read over";
    }
}

TEST_F(FileCacherReadTest, ABlockAskedForWhileBothAreHeldIsRefused)
{
    FileCacherRead file(kMemFile, m_Path, 256, false);
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    // Kept apart from start and end, which the later locks overwrite, so that block 0 can be
    // checked through its first pointers to the end.
    const uint8_t* firstStart = nullptr;
    const uint8_t* firstEnd = nullptr;
    ASSERT_TRUE(file.LockCacheBlock(0, &firstStart, &firstEnd));
    ASSERT_TRUE(file.LockCacheBlock(2, &start, &end));
    LogCapture capture;
    EXPECT_FALSE(file.LockCacheBlock(3, &start, &end));
    EXPECT_TRUE(capture.Contains("both cached blocks are held")) << capture.Text();
    EXPECT_TRUE(Holds(firstStart, 0, 256));
    // Frees one slot while block 0 stays locked, so block 3 has to go where block 2 was.
    file.UnlockCacheBlock(2);
    ASSERT_TRUE(file.LockCacheBlock(3, &start, &end)) << "a block let go of is used again";
    EXPECT_TRUE(Holds(start, 768, static_cast<size_t>(end - start)));
    EXPECT_TRUE(Holds(firstStart, 0, 256));
    file.UnlockCacheBlock(3);
    file.UnlockCacheBlock(0);
}
