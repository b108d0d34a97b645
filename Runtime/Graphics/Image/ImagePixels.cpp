/*
 * Converts rectangles of pixels between stored texture formats and colour arrays. Both read entry
 * points share one template that checks the rectangle, then either runs a per-format row loop or
 * decodes the covering blocks to a temporary buffer and copies the rectangle out of it. Writing
 * has no compressed path: it validates everything first and then hands over one row at a time. The
 * temporary buffer passes from the decoder to its caller, which has to free it.
 */
#include "Runtime/Graphics/Image/ImagePixels.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "External/VindraskSDK/BlitOperations/BlitFloatPixelWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/ImagePadding.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/RGB9E5.h"

namespace
{
// Used both when a format is turned away before decoding and when the decoder itself refuses it.
const char* const kNotPartiallyDecodable =
    "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).";

// Reads a T from an address that need not be aligned for it, which a pointer cast would require.
template <typename T>
T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// trunc(clamp(v, 0, 1) x 255 + 0.5), NaN giving 0.
uint8_t Q(float v)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // returns 0.
    if (!(v > 0.0f))
        return 0;
    // 0.5 becomes 127.5 + 0.5 = 128, and values of 1 or more become 255.5, which truncates to 255.
    // Clamping before the cast matters because converting an out-of-range float to uint8_t is
    // undefined.
    return uint8_t((v < 1.0f ? v : 1.0f) * 255.0f + 0.5f);
}

ColorRGBA32 Q(const ColorRGBAf& c)
{
    return ColorRGBA32(Q(c.r), Q(c.g), Q(c.b), Q(c.a));
}

// The inverse of Q for stored bytes: 51 gives 0.2, and Q turns that back into 51.
float N8(uint8_t v)
{
    return float(v) / 255.0f;
}

// The range test depends on the PVRTC values being consecutive in the enum.
bool IsPVRTC(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// Compressed formats whose blocks the software decoder turns into pixels. Signed EAC and the
// crunched formats are not among them: their reads are refused rather than answered with a
// buffer nothing wrote.
bool IsPartiallyDecodable(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_RG:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8: return true;
        default:
            // These are range tests too, so a format placed between the first and last block size
            // would be accepted as well.
            return (format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12) ||
                   (format >= kTexFormatASTC_HDR_4x4 && format <= kTexFormatASTC_HDR_12x12);
    }
}

