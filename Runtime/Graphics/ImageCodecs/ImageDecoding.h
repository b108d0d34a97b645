#pragma once
// PNG or JPEG bytes in memory decoded into pixels for a texture: the first byte picks the decoder
// (0xFF JPEG as RGB24, 0x89 PNG as ARGB32), rows are stored bottom-up, and data that cannot be
// decoded (none, another first byte, a decoder error) becomes an 8 x 8 RGB24 error picture: a red
// question mark on white.
//
//   DecodedImage image;
//   if (DecodeImage(bytes, byteCount, image) != kImageDecodeRefused)
//       CopyIntoTexture(image.width, image.height, image.format, image.pixels.data());
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

enum ImageDecodeResult
{
    kImageDecoded = 0,             // the data's own pixels
    kImageDecodedErrorPicture = 1, // the data could not be decoded: the error picture
    kImageDecodeRefused = 2,       // the storage refused even the error picture
};

// Where a decode writes. Asked once per attempt before anything is written: for the decoded
// image's size and format, and for the error picture when nothing could be decoded.
class ImageDecodeStorage
{
public:
    virtual ~ImageDecodeStorage() = default;
    // Room for height rows of width pixels in format; sets rowBytes (at least width times the
    // format's bytes per pixel). Null refuses (an image too large, say), with the reason logged.
    virtual uint8_t* PrepareImage(uint32_t width, uint32_t height, TextureFormat format, bool errorPicture,
                                  size_t& rowBytes) = 0;
};

ImageDecodeResult DecodeImage(const void* data, size_t byteCount, ImageDecodeStorage& storage);

// The largest side a decoded image may have: that of a texture.
constexpr uint32_t kMaxDecodedImageSide = 16384;

// Plain pixels, rows tightly packed, row 0 the bottom of the picture.
struct DecodedImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    TextureFormat format = kTexFormatNone;
    std::vector<uint8_t> pixels;
};

// Decodes into image (its storage is reused when large enough); images with a side above
// kMaxDecodedImageSide are refused and become the error picture.
ImageDecodeResult DecodeImage(const void* data, size_t byteCount, DecodedImage& image);
