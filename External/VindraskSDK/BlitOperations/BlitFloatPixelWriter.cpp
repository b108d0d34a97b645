/*
 * Encodes float colours into texture memory, one pixel or one packed row at a time. A single
 * switch on the format holds the encoding rules: integer formats go through the clamping
 * quantizer, while float, half and shared-exponent formats keep values outside 0 to 1 as far as
 * their encoding can. The row functions choose the format once, then run a loop compiled for that
 * format, reading colours through overloads that accept either raw floats or colour records. No
 * state is kept between calls, and the caller provides a destination large enough for the pixels
 * written.
 */
#include "External/VindraskSDK/BlitOperations/BlitFloatPixelWriter.h"
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/RGB9E5.h"

namespace
{
// trunc(clamp(v, 0, 1) x maximum + 0.5), NaN giving 0.
uint32_t Quantize(float v, float maximum)
{
    // Written as a negated comparison so that NaN, which fails every comparison, returns 0
    // together with zero and negative input. The cast below would be undefined for NaN.
    if (!(v > 0.0f))
        return 0;
    const float t = v < 1.0f ? v : 1.0f;
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 with maximum 31 gives 15.5 +
    // 0.5, so 16. As t is at most 1, the result stays within the maximum and cannot spill into a
    // neighbouring field when shifted.
    return static_cast<uint32_t>(t * maximum + 0.5f);
}
uint8_t Q(float v) { return static_cast<uint8_t>(Quantize(v, 255.0f)); }

void Put16(uint8_t* p, uint32_t v) { BlitStore<uint16_t>(p, static_cast<uint16_t>(v)); }
void PutBytes(uint8_t* p, uint8_t b0, uint8_t b1, uint8_t b2)
{
    p[0] = b0;
    p[1] = b1;
    p[2] = b2;
}
void PutBytes(uint8_t* p, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    PutBytes(p, b0, b1, b2);
    p[3] = b3;
}
// Inlined into the row writers with a constant format, so their loops carry no dispatch.
inline __attribute__((always_inline)) bool WritePixel(TextureFormat format, uint8_t* p, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = Q(c.a); return true;
    case kTexFormatARGB4444:
        // For a = 1, r = 0, g = 0.5, b = 1 the fields are 15, 0, 8 and 15, which pack to 0xF08F.
        Put16(p, Quantize(c.a, 15) << 12 | Quantize(c.r, 15) << 8 | Quantize(c.g, 15) << 4 | Quantize(c.b, 15));
        return true;
    case kTexFormatRGBA4444:
        Put16(p, Quantize(c.r, 15) << 12 | Quantize(c.g, 15) << 8 | Quantize(c.b, 15) << 4 | Quantize(c.a, 15));
        return true;
    case kTexFormatRGB24: PutBytes(p, Q(c.r), Q(c.g), Q(c.b)); return true;
    case kTexFormatBGR24: PutBytes(p, Q(c.b), Q(c.g), Q(c.r)); return true;
    case kTexFormatRGBA32: PutBytes(p, Q(c.r), Q(c.g), Q(c.b), Q(c.a)); return true;
    case kTexFormatARGB32: PutBytes(p, Q(c.a), Q(c.r), Q(c.g), Q(c.b)); return true;
    case kTexFormatBGRA32: PutBytes(p, Q(c.b), Q(c.g), Q(c.r), Q(c.a)); return true;
    case kTexFormatABGR32: PutBytes(p, Q(c.a), Q(c.b), Q(c.g), Q(c.r)); return true;
    case kTexFormatRG16:
        p[0] = Q(c.r);
        p[1] = Q(c.g);
        return true;
    case kTexFormatR8: p[0] = Q(c.r); return true;
    case kTexFormatRGB565: Put16(p, Quantize(c.r, 31) << 11 | Quantize(c.g, 63) << 5 | Quantize(c.b, 31)); return true;
    case kTexFormatR16: Put16(p, Quantize(c.r, 65535)); return true;
    // The weighted sum is formed before clamping, so a channel above 1 can still brighten the
    // result: r = 2 with g and b at 0 gives 0.598, stored as 152. Alpha is dropped.
    case kTexFormatLuminance8: p[0] = Q(0.299f * c.r + 0.587f * c.g + 0.114f * c.b); return true;
    case kTexFormatARGB1555:
        // Alpha has a single bit, so rounding turns it into a threshold: 0.5 sets bit 15 and 0.4
        // leaves it clear.
        Put16(p, Quantize(c.r, 31) << 10 | Quantize(c.g, 31) << 5 | Quantize(c.b, 31) | Quantize(c.a, 1) << 15);
        return true;
    case kTexFormatARGBFloat:
    {
        // Alpha comes first in memory here, so the channels are reordered in a temporary instead
        // of being copied straight from the colour.
        const float v[4] = {c.a, c.r, c.g, c.b};
        std::memcpy(p, v, sizeof(v));
        return true;
    }
    // This case and the next three copy a prefix of the colour, which relies on r, g, b and a
    // being consecutive floats. Nothing is clamped.
    case kTexFormatRFloat: std::memcpy(p, &c.r, 4); return true;
    case kTexFormatRGFloat: std::memcpy(p, &c.r, 8); return true;
    case kTexFormatRGBFloat: std::memcpy(p, &c.r, 12); return true;
    case kTexFormatRGBAFloat: std::memcpy(p, &c.r, 16); return true;
    case kTexFormatRHalf: Put16(p, FloatToHalf(c.r)); return true;
    case kTexFormatRGHalf:
        Put16(p, FloatToHalf(c.r));
        Put16(p + 2, FloatToHalf(c.g));
        return true;
    case kTexFormatRGBAHalf:
        Put16(p, FloatToHalf(c.r));
        Put16(p + 2, FloatToHalf(c.g));
        Put16(p + 4, FloatToHalf(c.b));
        Put16(p + 6, FloatToHalf(c.a));
        return true;
    case kTexFormatRGB9e5Float:
    {
        uint32_t word;
        // The three colour channels share one exponent, so they are encoded together into one
        // word; alpha has no place in it.
        FloatToRGB9E5(c.r, c.g, c.b, word);
        BlitStore<uint32_t>(p, word);
        return true;
    }
    default:
        TEVRA_LOG_ERROR("Unsupported TextureFormat(%d) for SetPixel operations.", static_cast<int>(format));
        return false;
    }
}

