// Reading byte ranges of an archive: the blocks they touch, the cache of decoded blocks and the
// windows of streamed blocks.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Blocks info stays uncompressed, so the block table in the built bytes can be patched in place
// through FSLayoutOffsets without packing it again.
ArchiveWriteOptions BlockOptions(CompressionType kind, uint32_t blockSize, bool streamed = false)
{
    ArchiveWriteOptions options;
    options.blockCompression = kind;
    options.blocksInfoCompression = kCompressionNone;
    options.blockSize = blockSize;
    options.streamed = streamed;
    return options;
}
} // namespace

TEST_F(ArchiveTest, BlockWithEqualSizesIsDeliveredAsStoredWhateverItsKind)
{
    const ArchiveWriteOptions options = BlockOptions(kCompressionNone, 1000);
    const ArchiveInputFile file = SampleFile("a", 3000, 7);
    // 3000 bytes in blocks of 1000 give blocks 0, 1 and 2, stored raw with both sizes at 1000.
    std::vector<uint8_t> bytes = BuildBytes({file}, options);
    const FSLayoutOffsets offsets(options, bytes);
    // The 16-bit flags sit 8 bytes into a table entry, after the two 32-bit sizes. Only the kind
    // changes here, not the data, so the reader has to go by the equal sizes: running a decoder
    // over these raw bytes would fail.
    PutU16(bytes, offsets.Block(1) + 8, kCompressionLzma);
    PutU16(bytes, offsets.Block(2) + 8, kCompressionLz4);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(WriteBytes("equal.tevra3d", bytes)));
    // Whole blocks straight into the buffer, and a part of one through the cache.
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadAll(*reader, data));
    EXPECT_TRUE(data == file.bytes);
    uint8_t part[10];
    uint64_t count = 0;
    // Offset 2500 lies in block 2, which now claims to be LZ4. Ten bytes are less than the block,
    // so this takes the other path through the reader.
    ASSERT_TRUE(reader->ReadRange(2500, sizeof(part), part, &count));
    EXPECT_EQ(sizeof(part), count);
    EXPECT_TRUE(std::equal(part, part + sizeof(part), file.bytes.begin() + 2500));
}

TEST_F(ArchiveTest, ReadsAtOrPastTheEndFailAndReadsRunningPastItStopThere)
{
    const ArchiveInputFile file = SampleFile("a", 3000, 7);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(WriteArchive("end.tevra3d", {file}, BlockOptions(kCompressionLz4, 1024))));
    std::vector<uint8_t> bytes(500);
    // A start value other than 0 shows that a failing read also resets the count.
    uint64_t count = 99;
    EXPECT_FALSE(reader->ReadRange(3000, 1, bytes.data(), &count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(reader->ReadRange(1u << 30, 1, bytes.data(), &count));
    // 2800 + 500 passes the end at 3000, so the read is cut to 200 bytes and still succeeds.
    // Callers have to look at the count, not just at the result.
    ASSERT_TRUE(reader->ReadRange(2800, bytes.size(), bytes.data(), &count));
    EXPECT_EQ(200u, count);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 200, file.bytes.begin() + 2800));
    // An empty read inside the data counts as a success with 0 bytes, unlike a read that starts at
    // the end.
    ASSERT_TRUE(reader->ReadRange(100, 0, bytes.data(), &count));
    EXPECT_EQ(0u, count);
}

TEST_F(ArchiveTest, ReadSpanningThreeBlocksDecodesTheMiddleOneIntoTheBuffer)
{
    const ArchiveInputFile file = SampleFile("a", 4096, 7);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(WriteArchive("three.tevra3d", {file}, BlockOptions(kCompressionLz4, 1024))));
    // From offset 924, 1224 bytes take the last 100 of block 0, all 1024 of block 1 and the first
    // 100 of block 2, ending at 2148.
    std::vector<uint8_t> bytes(1024 + 200);
    uint64_t count = 0;
    ASSERT_TRUE(reader->ReadRange(1024 - 100, bytes.size(), bytes.data(), &count));
    EXPECT_EQ(bytes.size(), count);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.bytes.begin() + 924));
    // Three decodes; the two partial blocks went through one cache record, the whole one did not.
    EXPECT_EQ(3u, reader->GetDecodeCount());
    EXPECT_EQ(1u, reader->GetCachedBlockCount());
    // A cached block is served again without decoding.
    ASSERT_TRUE(reader->ReadRange(2048 + 10, 10, bytes.data(), &count));
    EXPECT_EQ(3u, reader->GetDecodeCount());
}

