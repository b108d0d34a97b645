#pragma once
// Reads one archive: its header, block table and directory (ReadArchiveInfo), then byte ranges
// of its uncompressed data (ReadRange), decoding the blocks that hold them through a cache of
// decoded blocks shared by every file open in the archive.
//
// Shared by reference count between the archive file system and the files open in it. Any
// thread may read: m_FileMutex guards the archive file and its open count, m_CacheMutex the
// cache records; each record's users and busy counts are atomic.
//
// Everything read from the file is checked before it is used: header and table sizes against
// the file, counts against the bytes that hold them, node ranges against the data, block sizes
// against kArchiveMaxDecodedBlockSize, and every decode against the size the table gives.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

class IDecompressor;
struct CachedBlock;

// Results of ReadArchiveInfo.
enum ArchiveReadResult : int
{
    kArchiveReadOk = 0,
    kArchiveReadIncomplete = 1, // a read came short: the file ends too soon
    kArchiveReadInvalid = -1,   // not an archive, or a refused value
};

class ArchiveStorageReader : public ThreadSharedObject<ArchiveStorageReader, SharedObjectFactory<ArchiveStorageReader>>
{
public:
    enum
    {
        kDecompressorCount = 5,
        kStreamWindowSize = 65536,
    };
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

    explicit ArchiveStorageReader(MemLabelId label);

    // Reads the archive's header, block table and directory from the entry's file, the archive
    // starting at start. 0 on success (the file stays acquired: the caller releases it), 1 when
    // the file ends too soon, -1 when it is not an archive or holds refused values. Every
    // refusal is logged; with logErrors also "Unable to read header from archive file: %s".
    int ReadArchiveInfo(const FileEntry& entry, uint64_t start, bool closeWhenIdle, bool logErrors);

    // Counts the users of the archive file, opening it for the first; false when it cannot be
    // opened (logged with logErrors; the count stays taken, so ReleaseFile still follows).
    bool AcquireFile(bool logErrors);
    // The last release (with close-when-idle) closes the file and frees the cache records.
    void ReleaseFile();

    // Reads size bytes of the uncompressed data from offset; *count gets the bytes delivered.
    // False when offset lies at or beyond the end, when a block cannot be read or decoded.
    // A range running past the end delivers the bytes up to it.
    bool ReadRange(uint64_t offset, uint64_t size, void* buffer, uint64_t* count);
    // The block holding the offset; false at or beyond the end.
    bool FindBlock(uint64_t offset, uint32_t* index) const;
    // Where a node's bytes lie in the underlying file; true only when every block holding them
    // is stored uncompressed.
    bool GetFileLocation(const ArchiveNode& node, core::string& path, uint64_t& position, uint64_t& size);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<uint64_t>& GetUncompressedOffsets() const { return m_UncompressedOffsets; }
    const dynamic_array<uint64_t>& GetCompressedOffsets() const { return m_CompressedOffsets; }
    uint64_t GetDataOffset() const { return m_DataOffset; }
    bool IsDirectoryReady() const { return m_DirectoryReady; }
    bool SkipsWebLengthField() const { return m_SkipWebLengthField; }
    // Total bytes of the uncompressed data.
    uint64_t GetUncompressedSize() const;
    const char* GetArchivePath() const { return m_ArchiveEntry.GetPath(); }

    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const char* prefix) { m_MountPrefix = prefix != nullptr ? prefix : ""; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    void SetArchiveFolder(const core::string& folder) { m_ArchiveFolder = folder; }

    // For tests: the cache records that exist and the open count of the archive file.
    size_t GetCachedBlockCount();
    int GetOpenCount();
    // For tests and the inspector: how many times a block was decoded (whole or windows).
    uint64_t GetDecodeCount() const { return __atomic_load_n(&m_DecodeCount, __ATOMIC_RELAXED); }

protected:
    ~ArchiveStorageReader() override;

private:
    class HeaderReader;
    friend class HeaderReader;

    int ReadArchiveLayout(HeaderReader& reader, uint64_t start);
    int ReadLegacyLayout(HeaderReader& reader, uint64_t start, bool web);
    int ReadFSLayout(HeaderReader& reader, uint64_t start);
    int ReadBlocksInfo(const uint8_t* bytes, size_t size);
    int CheckTables(uint64_t fileSize);
    bool ParseLegacyDirectory(const uint8_t* bytes, size_t size);

    // Block reading (ArchiveStorageReaderBlocks.cpp).
    bool ReadStored(uint64_t position, uint64_t size, void* buffer, uint64_t* count);
    bool ReadWholeBlock(uint32_t block, void* buffer, uint64_t* count);
    bool ReadFromBlock(uint32_t block, uint32_t inBlock, uint32_t length, void* buffer, uint64_t* count);
    CachedBlock* FindCachedBlock(uint32_t block, uint32_t inBlock);
    CachedBlock* AcquireCachedBlock(uint32_t block, int* status);
    void ReleaseCachedBlock(CachedBlock* record);
    void RetargetCachedBlock(CachedBlock* record, uint32_t block);
    int DecodeBlock(CachedBlock* record);
    int DecodeNextWindow(CachedBlock* record, uint32_t maximum);
    void FeedDirectoryStream(uint64_t offset, const void* bytes, uint64_t count);
    IDecompressor* GetDecompressor(uint32_t kind);
    void FreeCachedBlocks();
    bool IsStreamed(uint32_t block) const;

    MemLabelId m_Label;
    ArchiveHeader m_Header;
    uint8_t m_BlocksInfoReserved[16];
    dynamic_array<ArchiveBlock> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    // The start of a legacy archive's data, collected until its directory parses.
    dynamic_array<uint8_t>* m_DirectoryStream;
    bool m_DirectoryReady;
    FileEntry m_ArchiveEntry;
    FileAccessor m_File;
    bool m_CloseWhenIdle;
    uint64_t m_DataOffset;
    int m_OpenCount;
    Mutex m_FileMutex;
    core::string m_MountPrefix;
    core::string m_ArchiveFolder;
    bool m_SkipWebLengthField;
    dynamic_array<CachedBlock*> m_CachedBlocks;
    Mutex m_CacheMutex;
    int m_NextUseStamp; // atomic: stamped under m_CacheMutex and by readers decoding on their own
    IDecompressor* m_Decompressors[kDecompressorCount];
    Mutex m_DecompressorMutex;
    uint64_t m_DecodeCount;
};
