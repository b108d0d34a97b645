#pragma once
// The six-faced texture asset: a 2D texture whose CPU pixels always hold six square images of
// one size, uploaded as one cube texture, sampled with clamp addressing. The source textures it
// was made from are kept with the asset and not used at run time.
//
//   Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
//   if (cube->InitTexture(64, 64, kFormatRGBA8_UNorm, 0, 1))
//       cube->UpdateImageData();
//
// Main thread, except the stored-form read (the loading thread).
#include <cstddef>
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

class GfxDevice;

class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)

public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);
    ~Cubemap() override;

    int GetDataDepth() const override { return 6; }
    int GetDimension() const override { return kTexDimCube; }
    void UploadTexture() override;
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;
    // Recomputes the mips of all six faces from their top level (uncompressed faces only).
    void RebuildMipMap() override;

    // Faces are square and, with mips on a device without full non-power-of-two support, of a
    // power-of-two size; false (logged) otherwise, and for whatever the 2D creation refuses.
    bool InitTexture(int width, int height, GraphicsFormat format, uint8_t flags, int mipCount,
                     void* nativeTexture = nullptr);

    const dynamic_array<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }
    dynamic_array<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};

// Hands six faces to the device's cube upload. With upload flag 4 the data is a crunch stream,
// unpacked first (the face size then follows from the unpacked size, and flag 1 is dropped);
// false when it does not unpack.
bool UploadCubemapFaces(TextureID id, const uint8_t* data, size_t dataSize, size_t faceDataSize, int width, int height,
                        int mipCount, GraphicsFormat format, uint32_t uploadFlags, GfxDevice& device);

// The script creation path: a new cubemap of the graphics format, not yet awake (the caller binds
// it to its script object, then runs AwakeFromLoad(kAwakeFromLoadFromCode)); null (logged) when
// refused.
Cubemap* CreateCubemap(int size, int mipCount, GraphicsFormat format, uint8_t flags, void* nativeTexture);
