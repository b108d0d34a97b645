/*
 * Builds a complete archive in memory from files held in memory and, if asked, writes it to disk.
 * BuildArchive checks the options and paths first, then hands over to one of three builders by
 * layout. The two block-based builders join the files into one stream, cut it into blocks and
 * write the tables that describe them; the legacy one puts its directory in front of the files and
 * stores or compresses the whole as one stream. Sizes known only later are written as zeros and
 * patched, at offsets that need the archive buffer to start empty.
 */
#include "DataBuilder/ArchiveWriter.h"
#include <lz4.h>
#include <lz4hc.h>
#include <lzma.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

namespace
{
// Appends big-endian values to a vector it refers to but does not own, so the vector must outlive
// the writer. U16(0x1234) appends 12 and then 34. The patch methods overwrite bytes that already
// exist and never grow the vector.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_Out(out) {}
    void U16(uint16_t v)
    {
        m_Out.push_back(uint8_t(v >> 8));
        m_Out.push_back(uint8_t(v));
    }
    void U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_Out.push_back(uint8_t(v >> shift));
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v >> 32));
        U32(uint32_t(v));
    }
    // The closing NUL is the only mark of where the text ends, so a NUL inside the text would end
    // it early; BuildArchive refuses such paths.
    void String(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }
    void Bytes(const uint8_t* bytes, size_t size) { m_Out.insert(m_Out.end(), bytes, bytes + size); }
    void Bytes(const std::vector<uint8_t>& bytes) { Bytes(bytes.data(), bytes.size()); }
    void Zeros(size_t count) { m_Out.insert(m_Out.end(), count, 0); }
    // The position counts from the start of the vector, and all four bytes must have been written
    // before, as a placeholder.
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    void PatchU64(size_t at, uint64_t v)
    {
        PatchU32(at, uint32_t(v >> 32));
        PatchU32(at + 4, uint32_t(v));
    }
    size_t Size() const { return m_Out.size(); }

private:
    std::vector<uint8_t>& m_Out;
};

struct Node
{
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    std::string path;
};

// One entry of the block table. Equal sizes with flags 0 mean the bytes are stored; otherwise
// flags hold the compression kind and perhaps kBlockStreamed.
struct Block
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

// The files end to end, and their nodes.
void LayOut(const std::vector<ArchiveInputFile>& files, uint64_t base, std::vector<uint8_t>& data,
            std::vector<Node>& nodes)
{
    for (const ArchiveInputFile& file : files)
    {
        // The node is made before the bytes go in, so data.size() is still where this file starts.
        // Files of 10 and 5 bytes with a directory between them get offsets 0, 10 and 10 when base
        // is 0: a directory takes no room and shares the offset of what follows.
        Node node{base + data.size(), file.isDirectory ? 0 : file.bytes.size(),
                  file.isDirectory ? uint32_t(kNodeDirectory) : 0u, file.path};
        if (!file.isDirectory)
            data.insert(data.end(), file.bytes.begin(), file.bytes.end());
        nodes.push_back(node);
    }
}

// liblzma's raw LZMA1 encoder with the 5 property bytes in front. The dictionary is no larger
// than the data needs, which keeps the decoder's dictionary small too.
std::vector<uint8_t> CompressLzma(const uint8_t* bytes, size_t size, uint32_t level)
{
    lzma_options_lzma options;
    // liblzma returns true here when it does not support the preset. An empty vector reports
    // failure, since a good result holds at least the property bytes.
    if (lzma_lzma_preset(&options, std::min<uint32_t>(level, 9)))
        return {};
    // Doubles from 4096, the smallest dictionary liblzma takes, until it covers the data or
    // reaches the preset's size. For 10000 bytes it goes 4096, 8192, 16384 and stops, well below
    // the 8 MiB of level 6.
    uint32_t dictionary = 4096;
    while (dictionary < size && dictionary < options.dict_size)
        dictionary <<= 1;
    options.dict_size = std::min(dictionary, options.dict_size);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(kLzmaPropertiesSize);
    if (lzma_properties_encode(&filters[0], out.data()) != LZMA_OK)
        return {};
    // Data that does not compress comes out slightly larger, so there is room to spare; the
    // encoder fails rather than write past out.size().
    out.resize(kLzmaPropertiesSize + size + size / 2 + 1024);
    size_t position = kLzmaPropertiesSize;
    if (lzma_raw_buffer_encode(filters, nullptr, bytes, size, out.data(), &position, out.size()) != LZMA_OK)
        return {};
    out.resize(position);
    return out;
}

