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
#include "Runtime/Graphics/Texture.h"

class Texture2DArray : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2DArray, Texture)

public:
    Texture2DArray(MemLabelId label, ObjectCreationMode mode);
    ~Texture2DArray() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeOnLoadingThread() override;
    void Reset() override;

    void ApplySettings() override;
    bool IsReloadable() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDataDepth() const override { return m_Depth; }
    int GetDimension() const override { return 5; }
    bool IsReadable() const override { return m_IsReadable; }
    bool HasTextureData() const override { return m_Data != nullptr; }
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const override;

    uint64_t GetRuntimeMemorySize() const { return m_DataSize; }

    // Flag bit 0 asks for mips (the count rule of the volume texture). False (logged) without
    // device support, for an invalid format, sizes outside the device's limits or 2 GB and more,
    // leaving the texture as it was; false silently when memory ran out. A new buffer reads 0xFF.
    bool InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();

    GraphicsFormat GetFormat() const { return m_Format; }
    uint8_t* GetImageDataPointer() { return m_Data; }
    const uint8_t* GetImageDataPointer() const { return m_Data; }
    uint64_t GetImageDataSize() const { return m_DataSize; }
    // Bytes of one element with all its mips.
    uint64_t GetElementSize() const { return m_ElementSize; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    void ReleaseDeviceTexture();
    void UploadTexture();
    void Clear();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    GraphicsFormat m_Format = kFormatNone;
    uint8_t* m_Data = nullptr;
    uint64_t m_DataSize = 0;
    uint64_t m_ElementSize = 0;
    bool m_IsReadable = true;
};

// The script creation path: a new array awake from code; null (logged) when refused.
Texture2DArray* CreateTexture2DArray(int width, int height, int depth, int mipCount, GraphicsFormat format,
                                     uint32_t flags);
