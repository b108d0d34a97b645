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
#include "Runtime/Graphics/Texture.h"

class CubemapArray : public Texture
{
    DECLARE_OBJECT_CLASS(CubemapArray, Texture)

public:
    CubemapArray(MemLabelId label, ObjectCreationMode mode);
    ~CubemapArray() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeOnLoadingThread() override;
    void Reset() override;

    bool IsReloadable() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Width; }
    int GetDataDepth() const override { return 6 * m_CubemapCount; }
    int GetDimension() const override { return 6; }
    bool IsReadable() const override { return m_IsReadable; }
    bool HasTextureData() const override { return m_Data != nullptr; }
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const override;

    uint64_t GetRuntimeMemorySize() const { return m_DataSize; }

    // Faces are square: the width is the face size, the height is checked like it. Flag bit 0
    // asks for mips. False (logged) without device support, for an invalid format, sizes or
    // counts outside the device's limits or 2 GB and more, leaving the texture as it was; false
    // silently when memory ran out. A new buffer reads 0xFF.
    bool InitTexture(int width, int height, int cubemapCount, GraphicsFormat format, uint32_t flags, int mipCount);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();

    GraphicsFormat GetFormat() const { return m_Format; }
    int GetCubemapCount() const { return m_CubemapCount; }
    uint8_t* GetImageDataPointer() { return m_Data; }
    const uint8_t* GetImageDataPointer() const { return m_Data; }
    uint32_t GetImageDataSize() const { return m_DataSize; }
    // Bytes of one face with all its mips.
    uint32_t GetFaceSize() const { return m_FaceSize; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    void ReleaseDeviceTexture();
    void UploadTexture();
    void Clear();

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    GraphicsFormat m_Format = kFormatNone;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_FaceSize = 0;
    bool m_IsReadable = true;
};

// The script creation path: a new cube array awake from code; null (logged) when refused.
CubemapArray* CreateCubemapArray(int size, int cubemapCount, int mipCount, GraphicsFormat format, uint32_t flags);