// The rectangle checks, in 64 bits so that a start near the int limit cannot wrap into range.
// The last failing test names the error.
bool CheckRectangle(int width, int height, int x, int y, int w, int h)
{
    // An empty rectangle needs its own test, because a width of 0 would pass the bounds test
    // below.
    if (w <= 0 || h <= 0)
    {
        TEVRA_LOG_ERROR("Width and height must be positive");
        return false;
    }
    if (x >= 0 && y >= 0 && int64_t(x) + w <= width && int64_t(y) + h <= height)
        return true;
    // The tests are independent and share one buffer, so a later failure overwrites an earlier
    // one. On a 64-high image, x = -1 with y = 60 and h = 8 reports 60 + 8 > 64 and not the
    // negative x.
    char message[256] = {};
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (int64_t(x) + w > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    if (int64_t(y) + h > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    TEVRA_LOG_ERROR("%s", message);
    return false;
}

// One row loop per format: read(pixel) gives the colour of the pixel's bytes.
template <typename Color, typename Read>
void ReadRows(const uint8_t* data, int width, TextureFormat format, int x, int y, int w, int h, Color* out,
              Read read)
{
    const size_t bytesPerPixel = GetBytesPerPixelForTextureFormat(format);
    // The stride comes from the width of the whole image, not from the rectangle.
    const size_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    for (int i = 0; i < h; ++i)
    {
        // For an RGBA32 image 64 wide, pixel (8, 2) lies at 2 x 256 + 8 x 4 = 544. The operands
        // are widened first so that large images do not overflow int.
        const uint8_t* p = data + (size_t(y) + size_t(i)) * rowBytes + size_t(x) * bytesPerPixel;
        // Output rows are packed at w colours, whatever the image's own stride is.
        Color* row = out + size_t(i) * size_t(w);
        for (int j = 0; j < w; ++j, p += bytesPerPixel)
            row[j] = read(p);
    }
}

// The format stores no alpha, so the fourth decoded value is ignored and alpha is set to 1.
ColorRGBAf RGB9e5(const uint8_t* p)
{
    float rgba[4];
    RGB9E5ToFloat4(Load<uint32_t>(p), rgba);
    return ColorRGBAf(rgba[0], rgba[1], rgba[2], 1.0f);
}

// Channels the format lacks read as 1, so Alpha8 gives white with the stored alpha and R8 gives
// (r, 1, 1, 1). Returning false only means there is no reader for the format; the caller logs the
// error.
bool ReadUncompressed(const uint8_t* d, int width, TextureFormat f, int x, int y, int w, int h, ColorRGBAf* out)
{
    switch (f)
    {
        case kTexFormatAlpha8: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(1, 1, 1, N8(p[0])); }); return true;
        case kTexFormatRGB24: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(N8(p[0]), N8(p[1]), N8(p[2]), 1); }); return true;
        case kTexFormatRGBA32: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(N8(p[0]), N8(p[1]), N8(p[2]), N8(p[3])); }); return true;
        // The names follow byte order in memory: here byte 0 is alpha, while in BGRA32 byte 0 is
        // blue.
        case kTexFormatARGB32: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(N8(p[1]), N8(p[2]), N8(p[3]), N8(p[0])); }); return true;
        case kTexFormatBGRA32: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(N8(p[2]), N8(p[1]), N8(p[0]), N8(p[3])); }); return true;
        case kTexFormatRGB565:
            ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) {
                const uint16_t v = Load<uint16_t>(p);
                // Red is in the top 5 bits, green in the middle 6 and blue in the low 5, so 0xF800
                // reads as pure red with 31 / 31 = 1.
                return ColorRGBAf(float(v >> 11) / 31.0f, float((v >> 5) & 63) / 63.0f, float(v & 31) / 31.0f, 1);
            });
            return true;
        case kTexFormatR16: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(float(Load<uint16_t>(p)) / 65535.0f, 1, 1, 1); }); return true;
        // Half and float channels are passed on unclamped, so results can lie outside 0 to 1.
        case kTexFormatRHalf: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(HalfToFloat(Load<uint16_t>(p)), 1, 1, 1); }); return true;
        case kTexFormatRGBAHalf:
            ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) {
                return ColorRGBAf(HalfToFloat(Load<uint16_t>(p)), HalfToFloat(Load<uint16_t>(p + 2)),
                                  HalfToFloat(Load<uint16_t>(p + 4)), HalfToFloat(Load<uint16_t>(p + 6)));
            });
            return true;
        case kTexFormatRFloat: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(Load<float>(p), 1, 1, 1); }); return true;
        // Copies the pixel straight into the struct, so ColorRGBAf must stay four packed floats in
        // r, g, b, a order.
        case kTexFormatRGBAFloat: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return Load<ColorRGBAf>(p); }); return true;
        case kTexFormatRGB9e5Float: ReadRows(d, width, f, x, y, w, h, out, RGB9e5); return true;
        case kTexFormatR8: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBAf(N8(p[0]), 1, 1, 1); }); return true;
        default: return false;
    }
}

// The 32-bit twin of the reader above, with the same formats and channel defaults. Byte formats
// are copied without passing through float, while half, float and shared-exponent formats are
// clamped by Q. A format added to one switch needs adding to the other, or the two public readers
// will disagree.
bool ReadUncompressed(const uint8_t* d, int width, TextureFormat f, int x, int y, int w, int h, ColorRGBA32* out)
{
    switch (f)
    {
        case kTexFormatAlpha8: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(255, 255, 255, p[0]); }); return true;
        case kTexFormatRGB24: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(p[0], p[1], p[2], 255); }); return true;
        case kTexFormatRGBA32: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(p[0], p[1], p[2], p[3]); }); return true;
        case kTexFormatARGB32: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(p[1], p[2], p[3], p[0]); }); return true;
        case kTexFormatBGRA32: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(p[2], p[1], p[0], p[3]); }); return true;
        case kTexFormatRGB565:
            ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) {
                const uint32_t v = Load<uint16_t>(p);
                const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
                // The top bits are repeated in the low ones so that full scale reaches 255: red 31
                // gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132. A plain shift would stop at
                // 248.
                return ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
            });
            return true;
        // Keeps the high byte, so 0x80FF reads as 0x80.
        case kTexFormatR16: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(uint8_t(Load<uint16_t>(p) >> 8), 255, 255, 255); }); return true;
        case kTexFormatRHalf: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(Q(HalfToFloat(Load<uint16_t>(p))), 255, 255, 255); }); return true;
        case kTexFormatRGBAHalf:
            ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) {
                return ColorRGBA32(Q(HalfToFloat(Load<uint16_t>(p))), Q(HalfToFloat(Load<uint16_t>(p + 2))),
                                   Q(HalfToFloat(Load<uint16_t>(p + 4))), Q(HalfToFloat(Load<uint16_t>(p + 6))));
            });
            return true;
        case kTexFormatRFloat: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(Q(Load<float>(p)), 255, 255, 255); }); return true;
        case kTexFormatRGBAFloat: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return Q(Load<ColorRGBAf>(p)); }); return true;
        case kTexFormatRGB9e5Float: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return Q(RGB9e5(p)); }); return true;
        case kTexFormatR8: ReadRows(d, width, f, x, y, w, h, out, [](const uint8_t* p) { return ColorRGBA32(p[0], 255, 255, 255); }); return true;
        default: return false;
    }
}

