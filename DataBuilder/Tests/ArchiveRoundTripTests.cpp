// Archives written by DataBuilder in every layout and block kind, read back by the engine.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

namespace
{
std::vector<ArchiveInputFile> RoundTripFiles()
{
    return {SampleFile("globalgamemanagers", 300000, 1),
            SampleFile("level0", 70001, 2, false),
            SampleFolder("Folder"),
            SampleFile("Folder/empty.bin", 0, 3),
            SampleFile("Folder/small.txt", 17, 4),
            SampleFile("sharedassets0.assets", 131072, 5)};
}

struct LayoutCase
{
    const char* name;
    ArchiveLayout layout;
    CompressionType blocks;
    CompressionType info;
    uint32_t blockSize;
    bool streamed;
    bool atEnd;
    bool padded;
};

const LayoutCase kLayoutCases[] = {
    {"StoredBlocks", ArchiveLayout::kFS, kCompressionNone, kCompressionNone, 65536, false, false, false},
    {"Lz4Blocks", ArchiveLayout::kFS, kCompressionLz4, kCompressionLz4, 65536, false, false, false},
    {"Lz4HCBlocks", ArchiveLayout::kFS, kCompressionLz4HC, kCompressionLz4HC, 131072, false, false, false},
    {"LzmaBlocks", ArchiveLayout::kFS, kCompressionLzma, kCompressionLzma, 131072, false, false, false},
    {"StreamedLzma", ArchiveLayout::kFS, kCompressionLzma, kCompressionNone, 262144, true, false, false},
    {"StreamedLzmaOneBlock", ArchiveLayout::kFS, kCompressionLzma, kCompressionLzma, 1 << 20, true, false, false},
    {"InfoAtEndPadded", ArchiveLayout::kFS, kCompressionLz4, kCompressionLzma, 65536, false, true, true},
    {"InfoAtEndStored", ArchiveLayout::kFS, kCompressionLzma, kCompressionNone, 4096, false, true, false},
    {"PaddedHeader", ArchiveLayout::kFS, kCompressionLz4, kCompressionLz4, 65536, false, false, true},
    {"WebSignatureVersion6", ArchiveLayout::kFSAsWeb, kCompressionLz4, kCompressionLz4, 65536, false, false, true},
    {"ArchiveLayoutLzma", ArchiveLayout::kArchive, kCompressionLzma, kCompressionNone, 65536, false, false, false},
    {"ArchiveLayoutStreamed", ArchiveLayout::kArchive, kCompressionLzma, kCompressionNone, 200000, true, false, false},
};

ArchiveWriteOptions OptionsOf(const LayoutCase& layoutCase)
{
    ArchiveWriteOptions options;
    options.layout = layoutCase.layout;
    options.blockCompression = layoutCase.blocks;
    options.blocksInfoCompression = layoutCase.info;
    options.blockSize = layoutCase.blockSize;
    options.streamed = layoutCase.streamed;
    options.blocksInfoAtEnd = layoutCase.atEnd;
    options.paddedHeader = layoutCase.padded;
    return options;
}

// Reads the whole file through the handler and compares; then reads ranges that start in one
// block and end in another.
void CheckFileReadsBack(ArchiveFileSystem& fileSystem, const std::string& path, const std::vector<uint8_t>& expected,
                        uint32_t blockSize)
{
    FileEntry entry(path.c_str(), &fileSystem);
    ASSERT_TRUE(entry.Exists()) << path;
    EXPECT_EQ(expected.size(), entry.Size()) << path;
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenRead)) << path;
    std::vector<uint8_t> bytes(expected.size() + 16, 0xEE);
    uint64_t count = 0;
    ASSERT_TRUE(file.Read(bytes.size(), bytes.data(), &count)) << path;
    ASSERT_EQ(expected.size(), count) << path;
    bytes.resize(count);
    EXPECT_TRUE(bytes == expected) << path;

    for (uint64_t boundary = blockSize; boundary < expected.size(); boundary += blockSize)
    {
        const uint64_t start = boundary > 1000 ? boundary - 1000 : 0;
        const uint64_t size = std::min<uint64_t>(blockSize + 2000, expected.size() - start);
        std::vector<uint8_t> range(size);
        ASSERT_TRUE(file.ReadAt(start, size, range.data(), &count)) << path << " at " << start;
        ASSERT_EQ(size, count);
        EXPECT_TRUE(std::equal(range.begin(), range.end(), expected.begin() + start)) << path << " at " << start;
    }
    file.Close();
}
} // namespace

