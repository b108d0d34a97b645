#pragma once
// PNG decoding over libpng into 8-bit RGBA32, ARGB32 or BGRA32: palettes, greyscale, low and
// 16-bit depths, transparency chunks and interlacing all come out as four bytes per pixel, opaque
// where the file has no alpha; a file gamma is corrected towards a screen gamma of 2.0.
#include "Runtime/Graphics/ImageCodecs/ImageDecoder.h"

class PngDecoder : public ImageDecoder
{
public:
    PngDecoder() = default;
    ~PngDecoder() override;

    void ReadHeader() override;
    void Decode(void* destination, size_t rowBytes, bool flip, TextureFormat format) override;

private:
    void ReleaseLibraryState();
    // Library error after the header: failed, state released.
    void FailAndRelease();
};
