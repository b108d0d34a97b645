/*
 * Converts float colours into the byte layout of a chosen texture format, one pixel after another,
 * and tells which formats carry alpha. Normalised channels pass through Quantize, which clamps and
 * rounds them, while float targets receive the values unclamped and half targets go through
 * FloatToHalf. Formats of whole bytes are written in memory order, whereas packed 16-bit and
 * 32-bit pixels are built as one number and stored in the host's byte order. No state is kept
 * between calls.
 */
#include "Runtime/Graphics/TextureDecompression/FloatPixelWriter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Half.h"

namespace
{
// A channel in [0, 1] as an integer of maximum m: truncate(clamp(v, 0, 1) * m + 0.5), NaN 0.
inline uint32_t Quantize(float v, float m)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, also returns
    // 0; converting NaN to an integer would be undefined.
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        v = 1.0f;
    // Adding a half turns truncation into rounding: 0.5 with maximum 15 gives 7.5 + 0.5 = 8.
    return static_cast<uint32_t>(v * m + 0.5f);
}
inline uint8_t Q8(float v)
{
    return static_cast<uint8_t>(Quantize(v, 255.0f));
}

// The shared-exponent packing: red in bits 0-8, green 9-17, blue 18-26, exponent + 16 in 27-31.
uint32_t PackRGB9E5(float r, float g, float b)
{
    // 65408 is 511 x 128, the largest mantissa at the largest exponent, so the clamp keeps the
    // exponent field within five bits. Negative values and NaN become 0.
    auto clampChannel = [](float v) { return v > 0.0f ? (v < 65408.0f ? v : 65408.0f) : 0.0f; };
    const float cr = clampChannel(r), cg = clampChannel(g), cb = clampChannel(b);
    const float largest = std::max(cr, std::max(cg, cb));
    int exponent = -16;
    if (largest > 0.0f)
    {
        // frexp returns a fraction in [0.5, 1), so e - 1 is the power of two at or below the
        // largest channel: 1.0 gives e = 1 and exponent 0. Smaller values stop at -16, the lowest
        // exponent the field can hold.
        int e = 0;
        std::frexp(largest, &e);
        exponent = std::max(-16, e - 1);
    }
    // One mantissa step, shared by the three channels. For 1.0 it is 1/256, which gives mantissa
    // 256 and exponent field 16.
    float scale = static_cast<float>(std::ldexp(1.0, exponent - 8));
    // Rounding can push the largest mantissa to 512, which the 9-bit mask would turn into 0. For
    // 1.999 the quotient 511.7 rounds to 512, so the step doubles to 1/128 and the mantissa
    // becomes 256.
    if (std::floor(static_cast<double>(largest) / scale + 0.5) == 512.0)
    {
        scale *= 2.0f;
        exponent += 1;
    }
    const uint32_t mr = static_cast<uint32_t>(std::floor(cr / scale + 0.5f)) & 511;
    const uint32_t mg = static_cast<uint32_t>(std::floor(cg / scale + 0.5f)) & 511;
    const uint32_t mb = static_cast<uint32_t>(std::floor(cb / scale + 0.5f)) & 511;
    return mr | mg << 9 | mb << 18 | static_cast<uint32_t>(exponent + 16) << 27;
}

template <typename T>
inline void Store(uint8_t* destination, T value)
{
    // memcpy avoids any alignment demand on the byte pointer.
    std::memcpy(destination, &value, sizeof(T));
}
} // namespace

bool FloatPixelFormatHasAlpha(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatARGB4444:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatRGBA4444:
        case kTexFormatBGRA32:
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
        case kTexFormatBC7:
        case kTexFormatDXT5Crunched:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGBA4:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8:
        case kTexFormatETC2_RGBA8Crunched: return true;
        // ASTC formats are tested as two ranges, which relies on the enumerators of each range
        // being consecutive with 4x4 first and 12x12 last.
        default:
            return (format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12) ||
                   (format >= kTexFormatASTC_HDR_4x4 && format <= kTexFormatASTC_HDR_12x12);
    }
}