// Overloaded on the output type so that GetPixels can stay one template for both colour types. The
// buffer holds either 16-byte float pixels or 4-byte RGBA32 ones.
void FromBuffer(const uint8_t* pixel, bool isFloat, ColorRGBAf& out)
{
    if (isFloat)
        std::memcpy(&out, pixel, sizeof(out));
    else
        out = ColorRGBAf(N8(pixel[0]), N8(pixel[1]), N8(pixel[2]), N8(pixel[3]));
}

void FromBuffer(const uint8_t* pixel, bool isFloat, ColorRGBA32& out)
{
    // Decoded HDR values are clamped here: 2.5 becomes 255.
    if (isFloat)
        out = Q(Load<ColorRGBAf>(pixel));
    else
        std::memcpy(&out, pixel, sizeof(out));
}

// Shared body of both read functions. The rectangle is checked before the pointers and the format,
// so a bad rectangle is the error reported even for an unsupported format. On failure nothing has
// been written to out.
template <typename Color>
bool GetPixels(const void* data, int width, int height, TextureFormat format, int x, int y, int w, int h, Color* out)
{
    if (!CheckRectangle(width, height, x, y, w, h))
        return false;
    FAIL_IF_V(data == nullptr || out == nullptr, false, "Cannot read pixels without image data.");
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!IsCompressedTextureFormat(format))
    {
        if (ReadUncompressed(bytes, width, format, x, y, w, h, out))
            return true;
        TEVRA_LOG_ERROR("Unsupported TextureFormat(%d) for GetPixel operations.", int(format));
        return false;
    }
    // PVRTC is only accepted when this holds, since it cannot be decoded block by block.
    const bool whole = x == 0 && y == 0 && w == width && h == height;
    FAIL_IF_V(!IsPartiallyDecodable(format) && !(IsPVRTC(format) && whole), false, "%s", kNotPartiallyDecodable);
    const DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, w, h);
    // The decoder has already released its buffer when pixels is null, so there is nothing to free
    // on this exit.
    FAIL_IF_V(region.pixels == nullptr, false, "%s", kNotPartiallyDecodable);
    const size_t pixelBytes = region.isFloat ? 16 : 4;
    // The buffer starts at a block boundary, not at the rectangle. With 4-pixel blocks and x = 10
    // it starts at pixel 8, so the first 2 columns are skipped.
    const int left = x % region.blockSize, top = y % region.blockSize;
    for (int i = 0; i < h; ++i)
    {
        // Rows advance by the width of the decoded region, which can be larger than w.
        const uint8_t* row = region.pixels + (size_t(top) + size_t(i)) * size_t(region.width) * pixelBytes;
        for (int j = 0; j < w; ++j)
            FromBuffer(row + (size_t(left) + size_t(j)) * pixelBytes, region.isFloat, out[size_t(i) * size_t(w) + j]);
    }
    // Must use the label the region was allocated with. No path between the successful decode and
    // this line returns early.
    TEVRA_FREE(kMemTempAlloc, region.pixels);
    return true;
}

// Lists the formats SetImagePixels may pass to WriteFloatPixels, and must not name one that
// function cannot write. It differs from the readers: BGRA32 can be read but not written, while
// RGBA4444, RG16, RGHalf and RGFloat can be written but not read.
bool HasPixelWriter(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatRGB565:
        case kTexFormatR16:
        case kTexFormatRGBA4444:
        case kTexFormatRHalf:
        case kTexFormatRGHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
        case kTexFormatRGB9e5Float:
        case kTexFormatRG16:
        case kTexFormatR8: return true;
        default: return false;
    }
}
} // namespace

bool GetImagePixels(const void* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    ColorRGBAf* out)
{
    // The type of out selects the colour type of the template, and with it the matching reader and
    // FromBuffer overload.
    return GetPixels(data, width, height, format, x, y, w, h, out);
}

bool GetImagePixels32(const void* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                      ColorRGBA32* out)
{
    return GetPixels(data, width, height, format, x, y, w, h, out);
}

