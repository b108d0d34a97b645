// Truncated and corrupted archives: every one is refused cleanly, at open or at read, with a log
// entry, under the sanitizers.
#include <gtest/gtest.h>
#include <functional>
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

namespace
{
// The files hold 3000 + 2000 + 10 = 5010 bytes, which SmallOptions cuts into five blocks: four of
// 1024 and a last one of 914. Tests that patch Block(0) or Block(1) rely on there being at least
// two.
std::vector<ArchiveInputFile> SmallFiles()
{
    return {SampleFile("a", 3000, 1), SampleFile("b", 2000, 2, false), SampleFolder("c"), SampleFile("c/d", 10, 3)};
}

// The blocks info is stored uncompressed so that its fields can be overwritten in place. The block
// size of 1024 also shows up in expected log texts such as "claims 1024 bytes from 0", so changing
// it means changing those.
ArchiveWriteOptions SmallOptions(CompressionType blocks = kCompressionLz4)
{
    ArchiveWriteOptions options;
    options.blockCompression = blocks;
    options.blocksInfoCompression = kCompressionNone;
    options.blockSize = 1024;
    return options;
}

// Where a refusal happened, and the log it left.
struct Outcome
{
    int openResult = 0;
    // Set only when the archive opened, so a refusal at open leaves this false and the two cases
    // can be told apart.
    bool readFailed = false;
    std::string log;
    bool Refused() const { return openResult != kArchiveReadOk || readFailed; }
};
} // namespace

class ArchiveCorruptionTest : public ArchiveTest
{
protected:
    // The archive lives in a memory file system: thousands of them are opened per test.
    Outcome OpenAndReadAll(const std::vector<uint8_t>& bytes)
    {
        // Every call in a test reuses this path in the same memory file system. The truncation
        // test writes the whole archive first and short ones after it, so it depends on a
        // write-open dropping the earlier contents.
        FileEntry entry("mem:/corrupt.tevra3d", &m_Memory);
        FileAccessor file;
        uint64_t written = 0;
        EXPECT_TRUE(file.Open(entry, kFileOpenWrite));
        // Truncation to length 0 gives an empty vector, whose data pointer may be null, so nothing
        // is written and the file stays empty.
        EXPECT_TRUE(bytes.empty() || file.Write(bytes.size(), bytes.data(), &written));
        file.Close();
        Outcome outcome;
        // The capture starts after the archive is written, so the log holds what opening and
        // reading reported and nothing from the setup.
        LogCapture capture;
        ReaderHolder reader;
        outcome.openResult = reader.Open(entry);
        if (outcome.openResult == kArchiveReadOk)
        {
            std::vector<uint8_t> data;
            outcome.readFailed = !ReadAll(*reader, data);
        }
        outcome.log = capture.Text();
        return outcome;
    }

    MemoryFileSystem m_Memory{"mem:/"};
};

