#pragma once
// The stored form of archives: the records an archive's header, block table and directory turn
// into, their flag words and the signatures of the four layouts. Every stored integer is
// big-endian; strings end with a NUL.
#include <cstdint>
#include "Runtime/Core/CoreString.h"

// "TevraFS" is the current layout; "TevraArchive" an older one with 64-bit offset tables;
// "TevraWeb" and "TevraRaw" legacy single-stream layouts.
inline constexpr const char* kArchiveSignatureFS = "TevraFS";
inline constexpr const char* kArchiveSignatureArchive = "TevraArchive";
inline constexpr const char* kArchiveSignatureWeb = "TevraWeb";
inline constexpr const char* kArchiveSignatureRaw = "TevraRaw";

// The newest "TevraFS" format version read; the only "TevraArchive" version read.
inline constexpr uint32_t kArchiveFSMaxVersion = 6;
inline constexpr uint32_t kArchiveArchiveVersion = 5;

enum ArchiveFlags : uint32_t
{
    kArchiveCompressionMask = 0x3f,       // compression kind of the blocks info
    kArchiveDirectoryInBlocksInfo = 0x40, // the directory follows the block table
    kArchiveBlocksInfoAtEnd = 0x80,       // the blocks info lies at the end of the archive
    kArchivePaddedHeader = 0x100,         // header size 36 + strings instead of 34 + strings
};

enum ArchiveBlockFlags : uint16_t
{
    kBlockCompressionMask = 0x3f,
    kBlockStreamed = 0x40, // decoded incrementally, in windows
};

enum ArchiveNodeFlags : uint32_t
{
    kNodeDirectory = 0x1,
    kNodeSerializedFile = 0x4,
};

struct ArchiveHeader
{
    core::string signature;
    uint32_t version = 0;
    core::string minimumPlayerVersion;
    core::string engineRevision;
    uint64_t totalSize = 0;
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;
};

struct ArchiveBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

struct ArchiveNode
{
    int64_t offset; // in the archive's uncompressed data
    int64_t size;
    uint32_t flags;
    core::string path;
};

// Limits of what a reader accepts from a file before it allocates for it. A blocks info larger
// than 64 MiB, a block that decodes whole to more than 128 MiB, or a path longer than 4096 bytes
// is refused as invalid.
inline constexpr uint32_t kArchiveMaxBlocksInfoSize = 64u << 20;
inline constexpr uint32_t kArchiveMaxDecodedBlockSize = 128u << 20;
inline constexpr uint32_t kArchiveMaxStringLength = 4096;
