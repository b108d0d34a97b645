#pragma once
// An array of equally sized 2D textures (its elements) that the device samples as one texture:
// one CPU buffer holds element 0 with all its mips, then element 1, and so on.
//
//   Texture2DArray* array = CreateObjectFromCode<Texture2DArray>(kMemTexture);
//   if (array->InitTexture(64, 64, 8, kFormatRGBA8_UNorm, 0, 1))
//       array->UpdateImageData(false);
//
// Main thread, except the stored-form read (the loading thread).
#include <cstdint>
#include "Runtime/Graphics/Textures/ElementTexture.h"

class Texture2DArray : public ElementTexture
{
    DECLARE_OBJECT_CLASS(Texture2DArray, ElementTexture)

public:
    Texture2DArray(MemLabelId label, ObjectCreationMode mode);

    int GetDimension() const override { return 5; }
    // Streamed pixels reach the device through an upload request (ElementTextureUploadRequest.cpp).
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;

    // Flag bit 0 asks for mips (the count rule of the volume texture). False (logged) without
    // device support, for an invalid format, sizes outside the device's limits or 2 GB and more,
    // leaving the texture as it was; false silently when memory ran out. A new buffer reads 0xFF.
    bool InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount);

private:
    bool DeviceHoldsKind() const override;
    void SendToDevice(GfxDevice& device) override;
    bool LayoutStored(const StoredElementDescription& stored, GraphicsFormat format,
                      ElementLayout& layout) const override;
};

// The script creation path: a new array, not yet awake (the caller binds it to its script object,
// then awakes it from code); null (logged) when refused.
Texture2DArray* CreateTexture2DArray(int width, int height, int depth, int mipCount, GraphicsFormat format,
                                     uint32_t flags);