class ArchiveLayoutTest : public ArchiveTest, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(ArchiveLayoutTest, EveryFileReadsBackByteExact)
{
    const std::vector<ArchiveInputFile> files = RoundTripFiles();
    const std::string path = WriteArchive("data.tevra3d", files, OptionsOf(GetParam()));

    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    ASSERT_TRUE(fileSystem.MountArchive(path.c_str(), nullptr));
    for (const ArchiveInputFile& file : files)
    {
        if (file.isDirectory)
        {
            FileEntry folder((m_Root + "/" + file.path).c_str(), &fileSystem);
            EXPECT_TRUE(folder.IsDirectory());
            continue;
        }
        CheckFileReadsBack(fileSystem, m_Root + "/" + file.path, file.bytes, GetParam().blockSize);
    }
}

TEST_P(ArchiveLayoutTest, FourThreadsReadTheSameArchiveAtOnce)
{
    const std::vector<ArchiveInputFile> files = RoundTripFiles();
    const std::string path = WriteArchive("data.tevra3d", files, OptionsOf(GetParam()));
    ArchiveFileSystem fileSystem(kMemFile, m_Root.c_str());
    ASSERT_TRUE(fileSystem.MountArchive(path.c_str(), nullptr));

    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(1234 + t);
                for (int round = 0; round < 40; ++round)
                {
                    const ArchiveInputFile& file = files[random() % files.size()];
                    if (file.isDirectory || file.bytes.empty())
                        continue;
                    FileEntry entry((m_Root + "/" + file.path).c_str(), &fileSystem);
                    FileAccessor accessor;
                    if (!accessor.Open(entry, kFileOpenRead))
                    {
                        ++failures;
                        continue;
                    }
                    const uint64_t start = random() % file.bytes.size();
                    const uint64_t size = 1 + random() % 100000;
                    std::vector<uint8_t> bytes(size);
                    uint64_t count = 0;
                    if (!accessor.ReadAt(start, size, bytes.data(), &count))
                        ++failures;
                    else if (count != std::min<uint64_t>(size, file.bytes.size() - start) ||
                             !std::equal(bytes.begin(), bytes.begin() + count, file.bytes.begin() + start))
                        ++mismatches;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, mismatches.load());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ArchiveLayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, FSVersion7IsRefused)
{
    ArchiveWriteOptions options;
    options.formatVersion = 7;
    const std::string path = WriteArchive("v7.tevra3d", RoundTripFiles(), options);
    LogCapture capture;
    ReaderHolder reader;
    EXPECT_EQ(kArchiveReadInvalid, reader.Open(path));
    EXPECT_TRUE(capture.Contains("Unable to read header from archive file: " + path)) << capture.Text();
}

TEST_F(ArchiveTest, WebSignatureOfVersion6HasTheCurrentLayout)
{
    ArchiveWriteOptions options;
    options.layout = ArchiveLayout::kFSAsWeb;
    options.paddedHeader = true;
    const std::vector<ArchiveInputFile> files = RoundTripFiles();
    const std::string path = WriteArchive("web6.tevra3d", files, options);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(path));
    EXPECT_STREQ("TevraFS", reader->GetHeader().signature.c_str());
    EXPECT_EQ(files.size(), reader->GetNodes().size());
    EXPECT_TRUE(reader->IsDirectoryReady());
}

TEST_F(ArchiveTest, WithoutDirectoryFlagTheArchiveHasNoNodes)
{
    ArchiveWriteOptions options;
    options.directoryInBlocksInfo = false;
    const std::vector<ArchiveInputFile> files = RoundTripFiles();
    const std::string path = WriteArchive("bare.tevra3d", files, options);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(path));
    EXPECT_TRUE(reader->GetNodes().empty());
    EXPECT_TRUE(reader->IsDirectoryReady());
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadAll(*reader, data));
    EXPECT_TRUE(std::equal(files[0].bytes.begin(), files[0].bytes.end(), data.begin()));
}

TEST_F(ArchiveTest, ArchiveLayoutStoresOneMoreOffsetThanBlocks)
{
    ArchiveWriteOptions options;
    options.layout = ArchiveLayout::kArchive;
    options.blockSize = 1000;
    const std::string path = WriteArchive("old.tevra3d", {SampleFile("a", 5000, 1)}, options);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(path));
    EXPECT_STREQ("TevraArchive", reader->GetHeader().signature.c_str());
    ASSERT_EQ(5u, reader->GetBlocks().size());
    EXPECT_EQ(6u, reader->GetUncompressedOffsets().size());
    EXPECT_EQ(6u, reader->GetCompressedOffsets().size());
    EXPECT_EQ(5000u, reader->GetUncompressedSize());
    EXPECT_EQ(uint32_t(kArchiveDirectoryInBlocksInfo), reader->GetHeader().flags);
}

