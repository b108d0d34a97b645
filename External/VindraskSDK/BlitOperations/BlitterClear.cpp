/*
 * Fills a view with one colour while leaving unselected channels as they were. ClearPixels turns
 * the format's channel masks into a write mask and packs the colour into a pixel value, then a
 * fill chosen by pixel size reads each pixel, keeps the bits outside the mask and ORs the value
 * in. The fills do not mask the value themselves, so it must have no bits outside the write mask.
 */
#include <cstring>
#include <utility>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "External/VindraskSDK/BlitOperations/BlitPixelFormats.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The colour byte whose top bit is colourTopBit, moved so that its top bit meets the channel
// mask's top bit; narrower channels keep the byte's top bits.
uint32_t PlaceColorByte(uint32_t color, uint32_t channelMask, int colorTopBit)
{
    // A format without this channel contributes nothing, and __builtin_clz is undefined for zero.
    if (channelMask == 0)
        return 0;
    const int top = 31 - __builtin_clz(channelMask);
    const uint32_t byteMask = 0xFFu << (colorTopBit - 7);
    if (top > colorTopBit)
        return (color << (top - colorTopBit)) & (byteMask << (top - colorTopBit)) & channelMask;
    // Green byte 0x80 sits at 0x8000 in the colour word; for mask 0x07E0 the tops are 15 and 10,
    // so it moves right by 5 to 0x0400. The shifted byte mask drops bits of neighbouring colour
    // bytes.
    return (color >> (colorTopBit - top)) & (byteMask >> (colorTopBit - top)) & channelMask;
}

template <typename Word>
void FillWords(const ImageReference& view, uint32_t value, uint32_t writeMask)
{
    const Word keep = static_cast<Word>(~writeMask), set = static_cast<Word>(value);
    // Rows without padding between them are one run.
    const bool packed = view.GetRowBytes() == static_cast<int64_t>(view.GetWidth()) * static_cast<int64_t>(sizeof(Word));
    // The 64-bit product keeps a large packed image from overflowing. A bottom-up view has
    // negative row bytes, never counts as packed, and is walked row by row.
    const int64_t width = packed ? static_cast<int64_t>(view.GetWidth()) * view.GetHeight() : view.GetWidth();
    const int height = packed ? 1 : view.GetHeight();
    for (int row = 0; row < height; ++row)
    {
        uint8_t* p = view.GetRowPtr(row);
        for (int64_t x = 0; x < width; ++x, p += sizeof(Word))
        {
            Word pixel;
            std::memcpy(&pixel, p, sizeof(Word));
            pixel = static_cast<Word>(set | (pixel & keep));
            std::memcpy(p, &pixel, sizeof(Word));
        }
    }
}

// Little-endian 24-bit pixels.
void FillTriples(const ImageReference& view, uint32_t value, uint32_t writeMask)
{
    const int width = view.GetWidth(), height = view.GetHeight();
    for (int row = 0; row < height; ++row)
    {
        uint8_t* p = view.GetRowPtr(row);
        for (int x = 0; x < width; ++x, p += 3)
        {
            uint32_t pixel = p[0] | (p[1] << 8) | (p[2] << 16);
            pixel = value | (pixel & ~writeMask);
            p[0] = static_cast<uint8_t>(pixel);
            p[1] = static_cast<uint8_t>(pixel >> 8);
            p[2] = static_cast<uint8_t>(pixel >> 16);
        }
    }
}
} // namespace

void ClearPixels(const ImageReference& view, ColorRGBA32 color, uint32_t channelMask)
{
    FAIL_IF(IsBlitFloatFormat(view.GetFormat()), "Clearing float images not supported in player");
    if (IsEmptyView(view))
        return;
    const PixelFormatDesc& d = *GetPixelFormatDesc(view.GetFormat());
    const uint32_t writeMask = ((channelMask & kClearColor) ? (d.redMask | d.greenMask | d.blueMask) : 0u) |
                               ((channelMask & kClearAlpha) ? d.alphaMask : 0u);
    const uint32_t word = color.r | (color.g << 8) | (color.b << 16) | (static_cast<uint32_t>(color.a) << 24);
    uint32_t alpha = 0;
    if (d.alphaMask != 0)
    {
        // Alpha is the word's top byte, so it can only move down: mask 0xF000 gives a shift of 16,
        // and alpha 0x80 lands at 0x8000.
        const int shift = __builtin_clz(d.alphaMask);
        alpha = (word >> shift) & (0xFF000000u >> shift) & d.alphaMask;
    }
    // Masking here drops the channels not being cleared, as the fills rely on.
    const uint32_t value = (PlaceColorByte(word, d.redMask, 7) | PlaceColorByte(word, d.greenMask, 15) |
                            PlaceColorByte(word, d.blueMask, 23) | alpha) &
                           writeMask;
    switch (d.GetBytesPerPixel())
    {
    case 1: FillWords<uint8_t>(view, value, writeMask); break;
    case 2: FillWords<uint16_t>(view, value, writeMask); break;
    case 3: FillTriples(view, value, writeMask); break;
    case 4: FillWords<uint32_t>(view, value, writeMask); break;
    default: break;
    }
}
