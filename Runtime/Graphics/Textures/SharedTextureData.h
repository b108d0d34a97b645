#pragma once
// The CPU pixels of a 2D texture or cubemap: every image with its mip chain, one after another,
// shared by reference count between the texture and the jobs and device commands that read them.
// Writers make their reference unique first (copy on write).
//
//   SharedTextureData* data = SharedTextureData::Create(kMemTexture, 64, 64, kTexFormatRGBA32,
//                                                       imageSize, 1, mipCount, true, true);
//   uint8_t* level1 = data->GetImageData(0, 1);
//   data->Release();   // the last release frees the block and its bytes
//
// The reference count is atomic; the bytes are not guarded: only the holder of a unique reference
// writes them.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"

class SharedTextureData
{
public:
    // A block of one reference. With allocate, the bytes hold imageSize x imageCount plus one
    // uncompressed pixel of slack, filled with 0xCD unless fill is false. Null (logged) when the
    // byte count cannot be held.
    static SharedTextureData* Create(MemLabelId label, int width, int height, TextureFormat format, uint64_t imageSize,
                                     int imageCount, int mipCount, bool allocate, bool fill = true);
    // A block of one reference with the same description and a copy of the bytes.
    SharedTextureData* Clone() const;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees the bytes and the block. Any thread.
    void Release() const;
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    uint64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    MemLabelId GetLabel() const { return m_Label; }

    // Bytes of every image (imageSize x imageCount; 0 when none were allocated).
    uint64_t GetDataSize() const { return m_Data.empty() ? 0 : m_ImageSize * uint64_t(m_ImageCount); }
    bool HasData() const { return !m_Data.empty(); }
    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    // The first byte of a mip level of an image; null without bytes or outside the images and
    // levels.
    uint8_t* GetImageData(int image, int mip);
    const uint8_t* GetImageData(int image, int mip) const;
    int GetMipWidth(int mip) const;
    int GetMipHeight(int mip) const;
    // A view of an uncompressed level (empty for compressed formats and out-of-range levels).
    ImageReference GetImageReference(int image, int mip);

    // Copies one image into the view in its size and format (blit mode of the blit library; with
    // mode 0 a larger view gets the level's edges repeated), from level 0 or, with
    // useMatchingMip, the level whose size matches the view's. Compressed levels are decoded in
    // software and crunched stores unpacked first. False, the view untouched, when the level
    // cannot be decoded here (DXT, BC, signed EAC) or the crunch stream is refused.
    bool ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const;
    // A new block (label TempAlloc, one reference) of a crunched store's unpacked blocks; null,
    // with "Decrunching failed." logged, when the stream is refused.
    static SharedTextureData* Decrunch(const SharedTextureData& source);
    static bool HasSameLayout(const SharedTextureData& a, const SharedTextureData& b);

    // Swaps the bytes of the formats stored in 16- or 32-bit units (ARGB4444, RGB565, RGBA4444
    // in 16-bit units, ARGBFloat in 32-bit ones), for streams of the other byte order.
    void SwapByteOrder();

    // Made by Create and Clone, destroyed by the last Release only.
    explicit SharedTextureData(MemLabelId label);
    ~SharedTextureData() = default;
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

private:
    uint64_t GetMipOffset(int mip) const;

    MemLabelId m_Label;
    mutable std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_Format = kTexFormatNone;
    uint64_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_MipCount = 0;
};

// The level of a source whose size matches a destination: as many levels down as the destination
// is smaller, sides rounded up to powers of two (0 for a destination as large or larger).
int GetMatchingMipLevel(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

// Makes *data the only reference of its block: a shared block is copied and the copy takes its
// place (the old block loses one reference). Null stays null.
void MakeSharedTextureDataUnique(SharedTextureData*& data);
