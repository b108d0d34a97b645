#pragma once
// High-quality image scaling: a separable filter over up to 64 interleaved channels, each row
// filtered horizontally and the filtered rows combined vertically through a ring that holds only
// the rows in the vertical filter's reach. Arithmetic is in 32-bit floats.
//
//   ResampleImage(pixels, 256, 256, 256 * 4, half, 128, 128, 128 * 4, kTexFormatRGBA32);
#include <cstddef>
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class ImageReference;

enum ResampleFilter : int32_t
{
    kFilterDefault = 0, // Catmull-Rom on an axis that grows, Mitchell on any other
    kFilterBox = 1,
    kFilterTriangle = 2,
    kFilterCubicBSpline = 3,
    kFilterCatmullRom = 4,
    kFilterMitchell = 5,             // Mitchell-Netravali, B = C = 1/3
    kFilterMitchellNonNegative = 6,  // the same lifted above zero, integral kept at 1
};

enum ResampleChannelType : int32_t
{
    kResampleChannelUInt8 = 0,
    kResampleChannelUInt16 = 1,
    kResampleChannelFloat = 3,
};

// The one scratch allocation a call makes, and its release.
struct ResampleAllocator
{
    void* (*allocate)(size_t size, void* userData) = nullptr;
    void (*free)(void* pointer, void* userData) = nullptr;
    void* userData = nullptr;
};

constexpr int kResampleMaxChannels = 64;

// Scales input (inputWidth x inputHeight) into output (outputWidth x outputHeight). Row bytes of
// 0 mean tightly packed; negative row bytes walk the rows backwards from the pointer. False with
// the output untouched when the channel count is outside 0 to 64, a filter is outside 0 to 6, the
// channel type is unknown, a size is not positive, a row does not fit its row bytes, a pointer is
// null or the allocation fails; true once every output pixel is written.
bool ResamplePixels(const ResampleAllocator& allocator, const void* input, int inputWidth, int inputHeight,
                    int inputRowBytes, void* output, int outputWidth, int outputHeight, int outputRowBytes,
                    int channels, ResampleChannelType type, ResampleFilter horizontalFilter,
                    ResampleFilter verticalFilter);

// Channels the image resampler works in for a format: 1, 3 or 4 for the ten formats it scales,
// -1 for every other.
int GetResampleChannelCount(TextureFormat format);

// Scales one image into another of the same format, picking the channel type from the format and
// per axis the cubic B-spline when the axis does not shrink, else Mitchell (the non-negative one
// for high-dynamic-range formats, whose overshoot would not be clamped). Scratch memory comes
// from the temporary allocator. False for a format the resampler does not scale.
bool ResampleImage(const void* source, int sourceWidth, int sourceHeight, int sourceRowBytes, void* destination,
                   int destinationWidth, int destinationHeight, int destinationRowBytes, TextureFormat format);
// The same over two views; the destination's format is the one both are read and written in.
bool ResampleImage(const ImageReference& source, const ImageReference& destination);
