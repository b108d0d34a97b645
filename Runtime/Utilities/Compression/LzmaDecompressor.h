#pragma once
// LZMA data with its 5 property bytes in front (lc/lp/pb, then the dictionary size), decoded by
// liblzma's raw LZMA1 decoder. The decoder's own memory comes from the memory manager under the
// label "File". The dictionary a decoder allocates is capped: at the output size for a whole
// buffer, at kLzmaMaxDictionarySize for a stream, so that property bytes from a file cannot make
// it allocate gigabytes.
#include "Runtime/Utilities/Compression/Compression.h"

inline constexpr uint32_t kLzmaPropertiesSize = 5;
inline constexpr uint32_t kLzmaMaxDictionarySize = 64u << 20;

class LzmaDecompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLzma; }
    // Decodes until the destination is full or the data ends ("finish any"): a stream that
    // stops early produces fewer bytes and succeeds; malformed data fails. *sourceSize becomes
    // the bytes consumed, property bytes included.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    // Allocates a state (label "File"), or resets an existing one; true.
    bool CreateStreamState(void** state) override;
    void DestroyStreamState(void* state) override;
    // The first call of a state takes the property bytes from the front of the source (at
    // least 5 bytes). Decodes until the destination is full, the data ends or the input is used
    // up; fails on malformed data and for a null state.
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool final) override;
};
