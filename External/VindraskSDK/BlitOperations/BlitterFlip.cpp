#include <algorithm>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "External/VindraskSDK/BlitOperations/BlitPixelFormats.h"

void FlipPixelsY(const ImageReference& view)
{
    if (view.GetWidth() <= 0 || view.GetHeight() < 2 || view.GetImageData() == nullptr || view.GetRowBytes() == 0)
        return;
    const PixelFormatDesc& d = *GetPixelFormatDesc(view.GetFormat());
    const uint32_t bytesPerPixel = d.GetBytesPerPixel();
    // Halves swap as 16-bit units and floats as 32-bit ones; integer pixels of 1 to 4 bytes swap
    // whole. The row's pixel bytes move either way; what lies past them stays.
    if (!d.IsHalf() && !d.IsFloat() && (bytesPerPixel < 1 || bytesPerPixel > 4))
        return;
    const size_t rowBytes = static_cast<size_t>(view.GetWidth()) * bytesPerPixel;
    // A bottom-up view flips like a top-down one: walk from the lower address.
    const intptr_t pitch = view.GetRowBytes();
    uint8_t* p = view.GetImageData();
    uint8_t* q = view.GetRowPtr(view.GetHeight() - 1);
    if (pitch < 0)
        std::swap(p, q);
    const size_t step = static_cast<size_t>(pitch < 0 ? -pitch : pitch);
    while (p < q)
    {
        std::swap_ranges(p, p + rowBytes, q);
        p += step;
        q -= step;
    }
}
