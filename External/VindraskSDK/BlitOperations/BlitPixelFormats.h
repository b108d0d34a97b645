#pragma once
// What every blit operation shares: the per-format pixel descriptor, the formats the library
// converts between, the row-operation record and the callable every row routine is reached by.
//
//   const PixelFormatDesc* desc = GetPixelFormatDesc(kTexFormatRGB565);
//   desc->GetBytesPerPixel(); // 2
//   desc->redMask;            // 0xF800
#include <array>
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

enum PixelFormatKind : uint32_t
{
    kPixelFormatSpecial = 0, // no per-channel arithmetic (YUY2, shared exponent)
    kPixelFormatUNorm = 1,
    kPixelFormatFloat = 2,
    kPixelFormatHalf = 4,
};

// Word 0: kind (bits 0-2), bytes per pixel (3-7), luminance, alpha, red and green bit counts
// (8-12, 13-17, 18-22, 23-27). Word 1: blue bit count (0-4), luminance, alpha, red, green and
// blue shifts (5-9, 10-14, 15-19, 20-24, 25-29). Then the five channel masks. Float and half
// channels have count 1, their element index as shift and 1 << index as mask.
struct PixelFormatDesc
{
    uint32_t word0;
    uint32_t word1;
    uint32_t luminanceMask;
    uint32_t alphaMask;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;

    constexpr uint32_t GetKind() const { return word0 & 7; }
    constexpr uint32_t GetBytesPerPixel() const { return (word0 >> 3) & 31; }
    constexpr uint32_t GetLuminanceBits() const { return (word0 >> 8) & 31; }
    constexpr uint32_t GetAlphaBits() const { return (word0 >> 13) & 31; }
    constexpr uint32_t GetRedBits() const { return (word0 >> 18) & 31; }
    constexpr uint32_t GetGreenBits() const { return (word0 >> 23) & 31; }
    constexpr uint32_t GetBlueBits() const { return word1 & 31; }
    constexpr uint32_t GetLuminanceShift() const { return (word1 >> 5) & 31; }
    constexpr uint32_t GetAlphaShift() const { return (word1 >> 10) & 31; }
    constexpr uint32_t GetRedShift() const { return (word1 >> 15) & 31; }
    constexpr uint32_t GetGreenShift() const { return (word1 >> 20) & 31; }
    constexpr uint32_t GetBlueShift() const { return (word1 >> 25) & 31; }
    constexpr bool IsHalf() const { return (GetKind() & kPixelFormatHalf) != 0; }
    constexpr bool IsFloat() const { return (GetKind() & kPixelFormatFloat) != 0; }
};

// The record of a format; every format without one (0, compressed formats, Luminance8,
// unknown values) gets the Alpha8 record. Constant data: safe from any thread at any time.
const PixelFormatDesc* GetPixelFormatDesc(TextureFormat format);

// The half, float and shared-exponent formats; everything else is handled as integer.
bool IsBlitFloatFormat(TextureFormat format);

// The formats the converter table is indexed by, in index order.
constexpr int kConverterFormatCount = 24;
extern const std::array<TextureFormat, kConverterFormatCount> kConverterFormats;
// Index into kConverterFormats, or -1 when the format has no converters.
int GetConverterFormatIndex(TextureFormat format);

// Luminance contributions: entry i is trunc(i x 0.299), trunc(i x 0.587), trunc(i x 0.114).
struct LuminanceEntry
{
    uint8_t red, green, blue;
};
extern const std::array<LuminanceEntry, 256> kLuminanceTable;

// One call of a row routine produces one row segment.
struct BlitSpan
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* source2 = nullptr; // samplers: the next source row (clamped at the bottom)
    uint8_t destinationBytesPerPixel = 0;
    uint8_t sourceBytesPerPixel = 0;
    uint64_t count = 0;       // pixels to produce
    uint64_t sourceWidth = 0; // samplers: pixels in a source row
    uint32_t x = 0;           // samplers: 16.16 source position of the first output pixel
    int32_t step = 0;         // samplers: 16.16 increment per output pixel
    union
    {
        uint32_t weight; // integer samplers: vertical weight of source2, 0 to 65535
        float weightFloat; // float samplers: the same in [0, 1)
    };
    BlitSpan() : weight(0) {}
};

typedef void (*BlitRowRoutine)(const BlitSpan& span);
typedef void (*BlitEntry)(const BlitSpan& span, const void* context);

// A row routine behind an entry and its context; entry null means no such function exists.
struct BlitFunction
{
    BlitEntry entry = nullptr;
    const void* context = nullptr;

    bool IsNull() const { return entry == nullptr; }
    void operator()(const BlitSpan& span) const { entry(span, context); }
};

// The entry of a plain row routine: calls the context as the routine.
void InvokeDirect(const BlitSpan& span, const void* context);
BlitFunction MakeDirectFunction(BlitRowRoutine routine);
