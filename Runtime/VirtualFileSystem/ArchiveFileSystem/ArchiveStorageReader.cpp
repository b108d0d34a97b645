/*
 * Parses an archive's header and tables, checks them against the file and decides when the archive
 * file is open. ReadArchiveInfo acquires the file, picks a layout parser by the signature and then
 * runs CheckTables, which turns the block sizes into running offsets. The parsers share
 * HeaderReader, whose sticky status lets them read several fields before testing for failure.
 * Legacy layouts yield no nodes at this stage; ParseLegacyDirectory supplies them from
 * uncompressed bytes. AcquireFile and ReleaseFile keep a mutex-guarded count of the file's users.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include <cinttypes>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveCachedBlock.h"

namespace
{
// The signature's length that the "TevraFS" header size counts, whatever is on disk.
const uint32_t kFSSignatureLength = 7;
// The smallest stored node record: two 64-bit values, flags and an empty path.
const uint64_t kMinNodeRecordSize = 8 + 8 + 4 + 1;
// Two 32-bit sizes and 16 bits of flags, as ReadBlocksInfo reads them.
const uint64_t kBlockRecordSize = 4 + 4 + 2;
// Below this size the blocks-info scratch buffers live on the stack.
const size_t kStackScratchSize = 2000;

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    // Each byte is widened before its shift, since a plain uint8_t becomes a signed int and a high
    // first byte would reach its sign bit. The bytes 00 00 01 02 give 258.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Scratch memory on the stack when small, from "TempAlloc" otherwise.
class ScratchBuffer
{
public:
    // A size of 1999 stays on the stack and 2000 goes to the heap. The stack array is part of the
    // object either way, so two buffers in one function take about 4000 bytes of stack even when
    // both use the heap. The contents start uninitialized.
    explicit ScratchBuffer(size_t size)
        : m_Heap(size >= kStackScratchSize ? static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempAlloc, size)) : nullptr)
    {
    }
    ~ScratchBuffer()
    {
        if (m_Heap != nullptr)
            TEVRA_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy would free the same heap block a second time.
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    uint8_t* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    uint8_t* m_Heap;
    uint8_t m_Stack[kStackScratchSize];
};

// Nodes whose legacy names look like serialized files: no extension, "assets" or "sharedAssets".
uint32_t LegacyNodeFlags(const core::string& path)
{
    // Legacy directories store no flags, so the name has to supply them. Looking at the last
    // component alone keeps a dot in a folder name from counting: "a.b/level0" has no extension
    // and is marked, "a/level0.txt" is not.
    const core::string extension = GetPathNameExtension(GetLastPathNameComponent(path));
    if (extension.empty() || extension == "assets" || extension == "sharedAssets")
        return kNodeSerializedFile;
    return 0;
}
} // namespace

// Sequential big-endian reads of an archive's header and tables, from the archive file or from a
// buffer in memory, never beyond its end. The first failure sticks: later reads do nothing and
// Status() tells what went wrong (1 when the data ended too soon, -1 for a refused value).
class ArchiveStorageReader::HeaderReader
{
public:
    HeaderReader(FileAccessor& file, uint64_t size, const char* path)
        : m_File(&file), m_Bytes(nullptr), m_Size(size), m_Position(0), m_Status(0), m_Path(path)
    {
    }
    HeaderReader(const uint8_t* bytes, uint64_t size, const char* path)
        : m_File(nullptr), m_Bytes(bytes), m_Size(size), m_Position(0), m_Status(0), m_Path(path)
    {
    }

    int Status() const { return m_Status; }
    uint64_t Position() const { return m_Position; }
    uint64_t Remaining() const { return m_Position < m_Size ? m_Size - m_Position : 0; }
    uint64_t Size() const { return m_Size; }

    // Refuses with result (logged) unless the condition holds; false when refused.
    bool Check(bool condition, int result, const char* what)
    {
        // Keeps the code and message of the first failure. The errors that follow from it are
        // neither logged nor able to replace it.
        if (m_Status != 0)
            return false;
        FAIL_IF_V(!condition, (m_Status = result, false), "Archive %s: %s (at byte %" PRIu64 ")", m_Path, what,
                  m_Position);
        return true;
    }

    bool Seek(uint64_t position)
    {
        if (!Check(position <= m_Size, kArchiveReadIncomplete, "position past the end of the file"))
            return false;
        m_Position = position;
        return true;
    }
    bool Skip(uint64_t count)
    {
        // The count is compared with what remains before it is added, so a huge count from the
        // file cannot wrap the position around.
        return Check(count <= Remaining(), kArchiveReadIncomplete, "truncated") && Seek(m_Position + count);
    }

    bool Bytes(void* destination, size_t count)
    {
        if (!Check(count <= Remaining(), kArchiveReadIncomplete, "truncated"))
            return false;
        if (m_Bytes != nullptr)
        {
            memcpy(destination, m_Bytes + m_Position, count);
        }
        else
        {
            uint64_t read = 0;
            // A short read counts as a failure too, so callers never go on with a partly filled
            // destination. The position moves only after success.
            if (!Check(m_File->ReadAt(m_Position, count, destination, &read) && read == count, kArchiveReadIncomplete,
                       "read failed"))
                return false;
        }
        m_Position += count;
        return true;
    }
    uint16_t U16()
    {
        // Zeroed first, so a read refused for lack of data returns 0 instead of stack garbage.
        // Callers may therefore read a run of fields and test Status() once, as long as they do so
        // before relying on the values.
        uint8_t b[2] = {0, 0};
        Bytes(b, 2);
        return static_cast<uint16_t>((b[0] << 8) | b[1]);
    }
    uint32_t U32()
    {
        uint8_t b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        return ReadBigEndian32(b);
    }
    uint64_t U64()
    {
        // The high half is read in a statement of its own because the operands of | have no fixed
        // order of evaluation. The bytes 00 00 00 01 00 00 00 02 give 0x100000002.
        const uint64_t high = U32();
        return (high << 32) | U32();
    }
    // A NUL-terminated string, taken in chunks of 64 bytes; a string running into the end of the
    // data ends there. Longer than kArchiveMaxStringLength: refused.
    core::string String()
    {
        core::string text;
        while (m_Status == 0 && m_Position < m_Size)
        {
            char chunk[64];
            const size_t wanted = Remaining() < sizeof(chunk) ? static_cast<size_t>(Remaining()) : sizeof(chunk);
            const uint64_t start = m_Position;
            if (!Bytes(chunk, wanted))
                break;
            const void* end = memchr(chunk, 0, wanted);
            const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - chunk) : wanted;
            text.append(chunk, length);
            // Tested after each chunk, so a string without a NUL grows to at most 4096 + 64 = 4160
            // bytes before it is refused, however large the file is.
            if (!Check(text.size() <= kArchiveMaxStringLength, kArchiveReadInvalid, "string too long"))
                break;
            if (end != nullptr)
            {
                // The chunk usually reaches beyond the string, so the position goes back to just
                // behind the NUL. A 5-character string at 100 may have read up to 164, but the
                // next field starts at 106.
                m_Position = start + length + 1;
                break;
            }
        }
        return text;
    }

private:
    // The constructors set either m_File or m_Bytes, and Bytes() chooses its source by testing
    // m_Bytes. The file, the buffer and the path are borrowed, so they have to outlive the reader.
    FileAccessor* m_File;
    const uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Position;
    int m_Status;
    const char* m_Path;
};

ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : ThreadSharedObject(label),
      m_Label(label),
      m_Blocks(label),
      m_Nodes(label),
      m_UncompressedOffsets(label),
      m_CompressedOffsets(label),
      m_DirectoryStream(nullptr),
      m_DirectoryReady(false),
      m_CloseWhenIdle(true),
      m_DataOffset(0),
      m_OpenCount(0),
      m_MountPrefix(label),
      m_ArchiveFolder(label),
      m_SkipWebLengthField(false),
      m_CachedBlocks(label),
      m_NextUseStamp(0),
      m_DecodeCount(0)
{
    memset(m_BlocksInfoReserved, 0, sizeof(m_BlocksInfoReserved));
    // The destructor hands every slot to DestroyDecompressor, so none may hold an indeterminate
    // pointer.
    for (IDecompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    FreeCachedBlocks();
    TEVRA_DELETE(m_DirectoryStream, m_Label);
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        DestroyDecompressor(decompressor, m_Label);
        decompressor = nullptr;
    }
    // ReleaseFile leaves the file open when m_CloseWhenIdle is false, so for such a reader this is
    // where it gets closed.
    m_File.Close();
}

uint64_t ArchiveStorageReader::GetUncompressedSize() const
{
    // The last running offset is the sum of all block sizes. CheckTables builds the offsets, so
    // before it has run the result is 0.
    return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back();
}

// Returns kArchiveReadOk with the acquisition still held, so the file stays open until a matching
// ReleaseFile. Each failure gives the acquisition back before returning. The start is the
// archive's first byte within the file, for archives that do not begin at 0.
int ArchiveStorageReader::ReadArchiveInfo(const FileEntry& entry, uint64_t start, bool closeWhenIdle, bool logErrors)
{
    m_ArchiveEntry = entry;
    // Set before the file is acquired, because the ReleaseFile calls on the failure paths below
    // already depend on it.
    m_CloseWhenIdle = closeWhenIdle;
    if (!AcquireFile(logErrors))
    {
        // AcquireFile counts its caller even when opening fails, so the count has to be taken back
        // here as well.
        ReleaseFile();
        return kArchiveReadInvalid;
    }

    HeaderReader reader(m_File, m_File.Size(), GetArchivePath());
    int result = kArchiveReadOk;
    if (reader.Seek(start))
    {
        core::string signature = reader.String();
        if (reader.Status() == 0 && signature == kArchiveSignatureWeb)
        {
            // A "TevraWeb" file of version 6 has the current layout.
            const uint64_t behindSignature = reader.Position();
            const uint32_t version = reader.U32();
            // Only a peek: both layout parsers begin by reading the version themselves, so the
            // position must be back in front of it.
            reader.Seek(behindSignature);
            if (reader.Status() == 0 && version == 6)
                result = ReadFSLayout(reader, start);
            else
                result = ReadLegacyLayout(reader, start, true);
        }
        else if (reader.Status() == 0 && signature == kArchiveSignatureFS)
            result = ReadFSLayout(reader, start);
        else if (reader.Status() == 0 && signature == kArchiveSignatureRaw)
            result = ReadLegacyLayout(reader, start, false);
        else if (reader.Status() == 0 && signature == kArchiveSignatureArchive)
            result = ReadArchiveLayout(reader, start);
        else if (reader.Status() == 0)
            reader.Check(false, kArchiveReadInvalid, "unknown signature");
    }
    // A refused start position or an unknown signature is recorded in the reader alone and leaves
    // result at kArchiveReadOk, so the reader's status has to be merged in before the tables are
    // checked.
    if (result == kArchiveReadOk)
        result = reader.Status();
    if (result == kArchiveReadOk)
        result = CheckTables(reader.Size());

    if (result != kArchiveReadOk)
    {
        if (logErrors)
            TEVRA_LOG_ERROR("Unable to read header from archive file: %s", GetArchivePath());
        ReleaseFile();
        return result;
    }
    return kArchiveReadOk;
}

int ArchiveStorageReader::ReadFSLayout(HeaderReader& reader, uint64_t start)
{
    // Also set for a "TevraWeb" file of version 6, so from here on such an archive is
    // indistinguishable from a "TevraFS" one by its header.
    m_Header.signature = kArchiveSignatureFS;
    m_Header.version = reader.U32();
    if (!reader.Check(m_Header.version <= kArchiveFSMaxVersion, kArchiveReadInvalid, "format version above 6"))
        return reader.Status();
    m_Header.minimumPlayerVersion = reader.String();
    m_Header.engineRevision = reader.String();
    m_Header.totalSize = reader.U64();
    m_Header.compressedBlocksInfoSize = reader.U32();
    m_Header.uncompressedBlocksInfoSize = reader.U32();
    m_Header.flags = reader.U32();
    if (reader.Status() != 0)
        return reader.Status();

    const uint32_t flags = m_Header.flags;
    const uint32_t compressed = m_Header.compressedBlocksInfoSize;
    const uint32_t uncompressed = m_Header.uncompressedBlocksInfoSize;
    const uint64_t strings = m_Header.minimumPlayerVersion.size() + m_Header.engineRevision.size();
    // The 27 bytes are the version (4), the total size (8), three 32-bit fields (12) and the NULs
    // of three strings (3). With version strings of 5 and 8 characters the header takes 34 + 13 =
    // 47 bytes, or 49 when padded.
    const uint64_t headerSize = (flags & kArchivePaddedHeader) ? 36 + strings : kFSSignatureLength + 27 + strings;
    if (!reader.Check(uncompressed >= compressed, kArchiveReadInvalid, "blocks info smaller than its stored form") ||
        !reader.Check(uncompressed <= kArchiveMaxBlocksInfoSize, kArchiveReadInvalid, "blocks info too large") ||
        !reader.Check(reader.Position() - start <= headerSize, kArchiveReadInvalid, "header runs into its blocks info"))
        return reader.Status();

    uint64_t blocksInfoPosition = headerSize;
    if (flags & kArchiveBlocksInfoAtEnd)
    {
        if (!reader.Check(m_Header.totalSize >= compressed, kArchiveReadIncomplete, "blocks info before the archive") ||
            !reader.Check(m_Header.totalSize - compressed >= headerSize, kArchiveReadInvalid,
                          "blocks info overlaps the header"))
            return reader.Status();
        // Counted back from the archive's end, not the file's: a total size of 1000 with 100
        // stored bytes gives 900, to which start is added below. The first check keeps this
        // subtraction from wrapping.
        blocksInfoPosition = m_Header.totalSize - compressed;
    }
    if (!reader.Seek(start + blocksInfoPosition) ||
        !reader.Check(compressed <= reader.Remaining(), kArchiveReadIncomplete, "blocks info past the end of the file"))
        return reader.Status();

    const uint32_t kind = flags & kArchiveCompressionMask;
    int result;
    if (kind == kCompressionNone)
    {
        if (!reader.Check(compressed == uncompressed, kArchiveReadInvalid, "stored blocks info with two sizes"))
            return reader.Status();
        // ReadBlocksInfo copies what it keeps into the members, so the buffer may go away at the
        // end of this scope.
        ScratchBuffer stored(compressed);
        if (!reader.Bytes(stored.Get(), compressed))
            return reader.Status();
        result = ReadBlocksInfo(stored.Get(), compressed);
    }
    else
    {
        IDecompressor* decompressor = CreateDecompressor(static_cast<int>(kind), kMemTempAlloc);
        if (!reader.Check(decompressor != nullptr, kArchiveReadInvalid, "blocks info compression not supported"))
            return reader.Status();
        ScratchBuffer packed(compressed);
        ScratchBuffer unpacked(uncompressed);
        // Both sizes go in as capacities and are passed by address; produced is compared
        // afterwards, so output shorter than the header promised is refused and never parsed.
        size_t sourceSize = compressed;
        size_t produced = uncompressed;
        const bool read = reader.Bytes(packed.Get(), compressed);
        const bool decoded = read && decompressor->Decompress(packed.Get(), &sourceSize, unpacked.Get(), &produced);
        // Destroyed before the results are examined, so that no return below can leak it.
        DestroyDecompressor(decompressor, kMemTempAlloc);
        if (!read || !reader.Check(decoded && produced == uncompressed, kArchiveReadIncomplete,
                                   "blocks info does not decompress to its stored size"))
            return reader.Status();
        result = ReadBlocksInfo(unpacked.Get(), uncompressed);
    }
    if (result != kArchiveReadOk)
        return result;
    // Block data starts right behind the header, or behind the blocks info when that sits in
    // between. With start 0, a 50-byte header and 30 stored bytes it begins at 80, or at 50 when
    // the blocks info is at the end.
    m_DataOffset = start + headerSize + ((flags & kArchiveBlocksInfoAtEnd) ? 0 : compressed);
    return kArchiveReadOk;
}

int ArchiveStorageReader::ReadBlocksInfo(const uint8_t* bytes, size_t size)
{
    HeaderReader info(bytes, size, GetArchivePath());
    info.Bytes(m_BlocksInfoReserved, sizeof(m_BlocksInfoReserved));
    const uint32_t blockCount = info.U32();
    // Tested before the reserve, so a false count cannot cause a large allocation. With 25 bytes
    // left at most two 10-byte records fit, and a count of 3 is refused. Dividing what remains
    // also avoids multiplying a count taken from the file.
    if (!info.Check(blockCount <= info.Remaining() / kBlockRecordSize, kArchiveReadInvalid,
                    "block count larger than its table"))
        return info.Status();
    m_Blocks.reserve(blockCount, true);
    for (uint32_t i = 0; i < blockCount && info.Status() == 0; ++i)
    {
        ArchiveBlock block;
        block.uncompressedSize = info.U32();
        block.compressedSize = info.U32();
        block.flags = info.U16();
        m_Blocks.push_back(block);
    }
    // Without the flag no nodes are read and m_Nodes stays as it was.
    if ((m_Header.flags & kArchiveDirectoryInBlocksInfo) && info.Status() == 0)
    {
        const uint32_t nodeCount = info.U32();
        if (!info.Check(nodeCount <= info.Remaining() / kMinNodeRecordSize, kArchiveReadInvalid,
                        "node count larger than its table"))
            return info.Status();
        m_Nodes.reserve(nodeCount, true);
        for (uint32_t i = 0; i < nodeCount && info.Status() == 0; ++i)
        {
            ArchiveNode node{0, 0, 0, core::string(m_Label)};
            node.offset = static_cast<int64_t>(info.U64());
            node.size = static_cast<int64_t>(info.U64());
            node.flags = info.U32();
            node.path = info.String();
            m_Nodes.push_back(node);
        }
    }
    m_DirectoryReady = info.Status() == 0;
    return info.Status();
}

int ArchiveStorageReader::ReadArchiveLayout(HeaderReader& reader, uint64_t start)
{
    m_Header.signature = kArchiveSignatureArchive;
    // The one position in this header that counts from the start of the file.
    const uint64_t body = reader.U64();
    if (!reader.Seek(body))
        return reader.Status();
    m_Header.version = reader.U32();
    if (!reader.Check(m_Header.version == kArchiveArchiveVersion, kArchiveReadInvalid, "format version other than 5"))
        return reader.Status();
    m_Header.minimumPlayerVersion = reader.String();
    m_Header.engineRevision = reader.String();
    reader.Bytes(m_BlocksInfoReserved, sizeof(m_BlocksInfoReserved));
    reader.Skip(8);
    const uint32_t directory = reader.U32();
    // The directory offset counts from body, whereas the data offset read next is added to start.
    if (reader.Status() != 0 || !reader.Seek(body + directory))
        return reader.Status();
    const uint32_t dataOffset = reader.U32();
    const uint32_t nodeCount = reader.U32();
    if (!reader.Check(nodeCount <= reader.Remaining() / kMinNodeRecordSize, kArchiveReadIncomplete,
                      "node count larger than the file"))
        return reader.Status();
    m_Nodes.reserve(nodeCount, true);
    for (uint32_t i = 0; i < nodeCount && reader.Status() == 0; ++i)
    {
        ArchiveNode node{0, 0, 0, core::string(m_Label)};
        node.offset = static_cast<int64_t>(reader.U64());
        node.size = static_cast<int64_t>(reader.U64());
        node.flags = reader.U32();
        node.path = reader.String();
        m_Nodes.push_back(node);
    }
    const uint32_t blockCount = reader.U32();
    if (reader.Status() != 0)
        return reader.Status();
    if (blockCount > 0)
    {
        // The table holds one entry more than there are blocks: first all uncompressed offsets at
        // 8 bytes each, then records of a compressed offset and two 32-bit words at 16. Two blocks
        // need 24 * 3 = 72 bytes. The widening to 64 bits comes before the addition, so the
        // largest count cannot wrap.
        const uint64_t tableSize = uint64_t(8 + 16) * (uint64_t(blockCount) + 1);
        if (!reader.Check(tableSize <= reader.Remaining(), kArchiveReadIncomplete, "block table larger than the file"))
            return reader.Status();
        dynamic_array<uint64_t> uncompressed(kMemTempAlloc);
        uncompressed.resize_uninitialized(blockCount + 1);
        for (uint64_t& offset : uncompressed)
            offset = reader.U64();
        m_Blocks.reserve(blockCount, true);
        uint64_t previousCompressed = 0;
        // Block sizes are differences of neighbouring offsets: 0, 100, 250 describe blocks of 100
        // and 150 bytes. Each pass first completes the block pushed by the pass before, then
        // pushes its own with the flags and no sizes yet. The last entry only closes the final
        // block, so its flags are ignored.
        for (uint32_t i = 0; i <= blockCount && reader.Status() == 0; ++i)
        {
            const uint64_t compressedOffset = reader.U64();
            const uint32_t kind = reader.U32();
            const uint32_t streamed = reader.U32();
            if (i > 0)
            {
                const uint64_t usize = uncompressed[i] - uncompressed[i - 1];
                const uint64_t csize = compressedOffset - previousCompressed;
                // The differences above may have wrapped when offsets run backwards. The order
                // tests refuse that case before either value is stored, and the limits make the
                // casts to 32 bits lossless.
                if (!reader.Check(uncompressed[i] >= uncompressed[i - 1] && compressedOffset >= previousCompressed &&
                                      usize <= UINT32_MAX && csize <= UINT32_MAX,
                                  kArchiveReadInvalid, "block offsets out of order"))
                    return reader.Status();
                m_Blocks.back().uncompressedSize = static_cast<uint32_t>(usize);
                m_Blocks.back().compressedSize = static_cast<uint32_t>(csize);
            }
            if (i < blockCount)
            {
                const uint16_t flags =
                    static_cast<uint16_t>((kind & kBlockCompressionMask) | ((streamed & 1) ? kBlockStreamed : 0));
                m_Blocks.push_back(ArchiveBlock{0, 0, flags});
            }
            previousCompressed = compressedOffset;
        }
    }
    if (reader.Status() != 0)
        return reader.Status();
    // This layout stores neither a flags word nor blocks info sizes, so these fields are filled in
    // here, with dataOffset used for both sizes.
    m_Header.flags = kArchiveDirectoryInBlocksInfo;
    m_Header.compressedBlocksInfoSize = dataOffset;
    m_Header.uncompressedBlocksInfoSize = dataOffset;
    m_DataOffset = start + dataOffset;
    m_DirectoryReady = true;
    return kArchiveReadOk;
}

int ArchiveStorageReader::ReadLegacyLayout(HeaderReader& reader, uint64_t start, bool web)
{
    m_Header.signature = web ? kArchiveSignatureWeb : kArchiveSignatureRaw;
    m_Header.version = reader.U32();
    m_Header.minimumPlayerVersion = reader.String();
    m_Header.engineRevision = reader.String();
    // Version 4 and later carry 20 more bytes here, which are passed over unread.
    if (m_Header.version >= 4)
        reader.Skip(16 + 4);
    reader.Skip(4);
    const uint32_t headerSize = reader.U32();
    const uint32_t unused = reader.U32();
    const uint32_t levelCount = reader.U32();
    if (reader.Status() != 0 ||
        !reader.Check(unused <= levelCount, kArchiveReadIncomplete, "legacy level counts disagree") ||
        !reader.Check(uint64_t(levelCount) * 8 <= reader.Remaining(), kArchiveReadIncomplete,
                      "level table larger than the file"))
        return reader.Status();
    uint32_t compressed = 0;
    uint32_t uncompressed = 0;
    // Each pair overwrites the one before, so the last level describes the whole stream. Pairs
    // (100, 300) and (250, 700) give one block of 250 stored and 700 uncompressed bytes; no levels
    // give an empty block.
    for (uint32_t i = 0; i < levelCount && reader.Status() == 0; ++i)
    {
        compressed = reader.U32();
        uncompressed = reader.U32();
    }
    m_Header.totalSize = m_Header.version >= 2 ? reader.U32() : 0;
    if (m_Header.version >= 3)
        reader.Skip(4);
    if (reader.Status() != 0)
        return reader.Status();
    m_Header.flags = 0;
    // The whole archive becomes a single block, marked as streamed so that CheckTables does not
    // hold it to the limit for blocks decoded whole.
    const uint16_t flags = static_cast<uint16_t>(uint32_t(web ? kCompressionLzma : kCompressionNone) | kBlockStreamed);
    m_Blocks.push_back(ArchiveBlock{uncompressed, compressed, flags});
    m_DataOffset = start + headerSize;
    if (web && m_Blocks[0].compressedSize >= 9)
    {
        // The stream's 8-byte length field behind the properties is not LZMA data.
        m_SkipWebLengthField = true;
        // CheckTables adds the 8 bytes back when it works out where the data ends: a stored size
        // of 1000 becomes 992 here, yet the file must still hold all 1000.
        m_Blocks[0].compressedSize -= 8;
    }
    // The nodes are not known yet. They are listed in uncompressed data, which
    // ParseLegacyDirectory has to be given.
    m_DirectoryReady = false;
    return kArchiveReadOk;
}

int ArchiveStorageReader::CheckTables(uint64_t fileSize)
{
    const char* path = GetArchivePath();
    // One entry more than there are blocks: entry i is where block i starts and the last entry is
    // the total. Sizes 100 and 150 give 0, 100, 250. The sums are 64-bit, as many 32-bit sizes can
    // exceed 4 GiB.
    m_UncompressedOffsets.resize_uninitialized(m_Blocks.size() + 1, true);
    m_CompressedOffsets.resize_uninitialized(m_Blocks.size() + 1, true);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        const ArchiveBlock& block = m_Blocks[i];
        const uint32_t kind = block.flags & kBlockCompressionMask;
        // Equal sizes exempt a block from the two expansion limits below, whatever its compression
        // kind, since it claims no more bytes than the file stores for it.
        const bool packed = block.compressedSize != block.uncompressedSize;
        FAIL_IF_V(kind >= kDecompressorCount, kArchiveReadInvalid,
                  "Archive %s: block %zu has compression kind %u, which no decompressor reads", path, i, kind);
        FAIL_IF_V(kind == kCompressionNone && packed, kArchiveReadInvalid,
                  "Archive %s: stored block %zu has two sizes (%u, %u)", path, i, block.uncompressedSize,
                  block.compressedSize);
        FAIL_IF_V(packed && !(block.flags & kBlockStreamed) && block.uncompressedSize > kArchiveMaxDecodedBlockSize,
                  kArchiveReadInvalid, "Archive %s: block %zu decodes to %u bytes, more than a block may", path, i,
                  block.uncompressedSize);
        // An LZ4 length byte adds at most 255 bytes of output, so a larger claim cannot be genuine
        // and is refused before anything is allocated for it. A block of 100 stored bytes may
        // claim up to 25664.
        FAIL_IF_V(packed && (kind == kCompressionLz4 || kind == kCompressionLz4HC) &&
                      block.uncompressedSize > uint64_t(block.compressedSize) * 256 + 64,
                  kArchiveReadInvalid, "Archive %s: LZ4 block %zu claims %u bytes from %u", path, i,
                  block.uncompressedSize, block.compressedSize);
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + block.uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + block.compressedSize;
    }
    const uint64_t physicalEnd = m_DataOffset + m_CompressedOffsets.back() + (m_SkipWebLengthField ? 8 : 0);
    FAIL_IF_V(m_DataOffset > fileSize || physicalEnd > fileSize, kArchiveReadIncomplete,
              "Archive %s: its blocks end at byte %" PRIu64 ", past the end of the file (%" PRIu64 " bytes)", path,
              physicalEnd, fileSize);
    const uint64_t total = GetUncompressedSize();
    for (const ArchiveNode& node : m_Nodes)
    {
        // The offset is compared with the total before it is subtracted from it, so neither step
        // can wrap, which adding offset and size could. With 250 bytes of data, offset 200 and
        // size 60 fail because only 50 remain; an empty node at 250 passes.
        FAIL_IF_V(node.offset < 0 || node.size < 0 || uint64_t(node.offset) > total ||
                      uint64_t(node.size) > total - uint64_t(node.offset),
                  kArchiveReadInvalid,
                  "Archive %s: node \"%s\" (offset %" PRId64 ", size %" PRId64 ") lies outside the data (%" PRIu64
                  " bytes)",
                  path, node.path.c_str(), node.offset, node.size, total);
    }
    FAIL_IF_V(!m_File.Seek(static_cast<int64_t>(m_DataOffset), kFileOriginBegin), kArchiveReadIncomplete,
              "Archive %s: cannot seek to its data", path);
    return kArchiveReadOk;
}

bool ArchiveStorageReader::ParseLegacyDirectory(const uint8_t* bytes, size_t size)
{
    HeaderReader reader(bytes, size, GetArchivePath());
    // Returned before any read, because a refused read would log an error although the data may
    // just not have arrived yet. The test for 8 remaining bytes below has the same purpose.
    if (size < 4)
        return false;
    const uint32_t count = reader.U32();
    const uint64_t total = GetUncompressedSize();
    // Collected aside and swapped in at the end, so an attempt on incomplete data leaves m_Nodes
    // untouched. Each call parses again from the first byte.
    dynamic_array<ArchiveNode> nodes(m_Label);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The directory is complete only when every record is there; until then wait for more.
        if (reader.Remaining() == 0 || memchr(bytes + reader.Position(), 0, reader.Remaining()) == nullptr)
            return false;
        ArchiveNode node{0, 0, 0, core::string(m_Label)};
        node.path = reader.String();
        if (reader.Status() != 0 || reader.Remaining() < 8)
            return false;
        node.offset = reader.U32();
        node.size = reader.U32();
        node.flags = LegacyNodeFlags(node.path);
        // Both values were stored in 32 bits, so their 64-bit sum cannot overflow. CheckTables ran
        // before these nodes existed, which makes this their only range check.
        FAIL_IF_V(uint64_t(node.offset) + uint64_t(node.size) > total, false,
                  "Archive %s: node \"%s\" lies outside the data", GetArchivePath(), node.path.c_str());
        nodes.push_back(node);
    }
    m_Nodes.swap(nodes);
    return true;
}

bool ArchiveStorageReader::AcquireFile(bool logErrors)
{
    Mutex::AutoLock lock(m_FileMutex);
    // The first user opens the file and later ones share it. The count rises even when the open
    // fails, so a caller that gets false still owes a ReleaseFile, as ReadArchiveInfo shows.
    if (m_OpenCount++ > 0)
        return true;
    const bool opened = m_File.Open(m_ArchiveEntry, kFileOpenRead);
    if (!opened && logErrors)
        TEVRA_LOG_ERROR("Unable to open archive file: %s", GetArchivePath());
    return opened;
}

void ArchiveStorageReader::ReleaseFile()
{
    // For a reader that keeps its file open the count is not lowered either, so it only grows and
    // the file is opened just once.
    if (!m_CloseWhenIdle)
        return;
    Mutex::AutoLock lock(m_FileMutex);
    // With two users the first release leaves 1 and returns; the second reaches 0 and closes. A
    // surplus release finds 0 and changes nothing, so the count never becomes negative.
    if (m_OpenCount <= 0 || --m_OpenCount > 0)
        return;
    m_File.Close();
    // Cached blocks live only as long as the file is in use, so an idle archive holds no decoded
    // data.
    FreeCachedBlocks();
}

int ArchiveStorageReader::GetOpenCount()
{
    // Locked because other threads may be changing the count. The result is a snapshot that can be
    // out of date once the lock is gone.
    Mutex::AutoLock lock(m_FileMutex);
    return m_OpenCount;
}
