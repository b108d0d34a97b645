/*
 * Checks a stream's header and directory once, keeps the checked numbers in a context, and then
 * decodes levels on request. Each level of each face is a separate LZ4 block, found through a
 * directory that follows the header. CrunchUnpackBegin must succeed before a level can be
 * unpacked, and CrunchUnpackEnd frees what it returned; the header query needs no context.
 * Directory entries are read again from the caller's stream on each use.
 */
#include "External/Crunch/CrunchDecompressor.h"
#include <lz4.h>
#include <cstring>
#include <new>
#include "External/Crunch/CrunchStreamFormat.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

// Holds header numbers that have passed IsConsistent, and a pointer to the stream, which it does
// not own.
struct CrunchUnpackContext
{
    const uint8_t* stream = nullptr;
    uint32_t streamSize = 0;
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t faces = 0;
};

namespace
{
// Puts the word together byte by byte from little-endian order, so neither the host's byte order
// nor the alignment of the address matters. The caller makes sure that four bytes are there.
uint32_t ReadWord(const uint8_t* bytes, uint32_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// The size is tested before the signature is compared, so a short buffer is not read past its end.
bool HasHeader(const void* stream, size_t size)
{
    return stream != nullptr && size >= kCrunchStreamHeaderSize &&
           std::memcmp(stream, kCrunchStreamSignature, sizeof(kCrunchStreamSignature)) == 0;
}

// Entries are ordered by level, then by face: with 6 faces, level 1 face 2 is entry 1 * 6 + 2 = 8.
uint32_t EntryOffset(uint32_t level, uint32_t face, uint32_t faces)
{
    return kCrunchStreamHeaderSize + (level * faces + face) * kCrunchStreamDirectoryEntrySize;
}

// The header's numbers are in range and the directory and every block lie inside the stream.
bool IsConsistent(const uint8_t* bytes, size_t size, CrunchUnpackContext* out)
{
    const uint32_t streamSize = ReadWord(bytes, kCrunchFieldStreamSize);
    const uint32_t format = ReadWord(bytes, kCrunchFieldFormat);
    const uint32_t width = ReadWord(bytes, kCrunchFieldWidth);
    const uint32_t height = ReadWord(bytes, kCrunchFieldHeight);
    const uint32_t levels = ReadWord(bytes, kCrunchFieldLevels);
    const uint32_t faces = ReadWord(bytes, kCrunchFieldFaces);
    if (ReadWord(bytes, kCrunchFieldLayoutVersion) != kCrunchStreamLayoutVersion || streamSize > size)
        return false;
    if (ReadWord(bytes, kCrunchFieldFlags) != 0 || ReadWord(bytes, kCrunchFieldReserved) != 0)
        return false;
    if (format > kCrunchMaxFormatCode || GetCrunchBytesPerBlock(format) == 0)
        return false;
    if (width < 1 || width > kCrunchMaxSide || height < 1 || height > kCrunchMaxSide)
        return false;
    if (levels < 1 || levels > kCrunchMaxLevels || levels > uint32_t(CalculateMipMapCount(int(width), int(height), 1)))
        return false;
    if (faces < 1 || faces > kCrunchMaxFaces)
        return false;
    // The entry one past the last level is where the directory ends, and so the lowest offset a
    // block may have. The limits on levels and faces are checked first, as this product depends on
    // them.
    const uint64_t dataStart = uint64_t(EntryOffset(levels, 0, faces));
    if (dataStart > streamSize)
        return false;
    for (uint32_t level = 0; level < levels; ++level)
        for (uint32_t face = 0; face < faces; ++face)
        {
            const uint32_t entry = EntryOffset(level, face, faces);
            // Held in 64 bits so that offset + compressed cannot wrap and slip under streamSize.
            const uint64_t offset = ReadWord(bytes, entry);
            const uint64_t compressed = ReadWord(bytes, entry + 4);
            if (compressed == 0 || offset < dataStart || offset + compressed > streamSize)
                return false;
            // Refuses a block too small to expand to its level's size, before anyone allocates or
            // decodes for it.
            if (GetCrunchLevelSize(width, height, format, level) > compressed * kCrunchMaxExpansion)
                return false;
        }
    // Written only after every check has passed, so a refused stream leaves the context untouched.
    out->stream = bytes;
    out->streamSize = streamSize;
    out->format = format;
    out->width = width;
    out->height = height;
    out->levels = levels;
    out->faces = faces;
    return true;
}

bool FillLevelInfo(const CrunchUnpackContext& context, uint32_t level, uint32_t face, CrunchLevelInfo* info)
{
    if (level >= context.levels || face >= context.faces || info == nullptr)
        return false;
    const uint32_t entry = EntryOffset(level, face, context.faces);
    // Halves per level but stays at 1 or more: a 20 x 4 texture at level 3 gives 20 >> 3 = 2 and 4
    // >> 3 = 0, so 2 x 1.
    info->width = context.width >> level > 0 ? context.width >> level : 1;
    info->height = context.height >> level > 0 ? context.height >> level : 1;
    info->offset = ReadWord(context.stream, entry);
    info->compressedSize = ReadWord(context.stream, entry + 4);
    info->decodedSize = GetCrunchLevelSize(context.width, context.height, context.format, level);
    return true;
}

// Decodes one block to exactly `size` bytes at destination.
bool DecodeBlock(const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint64_t size)
{
    // LZ4 takes its sizes as int; this limit keeps both casts below from changing the value.
    if (size > uint64_t(LZ4_MAX_INPUT_SIZE) || sourceSize > uint32_t(LZ4_MAX_INPUT_SIZE))
        return false;
    const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(source), reinterpret_cast<char*>(destination),
                                             int(sourceSize), int(size));
    // A negative result means malformed data. A block that ends early is refused as well, since it
    // would leave part of the level unwritten.
    return produced >= 0 && uint64_t(produced) == size;
}
} // namespace