bool CheckedSize(uint64_t size, std::string& error, const char* what)
{
    if (size <= UINT32_MAX)
        return true;
    error = std::string(what) + " is larger than the format's 32-bit size field";
    return false;
}

// Blocks of blockSize bytes, each compressed on its own or stored when that does not shrink it.
bool WriteBlocks(const std::vector<uint8_t>& data, const ArchiveWriteOptions& options, std::vector<Block>& blocks,
                 std::vector<uint8_t>& stored)
{
    const size_t blockSize = options.blockSize;
    // The last block takes what is left: 300 KiB in blocks of 128 KiB gives 128, 128 and 44. The
    // step is blockSize, so a block size of 0 would never end; BuildArchive refuses it beforehand.
    for (size_t start = 0; start < data.size(); start += blockSize)
    {
        const size_t size = std::min(blockSize, data.size() - start);
        std::vector<uint8_t> packed;
        if (options.blockCompression != kCompressionNone)
        {
            packed = CompressBlock(data.data() + start, size, options.blockCompression, options.lzmaLevel);
            if (packed.empty())
                return false;
        }
        Block block{uint32_t(size), uint32_t(size), 0};
        // An equal size counts as not shrunk: the reader takes two equal sizes for a stored block,
        // so compressed bytes of that length would be read as plain data.
        if (!packed.empty() && packed.size() < size)
        {
            block.compressedSize = uint32_t(packed.size());
            block.flags = uint16_t(options.blockCompression);
            if (options.streamed && options.blockCompression == kCompressionLzma)
                block.flags |= kBlockStreamed;
            stored.insert(stored.end(), packed.begin(), packed.end());
        }
        else
        {
            stored.insert(stored.end(), data.begin() + start, data.begin() + start + size);
        }
        blocks.push_back(block);
    }
    return true;
}

