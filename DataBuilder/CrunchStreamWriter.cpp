/*
 * Builds a crunch stream in memory from block data the caller already has. WriteCrunchStream
 * checks the description, lays down a zeroed header and directory, fills in the header words, then
 * appends each level of each face as its own LZ4 block and notes its place in the directory. The
 * total size goes in last, when it is known. Work is done on a local vector that is moved to the
 * caller's at the end, so a refusal leaves *stream as it was.
 */
#include "DataBuilder/CrunchStreamWriter.h"
#include <lz4hc.h>
#include <cstring>
#include <utility>
#include "External/Crunch/CrunchStreamFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

namespace
{
// Stores the word little-endian whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// The four bytes must already exist, as nothing is resized here.
void PutWord(std::vector<uint8_t>* bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// Always returns false, so a check can refuse and give its reason in one statement; error may be
// null.
bool Refuse(std::string* error, const std::string& reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

} // namespace

bool WriteCrunchStream(const CrunchStreamDescription& description, std::vector<uint8_t>* stream, std::string* error)
{
    const CrunchStreamDescription& d = description;
    if (d.formatCode > kCrunchMaxFormatCode || GetCrunchBytesPerBlock(d.formatCode) == 0)
        return Refuse(error, "format code " + std::to_string(d.formatCode) + " is not one a crunch stream holds");
    if (d.width < 1 || d.width > kCrunchMaxSide || d.height < 1 || d.height > kCrunchMaxSide)
        return Refuse(error, "size " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                                 " is outside 1 to " + std::to_string(kCrunchMaxSide));
    // Besides the fixed limit, no more levels than the size has mips: 64 x 64 allows 7, from 64
    // down to 1.
    if (d.levels < 1 || d.levels > kCrunchMaxLevels || d.levels > uint32_t(CalculateMipMapCount(int(d.width), int(d.height), 1)))
        return Refuse(error, "level count " + std::to_string(d.levels) + " does not fit the size");
    if (d.faces < 1 || d.faces > kCrunchMaxFaces)
        return Refuse(error, "face count " + std::to_string(d.faces) + " is outside 1 to 6");
    const size_t entries = size_t(d.levels) * d.faces;
    if (d.blocks.size() != entries)
        return Refuse(error, "block data for " + std::to_string(d.blocks.size()) + " levels and faces, " +
                                 std::to_string(entries) + " expected");

    std::vector<uint8_t> bytes(kCrunchStreamHeaderSize + entries * kCrunchStreamDirectoryEntrySize, 0);
    std::memcpy(bytes.data(), kCrunchStreamSignature, sizeof(kCrunchStreamSignature));
    PutWord(&bytes, kCrunchFieldLayoutVersion, kCrunchStreamLayoutVersion);
    PutWord(&bytes, kCrunchFieldUserData0, d.userData0);
    PutWord(&bytes, kCrunchFieldUserData1, d.userData1);
    PutWord(&bytes, kCrunchFieldFormat, d.formatCode);
    PutWord(&bytes, kCrunchFieldWidth, d.width);
    PutWord(&bytes, kCrunchFieldHeight, d.height);
    PutWord(&bytes, kCrunchFieldLevels, d.levels);
    PutWord(&bytes, kCrunchFieldFaces, d.faces);
    for (uint32_t level = 0; level < d.levels; ++level)
        for (uint32_t face = 0; face < d.faces; ++face)
        {
            // With 6 faces, level 2 face 3 is entry 15, both in d.blocks and in the directory.
            const size_t index = size_t(level) * d.faces + face;
            const std::vector<uint8_t>& blocks = d.blocks[index];
            // For example, a 64 x 64 DXT5 level 0 is 16 x 16 blocks of 16 bytes, 4096 in all.
            const uint64_t expected = GetCrunchLevelSize(d.width, d.height, d.formatCode, level);
            if (blocks.size() != expected)
                return Refuse(error, "level " + std::to_string(level) + " face " + std::to_string(face) + " has " +
                                         std::to_string(blocks.size()) + " bytes of blocks, " +
                                         std::to_string(expected) + " expected");
            // Room for the worst case is added first, then cut back to what LZ4 wrote. The resize
            // can move the vector, so positions are kept as offsets and data() is taken afresh.
            const int bound = LZ4_compressBound(int(blocks.size()));
            const size_t offset = bytes.size();
            bytes.resize(offset + size_t(bound));
            const int written = LZ4_compress_HC(reinterpret_cast<const char*>(blocks.data()),
                                                reinterpret_cast<char*>(bytes.data() + offset), int(blocks.size()),
                                                bound, LZ4HC_CLEVEL_MAX);
            if (written <= 0)
                return Refuse(error, "LZ4 refused level " + std::to_string(level));
            bytes.resize(offset + size_t(written));
            // Offsets and sizes are stored as 32-bit words, so a longer stream could not be
            // described.
            if (bytes.size() > 0xFFFFFFFFull)
                return Refuse(error, "the stream passes 4 GiB");
            const size_t entry = kCrunchStreamHeaderSize + index * kCrunchStreamDirectoryEntrySize;
            PutWord(&bytes, entry, uint32_t(offset));
            PutWord(&bytes, entry + 4, uint32_t(written));
        }
    PutWord(&bytes, kCrunchFieldStreamSize, uint32_t(bytes.size()));
    *stream = std::move(bytes);
    return true;
}
