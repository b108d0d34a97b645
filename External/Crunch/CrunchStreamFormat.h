#pragma once
// The layout of a crunch stream, shared by the decompressor and the writer. All numbers are
// little-endian unsigned 32-bit words.
//
//   header (48 bytes)
//     0  signature "TCRN"
//     4  layout version (1)
//     8  stream size: bytes of the whole stream, header included
//     12 user-data word 0 (the engine's version marker: 1 for streams this engine reads)
//     16 user-data word 1
//     20 format code (0 DXT1, 1 DXT3, 2 DXT5, 3-8 two-channel and swizzled 16-byte blocks,
//        9 single-channel 8-byte blocks, 10 ETC1, 11 ETC2, 12 ETC2 with alpha)
//     24 width, 28 height (1 to 16384 pixels)
//     32 level count (1 to 16, at most the full chain of the size)
//     36 face count (1 to 6)
//     40 flags (0), 44 reserved (0)
//   directory: level count x face count entries, level-major (level 0 face 0, level 0 face 1,
//     ...), each { offset from the stream's start, compressed size }
//   level data: one LZ4 block per entry, decoding to exactly that level's blocks, row-major,
//     tightly packed (ceil(w / 4) x ceil(h / 4) blocks of the format's block size).
#include <cstdint>

constexpr uint8_t kCrunchStreamSignature[4] = {'T', 'C', 'R', 'N'};
constexpr uint32_t kCrunchStreamLayoutVersion = 1;
constexpr uint32_t kCrunchStreamHeaderSize = 48;
constexpr uint32_t kCrunchStreamDirectoryEntrySize = 8;
constexpr uint32_t kCrunchMaxSide = 16384;
constexpr uint32_t kCrunchMaxLevels = 16;
constexpr uint32_t kCrunchMaxFaces = 6;
constexpr uint32_t kCrunchMaxFormatCode = 12;
// An LZ4 block decodes to at most about 255 bytes per byte; a level claiming more than this
// from its compressed size is refused before anything is allocated for it.
constexpr uint64_t kCrunchMaxExpansion = 256;

enum CrunchStreamField : uint32_t
{
    kCrunchFieldSignature = 0,
    kCrunchFieldLayoutVersion = 4,
    kCrunchFieldStreamSize = 8,
    kCrunchFieldUserData0 = 12,
    kCrunchFieldUserData1 = 16,
    kCrunchFieldFormat = 20,
    kCrunchFieldWidth = 24,
    kCrunchFieldHeight = 28,
    kCrunchFieldLevels = 32,
    kCrunchFieldFaces = 36,
    kCrunchFieldFlags = 40,
    kCrunchFieldReserved = 44,
};

// Bytes of one 4 x 4 block of a format code; 0 for codes the stream cannot hold.
inline uint32_t GetCrunchBytesPerBlock(uint32_t formatCode)
{
    if (formatCode <= 2)
        return formatCode == 0 ? 8 : 16;
    if (formatCode <= 8)
        return 16;
    if (formatCode == 9 || formatCode == 10 || formatCode == 11)
        return 8;
    if (formatCode == 12)
        return 16;
    return 0;
}

// Decoded bytes of one level of one face.
inline uint64_t GetCrunchLevelSize(uint32_t width, uint32_t height, uint32_t formatCode, uint32_t level)
{
    const uint64_t w = level >= 32 ? 1 : (width >> level > 0 ? width >> level : 1);
    const uint64_t h = level >= 32 ? 1 : (height >> level > 0 ? height >> level : 1);
    return ((w + 3) / 4) * ((h + 3) / 4) * GetCrunchBytesPerBlock(formatCode);
}