// Collects the blocks and their table first because the header, written before either, holds the
// table's sizes and compression kind. On failure archive may already hold part of a header.
bool BuildFS(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options,
             std::vector<uint8_t>& archive, std::string& error)
{
    std::vector<uint8_t> data;
    std::vector<Node> nodes;
    LayOut(files, 0, data, nodes);
    std::vector<Block> blocks;
    std::vector<uint8_t> stored;
    if (!WriteBlocks(data, options, blocks, stored))
    {
        error = "a block could not be compressed";
        return false;
    }

    std::vector<uint8_t> info;
    ByteWriter infoWriter(info);
    infoWriter.Zeros(16);
    infoWriter.U32(uint32_t(blocks.size()));
    for (const Block& block : blocks)
    {
        infoWriter.U32(block.uncompressedSize);
        infoWriter.U32(block.compressedSize);
        infoWriter.U16(block.flags);
    }
    if (options.directoryInBlocksInfo)
    {
        infoWriter.U32(uint32_t(nodes.size()));
        for (const Node& node : nodes)
        {
            infoWriter.U64(node.offset);
            infoWriter.U64(node.size);
            infoWriter.U32(node.flags);
            infoWriter.String(node.path);
        }
    }
    if (!CheckedSize(info.size(), error, "the blocks info"))
        return false;
    std::vector<uint8_t> packedInfo = info;
    uint32_t infoKind = kCompressionNone;
    // Unlike a data block, an info that the encoder fails on is not an error: it is written stored
    // with kind 0, as is one that does not shrink.
    if (options.blocksInfoCompression != kCompressionNone)
    {
        std::vector<uint8_t> packed =
            CompressBlock(info.data(), info.size(), options.blocksInfoCompression, options.lzmaLevel);
        if (!packed.empty() && packed.size() < info.size())
        {
            packedInfo = packed;
            infoKind = options.blocksInfoCompression;
        }
    }

    uint32_t flags = infoKind;
    if (options.directoryInBlocksInfo)
        flags |= kArchiveDirectoryInBlocksInfo;
    if (options.blocksInfoAtEnd)
        flags |= kArchiveBlocksInfoAtEnd;
    if (options.paddedHeader)
        flags |= kArchivePaddedHeader;

    ByteWriter writer(archive);
    const bool asWeb = options.layout == ArchiveLayout::kFSAsWeb;
    writer.String(asWeb ? kArchiveSignatureWeb : kArchiveSignatureFS);
    writer.U32(asWeb ? 6 : options.formatVersion);
    writer.String(options.minimumPlayerVersion);
    writer.String(options.engineRevision);
    const size_t totalAt = writer.Size();
    writer.U64(0);
    writer.U32(uint32_t(packedInfo.size()));
    writer.U32(uint32_t(info.size()));
    writer.U32(flags);
    // The reader computes the header size from the strings, the signature counted as 7 bytes.
    const size_t strings = options.minimumPlayerVersion.size() + options.engineRevision.size();
    // With a 7-letter signature, 8 bytes with its NUL, 4 for the version, 2 for the strings' NULs,
    // 8 for the total and 12 for three 32-bit fields make 34. The padded form is 36, which leaves
    // two zero bytes of padding with TevraFS and one with TevraWeb.
    const size_t headerSize = options.paddedHeader ? 36 + strings : 34 + strings;
    // TevraWeb is one letter longer, so its header comes to 35 and overruns the unpadded 34. The
    // test also keeps the subtraction below from wrapping around.
    if (writer.Size() > headerSize)
    {
        error = "this signature needs the padded header";
        return false;
    }
    writer.Zeros(headerSize - writer.Size());
    if (options.blocksInfoAtEnd)
    {
        writer.Bytes(stored);
        writer.Bytes(packedInfo);
    }
    else
    {
        writer.Bytes(packedInfo);
        writer.Bytes(stored);
    }
    writer.PatchU64(totalAt, archive.size());
    return true;
}

bool BuildArchiveLayout(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options,
                        std::vector<uint8_t>& archive)
{
    std::vector<uint8_t> data;
    std::vector<Node> nodes;
    LayOut(files, 0, data, nodes);
    std::vector<Block> blocks;
    std::vector<uint8_t> stored;
    if (!WriteBlocks(data, options, blocks, stored))
        return false;

    ByteWriter writer(archive);
    writer.String(kArchiveSignatureArchive);
    // 12 signature letters and their NUL, then this 8-byte field itself: the body starts at 21.
    const uint64_t body = 13 + 8;
    writer.U64(body);
    writer.U32(kArchiveArchiveVersion);
    writer.String(options.minimumPlayerVersion);
    writer.String(options.engineRevision);
    writer.Zeros(16 + 8);
    const size_t directoryAt = writer.Size();
    writer.U32(0);
    // Counts from body and points just past this field, to the data offset. With the strings 5.x.x
    // and tevra that is 4 + 6 + 6 + 24 + 4 = 44.
    writer.PatchU32(directoryAt, uint32_t(writer.Size() - body));
    const size_t dataOffsetAt = writer.Size();
    writer.U32(0);
    writer.U32(uint32_t(nodes.size()));
    for (const Node& node : nodes)
    {
        writer.U64(node.offset);
        writer.U64(node.size);
        writer.U32(node.flags);
        writer.String(node.path);
    }
    writer.U32(uint32_t(blocks.size()));
    // Two tables follow, each with one entry more than there are blocks; a block's size is the
    // difference between neighbouring offsets, and the last entry gives the end. A block of 100
    // bytes packed to 60 and one of 50 stored give 0, 100, 150 and then 0, 60, 110. With no blocks
    // both tables are left out.
    if (!blocks.empty())
    {
        uint64_t offset = 0;
        for (const Block& block : blocks)
        {
            writer.U64(offset);
            offset += block.uncompressedSize;
        }
        writer.U64(offset);
        offset = 0;
        for (const Block& block : blocks)
        {
            writer.U64(offset);
            writer.U32(block.flags & kBlockCompressionMask);
            writer.U32((block.flags & kBlockStreamed) ? 1 : 0);
            offset += block.compressedSize;
        }
        writer.U64(offset);
        writer.U32(0);
        writer.U32(0);
    }
    // Unlike the directory offset, this one counts from the start of the archive.
    writer.PatchU32(dataOffsetAt, uint32_t(writer.Size()));
    writer.Bytes(stored);
    return true;
}

