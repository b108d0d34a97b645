#include <gtest/gtest.h>
#include <cstring>
#include <numeric>
#include <vector>
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

// memcmp of n bytes that accepts the null pointers of empty buffers.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n)
{
    return n == 0 || memcmp(a, b, n) == 0;
}
} // namespace

TEST(CachedWriterTests, AlignPadsWithZerosToAMultipleOfFour)
{
    struct Case
    {
        size_t written;
        size_t aligned;
    };
    // Includes a pad that crosses from one 256-byte block into the next.
    const Case cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {253, 256}, {255, 256}, {256, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        CachedWriter writer;
        writer.InitWrite(memory);
        const std::vector<uint8_t> pattern = Pattern(c.written);
        ASSERT_TRUE(writer.Write(pattern.data(), pattern.size()));
        ASSERT_TRUE(writer.Align());
        EXPECT_EQ(c.aligned, writer.GetPosition());
        ASSERT_TRUE(writer.CompleteWriting());
        ASSERT_EQ(c.aligned, bytes.size());
        EXPECT_TRUE(SameBytes(bytes.data(), pattern.data(), c.written));
        for (size_t i = c.written; i < c.aligned; ++i)
            EXPECT_EQ(0, bytes[i]);
    }
}

TEST(CachedWriterTests, WriteLargeCopiesAcrossManyBlocks)
{
    const size_t sizes[] = {0, 10, 256, 257, 1000, 4096 + 3};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter memory(bytes);
        CachedWriter writer;
        writer.InitWrite(memory);
        const uint8_t head = 0xEE;
        ASSERT_TRUE(writer.Write(&head, 1)); // so the large copy starts mid-block
        const std::vector<uint8_t> pattern = Pattern(size);
        ASSERT_TRUE(writer.WriteLarge(pattern.data(), pattern.size()));
        EXPECT_EQ(size + 1, writer.GetPosition());
        ASSERT_TRUE(writer.CompleteWriting());
        ASSERT_EQ(size + 1, bytes.size());
        EXPECT_EQ(head, bytes[0]);
        EXPECT_TRUE(SameBytes(bytes.data() + 1, pattern.data(), size));
    }
}

TEST(CachedWriterTests, SetPositionPatchesEarlierBytesInAnotherBlock)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    CachedWriter writer;
    writer.InitWrite(memory);
    const uint32_t placeholder = 0;
    ASSERT_TRUE(writer.Write(&placeholder, 4));
    const std::vector<uint8_t> body = Pattern(600);
    ASSERT_TRUE(writer.WriteLarge(body.data(), body.size()));
    const size_t end = writer.GetPosition();

    // Back into block 0 for the length, then a patch that straddles blocks 0 and 1.
    ASSERT_TRUE(writer.SetPosition(0));
    EXPECT_EQ(0u, writer.GetPosition());
    const uint32_t length = 600;
    ASSERT_TRUE(writer.Write(&length, 4));
    ASSERT_TRUE(writer.SetPosition(254));
    const uint8_t marks[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    ASSERT_TRUE(writer.Write(marks, 4));
    EXPECT_EQ(258u, writer.GetPosition());

    ASSERT_TRUE(writer.SetPosition(end));
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(604u, bytes.size());
    uint32_t stored = 0;
    memcpy(&stored, bytes.data(), 4);
    EXPECT_EQ(600u, stored);
    EXPECT_EQ(0, memcmp(bytes.data() + 254, marks, 4));
    EXPECT_EQ(0, memcmp(bytes.data() + 4, body.data(), 250));
    EXPECT_EQ(0, memcmp(bytes.data() + 258, body.data() + 254, 346));
}

TEST(CachedWriterTests, SetPositionForwardThenWritingAtABlockBorder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    CachedWriter writer;
    writer.InitWrite(memory);
    ASSERT_TRUE(writer.SetPosition(512)); // exactly the start of block 2
    const std::vector<uint8_t> tail = Pattern(300);
    ASSERT_TRUE(writer.Write(tail.data(), tail.size()));
    ASSERT_TRUE(writer.SetPosition(0));
    const std::vector<uint8_t> head = Pattern(512);
    ASSERT_TRUE(writer.WriteLarge(head.data(), head.size()));
    ASSERT_TRUE(writer.SetPosition(812));
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(812u, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), head.data(), 512));
    EXPECT_EQ(0, memcmp(bytes.data() + 512, tail.data(), 300));
}

TEST(CachedWriterTests, PositionsTheProviderCannotHoldAreRefusedAndStopTheStream)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    CachedWriter writer;
    writer.InitWrite(memory);
    LogCapture capture;
    EXPECT_FALSE(writer.SetPosition(size_t(1) << 40));
    EXPECT_TRUE(capture.Contains("cannot take block")) << capture.Text();
    const uint8_t byte = 1;
    EXPECT_FALSE(writer.Write(&byte, 1));
    EXPECT_FALSE(writer.Align());
    EXPECT_FALSE(writer.CompleteWriting());
}

namespace
{
// A memory stream whose provider supplies only its first few blocks.
class LimitedMemoryWriter : public MemoryCacheWriter
{
public:
    LimitedMemoryWriter(dynamic_array<uint8_t>& bytes, size_t blocks) : MemoryCacheWriter(bytes), m_Blocks(blocks) {}
    bool LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        return block < m_Blocks && MemoryCacheWriter::LockCacheBlock(block, start, end);
    }

private:
    size_t m_Blocks;
};
} // namespace

TEST(CachedWriterTests, AWriteThatFillsItsBlockTakesTheNextOne)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    CachedWriter writer;
    writer.InitWrite(memory);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(writer.Write(&i, sizeof(i)));
    EXPECT_EQ(512u, bytes.size()) << "the 64th write filled block 0 and locked block 1";
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(256u, bytes.size());
    for (int32_t i = 0; i < 64; ++i)
    {
        int32_t value = -1;
        memcpy(&value, bytes.data() + i * 4, 4);
        EXPECT_EQ(i, value);
    }
}

TEST(CachedWriterTests, AProviderOutOfBlocksFailsTheWriteThatFillsTheLastOne)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    LimitedMemoryWriter memory(bytes, 1);
    CachedWriter writer;
    writer.InitWrite(memory);
    for (int32_t i = 0; i < 63; ++i)
        ASSERT_TRUE(writer.Write(&i, sizeof(i)));
    LogCapture capture;
    const int32_t last = 63;
    EXPECT_FALSE(writer.Write(&last, sizeof(last))) << "block 1 is needed once block 0 is full";
    EXPECT_TRUE(capture.Contains("cannot take block 1")) << capture.Text();
    EXPECT_TRUE(writer.HasFailed());
    EXPECT_FALSE(writer.CompleteWriting());
}

TEST(CachedWriterTests, UninitialisedWriterRefusesEveryOperation)
{
    CachedWriter writer;
    LogCapture capture;
    const uint8_t byte = 1;
    EXPECT_FALSE(writer.SetPosition(0));
    EXPECT_FALSE(writer.WriteLarge(&byte, 1));
    EXPECT_TRUE(capture.Contains("before it was initialised")) << capture.Text();
}
