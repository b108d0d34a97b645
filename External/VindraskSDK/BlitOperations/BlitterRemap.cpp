/*
 * Converts pixels between formats row by row, without scaling. RemapPixels builds a converter for
 * the format pair, runs it on each row and frees it at the end. The converter is either one direct
 * routine or two stages joined by a row buffer, which grows on demand and is reused between rows.
 * A routine with a vector version is wrapped so that whole steps go to the vector code and the
 * remainder to the generic code.
 */
#include <algorithm>
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
uint64_t CeilDiv(uint64_t a, uint64_t b)
{
    return b == 0 ? 0 : (a + b - 1) / b;
}
} // namespace

// The context must be a ConverterCell with a non-zero pixelsPerStep. Vector code runs when at
// least two whole steps fit; otherwise the generic routine takes the entire span.
void InvokeConverterCell(const BlitSpan& span, const void* context)
{
    const ConverterCell& cell = *static_cast<const ConverterCell*>(context);
    uint64_t n = span.count;
    const uint64_t w = cell.pixelsPerStep;
    if (n / w >= 2)
    {
        if (cell.slackBytes > 0)
        {
            // Holds back enough pixels to cover slackBytes on both sides. With 8 slack bytes,
            // 4-byte source and 2-byte destination pixels, keep is max(2, 4) = 4; a count of 21
            // with steps of 8 leaves 17, so 16 pixels go to the vector code and 5 to the tail.
            const uint64_t keep = std::max(CeilDiv(cell.slackBytes, span.sourceBytesPerPixel),
                                           CeilDiv(cell.slackBytes, span.destinationBytesPerPixel));
            n = n > keep ? n - keep : 0;
        }
        if (n / w >= 2)
        {
            const uint64_t v = (n / w) * w;
            BlitSpan head = span;
            head.count = v;
            cell.vector(head);
            BlitSpan tail = span;
            tail.source += v * span.sourceBytesPerPixel;
            tail.destination += v * span.destinationBytesPerPixel;
            // Counted from the full span, so the held-back pixels are included. It can be zero
            // when there is no slack.
            tail.count = span.count - v;
            cell.generic(tail);
            return;
        }
    }
    cell.generic(span);
}

BlitFunction MakeCellFunction(const ConverterCell& cell)
{
    if (cell.generic == nullptr)
        return BlitFunction{};
    if (cell.vector == nullptr)
        return MakeDirectFunction(cell.generic);
    BlitFunction f;
    f.entry = &InvokeConverterCell;
    // Keeps a pointer to the cell, so the cell must outlive the returned function.
    f.context = &cell;
    return f;
}

BlitFunction LookupConverter(TextureFormat source, TextureFormat destination)
{
    const ConverterCell* cell = GetConverterCell(source, destination);
    return cell == nullptr ? BlitFunction{} : MakeCellFunction(*cell);
}

FormatConverter BuildFormatConverter(TextureFormat source, TextureFormat destination)
{
    FormatConverter converter;
    converter.stage1 = LookupConverter(source, destination);
    if (!converter.stage1.IsNull())
        return converter;
    // Without a direct routine, two float formats meet in RGBAFloat to stay in floating point; any
    // other pair goes through ARGB32. Either stage may still come back null, so test with
    // IsFormatConverterUsable before running.
    const TextureFormat m =
        IsBlitFloatFormat(source) && IsBlitFloatFormat(destination) ? kTexFormatRGBAFloat : kTexFormatARGB32;
    converter.twoStage = true;
    converter.intermediateFormat = m;
    converter.stage1 = LookupConverter(source, m);
    converter.stage2 = LookupConverter(m, destination);
    converter.intermediateBytesPerPixel = GetPixelFormatDesc(m)->GetBytesPerPixel();
    return converter;
}

bool IsFormatConverterUsable(const FormatConverter& converter)
{
    return !converter.stage1.IsNull() && (!converter.twoStage || !converter.stage2.IsNull());
}

// Capacity is counted in pixels of the intermediate format. Growing discards the old contents,
// which is fine because each run refills the buffer before reading it.
void ReserveConverterBuffer(FormatConverter& converter, uint64_t pixelCount)
{
    if (converter.capacity >= pixelCount)
        return;
    if (converter.rowBuffer != nullptr)
        TEVRA_FREE(kMemImage, converter.rowBuffer);
    converter.rowBuffer = static_cast<uint8_t*>(TEVRA_MALLOC(kMemImage, pixelCount * converter.intermediateBytesPerPixel));
    converter.capacity = static_cast<uint32_t>(pixelCount);
}

void RunFormatConverter(FormatConverter& converter, const BlitSpan& span)
{
    if (!converter.twoStage)
    {
        converter.stage1(span);
        return;
    }
    // The whole span passes through the buffer, so stage 2 starts only once stage 1 has written
    // every pixel.
    ReserveConverterBuffer(converter, span.count);
    BlitSpan first = span;
    first.destination = converter.rowBuffer;
    first.destinationBytesPerPixel = static_cast<uint8_t>(converter.intermediateBytesPerPixel);
    converter.stage1(first);
    BlitSpan second = span;
    second.source = converter.rowBuffer;
    second.sourceBytesPerPixel = static_cast<uint8_t>(converter.intermediateBytesPerPixel);
    converter.stage2(second);
}

void FreeFormatConverter(FormatConverter& converter)
{
    if (converter.rowBuffer != nullptr)
        TEVRA_FREE(kMemImage, converter.rowBuffer);
    // Clearing both fields makes a second free harmless and lets a later reserve allocate again.
    converter.rowBuffer = nullptr;
    converter.capacity = 0;
}

void RemapPixels(const ImageReference& source, const ImageReference& destination)
{
    if (IsEmptyView(source) || IsEmptyView(destination))
        return;
    FormatConverter converter = BuildFormatConverter(source.GetFormat(), destination.GetFormat());
    FAIL_IF(!IsFormatConverterUsable(converter), "Remapping between formats %d -> %d is not supported",
            static_cast<int>(source.GetFormat()), static_cast<int>(destination.GetFormat()));
    BlitSpan span;
    span.destination = destination.GetImageData();
    span.destinationBytesPerPixel = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(destination.GetFormat()));
    span.source = source.GetImageData();
    span.sourceBytesPerPixel = static_cast<uint8_t>(GetBytesPerPixelForTextureFormat(source.GetFormat()));
    // Differing sizes are cropped to the common width and height, not rescaled.
    span.count = static_cast<uint64_t>(std::max(0, std::min(source.GetWidth(), destination.GetWidth())));
    span.sourceWidth = static_cast<uint64_t>(std::max(0, source.GetWidth()));
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    for (int row = 0; row < rows; ++row)
    {
        RunFormatConverter(converter, span);
        // Stops before the pointers step beyond the last row.
        if (row + 1 == rows)
            break;
        span.destination += destination.GetRowBytes();
        span.source += source.GetRowBytes();
    }
    FreeFormatConverter(converter);
}
