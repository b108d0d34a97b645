#pragma once
// Decompressors of compressed data blocks (archive blocks, compressed shader data), made by one
// factory keyed by the compression kind stored with the data.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

enum CompressionType : int32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,  // 5 property bytes, then raw LZMA data
    kCompressionLz4 = 2,   // LZ4 block format
    kCompressionLz4HC = 3, // LZ4 block format, written by the slower, denser encoder
    kCompressionCount = 4,
};

// A decoder object. Decompress decodes a whole buffer at once; the stream calls decode one
// buffer in pieces, keeping their position in a state made by CreateStreamState.
class IDecompressor
{
public:
    IDecompressor() = default;
    virtual ~IDecompressor();
    IDecompressor(const IDecompressor&) = delete;
    IDecompressor& operator=(const IDecompressor&) = delete;

    virtual CompressionType GetCompressionType() const = 0;
    // Decodes source into at most *destinationSize bytes of destination. On return
    // *destinationSize holds the bytes produced (and, for LZMA, *sourceSize the bytes consumed).
    // Callers that know the decoded size compare it: a short decode is not an error here.
    virtual bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) = 0;
    // Makes (or resets) the state of an incremental decode; false when the kind cannot stream.
    virtual bool CreateStreamState(void** state) = 0;
    virtual void DestroyStreamState(void* state) = 0;
    // Decodes the next piece: consumes up to *sourceSize bytes, produces up to *destinationSize
    // bytes and stores both counts back. final tells that no input follows this piece.
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize, bool final) = 0;
};

// A decompressor for the kind, allocated with label (free it with DestroyDecompressor): LZMA for
// 1, LZ4 for 2 and 3; null without a message for 0 (stored data needs none); null with the error
// "Decompressing this format (%d) is not supported on this platform." for any other kind.
IDecompressor* CreateDecompressor(int kind, MemLabelId label);
void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label);