TEST_F(ArchiveCorruptionTest, TruncationAtEveryOffsetIsRefusedAtOpen)
{
    // 700 + 300 + 10 = 1010 bytes, or four blocks at the size of 256 set below. The archive is
    // kept this small because it is opened once for each of its bytes, in five layouts.
    const std::vector<ArchiveInputFile> files = {SampleFile("a", 700, 1), SampleFile("b", 300, 2, false),
                                                 SampleFolder("c"), SampleFile("c/d", 10, 3)};
    struct Layout
    {
        const char* name;
        ArchiveWriteOptions options;
    };
    ArchiveWriteOptions atEnd = SmallOptions(kCompressionLzma);
    atEnd.blocksInfoAtEnd = true;
    atEnd.blocksInfoCompression = kCompressionLz4;
    ArchiveWriteOptions old = SmallOptions();
    old.layout = ArchiveLayout::kArchive;
    ArchiveWriteOptions web = SmallOptions();
    web.layout = ArchiveLayout::kWeb;
    ArchiveWriteOptions streamed = SmallOptions(kCompressionLzma);
    streamed.streamed = true;
    const Layout layouts[] = {
        {"fs", SmallOptions()}, {"at end", atEnd}, {"archive", old}, {"web", web}, {"streamed", streamed}};
    for (const Layout& layout : layouts)
    {
        ArchiveWriteOptions options = layout.options;
        options.blockSize = 256;
        const std::vector<uint8_t> whole = BuildBytes(files, options);
        // The uncut archive has to open and read without error first. Otherwise a refusal further
        // down could have a cause other than the cut.
        ASSERT_FALSE(OpenAndReadAll(whole).Refused()) << layout.name;
        // Lengths run from 0 to one byte short of the whole, so cuts fall in the header, in the
        // tables and in the block data.
        for (size_t length = 0; length < whole.size(); ++length)
        {
            const Outcome outcome = OpenAndReadAll(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
            // The open result is checked rather than Refused(): a cut has to be noticed at open,
            // even when it only takes the last byte of the last block, and not later by a read
            // that happens to reach it.
            EXPECT_NE(kArchiveReadOk, outcome.openResult) << layout.name << " cut at " << length;
            EXPECT_TRUE(outcome.log.find("Unable to read header from archive file") != std::string::npos ||
                        outcome.log.find("Archive ") != std::string::npos)
                << layout.name << " cut at " << length << ": " << outcome.log;
        }
    }
}

// A corruption of an archive with a stored blocks info, and the log line its refusal leaves.
struct Corruption
{
    const char* name;
    // Gets a private copy of the good archive and the field offsets worked out from the good one.
    // It may overwrite bytes but not insert or remove them, or the offsets would no longer fit.
    std::function<void(std::vector<uint8_t>&, const FSLayoutOffsets&)> corrupt;
    // A part of the log text, not the whole line. It tells which check refused the archive, so a
    // refusal for some other reason fails the test.
    const char* expectedLog;
};

TEST_F(ArchiveCorruptionTest, CorruptedHeadersTablesAndDirectoriesAreRefused)
{
    const Corruption corruptions[] = {
        {"unknown signature", [](auto& b, auto&) { b[0] = 'X'; }, "unknown signature"},
        {"version 7", [](auto& b, auto& o) { PutU32(b, o.version, 7); }, "format version above 6"},
        {"blocks info smaller than stored",
         [](auto& b, auto& o) { PutU32(b, o.uncompressedInfo, GetU32(b, o.compressedInfo) - 1); },
         "blocks info smaller than its stored form"},
        {"blocks info of 2 GiB",
         [](auto& b, auto& o)
         {
             // 0x7FFFFFF0 is 16 short of 2 GiB and still positive as a signed 32-bit number. Both
             // sizes are set alike, because an uncompressed size below the stored one is refused
             // with a different message.
             PutU32(b, o.compressedInfo, 0x7FFFFFF0);
             PutU32(b, o.uncompressedInfo, 0x7FFFFFF0);
         },
         "blocks info too large"},
        {"blocks info past the end",
         [](auto& b, auto& o)
         {
             // 1 MiB stays below the limit that the case above runs into, but is far more than
             // this archive of a few thousand bytes holds.
             PutU32(b, o.compressedInfo, 0x100000);
             PutU32(b, o.uncompressedInfo, 0x100000);
         },
         "blocks info past the end of the file"},
        {"blocks info at end before the archive start",
         [](auto& b, auto& o)
         {
             // With this flag the blocks info is found by counting back from the end of the
             // archive. A total size of 5 is less than the table itself, so the position would
             // come out before the start.
             PutU32(b, o.flags, GetU32(b, o.flags) | kArchiveBlocksInfoAtEnd);
             PutU64(b, o.totalSize, 5);
         },
         "blocks info before the archive"},
        {"unsupported blocks info compression", [](auto& b, auto& o) { PutU32(b, o.flags, GetU32(b, o.flags) | 9); },
         "Decompressing this format (9) is not supported on this platform."},
        {"block count overflows", [](auto& b, auto& o) { PutU32(b, o.blockCount, 0xFFFFFFFF); },
         "block count larger than its table"},
        {"node count overflows", [](auto& b, auto& o) { PutU32(b, o.nodeCount, 0xFFFFFFFF); },
         "node count larger than its table"},
        {"block decodes to 4 GiB", [](auto& b, auto& o) { PutU32(b, o.Block(0), 0xFFFFFFFF); },
         "more than a block may"},
        {"LZ4 block claims more than LZ4 can make",
         [](auto& b, auto& o)
         {
             // One byte of LZ4 input can add at most 255 bytes of output, so 10 bytes can't give
             // more than about 2550. The claim of 100000 can be refused from the table alone,
             // before a buffer is allocated for it.
             PutU32(b, o.Block(0), 100000);
             PutU32(b, o.Block(0) + 4, 10);
         },
         "claims 100000 bytes from 10"},
        {"stored block with two sizes",
         [](auto& b, auto& o)
         {
             // Kind 0 means the bytes are stored as they are, so both sizes have to agree. Here
             // the entry says 1024 decoded and 100 stored.
             PutU16(b, o.Block(0) + 8, 0);
             PutU32(b, o.Block(0) + 4, 100);
         },
         "has two sizes"},
        {"block data past the end",
         [](auto& b, auto& o) { PutU32(b, o.Block(0) + 4, GetU32(b, o.Block(0) + 4) + 100000); },
         "past the end of the file"},
        {"node offset past the data", [](auto& b, auto& o) { PutU64(b, o.firstNode, 1u << 20); },
         "lies outside the data"},
        {"node size overflows",
         [](auto& b, auto& o)
         {
             // The offset 16 is valid by itself, but 16 plus this size goes past the largest
             // signed 64-bit value. A bounds check that simply added the two would wrap to a
             // negative end and let the node through.
             PutU64(b, o.firstNode, 16);
             PutU64(b, o.firstNode + 8, 0x7FFFFFFFFFFFFFFFull);
         },
         "lies outside the data"},
        {"negative node offset", [](auto& b, auto& o) { PutU64(b, o.firstNode, ~0ull); }, "lies outside the data"},
        // Refused when read:
        {"empty LZ4 block", [](auto& b, auto& o) { PutU32(b, o.Block(0) + 4, 0); }, "claims 1024 bytes from 0"},
        {"decoded size differs from the table", [](auto& b, auto& o) { PutU32(b, o.Block(0), 1025); },
         "does not decode to its 1025 bytes"},
        {"streamed LZ4 block",
         [](auto& b, auto& o) { PutU16(b, o.Block(0) + 8, uint16_t(kCompressionLz4) | uint16_t(kBlockStreamed)); },
         "cannot be decoded"},
        {"block kind 4", [](auto& b, auto& o) { PutU16(b, o.Block(0) + 8, 4); },
         "Decompressing this format (4) is not supported on this platform."},
        {"corrupt LZ4 data",
         [](auto& b, auto& o)
         {
             // Block data follows the header and the stored blocks info, so this is the start of
             // block 0. In LZ4 a 0xFF token asks for 15 literals plus 255 for each 0xFF byte after
             // it: four of those already make 15 + 1020 = 1035, more than the 1024 the block may
             // hold.
             const size_t data = o.header + GetU32(b, o.compressedInfo);
             for (size_t i = 0; i < 64; ++i)
                 b[data + i] = 0xFF;
         },
         "does not decode"},
    };
    const ArchiveWriteOptions options = SmallOptions();
    const std::vector<uint8_t> good = BuildBytes(SmallFiles(), options);
    ASSERT_FALSE(OpenAndReadAll(good).Refused());
    // Computed once from the good archive. The offsets stay valid for every case since each one
    // changes values in place.
    const FSLayoutOffsets offsets(options, good);
    for (const Corruption& corruption : corruptions)
    {
        // A new copy for each case, so corruptions don't add up and hide one another.
        std::vector<uint8_t> bytes = good;
        corruption.corrupt(bytes, offsets);
        const Outcome outcome = OpenAndReadAll(bytes);
        // Either kind of refusal counts, because some of the cases pass the checks at open and
        // fail when their block is decoded.
        EXPECT_TRUE(outcome.Refused()) << corruption.name;
        EXPECT_NE(std::string::npos, outcome.log.find(corruption.expectedLog)) << corruption.name << ":\n"
                                                                               << outcome.log;
    }
}

TEST_F(ArchiveCorruptionTest, UnknownBlockKinds5To63AreRefused)
{
    const ArchiveWriteOptions options = SmallOptions();
    const std::vector<uint8_t> good = BuildBytes(SmallFiles(), options);
    const FSLayoutOffsets offsets(options, good);
    // Kind 4 is left out: the table above has it, with a different log text. 63 is the largest
    // value that fits in six bits.
    for (uint16_t kind = 5; kind < 64; ++kind)
    {
        std::vector<uint8_t> bytes = good;
        // Writes the whole 16-bit flags field of the second block, so the check at open has to
        // look beyond the first entry.
        PutU16(bytes, offsets.Block(1) + 8, kind);
        const Outcome outcome = OpenAndReadAll(bytes);
        EXPECT_EQ(kArchiveReadInvalid, outcome.openResult) << kind;
        EXPECT_NE(std::string::npos, outcome.log.find("which no decompressor reads")) << kind << outcome.log;
    }
}

TEST_F(ArchiveCorruptionTest, IncompleteLzmaStreamIsRefused)
{
    for (const bool streamed : {false, true})
    {
        ArchiveWriteOptions options = SmallOptions(kCompressionLzma);
        options.blockSize = 8192;
        options.streamed = streamed;
        const std::vector<uint8_t> good = BuildBytes({SampleFile("a", 8192, 1)}, options);
        const FSLayoutOffsets offsets(options, good);
        const uint32_t compressed = GetU32(good, offsets.Block(0) + 4);
        // A block with two equal sizes is delivered as stored bytes, so without real compression
        // no LZMA stream would be tested here.
        ASSERT_LT(compressed, 8192u);
        // The stream stops halfway, and the table agrees: the data simply ends too soon.
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, offsets.Block(0) + 4, compressed / 2);
        // The table keeps compressed / 2 and the rest is cut from the file. Taking the difference
        // keeps both in step for odd sizes: 1001 leaves 500 in the table and cuts 501.
        const size_t cut = compressed - compressed / 2;
        ASSERT_LT(cut, bytes.size());
        // The single block's data is the last thing in the file, so erasing from the end shortens
        // just that stream.
        bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(cut), bytes.end());
        const Outcome outcome = OpenAndReadAll(bytes);
        // The table and the file length agree, so there is nothing for the open to object to; the
        // shortage shows when the decoder runs out of input.
        EXPECT_EQ(kArchiveReadOk, outcome.openResult) << streamed;
        EXPECT_TRUE(outcome.readFailed) << streamed;
        EXPECT_FALSE(outcome.log.empty()) << streamed;

        // Corrupt property bytes are refused as well.
        bytes = good;
        // The first byte of the block data is the first LZMA property byte. It packs three
        // settings into a value below 9 * 5 * 5 = 225, so 255 can't be valid.
        bytes[offsets.header + GetU32(good, offsets.compressedInfo)] = 0xFF;
        const Outcome properties = OpenAndReadAll(bytes);
        EXPECT_TRUE(properties.readFailed) << streamed;
        EXPECT_FALSE(properties.log.empty()) << streamed;
    }
}

TEST_F(ArchiveCorruptionTest, CorruptCompressedBlocksInfoIsRefused)
{
    ArchiveWriteOptions options = SmallOptions();
    options.blocksInfoCompression = kCompressionLz4;
    std::vector<uint8_t> bytes = BuildBytes(SmallFiles(), options);
    const size_t strings = options.minimumPlayerVersion.size() + options.engineRevision.size();
    // The blocks info starts right behind the header, whose length varies with the two strings:
    // strings of 5 and 12 characters would put it at 34 + 17 = 51.
    const size_t info = 34 + strings;
    // Overwrites the start of the compressed table. Read as LZ4, 0xF0 followed by 0xF0 asks for 15
    // + 240 = 255 literals, so the real contents are lost from the first token on.
    for (size_t i = 0; i < 8; ++i)
        bytes[info + i] = 0xF0;
    const Outcome outcome = OpenAndReadAll(bytes);
    EXPECT_NE(kArchiveReadOk, outcome.openResult);
    EXPECT_NE(std::string::npos, outcome.log.find("does not decompress to its stored size")) << outcome.log;
}