// The formats WritePixel knows.
#define TEVRA_FLOAT_PIXEL_FORMATS(X) \
    X(kTexFormatAlpha8) X(kTexFormatARGB4444) X(kTexFormatRGBA4444) X(kTexFormatRGB24) X(kTexFormatBGR24) \
    X(kTexFormatRGBA32) X(kTexFormatARGB32) X(kTexFormatBGRA32) X(kTexFormatABGR32) X(kTexFormatRG16) \
    X(kTexFormatR8) X(kTexFormatRGB565) X(kTexFormatR16) X(kTexFormatLuminance8) X(kTexFormatARGB1555) \
    X(kTexFormatARGBFloat) X(kTexFormatRFloat) X(kTexFormatRGFloat) X(kTexFormatRGBFloat) \
    X(kTexFormatRGBAFloat) X(kTexFormatRHalf) X(kTexFormatRGHalf) X(kTexFormatRGBAHalf) X(kTexFormatRGB9e5Float)

inline ColorRGBAf ColorAt(const float* rgba, size_t i)
{
    // The index counts pixels, not floats: pixel 2 starts at rgba[8].
    return ColorRGBAf(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
}
inline const ColorRGBAf& ColorAt(const ColorRGBAf* colors, size_t i)
{
    return colors[i];
}

template <TextureFormat Format, typename Colors>
void WriteRow(uint8_t* p, size_t pixelBytes, Colors colors, size_t count)
{
    // WritePixel's answer can be ignored because this template is instantiated just for formats in
    // the list above, and each of those has a case there.
    for (size_t i = 0; i < count; ++i, p += pixelBytes)
        WritePixel(Format, p, ColorAt(colors, i));
}

template <typename Colors>
bool WriteRowOfAnyFormat(TextureFormat format, void* destination, Colors colors, size_t count)
{
    uint8_t* p = static_cast<uint8_t*>(destination);
    const size_t pixelBytes = GetBytesPerPixelForTextureFormat(format);
    switch (format)
    {
// Expands to one case for each listed format. The list and the switch in WritePixel must stay in
// step: a format missing from the list would reach the default branch, where p does not advance
// and the answer is false.
#define TEVRA_WRITE_ROW_CASE(f) \
    case f: WriteRow<f>(p, pixelBytes, colors, count); return true;
        TEVRA_FLOAT_PIXEL_FORMATS(TEVRA_WRITE_ROW_CASE)
#undef TEVRA_WRITE_ROW_CASE
        default:
            // Refused once per pixel, as the per-pixel writer does; nothing is written.
            for (size_t i = 0; i < count; ++i)
                WritePixel(format, p, ColorAt(colors, i));
            // With a count of 0 the loop logs nothing, but an unknown format is still answered
            // with false.
            return false;
    }
}
#undef TEVRA_FLOAT_PIXEL_FORMATS
} // namespace

bool WriteFloatPixel(TextureFormat format, void* destination, const ColorRGBAf& c)
{
    return WritePixel(format, static_cast<uint8_t*>(destination), c);
}

bool WriteFloatPixels(TextureFormat format, void* destination, const float* rgba, size_t count)
{
    return WriteRowOfAnyFormat(format, destination, rgba, count);
}

bool WriteFloatPixels(TextureFormat format, void* destination, const ColorRGBAf* colors, size_t count)
{
    return WriteRowOfAnyFormat(format, destination, colors, count);
}