// The input advances by four floats per pixel whatever the format. Each supported case must
// advance out by exactly its pixel size, or later pixels would overlap or leave gaps.
void WriteFloatPixels(TextureFormat format, const float* rgba, int count, uint8_t* out)
{
    for (int i = 0; i < count; ++i, rgba += 4)
    {
        const float r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
        switch (format)
        {
            case kTexFormatAlpha8: *out++ = Q8(a); break;
            // Alpha takes the top nibble: alpha 1, red 0.5 and no green or blue make 0xF800.
            case kTexFormatARGB4444:
                Store<uint16_t>(out, static_cast<uint16_t>(Quantize(a, 15) << 12 | Quantize(r, 15) << 8 |
                                                           Quantize(g, 15) << 4 | Quantize(b, 15)));
                out += 2;
                break;
            case kTexFormatRGBA4444:
                Store<uint16_t>(out, static_cast<uint16_t>(Quantize(r, 15) << 12 | Quantize(g, 15) << 8 |
                                                           Quantize(b, 15) << 4 | Quantize(a, 15)));
                out += 2;
                break;
            case kTexFormatRGB24:
                out[0] = Q8(r), out[1] = Q8(g), out[2] = Q8(b);
                out += 3;
                break;
            case kTexFormatBGR24:
                out[0] = Q8(b), out[1] = Q8(g), out[2] = Q8(r);
                out += 3;
                break;
            case kTexFormatRGBA32:
                out[0] = Q8(r), out[1] = Q8(g), out[2] = Q8(b), out[3] = Q8(a);
                out += 4;
                break;
            case kTexFormatARGB32:
                out[0] = Q8(a), out[1] = Q8(r), out[2] = Q8(g), out[3] = Q8(b);
                out += 4;
                break;
            case kTexFormatBGRA32:
                out[0] = Q8(b), out[1] = Q8(g), out[2] = Q8(r), out[3] = Q8(a);
                out += 4;
                break;
            case kTexFormatABGR32:
                out[0] = Q8(a), out[1] = Q8(b), out[2] = Q8(g), out[3] = Q8(r);
                out += 4;
                break;
            case kTexFormatRG16:
                out[0] = Q8(r), out[1] = Q8(g);
                out += 2;
                break;
            case kTexFormatR8: *out++ = Q8(r); break;
            // Green has six bits and the others five, so mid grey 0.5 gives 16, 32 and 16, or
            // 0x8410.
            case kTexFormatRGB565:
                Store<uint16_t>(out, static_cast<uint16_t>(Quantize(r, 31) << 11 | Quantize(g, 63) << 5 | Quantize(b, 31)));
                out += 2;
                break;
            case kTexFormatR16:
                Store<uint16_t>(out, static_cast<uint16_t>(Quantize(r, 65535)));
                out += 2;
                break;
            // The channels are weighted before clamping, so a red above 1 can still brighten the
            // result. The weights add up to 1, which keeps white at 255; pure red gives 76.
            case kTexFormatLuminance8: *out++ = Q8(0.299f * r + 0.587f * g + 0.114f * b); break;
            // The single alpha bit is set from 0.5 upwards, because 0.5 + 0.5 truncates to 1.
            case kTexFormatARGB1555:
                Store<uint16_t>(out, static_cast<uint16_t>(Quantize(r, 31) << 10 | Quantize(g, 31) << 5 |
                                                           Quantize(b, 31) | Quantize(a, 1) << 15));
                out += 2;
                break;
            // Alpha moves to the front, so a reordered copy is needed. Values are not clamped:
            // negatives and those above 1 survive.
            case kTexFormatARGBFloat:
            {
                const float argb[4] = {a, r, g, b};
                std::memcpy(out, argb, sizeof(argb));
                out += sizeof(argb);
                break;
            }
            // The input already starts with red, so the float formats with one to four channels
            // are plain copies of its first 4, 8, 12 or 16 bytes.
            case kTexFormatRFloat:
                std::memcpy(out, rgba, 4);
                out += 4;
                break;
            case kTexFormatRGFloat:
                std::memcpy(out, rgba, 8);
                out += 8;
                break;
            case kTexFormatRGBFloat:
                std::memcpy(out, rgba, 12);
                out += 12;
                break;
            case kTexFormatRGBAFloat:
                std::memcpy(out, rgba, 16);
                out += 16;
                break;
            case kTexFormatRHalf:
                Store<uint16_t>(out, FloatToHalf(r));
                out += 2;
                break;
            case kTexFormatRGHalf:
                Store<uint16_t>(out, FloatToHalf(r));
                Store<uint16_t>(out + 2, FloatToHalf(g));
                out += 4;
                break;
            case kTexFormatRGBAHalf:
                for (int c = 0; c < 4; ++c)
                    Store<uint16_t>(out + 2 * c, FloatToHalf(rgba[c]));
                out += 8;
                break;
            case kTexFormatRGB9e5Float:
                Store<uint32_t>(out, PackRGB9E5(r, g, b));
                out += 4;
                break;
            default:
                TEVRA_LOG_ERROR("Unsupported TextureFormat(%d) for SetPixel operations.", static_cast<int>(format));
                break;
        }
    }
}