bool BuildLegacy(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options, bool web,
                 std::vector<uint8_t>& archive, std::string& error)
{
    // The directory lies at the start of the data; node offsets count from there.
    std::vector<uint8_t> directory;
    ByteWriter directoryWriter(directory);
    // The directory's length must be known before the first offset is written: 4 for the count,
    // then per file the path, its NUL and two 32-bit fields. A single file named a gives 4 + 1 + 1
    // + 8 = 14, so its bytes start at 14.
    size_t directorySize = 4;
    for (const ArchiveInputFile& file : files)
        directorySize += file.path.size() + 1 + 8;
    directoryWriter.U32(uint32_t(files.size()));
    uint64_t offset = directorySize;
    std::vector<uint8_t> data;
    for (const ArchiveInputFile& file : files)
    {
        directoryWriter.String(file.path);
        // The cast may cut the offset to 32 bits, but then data is over the limit too and the
        // CheckedSize call below refuses the archive.
        directoryWriter.U32(uint32_t(offset));
        directoryWriter.U32(uint32_t(file.bytes.size()));
        offset += file.bytes.size();
    }
    data = directory;
    for (const ArchiveInputFile& file : files)
        data.insert(data.end(), file.bytes.begin(), file.bytes.end());
    if (!CheckedSize(data.size(), error, "the data"))
        return false;

    std::vector<uint8_t> stored;
    if (web)
    {
        std::vector<uint8_t> packed = CompressLzma(data.data(), data.size(), options.lzmaLevel);
        if (packed.empty())
        {
            error = "the data could not be compressed";
            return false;
        }
        // Properties, the 8-byte length of the classic LZMA file format, then the stream.
        stored.assign(packed.begin(), packed.begin() + kLzmaPropertiesSize);
        // Least significant byte first, as the classic format wants, while the archive's own
        // header is big-endian.
        for (int i = 0; i < 8; ++i)
            stored.push_back(uint8_t(uint64_t(data.size()) >> (8 * i)));
        stored.insert(stored.end(), packed.begin() + kLzmaPropertiesSize, packed.end());
    }
    else
    {
        stored = data;
    }

    ByteWriter writer(archive);
    writer.String(web ? kArchiveSignatureWeb : kArchiveSignatureRaw);
    const uint32_t version = 3;
    writer.U32(version);
    writer.String(options.minimumPlayerVersion);
    writer.String(options.engineRevision);
    writer.U32(0);
    const size_t headerSizeAt = writer.Size();
    writer.U32(0);
    writer.U32(1); // levels in the stream
    writer.U32(1); // level count
    writer.U32(uint32_t(stored.size()));
    writer.U32(uint32_t(data.size()));
    const size_t totalAt = writer.Size();
    writer.U32(0);
    writer.U32(0);
    writer.PatchU32(headerSizeAt, uint32_t(writer.Size()));
    writer.Bytes(stored);
    writer.PatchU32(totalAt, uint32_t(archive.size()));
    return true;
}
} // namespace

