/*
 * Decodes a whole LZ4 block in one library call and turns its signed result into a success flag
 * and a size; the stream calls just report failure.
 */
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"
#include <lz4.h>

namespace
{
const size_t kLz4MaxSize = 0x7FFFFFFE;
}

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    // The library takes int sizes, so larger ones are refused before the casts below. Both counts
    // then stay as passed in.
    if (*sourceSize > kLz4MaxSize || *destinationSize > kLz4MaxSize)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    // Negative means malformed data or too little room.
    if (produced <= 0)
    {
        *destinationSize = 0;
        return false;
    }
    *destinationSize = static_cast<size_t>(produced);
    return true;
}

bool Lz4Decompressor::CreateStreamState(void** state)
{
    if (state != nullptr)
        *state = nullptr;
    return false;
}

void Lz4Decompressor::DestroyStreamState(void*) {}

bool Lz4Decompressor::DecompressStream(void*, const void*, size_t* sourceSize, void*, size_t* destinationSize, bool)
{
    *sourceSize = 0;
    *destinationSize = 0;
    return false;
}
