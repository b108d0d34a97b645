#pragma once
// Writes archives in the engine's archive formats from files held in memory. The current layout
// ("TevraFS") takes every option; the older "TevraArchive" layout and the legacy single-stream
// "TevraWeb" and "TevraRaw" layouts exist so that the engine's readers of them can be checked.
//
// The files' bytes are laid end to end as one uncompressed data stream and cut into blocks of
// blockSize bytes, each compressed on its own; a block that compression does not shrink is
// written stored (kind 0), which is also what the reader assumes of a block whose two sizes are
// equal.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Utilities/Compression/Compression.h"

enum class ArchiveLayout
{
    kFS,      // "TevraFS"
    kFSAsWeb, // the "TevraFS" layout behind a "TevraWeb" signature of version 6
    kArchive, // "TevraArchive"
    kWeb,     // "TevraWeb": one LZMA stream holding the directory and the files
    kRaw,     // "TevraRaw": the same, stored
};

struct ArchiveWriteOptions
{
    ArchiveLayout layout = ArchiveLayout::kFS;
    CompressionType blockCompression = kCompressionLz4;
    // The blocks info's own compression ("TevraFS" only).
    CompressionType blocksInfoCompression = kCompressionLz4;
    uint32_t blockSize = 128 * 1024;
    // LZMA blocks marked streamed: the reader decodes them in windows.
    bool streamed = false;
    bool blocksInfoAtEnd = false;
    bool paddedHeader = false;
    // Without it a "TevraFS" archive carries no directory.
    bool directoryInBlocksInfo = true;
    uint32_t formatVersion = 6;
    std::string minimumPlayerVersion = "5.x.x";
    std::string engineRevision = "tevra";
    // liblzma preset level, 0 to 9.
    uint32_t lzmaLevel = 6;
};

struct ArchiveInputFile
{
    std::string path; // inside the archive, '/'-separated
    std::vector<uint8_t> bytes;
    bool isDirectory = false;
};

// The archive as bytes; false with a reason when the options or files cannot be written (a
// path with a NUL, sizes beyond the format's 32-bit fields, an unknown compression).
bool BuildArchive(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options,
                  std::vector<uint8_t>& archive, std::string& error);
// Builds the archive and writes it to the file at path (replaced when it exists).
bool WriteArchiveFile(const std::string& path, const std::vector<ArchiveInputFile>& files,
                      const ArchiveWriteOptions& options, std::string& error);

// One block, compressed with the kind (0 copies it). Empty output when the encoder fails.
std::vector<uint8_t> CompressBlock(const uint8_t* bytes, size_t size, CompressionType kind, uint32_t lzmaLevel);
// The compression kind for a name: "none", "lz4", "lz4hc", "lzma"; false for any other.
bool ParseCompressionName(const std::string& name, CompressionType& kind);
const char* CompressionName(uint32_t kind);
