#pragma once
// An array of cubemaps of one face size that the device samples as one cube array texture: one
// CPU buffer holds face 0 of cubemap 0 with all its mips, then face 1, and so on, six faces per
// cubemap.
//
//   CubemapArray* cubes = CreateObjectFromCode<CubemapArray>(kMemTexture);
//   if (cubes->InitTexture(32, 32, 4, kFormatRGBA8_UNorm, 0, 1))
//       cubes->UpdateImageData(false);
//
// Main thread, except the stored-form read (the loading thread).
#include <cstdint>
#include "Runtime/Graphics/Textures/ElementTexture.h"

class CubemapArray : public ElementTexture
{
    DECLARE_OBJECT_CLASS(CubemapArray, ElementTexture)

public:
    CubemapArray(MemLabelId label, ObjectCreationMode mode);

    int GetDimension() const override { return 6; }
    // Streamed pixels reach the device through an upload request (ElementTextureUploadRequest.cpp).
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;

    // Faces are square: the width is the face size, the height is checked like it. Flag bit 0
    // asks for mips. False (logged) without device support, for an invalid format, sizes or
    // counts outside the device's limits or 2 GB and more, leaving the texture as it was; false
    // silently when memory ran out. A new buffer reads 0xFF.
    bool InitTexture(int width, int height, int cubemapCount, GraphicsFormat format, uint32_t flags, int mipCount);

    // The depth is six faces per cubemap.
    int GetCubemapCount() const { return m_Depth / 6; }
    // Bytes of one face with all its mips.
    uint64_t GetFaceSize() const { return GetElementSize(); }

private:
    bool DeviceHoldsKind() const override;
    void SendToDevice(GfxDevice& device) override;
    bool LayoutStored(const StoredElementDescription& stored, GraphicsFormat format,
                      ElementLayout& layout) const override;
};

// The script creation path: a new cube array, not yet awake (the caller binds it to its script
// object, then awakes it from code); null (logged) when refused.
CubemapArray* CreateCubemapArray(int size, int cubemapCount, int mipCount, GraphicsFormat format, uint32_t flags);
