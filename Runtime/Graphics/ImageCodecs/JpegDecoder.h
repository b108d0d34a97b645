#pragma once
// JPEG decoding over libjpeg-turbo into 8-bit RGB24, BGR24, RGBA32, ARGB32 or BGRA32 (the library
// converts the colour space, alpha opaque). Truncated data ends the image at an end-of-image
// marker the source appends instead of stalling. The library state lives from the header to the
// end of Decode.
#include "Runtime/Graphics/ImageCodecs/ImageDecoder.h"

class JpegDecoder : public ImageDecoder
{
public:
    JpegDecoder() = default;
    ~JpegDecoder() override;

    void ReadHeader() override;
    void Decode(void* destination, size_t rowBytes, bool flip, TextureFormat format) override;

    // Input bytes the source asks the reader for at a time.
    static constexpr size_t kInputBufferSize = 65536;

private:
    void ReleaseLibraryState();
};
