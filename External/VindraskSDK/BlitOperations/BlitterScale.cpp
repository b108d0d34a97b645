/*
 * Rescales integer images by sampling in one working format. ScalePixels picks that format and its
 * row sampler, builds converters for whichever side differs from it, and maps each destination row
 * to a source position in 16.16 fixed point. Source rows are converted into cached buffers if
 * needed, sampled, then converted to the destination format if needed. All converters are checked
 * before the first row, so an unsupported pair leaves the destination untouched.
 */
#include <algorithm>
#include <utility>
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"
#include "External/VindraskSDK/BlitOperations/BlitScale.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Working formats of bilinear scaling between two formats, in order of preference.
constexpr TextureFormat kBilinearWorkFormats[] = {
    kTexFormatARGB32,   kTexFormatABGR32,   kTexFormatBGRA32, kTexFormatRGBA32,
    kTexFormatRGB24,    kTexFormatBGR24,    kTexFormatRGB565, kTexFormatARGB4444,
    kTexFormatRGBA4444, kTexFormatAlpha8,   kTexFormatRG16,   kTexFormatLuminance8};

TextureFormat ChooseWorkingFormat(const ImageReference& src, const ImageReference& dst, int mode)
{
    if (src.GetFormat() == dst.GetFormat())
        return src.GetFormat();
    // Point sampling converts on the narrower side: going from 1024 to 256 wide, it samples in the
    // source format and converts 256 pixels per row rather than 1024.
    if (mode == 1)
        return src.GetWidth() > dst.GetWidth() ? src.GetFormat() : dst.GetFormat();
    for (TextureFormat f : kBilinearWorkFormats)
        if (f == src.GetFormat() || f == dst.GetFormat())
            return f;
    // Neither format is in the list; ScalePixels then falls back to ARGB32 once no sampler is
    // found.
    return kTexFormatNone;
}

// A null converter means that side needs no conversion, which counts as success.
bool ReportMissingStage(const FormatConverter* converter, TextureFormat from, TextureFormat to)
{
    FAIL_IF_V(converter != nullptr && !IsFormatConverterUsable(*converter), false,
              "Remapping between formats %d -> %d is not supported", static_cast<int>(from), static_cast<int>(to));
    return true;
}
} // namespace

// Starting half a step in samples the middle of each destination pixel's footprint. From 4 to 2
// the step is 0x20000 and the start 0x10000, picking pixels 1 and 3; from 2 to 4 it picks 0, 0, 1,
// 1. The destination size must not be zero.
BlitAxisMapping ComputePointMapping(int sourceSize, int destinationSize)
{
    const int32_t step = static_cast<int32_t>((static_cast<uint32_t>(sourceSize) << 16)) / destinationSize;
    return BlitAxisMapping{static_cast<uint32_t>(step) >> 1, step};
}

BlitAxisMapping ComputeBilinearMapping(int sourceSize, int destinationSize)
{
    const int32_t scaled = static_cast<int32_t>(static_cast<uint32_t>(sourceSize) << 16);
    if (destinationSize < sourceSize)
    {
        const int32_t step = scaled / destinationSize;
        // Shrinking aligns pixel centres, hence the half pixel taken off. From 4 to 2 the
        // positions are 0.5 and 2.5, blending pixels 0 and 1, then 2 and 3. The step exceeds one
        // pixel here, so the start cannot go below zero.
        return BlitAxisMapping{(static_cast<uint32_t>(step) >> 1) - 0x8000u, step};
    }
    // Otherwise the first and last pixels of both sides line up: from 2 to 3 the step is 0x10000 /
    // 2 = 0x8000, giving 0, 0.5 and 1. The max keeps a one-pixel destination from dividing by
    // zero.
    const uint64_t numerator = static_cast<uint64_t>(static_cast<int64_t>(scaled - 0x10000));
    const uint64_t denominator = static_cast<uint64_t>(std::max(destinationSize - 1, 1));
    return BlitAxisMapping{0, static_cast<int32_t>(numerator / denominator)};
}

bool CheckBlitScaleSizes(const ImageReference& src, const ImageReference& dst)
{
    // At 32768 the shift by 16 would reach the sign bit and make the step negative.
    FAIL_IF_V(src.GetWidth() > kMaxBlitScaleSize || src.GetHeight() > kMaxBlitScaleSize ||
                  dst.GetWidth() > kMaxBlitScaleSize || dst.GetHeight() > kMaxBlitScaleSize,
              false, "Scaling images larger than %d pixels on a side is not supported (%dx%d -> %dx%d)",
              kMaxBlitScaleSize, src.GetWidth(), src.GetHeight(), dst.GetWidth(), dst.GetHeight());
    return true;
}