std::vector<uint8_t> CompressBlock(const uint8_t* bytes, size_t size, CompressionType kind, uint32_t lzmaLevel)
{
    switch (kind)
    {
        case kCompressionNone: return std::vector<uint8_t>(bytes, bytes + size);
        case kCompressionLzma: return CompressLzma(bytes, size, lzmaLevel);
        case kCompressionLz4:
        case kCompressionLz4HC:
        {
            if (size > LZ4_MAX_INPUT_SIZE)
                return {};
            std::vector<uint8_t> out(LZ4_compressBound(int(size)));
            const int written =
                kind == kCompressionLz4
                    ? LZ4_compress_default(reinterpret_cast<const char*>(bytes), reinterpret_cast<char*>(out.data()),
                                           int(size), int(out.size()))
                    : LZ4_compress_HC(reinterpret_cast<const char*>(bytes), reinterpret_cast<char*>(out.data()),
                                      int(size), int(out.size()), LZ4HC_CLEVEL_DEFAULT);
            if (written <= 0)
                return {};
            out.resize(size_t(written));
            return out;
        }
        default: return {};
    }
}

bool ParseCompressionName(const std::string& name, CompressionType& kind)
{
    // The index becomes the CompressionType value, so the order must follow the enum, with an
    // entry for each value below kCompressionCount. Matching is case-sensitive, and kind is
    // untouched on false.
    static const char* const kNames[] = {"none", "lzma", "lz4", "lz4hc"};
    for (int i = 0; i < kCompressionCount; ++i)
    {
        if (name == kNames[i])
        {
            kind = CompressionType(i);
            return true;
        }
    }
    return false;
}

const char* CompressionName(uint32_t kind)
{
    switch (kind)
    {
        case kCompressionNone: return "none";
        case kCompressionLzma: return "lzma";
        case kCompressionLz4: return "lz4";
        case kCompressionLz4HC: return "lz4hc";
        default: return "unknown";
    }
}

// archive is emptied even when the options are refused, and its contents count only when the
// result is true.
bool BuildArchive(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options,
                  std::vector<uint8_t>& archive, std::string& error)
{
    archive.clear();
    if (options.blockSize == 0)
    {
        error = "the block size must not be 0";
        return false;
    }
    if (options.blockCompression >= kCompressionCount || options.blocksInfoCompression >= kCompressionCount)
    {
        error = "unknown compression";
        return false;
    }
    // The reader decodes a compressed block whole, up to its limit; stored blocks and streamed
    // LZMA blocks are read in pieces and may be larger.
    const bool inBlocks = options.layout != ArchiveLayout::kWeb && options.layout != ArchiveLayout::kRaw;
    // With LZ4 or unstreamed LZMA, a blockSize over the limit is refused even if the files would
    // not fill one such block.
    const bool decodedWhole = inBlocks && options.blockCompression != kCompressionNone &&
                              !(options.streamed && options.blockCompression == kCompressionLzma);
    if (decodedWhole && options.blockSize > kArchiveMaxDecodedBlockSize)
    {
        error = "a compressed block may hold at most " + std::to_string(kArchiveMaxDecodedBlockSize >> 20) +
                "M (the reader decodes no larger block): use a smaller --block-size, --compression none or "
                "--streamed LZMA";
        return false;
    }
    uint64_t total = 0;
    for (const ArchiveInputFile& file : files)
    {
        if (file.path.find('\0') != std::string::npos)
        {
            error = "a path holds a NUL character";
            return false;
        }
        total += file.bytes.size();
    }
    if (total > (uint64_t(1) << 40))
    {
        error = "the files are too large";
        return false;
    }
    bool built = false;
    switch (options.layout)
    {
        case ArchiveLayout::kFS:
        case ArchiveLayout::kFSAsWeb: return BuildFS(files, options, archive, error);
        case ArchiveLayout::kArchive: built = BuildArchiveLayout(files, options, archive); break;
        case ArchiveLayout::kWeb:
        case ArchiveLayout::kRaw:
            return BuildLegacy(files, options, options.layout == ArchiveLayout::kWeb, archive, error);
    }
    if (!built)
        error = "a block could not be compressed";
    return built;
}

bool WriteArchiveFile(const std::string& path, const std::vector<ArchiveInputFile>& files,
                      const ArchiveWriteOptions& options, std::string& error)
{
    std::vector<uint8_t> archive;
    // Built before the file is opened, so a failed build leaves an existing file as it was.
    if (!BuildArchive(files, options, archive, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    // Closing flushes what is buffered, so the single test after it catches a failed open, write
    // or flush.
    out.close();
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