// The legacy layouts: one streamed block, the directory inside the data, known once read.
class LegacyArchiveTest : public ArchiveTest, public testing::WithParamInterface<ArchiveLayout>
{
};

TEST_P(LegacyArchiveTest, DirectoryIsKnownOnceTheDataStartIsRead)
{
    ArchiveWriteOptions options;
    options.layout = GetParam();
    const std::vector<ArchiveInputFile> files = {
        SampleFile("level0", 5000, 1),  SampleFile("a.assets", 100, 2), SampleFile("b.sharedAssets", 10, 3),
        SampleFile("c.txt", 200000, 4), SampleFile("d.", 3, 5),         SampleFile("Sub.d/e", 7, 6)};
    const std::string path = WriteArchive("legacy.archive", files, options);
    ReaderHolder reader;
    ASSERT_EQ(kArchiveReadOk, reader.Open(path));
    const bool web = GetParam() == ArchiveLayout::kWeb;
    EXPECT_STREQ(web ? "TevraWeb" : "TevraRaw", reader->GetHeader().signature.c_str());
    EXPECT_EQ(web, reader->SkipsWebLengthField());
    ASSERT_EQ(1u, reader->GetBlocks().size());
    EXPECT_EQ(uint32_t(kBlockStreamed) | uint32_t(web ? kCompressionLzma : kCompressionNone),
              reader->GetBlocks()[0].flags);
    EXPECT_EQ(0u, reader->GetHeader().flags);
    EXPECT_FALSE(reader->IsDirectoryReady());
    EXPECT_TRUE(reader->GetNodes().empty());

    // A first read that does not start at 0 cannot tell the directory.
    uint8_t scratch[64];
    uint64_t count = 0;
    ASSERT_TRUE(reader->ReadRange(1000, sizeof(scratch), scratch, &count));
    EXPECT_FALSE(reader->IsDirectoryReady());
    // Reads from the start in small steps complete it.
    std::vector<uint8_t> start(200);
    ASSERT_TRUE(reader->ReadRange(0, 20, start.data(), &count));
    ASSERT_TRUE(reader->ReadRange(20, 180, start.data() + 20, &count));
    ASSERT_TRUE(reader->IsDirectoryReady());

    const auto& nodes = reader->GetNodes();
    ASSERT_EQ(files.size(), nodes.size());
    // Only the last path component's extension counts: "Sub.d/e" has none.
    const uint32_t expectedFlags[] = {kNodeSerializedFile, kNodeSerializedFile, kNodeSerializedFile, 0,
                                      kNodeSerializedFile, kNodeSerializedFile};
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_STREQ(files[i].path.c_str(), nodes[i].path.c_str());
        EXPECT_EQ(expectedFlags[i], nodes[i].flags) << files[i].path;
        std::vector<uint8_t> bytes(files[i].bytes.size());
        ASSERT_TRUE(reader->ReadRange(nodes[i].offset, bytes.size(), bytes.data(), &count) || bytes.empty());
        EXPECT_TRUE(bytes == files[i].bytes) << files[i].path;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LegacyArchiveTest, testing::Values(ArchiveLayout::kWeb, ArchiveLayout::kRaw),
                         [](const testing::TestParamInfo<ArchiveLayout>& info)
                         { return std::string(info.param == ArchiveLayout::kWeb ? "Web" : "Raw"); });

TEST_F(ArchiveTest, BlocksThatCompressionDoesNotShrinkAreWrittenStored)
{
    for (CompressionType kind : {kCompressionLz4, kCompressionLz4HC, kCompressionLzma})
    {
        ArchiveWriteOptions options;
        options.blockCompression = kind;
        options.blockSize = 4096;
        // Text, then noise: the first blocks shrink, the last ones do not.
        const std::string path =
            WriteArchive("mixed.tevra3d", {SampleFile("text", 8192, 1), SampleFile("noise", 8192, 2, false)}, options);
        ReaderHolder reader;
        ASSERT_EQ(kArchiveReadOk, reader.Open(path));
        const auto& blocks = reader->GetBlocks();
        ASSERT_EQ(4u, blocks.size());
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(uint32_t(kind), blocks[i].flags & kBlockCompressionMask) << kind;
            EXPECT_LT(blocks[i].compressedSize, blocks[i].uncompressedSize) << kind;
        }
        for (size_t i = 2; i < 4; ++i)
        {
            EXPECT_EQ(0u, blocks[i].flags) << kind;
            EXPECT_EQ(blocks[i].uncompressedSize, blocks[i].compressedSize) << kind;
        }
    }
}
