#pragma once
// The crunch texture decompressor: unpacks the levels of a crunch stream (CrunchStreamFormat.h)
// into standard DXT or ETC blocks. Every size, count and offset of the stream is checked against
// the bytes really there before it is used; a refused stream gives null or false, never a read
// or write outside the stream or the destinations.
//
//   CrunchUnpackContext* context = CrunchUnpackBegin(stream, size);
//   CrunchTextureInfo info;
//   info.structSize = sizeof(info);
//   if (context && CrunchGetTextureInfo(stream, size, &info))
//       CrunchUnpackLevel(context, faces, info.faces, roomPerFace, rowPitch, 0);
//   CrunchUnpackEnd(context);
#include <cstddef>
#include <cstdint>

struct CrunchUnpackContext;

// What a stream's header says. structSize must be 40 before the query.
struct CrunchTextureInfo
{
    uint32_t structSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t faces = 0;
    uint32_t bytesPerBlock = 0;
    uint32_t userData0 = 0;
    uint32_t userData1 = 0;
    uint32_t format = 0;
    uint32_t streamSize = 0;
};
static_assert(sizeof(CrunchTextureInfo) == 40, "the record's size is part of the query");

// Where one level of one face lies in the stream.
struct CrunchLevelInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t offset = 0;
    uint32_t compressedSize = 0;
    uint64_t decodedSize = 0;
};

// A context over a stream whose header and directory are whole and consistent: every level's
// block lies inside the stream and could decode to its size. Null for anything else. The stream
// must stay alive and unchanged until the context ends.
CrunchUnpackContext* CrunchUnpackBegin(const void* stream, size_t size);
// The header's fields: false when the bytes are no crunch stream header or the record's size is
// not 40. Reads the header only: a stream whose directory or data is damaged still answers.
bool CrunchGetTextureInfo(const void* stream, size_t size, CrunchTextureInfo* info);
// Decodes level `level` of every face into destinations[face], ceil(h / 4) rows of blocks each
// rowPitch bytes apart. False (and nothing written past a destination's room) when the context
// is null, the level does not exist (the stream's levels, at most 16), destinationCount is not
// the stream's face count, a destination is null, the pitch is less than a row of blocks, the
// rows do not fit in destinationRoom bytes (all bits set: no limit) or a block does not decode
// to exactly its level's size.
bool CrunchUnpackLevel(CrunchUnpackContext* context, void* const* destinations, uint32_t destinationCount,
                       uint64_t destinationRoom, uint32_t rowPitch, uint32_t level);
// Where a level of a face lies; false when the context is null or they do not exist.
bool CrunchGetLevelInfo(const CrunchUnpackContext* context, uint32_t level, uint32_t face, CrunchLevelInfo* info);
// Frees the context; false for a null one.
bool CrunchUnpackEnd(CrunchUnpackContext* context);