void ScalePixels(const ImageReference& src, const ImageReference& dst, int mode)
{
    if (!CheckBlitScaleSizes(src, dst))
        return;
    TextureFormat w = ChooseWorkingFormat(src, dst, mode);
    BlitFunction sampler = GetRowFunction(w, w, mode);
    // ARGB32 is the fallback when the chosen format has no sampler; both sides may then need a
    // converter.
    if (sampler.IsNull())
    {
        w = kTexFormatARGB32;
        sampler = GetRowFunction(w, w, mode);
    }
    FAIL_IF(sampler.IsNull(), "Remapping between formats %d -> %d is not supported", static_cast<int>(src.GetFormat()),
            static_cast<int>(dst.GetFormat()));

    FormatConverter sourceConverter, destinationConverter;
    const bool hasSourceConverter = w != src.GetFormat();
    const bool hasDestinationConverter = w != dst.GetFormat();
    if (hasSourceConverter)
        sourceConverter = BuildFormatConverter(src.GetFormat(), w);
    if (hasDestinationConverter)
        destinationConverter = BuildFormatConverter(w, dst.GetFormat());
    // A missing stage refuses the whole operation before anything is written.
    if (!ReportMissingStage(hasSourceConverter ? &sourceConverter : nullptr, src.GetFormat(), w) ||
        !ReportMissingStage(hasDestinationConverter ? &destinationConverter : nullptr, w, dst.GetFormat()))
        return;

    const uint32_t workBytes = GetPixelFormatDesc(w)->GetBytesPerPixel();
    const uint8_t spanBytes = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(w));
    // One row size serves all buffers, so it takes the wider of the converted sides. Going from
    // 100 to 300 pixels at 4 bytes with both sides converted gives 1200 bytes a row, or 3600 for
    // two bilinear source rows and one output row.
    const uint64_t rowBytes =
        workBytes * static_cast<uint64_t>(std::max(hasSourceConverter ? src.GetWidth() : 0,
                                                   hasDestinationConverter ? dst.GetWidth() : 0));
    const int sourceRows = hasSourceConverter ? (mode == 2 ? 2 : 1) : 0;
    const int destinationRows = hasDestinationConverter ? 1 : 0;
    uint8_t* buffer = nullptr;
    if (hasSourceConverter || hasDestinationConverter)
        buffer = static_cast<uint8_t*>(TEVRA_MALLOC(kMemImage, rowBytes * (sourceRows + destinationRows)));
    uint8_t* rowA = buffer;
    uint8_t* rowB = buffer + (mode == 2 && hasSourceConverter ? rowBytes : 0);
    uint8_t* rowD = buffer + rowBytes * sourceRows;
    // Source row numbers currently held in rowA and rowB; -1 means nothing is held yet.
    int heldA = -1, heldB = -1;

    const BlitAxisMapping xMap = mode == 1 ? ComputePointMapping(src.GetWidth(), dst.GetWidth())
                                           : ComputeBilinearMapping(src.GetWidth(), dst.GetWidth());
    const BlitAxisMapping yMap = mode == 1 ? ComputePointMapping(src.GetHeight(), dst.GetHeight())
                                           : ComputeBilinearMapping(src.GetHeight(), dst.GetHeight());

    BlitSpan convertIn;
    convertIn.sourceBytesPerPixel = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(src.GetFormat()));
    convertIn.destinationBytesPerPixel = spanBytes;
    convertIn.count = static_cast<uint64_t>(src.GetWidth());
    convertIn.sourceWidth = convertIn.count;
    const auto convertSourceRow = [&](int row, uint8_t* into) {
        convertIn.source = src.GetRowPtr(row);
        convertIn.destination = into;
        RunFormatConverter(sourceConverter, convertIn);
    };

    for (int r = 0; r < dst.GetHeight(); ++r)
    {
        const uint32_t y = yMap.start + static_cast<uint32_t>(r) * static_cast<uint32_t>(yMap.step);
        const int sy = std::min(static_cast<int>(y >> 16), src.GetHeight() - 1);
        // The bottom source row has no row below, so it is blended with itself.
        const int sy1 = sy + 1 < src.GetHeight() ? sy + 1 : sy;
        BlitSpan span;
        if (hasSourceConverter)
        {
            if (heldA != sy)
            {
                // Moving down one source row turns the old lower row into the new upper one.
                // Swapping both pointers and numbers reuses it, so only the new lower row needs
                // converting. Point sampling never fills heldB, so it does not get here.
                if (heldB == sy)
                {
                    std::swap(rowA, rowB);
                    std::swap(heldA, heldB);
                }
                else
                {
                    convertSourceRow(sy, rowA);
                    heldA = sy;
                }
            }
            if (mode == 2 && heldB != sy1)
            {
                convertSourceRow(sy1, rowB);
                heldB = sy1;
            }
            span.source = rowA;
            span.source2 = mode == 2 ? rowB : rowA;
        }
        else
        {
            span.source = src.GetRowPtr(sy);
            span.source2 = src.GetRowPtr(sy1);
        }
        // Without a destination converter the sampler writes straight into the destination row.
        span.destination = hasDestinationConverter ? rowD : dst.GetRowPtr(r);
        span.sourceBytesPerPixel = spanBytes;
        span.destinationBytesPerPixel = spanBytes;
        span.count = static_cast<uint64_t>(dst.GetWidth());
        span.sourceWidth = static_cast<uint64_t>(src.GetWidth());
        span.x = xMap.start;
        span.step = xMap.step;
        // The fraction of y is the vertical blend position between source and source2; 0x8000 is
        // halfway.
        span.weight = y & 0xFFFFu;
        sampler(span);
        if (hasDestinationConverter)
        {
            BlitSpan out;
            out.source = rowD;
            out.sourceBytesPerPixel = spanBytes;
            out.destination = dst.GetRowPtr(r);
            out.destinationBytesPerPixel = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(dst.GetFormat()));
            out.count = static_cast<uint64_t>(dst.GetWidth());
            out.sourceWidth = out.count;
            RunFormatConverter(destinationConverter, out);
        }
    }
    if (buffer != nullptr)
        TEVRA_FREE(kMemImage, buffer);
    FreeFormatConverter(sourceConverter);
    FreeFormatConverter(destinationConverter);
}
