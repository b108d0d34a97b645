#pragma once
// A CPU image that owns its pixels: an ImageReference whose block is allocated 16-byte aligned
// under the image's label and freed with it.
//
//   Image image(64, 64, kTexFormatRGBA32);
//   image.ReformatImage(32, 32, kTexFormatRGB24, 0); // keeps the larger block
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Image/ImageReference.h"

enum ReformatImageFlags : uint32_t
{
    kReformatExactSize = 1, // replace the block whenever the byte size changes, not only when it grows
};

class Image : public ImageReference
{
public:
    explicit Image(MemLabelId label = kMemImage) : m_Label(label) {}
    Image(int width, int height, TextureFormat format, MemLabelId label = kMemImage);
    ~Image() { FreeImageData(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Sets the size and format; row bytes are width x bytes per pixel, or minimumRowBytes when
    // larger. The block (row bytes x height) is allocated only for a valid view. A size whose
    // bytes do not fit the view's 32-bit fields is refused with an error and leaves no data.
    void AllocateImageData(int width, int height, TextureFormat format, int minimumRowBytes);
    void FreeImageData();
    // Gives the image a new size and format with tightly packed rows. Pixels are not kept: a
    // kept block keeps its old bytes, a new one is uninitialised.
    void ReformatImage(int width, int height, TextureFormat format, uint32_t flags);
    // Makes this image a copy of source (its size, format and pixels).
    void SetImage(const Image& source, uint32_t flags);

    MemLabelId GetLabel() const { return m_Label; }

private:
    uint8_t* AllocateBlock(int width, int height, TextureFormat format, int64_t rowBytes);

    MemLabelId m_Label;
};