TEST_F(ArchiveTest, TwoThreadsReadingOneBlockDecodeItOnce)
{
    const ArchiveInputFile file = SampleFile("a", 1 << 20, 7);
    // The block is as large as the file, so both offsets read below, 1000 and 500000, fall into
    // the same block.
    ArchiveWriteOptions options = BlockOptions(kCompressionLzma, 1 << 20);
    options.lzmaLevel = 1;
    const std::string path = WriteArchive("shared.tevra3d", {file}, options);
    // Whether the threads really collide depends on scheduling, so the race is run 20 times, with
    // a new reader and so an empty cache each time.
    for (int round = 0; round < 20; ++round)
    {
        ReaderHolder reader;
        ASSERT_EQ(kArchiveReadOk, reader.Open(path));
        std::atomic<int> ready{0};
        std::atomic<int> mismatches{0};
        auto readPart = [&](uint64_t offset)
        {
            // Both threads count themselves in and spin until the other has arrived, which brings
            // the two reads as close together as possible. Without this the first could finish
            // before the second has started, and the test would show nothing about sharing.
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            std::vector<uint8_t> bytes(4096);
            uint64_t count = 0;
            if (!reader->ReadRange(offset, bytes.size(), bytes.data(), &count) || count != bytes.size() ||
                !std::equal(bytes.begin(), bytes.end(), file.bytes.begin() + offset))
                ++mismatches;
        };
        std::thread first(readPart, 1000);
        std::thread second(readPart, 500000);
        first.join();
        second.join();
        EXPECT_EQ(0, mismatches.load());
        // The thread that comes second has to use the block the first one decodes. If both decoded
        // it for themselves, the count would be 2.
        EXPECT_EQ(1u, reader->GetDecodeCount()) << "round " << round;
        EXPECT_EQ(1u, reader->GetCachedBlockCount());
    }
}

TEST_F(ArchiveTest, StreamedBlockDecodesEachWindowOnceForwardsAndRestartsBackwards)
{
    // The block spans exactly four windows, which is where the expected count of 4 decodes comes
    // from.
    const uint32_t blockSize = 4 * ArchiveStorageReader::kStreamWindowSize;
    const ArchiveInputFile file = SampleFile("a", blockSize, 7);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk,
              reader.Open(WriteArchive("streamed.tevra3d", {file}, BlockOptions(kCompressionLzma, blockSize, true))));
    // The rest of the test rests on the writer having made one streamed block; with several blocks
    // the counts below would mean something else.
    ASSERT_EQ(1u, reader->GetBlocks().size());
    ASSERT_TRUE(reader->GetBlocks()[0].flags & kBlockStreamed);
    std::vector<uint8_t> bytes(4096);
    uint64_t count = 0;
    // The reads move strictly forwards in steps of 4096 bytes, so many reads fall into one window
    // and may not decode it again.
    for (uint32_t offset = 0; offset + bytes.size() < blockSize; offset += uint32_t(bytes.size()))
    {
        ASSERT_TRUE(reader->ReadRange(offset, bytes.size(), bytes.data(), &count)) << offset;
        ASSERT_EQ(bytes.size(), count);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), file.bytes.begin() + offset)) << offset;
    }
    EXPECT_EQ(4u, reader->GetDecodeCount());
    EXPECT_EQ(1u, reader->GetCachedBlockCount());
    // An LZMA stream can't be entered in the middle, so going back means starting again at its
    // beginning. That costs one more decode, for the first window, and not another four.
    ASSERT_TRUE(reader->ReadRange(0, bytes.size(), bytes.data(), &count));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.bytes.begin()));
    EXPECT_EQ(5u, reader->GetDecodeCount());
}

TEST_F(ArchiveTest, ClosingTheArchiveFileEmptiesTheCache)
{
    const ArchiveInputFile file = SampleFile("a", 4096, 7);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(WriteArchive("close.tevra3d", {file}, BlockOptions(kCompressionLz4, 1024))));
    uint8_t byte = 0;
    uint64_t count = 0;
    ASSERT_TRUE(reader->ReadRange(10, 1, &byte, &count));
    EXPECT_EQ(1u, reader->GetCachedBlockCount());
    // Opening the reader leaves one hold on the file. Releasing it brings the count to 0, and that
    // is what closes the file and drops the cached block.
    EXPECT_EQ(1, reader->GetOpenCount());
    reader->ReleaseFile();
    EXPECT_EQ(0, reader->GetOpenCount());
    EXPECT_EQ(0u, reader->GetCachedBlockCount());
    // Closed: reads fail until the file is acquired again.
    EXPECT_FALSE(reader->ReadRange(10, 1, &byte, &count));
    ASSERT_TRUE(reader->AcquireFile(true));
    // The cache was emptied, so this byte has to come from the reopened file and a new decode.
    ASSERT_TRUE(reader->ReadRange(10, 1, &byte, &count));
    EXPECT_EQ(file.bytes[10], byte);
}

TEST_F(ArchiveTest, WebArchiveSkipsTheLengthFieldBehindTheProperties)
{
    ArchiveWriteOptions options;
    options.layout = ArchiveLayout::kWeb;
    const ArchiveInputFile file = SampleFile("a", 70000, 7);
    std::vector<uint8_t> bytes = BuildBytes({file}, options);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(WriteBytes("web.archive", bytes)));
    ASSERT_TRUE(reader->SkipsWebLengthField());
    const uint64_t dataOffset = reader->GetDataOffset();
    // The stored block is 8 bytes longer than the table says: properties, length, stream.
    EXPECT_EQ(bytes.size() - dataOffset - 8, reader->GetBlocks()[0].compressedSize);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadAll(*reader, data));
    // The comparison is with the last 70000 decoded bytes, so anything that comes before the file
    // in the decoded data doesn't matter here.
    EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), data.end() - file.bytes.size()));
}
