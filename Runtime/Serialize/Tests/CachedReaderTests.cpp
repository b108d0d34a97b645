/*
 * Checks CachedReader and CachedWriter over sources that hand out memory in blocks. A reading
 * starts with InitRead, which sets the allowed range, and finishes with EndRead, which unlocks the
 * block, or EndReadKeepingBlock, which leaves it locked for the next reading. A read outside the
 * range gives zeros and puts the reader into an error state that lasts until the next InitRead.
 * The test sources use blocks of 8 bytes whose values equal their offsets, so an expected value
 * can be worked out from its position.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <numeric>
#include <vector>
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// 100 bytes 0..99 in blocks of 8.
struct Blocks
{
    // The pointers below point into this vector, so a copy of the struct would still point at the
    // bytes of the original.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(100);
    std::vector<const uint8_t*> pointers;
    Blocks()
    {
        std::iota(bytes.begin(), bytes.end(), 0);
        // 100 bytes make 12 full blocks and a last one of 4 bytes, 13 pointers in all.
        for (size_t i = 0; i < bytes.size(); i += 8)
            pointers.push_back(bytes.data() + i);
    }
};

// A source that cannot give one of its blocks, and leaves stale bytes where it was asked to.
class FailingBlocks : public MemoryCacherReadBlocks
{
public:
    FailingBlocks(const uint8_t* const* blocks, size_t count, size_t length, size_t failing)
        : MemoryCacherReadBlocks(blocks, count, 8, length), m_Failing(failing)
    {
    }
    bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) override
    {
        if (block != m_Failing)
            return MemoryCacherReadBlocks::LockCacheBlock(block, start, end);
        // Returns false together with a range that looks usable. A reader that ignored the result
        // would copy 0xEE bytes, which occur nowhere in the real data.
        static const uint8_t stale[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        *start = stale;
        *end = stale + 8;
        return false;
    }

private:
    size_t m_Failing;
};
// A source that counts the blocks locked and those still held.
class CountingBlocks : public MemoryCacherReadBlocks
{
public:
    CountingBlocks(const uint8_t* const* blocks, size_t count, size_t length)
        : MemoryCacherReadBlocks(blocks, count, 8, length)
    {
    }
    bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) override
    {
        // Counts calls before asking the base: locks only grows, while held falls again with each
        // unlock and shows what is outstanding.
        ++locks;
        ++held;
        return MemoryCacherReadBlocks::LockCacheBlock(block, start, end);
    }
    void UnlockCacheBlock(size_t block) override
    {
        --held;
        MemoryCacherReadBlocks::UnlockCacheBlock(block);
    }
    int locks = 0;
    int held = 0;
};
} // namespace

TEST(CachedReaderTests, AKeptBlockServesTheNextReadingOfTheSameStreamWithinItsRange)
{
    Blocks b;
    CountingBlocks source(b.pointers.data(), b.pointers.size(), b.bytes.size());
    {
        CachedReader reader;
        // The range is bytes 9 to 11, inside block 1, which holds bytes 8 to 15.
        reader.InitRead(source, 9, 3);
        uint8_t out[6] = {};
        ASSERT_TRUE(reader.Read(out, 3));
        // Returns the position reached, 9 + 3, which is where the next reading starts.
        EXPECT_EQ(12u, reader.EndReadKeepingBlock());
        EXPECT_EQ(1, source.locks);
        EXPECT_EQ(1, source.held) << "the block stays locked";

        // The next range starts in the kept block: no new lock for its bytes there.
        reader.InitRead(source, 12, 4);
        ASSERT_TRUE(reader.Read(out, 4));
        EXPECT_EQ(12, out[0]);
        EXPECT_EQ(15, out[3]);
        EXPECT_EQ(1, source.locks);
        reader.EndReadKeepingBlock();

        // The kept block serves only the new range: bytes beyond it are refused.
        reader.InitRead(source, 13, 2);
        LogCapture capture;
        EXPECT_FALSE(reader.Read(out, 3));
        EXPECT_TRUE(reader.IsOutOfBounds());
        reader.EndReadKeepingBlock();

        // A range in another block gives the kept one back before locking its own.
        reader.InitRead(source, 40, 4);
        EXPECT_EQ(0, source.held);
        ASSERT_TRUE(reader.Read(out, 4));
        EXPECT_EQ(40, out[0]);
        EXPECT_EQ(2, source.locks);
        EXPECT_EQ(1, source.held);
        reader.EndReadKeepingBlock();
    }
    EXPECT_EQ(0, source.held) << "the destructor unlocks the kept block";

    // EndRead unlocks as ever.
    CachedReader reader;
    reader.InitRead(source, 0, 8);
    uint8_t byte = 0;
    ASSERT_TRUE(reader.Read(&byte, 1));
    reader.EndRead();
    EXPECT_EQ(0, source.held);
}

TEST(CachedReaderTests, ReadsCrossBlockBordersInOrder)
{
    Blocks b;
    MemoryCacherReadBlocks source(b.pointers.data(), b.pointers.size(), 8, b.bytes.size());
    CachedReader reader;
    reader.InitRead(source);
    uint8_t out[30];
    ASSERT_TRUE(reader.Read(out, 5));
    ASSERT_TRUE(reader.Read(out + 5, 6));        // 5..10 spans blocks 0 and 1
    ASSERT_TRUE(reader.ReadLarge(out + 11, 19)); // 11..29 spans three blocks
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(i, out[i]);
    EXPECT_EQ(30u, reader.GetPosition());
    // Rounds position 30 up to 32; skipping 60 then leads to byte 92.
    ASSERT_TRUE(reader.Align());
    EXPECT_EQ(32u, reader.GetPosition());
    ASSERT_TRUE(reader.Skip(60));
    uint32_t last = 0;
    ASSERT_TRUE(reader.Read(&last, 4));
    EXPECT_EQ(0x5F5E5D5Cu, last); // bytes 92..95
    EXPECT_EQ(96u, reader.EndRead());

    // Direct reads spanning three blocks.
    uint8_t direct[12];
    // Takes a position and a size and needs no reader. Bytes 6 to 17 touch blocks 0, 1 and 2.
    ASSERT_TRUE(source.DirectRead(direct, 6, 12));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(6 + i, direct[i]);
    LogCapture capture;
    // Bytes 95 to 106 would pass the end at 100.
    EXPECT_FALSE(source.DirectRead(direct, 95, 12)) << "an out-of-range direct read does not read";
}

TEST(CachedReaderTests, ReadsOutsideTheRangeGiveZerosAndStaySo)
{
    Blocks b;
    MemoryCacherReadBlocks source(b.pointers.data(), b.pointers.size(), 8, b.bytes.size());
    struct Case
    {
        uint64_t start, size, position, length;
    };
    // Each read starts or ends just outside what is allowed: 96 + 5 passes 100, 28 + 4 passes the
    // range end at 30, 4 lies before 10, and 99 + 2 passes the stream although the range claims to
    // reach 140.
    const Case cases[] = {
        {0, 100, 96, 5}, // past the stream
        {10, 20, 28, 4}, // past the range
        {10, 20, 4, 2},  // before the range
        {90, 50, 99, 2}, // a range longer than the stream
    };
    for (const Case& c : cases)
    {
        CachedReader reader;
        reader.InitRead(source, c.start, c.size);
        LogCapture capture;
        uint8_t out[8];
        memset(out, 0xAB, sizeof(out));
        EXPECT_FALSE(reader.ReadAt(c.position, out, static_cast<size_t>(c.length))) << c.position;
        for (uint64_t i = 0; i < c.length; ++i)
            EXPECT_EQ(0, out[i]);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_TRUE(capture.Contains("is corrupted!")) << capture.Text();
        const size_t messages = capture.Prints().size();
        // The first byte of the range would be readable in a fresh reading, so its refusal comes
        // from the error state alone.
        EXPECT_FALSE(reader.ReadAt(c.start, out, 1)) << "later reads of the same reading give zeros";
        EXPECT_EQ(0, out[0]);
        EXPECT_EQ(messages, capture.Prints().size());
    }
}

TEST(CachedReaderTests, ABlockTheSourceCannotGiveIsNeverRead)
{
    Blocks b;
    FailingBlocks source(b.pointers.data(), b.pointers.size(), b.bytes.size(), 1);
    CachedReader reader;
    reader.InitRead(source);
    uint8_t out[12];
    memset(out, 0xAB, sizeof(out));
    LogCapture capture;
    // Block 0 could give its 8 bytes, but the other 4 are in the failing block 1. The whole output
    // becomes zeros, including the part that was available.
    EXPECT_FALSE(reader.Read(out, 12));
    for (uint8_t byte : out)
        EXPECT_EQ(0, byte);
    EXPECT_TRUE(capture.Contains("cannot give block 1")) << capture.Text();
}

TEST(CachedReaderTests, MemoryStreamsUseBlocksOf256Bytes)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter memory(bytes);
        CachedWriter writer;
        writer.InitWrite(memory);
        const char ten[] = "0123456789";
        // Writes the ten digits without the terminating zero.
        ASSERT_TRUE(writer.Write(ten, 10));
        ASSERT_TRUE(writer.CompleteWriting());
        EXPECT_STREQ("MemoryStream", memory.GetPathName());
    }
    EXPECT_EQ(10u, bytes.size());
    // After the writer is gone the array has no spare room, although the stream works in blocks of
    // 256 bytes.
    EXPECT_EQ(10u, bytes.capacity());

    bytes.resize_initialized(600, uint8_t(7));
    // The source hands out pointers straight into the array, as the loop below checks, so the
    // array must not be resized while the source is in use.
    MemoryCacheReader source(bytes);
    EXPECT_STREQ("MemoryStream", source.GetPathName());
    Blocks b;
    EXPECT_STREQ("none", MemoryCacherReadBlocks(b.pointers.data(), b.pointers.size(), 8, b.bytes.size()).GetPathName())
        << "a stream of loose blocks has no name to give";
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    // 600 bytes are two full blocks and 88 bytes in the last.
    const size_t expected[] = {256, 256, 88};
    for (size_t block = 0; block < 3; ++block)
    {
        ASSERT_TRUE(source.LockCacheBlock(block, &start, &end));
        EXPECT_EQ(bytes.data() + block * 256, start);
        EXPECT_EQ(expected[block], static_cast<size_t>(end - start));
        source.UnlockCacheBlock(block);
    }
    // Block 3 would start at byte 768, past the end; the refused lock also clears the start
    // pointer.
    EXPECT_FALSE(source.LockCacheBlock(3, &start, &end));
    EXPECT_EQ(nullptr, start);
}

TEST(CachedReaderTests, WriterCrossesBlocksOfTheMemoryStream)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    std::vector<uint8_t> pattern(1000);
    std::iota(pattern.begin(), pattern.end(), 0);
    MemoryCacheWriter memory(bytes);
    CachedWriter writer;
    writer.InitWrite(memory);
    // The first write crosses the border at 256, and the second starts in the middle of block 1
    // and goes on over the borders at 512 and 768.
    ASSERT_TRUE(writer.Write(pattern.data(), 300));
    ASSERT_TRUE(writer.Write(pattern.data() + 300, 700));
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(1000u, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), pattern.data(), 1000));

    MemoryCacheReader source(bytes);
    CachedReader reader;
    reader.InitRead(source);
    std::vector<uint8_t> back(1000);
    ASSERT_TRUE(reader.ReadLarge(back.data(), 1000));
    EXPECT_EQ(pattern, back);
}

namespace
{
// What one object of the small-object shape reads, starting at a stream position: a byte, the
// padding to 4, a 16-bit number, a name of nameLength bytes, the padding to 4.
struct ObjectRead
{
    uint8_t flag = 0;
    uint16_t number = 0;
    uint8_t name[9] = {};
    uint64_t end = 0;
    // Starts as true, so a result that was never filled in fails the test.
    bool outOfBounds = true;
};

uint64_t ObjectSize(size_t nameLength)
{
    // 6 is the flag, its 3 padding bytes and the 16-bit number. The sum is rounded up to a
    // multiple of 4: a name of 1 byte gives 7 and so 8, a name of 9 gives 15 and so 16.
    return (6 + nameLength + 3) & ~uint64_t(3);
}

ObjectRead ReadObjectShape(CachedReader& reader, CacheReaderBase& source, uint64_t start, size_t nameLength,
                           bool keepBlock)
{
    ObjectRead read;
    // The range starts at the object itself. Align counts from that start and not from the start
    // of the stream: for an object at 1 the number is expected at 5, while rounding the stream
    // position would give 4.
    reader.InitRead(source, start, ObjectSize(nameLength));
    reader.ReadValue(read.flag);
    reader.Align();
    reader.ReadValue(read.number);
    reader.ReadLarge(read.name, nameLength);
    reader.Align();
    // Taken before the reading is ended, while the state still belongs to this object.
    read.outOfBounds = reader.IsOutOfBounds();
    read.end = keepBlock ? reader.EndReadKeepingBlock() : reader.EndRead();
    return read;
}
} // namespace

// Objects laid one after another over blocks of 8 bytes: each starts, ends and has fields at
// every place relative to a block edge. A reader that keeps its block from one object to the
// next (the inline paths) and fresh readers (the checked paths) read the same bytes.
TEST(CachedReaderTests, KeptAndFreshReadersGiveTheSameBytesAtEveryBlockEdge)
{
    Blocks b;
    CountingBlocks source(b.pointers.data(), b.pointers.size(), b.bytes.size());
    // The name lengths give object sizes of 8, 12 and 16 bytes, and the eight starting points
    // shift them against the block edges.
    for (size_t nameLength = 1; nameLength <= 9; ++nameLength)
    {
        for (uint64_t first = 0; first < 8; ++first)
        {
            SCOPED_TRACE("name of " + std::to_string(nameLength) + " bytes, first object at " + std::to_string(first));
            // Lives through all objects of one run, so each object can begin in the block the one
            // before it left locked.
            CachedReader kept;
            for (uint64_t start = first; start + ObjectSize(nameLength) <= b.bytes.size();
                 start += ObjectSize(nameLength))
            {
                const ObjectRead inline_ = ReadObjectShape(kept, source, start, nameLength, true);
                CachedReader fresh;
                const ObjectRead checked = ReadObjectShape(fresh, source, start, nameLength, false);
                for (const ObjectRead* read : {&inline_, &checked})
                {
                    EXPECT_FALSE(read->outOfBounds) << start;
                    EXPECT_EQ(start, read->flag);
                    // The low byte comes first: for an object at 8, bytes 12 and 13 give 0x0D0C.
                    EXPECT_EQ(uint16_t((start + 4) | (start + 5) << 8), read->number) << start;
                    for (size_t i = 0; i < nameLength; ++i)
                        EXPECT_EQ(start + 6 + i, read->name[i]) << start << " byte " << i;
                    EXPECT_EQ(start + ObjectSize(nameLength), read->end);
                }
            }
        }
    }
    // The kept readers have been destroyed and the fresh ones ended, so every lock must have been
    // given back.
    EXPECT_EQ(0, source.held);
}

TEST(CachedReaderTests, AnObjectThatIsTheStreamsLastBytesReadsWholeAndNoFurther)
{
    Blocks b;
    MemoryCacherReadBlocks source(b.pointers.data(), b.pointers.size(), 8, b.bytes.size());
    CachedReader reader;
    // The objects before it leave their block locked: the last one starts in the short last block.
    for (uint64_t start = 88; start < 100; start += 4)
    {
        // Each range reaches to the end of the stream. The objects at 88 and 92 are in block 11;
        // the one at 96 is in block 12, which has just 4 bytes.
        reader.InitRead(source, start, 100 - start);
        uint32_t value = 0;
        ASSERT_TRUE(reader.ReadValue(value));
        EXPECT_EQ(uint32_t(start | (start + 1) << 8 | (start + 2) << 16 | (start + 3) << 24), value);
        EXPECT_EQ(start + 4, reader.EndReadKeepingBlock());
    }
    EXPECT_EQ(100u, reader.GetPosition());
    LogCapture capture;
    uint8_t past = 0xAB;
    // No new reading was started, so the range that ended at 100 still applies.
    EXPECT_FALSE(reader.ReadValue(past)) << "the stream ends here";
    EXPECT_EQ(0, past);
    EXPECT_TRUE(capture.Contains("is corrupted!")) << capture.Text();
}

// Every inline path refuses bytes past the range as the checked path does: zeros, the error
// state, one message, and nothing more from this reading; the next reading starts clean.
TEST(CachedReaderTests, InlineReadsPastTheRangeAreRefused)
{
    Blocks b;
    MemoryCacherReadBlocks source(b.pointers.data(), b.pointers.size(), 8, b.bytes.size());
    enum class Step
    {
        Value,
        Large,
        Align
    };
    struct Case
    {
        uint64_t position;
        Step step;
    };
    // The range is [10, 15): all inside block 1.
    const Case cases[] = {{12, Step::Value}, {13, Step::Large}, {15, Step::Align}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        CachedReader reader;
        // A first reading of bytes 8 to 11 leaves block 1 locked, so the steps under test begin
        // with their bytes already at hand.
        reader.InitRead(source, 8, 4);
        uint8_t byte = 0;
        ASSERT_TRUE(reader.ReadValue(byte)) << "block 1 is locked and kept";
        reader.EndReadKeepingBlock();
        reader.InitRead(source, 10, 5);
        // The end of the range is itself a valid position, as the case at 15 needs; the error
        // comes from the step that follows.
        ASSERT_TRUE(reader.SetPosition(c.position));
        LogCapture capture;
        uint32_t value = 0xFFFFFFFF;
        uint8_t bytes[3] = {0xAB, 0xAB, 0xAB};
        bool read = true;
        if (c.step == Step::Value)
            read = reader.ReadValue(value);
        else if (c.step == Step::Large)
            read = reader.ReadLarge(bytes, 3);
        else
            read = reader.Align();
        EXPECT_FALSE(read);
        EXPECT_TRUE(reader.IsOutOfBounds());
        // Just the output of the step that ran is checked; the other one still holds its mark.
        EXPECT_TRUE(c.step != Step::Value || value == 0);
        EXPECT_TRUE(c.step != Step::Large || (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0));
        EXPECT_TRUE(capture.Contains("is corrupted!")) << capture.Text();
        const size_t messages = capture.Prints().size();
        EXPECT_FALSE(reader.ReadAt(10, &byte, 1)) << "bytes inside the range are not given either";
        EXPECT_EQ(0, byte);
        // In the error state even a read of no bytes fails, while the same call succeeds in the
        // clean reading below.
        EXPECT_FALSE(reader.Read(&byte, 0)) << "nor nothing";
        EXPECT_EQ(messages, capture.Prints().size());
        reader.EndReadKeepingBlock();

        // InitRead clears the error although the source and range are the same, and bytes 10 to 13
        // then read as 0x0D0C0B0A.
        reader.InitRead(source, 10, 5);
        EXPECT_FALSE(reader.IsOutOfBounds());
        ASSERT_TRUE(reader.ReadValue(value));
        EXPECT_EQ(0x0D0C0B0Au, value);
        EXPECT_TRUE(reader.Read(&byte, 0));
        EXPECT_EQ(messages, capture.Prints().size());
    }
}
