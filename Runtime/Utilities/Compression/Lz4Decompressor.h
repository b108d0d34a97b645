#pragma once
// LZ4 blocks through liblz4's safe block decoder, which never reads or writes outside the
// buffers it is given. LZ4 blocks cannot be decoded in pieces.
#include "Runtime/Utilities/Compression/Compression.h"

class Lz4Decompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    // Fails for sizes above 0x7FFFFFFE, for malformed data and when nothing was produced.
    bool Decompress(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    // False: there is no stream state.
    bool CreateStreamState(void** state) override;
    void DestroyStreamState(void* state) override;
    // Always fails.
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool final) override;
};