// Every check comes before the first write, so a refused call leaves the image as it was.
bool SetImagePixels(void* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
                    int64_t length, const ColorRGBAf* colors)
{
    FAIL_IF_V(IsCompressedTextureFormat(format), false, "Unsupported TextureFormat(%d) for SetPixel operations.",
              int(format));
    FAIL_IF_V(w <= 0 || h <= 0, false, "Width and height must be positive");
    // Relies on the sign check before it, as two negative sizes would multiply to a positive
    // count. The product is 64-bit because 60000 x 60000 already exceeds an int.
    FAIL_IF_V(length < int64_t(w) * int64_t(h), false, "Array size must be at least width*height");
    FAIL_IF_V(x < 0 || y < 0 || int64_t(x) + w > width || int64_t(y) + h > height, false,
              "Texture rectangle is out of bounds");
    FAIL_IF_V(!HasPixelWriter(format), false, "Unsupported TextureFormat(%d) for SetPixel operations.", int(format));
    FAIL_IF_V(data == nullptr || colors == nullptr, false, "Cannot write pixels without image data.");
    uint8_t* bytes = static_cast<uint8_t*>(data);
    const size_t bytesPerPixel = GetBytesPerPixelForTextureFormat(format);
    const size_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    for (int i = 0; i < h; ++i)
    {
        // The destination advances by whole image rows and the source by w colours, so pixels
        // beside the rectangle are not touched.
        WriteFloatPixels(format, bytes + (size_t(y) + size_t(i)) * rowBytes + size_t(x) * bytesPerPixel,
                         colors + size_t(i) * size_t(w), size_t(w));
    }
    return true;
}

// Returns a buffer the caller owns whenever pixels is not null. A partial decode widens the
// rectangle to block boundaries and decodes one row of blocks at a time, because the wanted blocks
// are contiguous only within a block row.
DecompressedRegion DecompressImageRegion(const void* data, int width, int height, TextureFormat format, int x, int y,
                                         int w, int h)
{
    DecompressedRegion region;
    // GetPixels turns BC6H away before this point, so only a direct caller can arrive with it.
    region.isFloat = format == kTexFormatBC6H || (format >= kTexFormatASTC_HDR_4x4 && format <= kTexFormatASTC_HDR_12x12);
    const TextureFormat target = region.isFloat ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    const size_t pixelBytes = region.isFloat ? 16 : 4;
    // PVRTC blends data from neighbouring blocks, so a block cannot be decoded alone and the whole
    // image is taken.
    const bool partial = (x != 0 || y != 0 || w != width || h != height) && !IsPVRTC(format);
    if (!partial)
    {
        // A rectangle covering the whole image starts at (0, 0), so its offsets into this buffer
        // are 0.
        region.blockSize = width;
        region.width = width;
        region.pixels = static_cast<uint8_t*>(
            TEVRA_MALLOC_ALIGNED(kMemTempAlloc, size_t(ComputeTextureImageSize(width, height, target)), 16));
        if (!DecompressNativeTextureFormat(format, target, width, height, data, width, height, region.pixels))
        {
            TEVRA_FREE(kMemTempAlloc, region.pixels);
            region.pixels = nullptr;
        }
        return region;
    }
    const int b = GetCompressedBlockDimension(format);
    // Rounds the start down and the end up to multiples of the block size. With b = 4, x = 5 and w
    // = 6 this gives x0 = 4 and x1 = 14 / 4 x 4 = 12, so the region is 8 wide and the rectangle
    // begins at column 1.
    const int x0 = x / b * b, y0 = y / b * b;
    // The end may pass the image edge when its size is not a multiple of b, since the last block
    // is stored in full.
    const int x1 = int((int64_t(x) + w + b - 1) / b * b), y1 = int((int64_t(y) + h + b - 1) / b * b);
    region.blockSize = b;
    region.width = x1 - x0;
    region.pixels = static_cast<uint8_t*>(
        TEVRA_MALLOC_ALIGNED(kMemTempAlloc, size_t(ComputeTextureImageSize(region.width, y1 - y0, target)), 16));
    const uint8_t* blocks = static_cast<const uint8_t*>(data);
    // Byte length of the blocks to the left of the region within one block row. For ETC_RGB4, with
    // 8 bytes per 4 x 4 block, x0 = 8 gives 16. This and the offset below need
    // ComputeTextureImageSize to return 0 for a zero width or height.
    const uint64_t left = ComputeTextureImageSize(x0, b, format);
    for (int r = y0; r < y1; r += b)
    {
        // Skips the block rows above r: for ETC_RGB4 at width 64, r = 8 skips 2 rows of 16 blocks,
        // or 256 bytes. An image narrower than a block still stores a full block per row, hence
        // the minimum of b.
        const uint8_t* source = blocks + ComputeTextureImageSize(width > b ? width : b, r, format) + left;
        uint8_t* strip = region.pixels + size_t(r - y0) * size_t(region.width) * pixelBytes;
        if (!DecompressNativeTextureFormat(format, target, region.width, b, source, region.width, b, strip))
        {
            // One failed strip discards the whole region, so callers never receive partly decoded
            // pixels.
            TEVRA_FREE(kMemTempAlloc, region.pixels);
            region.pixels = nullptr;
            return region;
        }
    }
    return region;
}