CrunchUnpackContext* CrunchUnpackBegin(const void* stream, size_t size)
{
    if (!HasHeader(stream, size))
        return nullptr;
    CrunchUnpackContext context;
    if (!IsConsistent(static_cast<const uint8_t*>(stream), size, &context))
        return nullptr;
    // The heap copy is made last, so the refusals above have nothing to free.
    return TEVRA_NEW(CrunchUnpackContext, kMemTexture)(context);
}

// Passes the header's numbers on as stored, without the range checks of CrunchUnpackBegin;
// streamSize may be larger than the buffer.
bool CrunchGetTextureInfo(const void* stream, size_t size, CrunchTextureInfo* info)
{
    if (info == nullptr || info->structSize != sizeof(CrunchTextureInfo) || !HasHeader(stream, size))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(stream);
    info->width = ReadWord(bytes, kCrunchFieldWidth);
    info->height = ReadWord(bytes, kCrunchFieldHeight);
    info->levels = ReadWord(bytes, kCrunchFieldLevels);
    info->faces = ReadWord(bytes, kCrunchFieldFaces);
    info->userData0 = ReadWord(bytes, kCrunchFieldUserData0);
    info->userData1 = ReadWord(bytes, kCrunchFieldUserData1);
    info->format = ReadWord(bytes, kCrunchFieldFormat);
    info->bytesPerBlock = GetCrunchBytesPerBlock(info->format);
    info->streamSize = ReadWord(bytes, kCrunchFieldStreamSize);
    return true;
}

bool CrunchUnpackLevel(CrunchUnpackContext* context, void* const* destinations, uint32_t destinationCount,
                       uint64_t destinationRoom, uint32_t rowPitch, uint32_t level)
{
    if (context == nullptr || destinations == nullptr || level >= context->levels || level >= kCrunchMaxLevels)
        return false;
    if (destinationCount != context->faces)
        return false;
    CrunchLevelInfo info;
    // Face 0 serves for the sizes of all faces: only the offset and the compressed size differ
    // between them.
    if (!FillLevelInfo(*context, level, 0, &info))
        return false;
    // Sizes are rounded up to whole 4 x 4 blocks: a 10 x 6 level with 8-byte blocks has 3 blocks,
    // 24 bytes, per row and 2 rows.
    const uint64_t rowBytes = ((uint64_t(info.width) + 3) / 4) * GetCrunchBytesPerBlock(context->format);
    const uint64_t rows = (uint64_t(info.height) + 3) / 4;
    // The last row needs only its blocks, not a full pitch: those 2 rows at a pitch of 32 need 32
    // + 24 = 56 bytes. The height is at least 1, so rows - 1 does not wrap.
    if (rowPitch < rowBytes || (rows - 1) * rowPitch + rowBytes > destinationRoom)
        return false;
    // Done for all faces before any is decoded, so a null destination is refused with nothing
    // written.
    for (uint32_t face = 0; face < destinationCount; ++face)
        if (destinations[face] == nullptr)
            return false;
    uint8_t* scratch = nullptr;
    // LZ4 writes one unbroken run of bytes. A wider pitch therefore needs a buffer to decode into,
    // which is reused for each face; with a tight pitch the blocks go straight to the destination.
    if (rowPitch != rowBytes)
        scratch = static_cast<uint8_t*>(TEVRA_MALLOC_NULL(kMemTexture, size_t(info.decodedSize)));
    if (rowPitch != rowBytes && scratch == nullptr)
        return false;
    bool ok = true;
    // Stops at the first block that fails; faces decoded before it keep their new content.
    for (uint32_t face = 0; face < destinationCount && ok; ++face)
    {
        FillLevelInfo(*context, level, face, &info);
        uint8_t* destination = static_cast<uint8_t*>(destinations[face]);
        const uint8_t* source = context->stream + info.offset;
        if (scratch == nullptr)
        {
            ok = DecodeBlock(source, info.compressedSize, destination, info.decodedSize);
            continue;
        }
        ok = DecodeBlock(source, info.compressedSize, scratch, info.decodedSize);
        // Copies only the blocks of each row and leaves the bytes between rows alone. After a
        // failed decode nothing is copied.
        for (uint64_t row = 0; ok && row < rows; ++row)
            std::memcpy(destination + row * rowPitch, scratch + row * rowBytes, size_t(rowBytes));
    }
    // Reached on failure too, as the loop ends through ok and not by returning.
    if (scratch != nullptr)
        TEVRA_FREE(kMemTexture, scratch);
    return ok;
}

bool CrunchGetLevelInfo(const CrunchUnpackContext* context, uint32_t level, uint32_t face, CrunchLevelInfo* info)
{
    // The null test must come first, since the call dereferences the context.
    return context != nullptr && FillLevelInfo(*context, level, face, info);
}

bool CrunchUnpackEnd(CrunchUnpackContext* context)
{
    if (context == nullptr)
        return false;
    TEVRA_DELETE(context, kMemTexture);
    return true;
}
