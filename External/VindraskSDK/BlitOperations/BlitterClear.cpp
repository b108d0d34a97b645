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
    if (channelMask == 0)
        return 0;
    const int top = 31 - __builtin_clz(channelMask);
    const uint32_t byteMask = 0xFFu << (colorTopBit - 7);
    if (top > colorTopBit)
        return (color << (top - colorTopBit)) & (byteMask << (top - colorTopBit)) & channelMask;
    return (color >> (colorTopBit - top)) & (byteMask >> (colorTopBit - top)) & channelMask;
}

template <int Bytes>
void FillRows(const ImageReference& view, uint32_t value, uint32_t writeMask)
{
    for (int row = 0; row < view.GetHeight(); ++row)
    {
        uint8_t* p = view.GetRowPtr(row);
        for (int x = 0; x < view.GetWidth(); ++x, p += Bytes)
        {
            uint32_t pixel = 0;
            for (int b = 0; b < Bytes; ++b)
                pixel |= static_cast<uint32_t>(p[b]) << (8 * b);
            pixel = value | (pixel & ~writeMask);
            for (int b = 0; b < Bytes; ++b)
                p[b] = static_cast<uint8_t>(pixel >> (8 * b));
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
        const int shift = __builtin_clz(d.alphaMask);
        alpha = (word >> shift) & (0xFF000000u >> shift) & d.alphaMask;
    }
    const uint32_t value = (PlaceColorByte(word, d.redMask, 7) | PlaceColorByte(word, d.greenMask, 15) |
                            PlaceColorByte(word, d.blueMask, 23) | alpha) &
                           writeMask;
    switch (d.GetBytesPerPixel())
    {
    case 1: FillRows<1>(view, value, writeMask); break;
    case 2: FillRows<2>(view, value, writeMask); break;
    case 3: FillRows<3>(view, value, writeMask); break;
    case 4: FillRows<4>(view, value, writeMask); break;
    default: break;
    }
}
