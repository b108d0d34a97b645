#pragma once
// The volume texture asset: width x height x depth texels with an optional mip chain (each level
// halves the depth too), held in one CPU buffer and uploaded whole as one 3D device texture. Not
// readable textures give the buffer up at their first upload and reload from their file later.
//
//   Texture3D* volume = CreateObjectFromCode<Texture3D>(kMemTexture);
//   if (volume->InitTexture(32, 32, 32, kFormatRGBA8_UNorm, 0, 1))
//   {
//       std::memset(volume->GetImageDataPointer(), 0, volume->GetImageDataSize());
//       volume->UpdateImageData(false);
//   }
//
// Main thread, except the stored-form read (the loading thread).
#include <cstdint>
#include "Runtime/Graphics/Textures/ElementTexture.h"

struct ColorRGBAf;

class Texture3D : public ElementTexture
{
    DECLARE_OBJECT_CLASS(Texture3D, ElementTexture)

public:
    static constexpr int kMaxSize = 2048;

    Texture3D(MemLabelId label, ObjectCreationMode mode);

    int GetDimension() const override { return 3; }
    // Streamed pixels reach the device through an upload request (ElementTextureUploadRequest.cpp).
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;

    // Creation flag bit 0 asks for a mip chain; a mip count from 1 to the full chain is kept, any
    // other means the full chain (with the bit) or one level. False (logged) for refused sizes
    // and formats, leaving the texture as it was; false silently when memory ran out. A new
    // buffer reads 0xCD in every byte.
    bool InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount);
    // One level as colours, slice after slice; the array holds the level's texels.
    bool GetPixels(ColorRGBAf* colors, int mip) const;

private:
    bool DeviceHoldsKind() const override;
    void SendToDevice(GfxDevice& device) override;
    bool LayoutStored(const StoredElementDescription& stored, GraphicsFormat format,
                      ElementLayout& layout) const override;
};

// The script creation path: a new volume texture, not yet awake (the caller binds it to its script
// object, then awakes it from code); null (logged) when refused.
Texture3D* CreateTexture3D(int width, int height, int depth, int mipCount, GraphicsFormat format, uint32_t flags);
