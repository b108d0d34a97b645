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
#include "Runtime/Graphics/Texture.h"

struct ColorRGBAf;

class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture)

public:
    static constexpr int kMaxSize = 2048;

    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeOnLoadingThread() override;
    void Reset() override;

    void ApplySettings() override;
    bool IsReloadable() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDataDepth() const override { return m_Depth; }
    int GetDimension() const override { return 3; }
    bool IsReadable() const override { return m_IsReadable; }
    bool HasTextureData() const override { return m_Data != nullptr; }
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const override;

    uint64_t GetRuntimeMemorySize() const { return m_DataSize; }

    // Creation flag bit 0 asks for a mip chain; a mip count from 1 to the full chain is kept, any
    // other means the full chain (with the bit) or one level. False (logged) for refused sizes
    // and formats, leaving the texture as it was; false silently when memory ran out. A new
    // buffer reads 0xCD in every byte.
    bool InitTexture(int width, int height, int depth, GraphicsFormat format, uint32_t flags, int mipCount);
    // Rebuilds the mips when asked, then uploads.
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();
    // One level as colours, slice after slice; the array holds the level's texels.
    bool GetPixels(ColorRGBAf* colors, int mip) const;

    GraphicsFormat GetFormat() const { return m_Format; }
    uint8_t* GetImageDataPointer() { return m_Data; }
    const uint8_t* GetImageDataPointer() const { return m_Data; }
    uint32_t GetImageDataSize() const { return m_DataSize; }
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
    uint32_t m_DataSize = 0;
    bool m_IsReadable = true;
};

// The script creation path: a new volume texture awake from code; null (logged) when refused.
Texture3D* CreateTexture3D(int width, int height, int depth, int mipCount, GraphicsFormat format, uint32_t flags);
