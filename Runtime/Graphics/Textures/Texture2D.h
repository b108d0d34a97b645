#pragma once
// The two-dimensional texture asset: its CPU pixels (every image with its mip chain, shared by
// reference count), creation and resizing from code, its stored form, and its upload to the
// device, with a power-of-two copy (and the texture's own size padded into a second device
// texture) for devices that cannot sample its size with mips. Textures that are not readable give
// their CPU pixels up once the device has them.
//
//   Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
//   if (texture->InitTexture(100, 60, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1))
//       texture->UpdateImageDataWithMips();   // rebuild the mips, then upload
//
// Main thread, except the stored-form read (the loading thread).
#include <cstdint>
#include "Runtime/Graphics/Textures/Texture.h"

class SharedTextureData;
class ImageReference;
struct ColorRGBAf;
struct ColorRGBA32;

enum TextureCreationFlags : uint8_t
{
    kTextureCreateMipChain = 0x1,
    kTextureCreateDontFill = 0x4,
    // A new creation keeps the device texture that is there until the next upload.
    kTextureCreateKeepDeviceTexture = 0x8,
    // The texture wraps a native texture made elsewhere: no CPU pixels.
    kTextureCreateExternal = 0x10,
    // Handed to the device upload as its flag 8.
    kTextureCreateDeviceFlag = 0x20,
    kTextureCreateCrunched = 0x40,
};

// The description of pixels an upload from memory brings.
struct TextureMemoryUpload
{
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int rowPitch = 0;
    TextureFormat format = kTexFormatNone;
};

class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)

public:
    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeOnLoadingThread() override;
    void Reset() override;

    void ApplySettings() override;
    TextureID GetTextureID() const override;
    int GetGPUWidth() const override { return m_GPUWidth; }
    int GetGPUHeight() const override { return m_GPUHeight; }
    float GetTexelSizeX() const override;
    float GetTexelSizeY() const override;
    // Whether the device may sample the texture at its own size (no power-of-two copy needed).
    bool CanUseNPOT() const;
    bool IsReloadable() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return m_TextureDimension; }
    bool FinishAsyncUpload() override;
    bool FillUploadRequest(TextureUploadRequest& request, int firstMip) override;
    bool IsReadable() const override { return m_IsReadable; }
    bool HasTextureData() const override { return m_TexData != nullptr; }
    bool GetIgnoreMasterTextureLimit() const override { return m_IgnoreMasterTextureLimit; }
    void SetIgnoreMasterTextureLimit(bool ignore) override { m_IgnoreMasterTextureLimit = ignore; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Bytes of the CPU pixels (0 without).
    uint64_t GetRuntimeMemorySize() const;

    // Sends the CPU pixels to the device (and drops them when the texture is not readable).
    virtual void UploadTexture();
    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    // Makes the texture width x height of format with image count images; a mip count not above
    // 0 asks for the full chain with kTextureCreateMipChain (else one level). False (logged) for
    // a size above 16384, an invalid format or one the device cannot sample (the float and half
    // ones), and silently when the bytes would not fit in 32 bits.
    bool InitTexture(int width, int height, TextureFormat format, uint8_t flags, int imageCount, int mipCount,
                     void* nativeTexture = nullptr);
    // Uploads pixels the texture does not keep: only a texture without CPU pixels whose size and
    // format match the description.
    bool UploadFromMemory(const TextureMemoryUpload& description, uint32_t uploadFlags);
    void UpdateImageDataWithMips();
    void UpdateImageData();
    // Regenerates each image's mip chain from its top level (uncompressed formats).
    virtual void RebuildMipMap();

    // Pixel access from code. Checks log through the texture and refuse; the readable check's
    // messages are logged once per texture. Rectangles are in pixels of the level, row 0 the
    // bottom.
    // With makeNoLongerReadable the texture keeps its pixels on the device only from now on.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int64_t colorCount, int mip,
                   int image);
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colors, int image) const;
    bool GetPixels32Rect(int x, int y, int width, int height, int mip, ColorRGBA32* colors, int image) const;
    // A whole level as RGBA32; the buffer holds at least the level's pixels.
    bool GetPixels32(int mip, ColorRGBA32* pixels, int64_t pixelCount) const;
    // A whole level from RGBA32 pixels, for 8-bit formats only.
    bool SetPixels32(int mip, const ColorRGBA32* pixels, int64_t pixelCount);
    // The active render target's rectangle at (sourceX, sourceY) read into level 0 of the image at
    // (destX, destY); flags: low byte flips the rectangle, next byte rebuilds the mips.
    bool ReadPixels(int image, int sourceX, int sourceY, int width, int height, int destX, int destY, uint32_t flags);
    // One image of the CPU pixels into the view, converted, decoded and from the fitting level
    // with useMatchingMip; false (logged "Texture is not accessible.") without CPU pixels.
    bool ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const override;
    // A view of an uncompressed level of the texture's own pixels; raises the update count.
    bool GetWritableImageReference(int image, int mip, ImageReference& reference);

    // The CPU pixels (null without); the writable form makes them the texture's own first.
    const SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    SharedTextureData* GetWritableTextureData();
    // Replaces the CPU pixels by a block of the same description (or none); false otherwise.
    bool SetSharedTextureData(SharedTextureData* data);
    // A view of an uncompressed level of the CPU pixels (empty without them).
    ImageReference GetImageReference(int image, int mip);

    uint8_t GetCreationFlags() const { return m_CreationFlags; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepOnDevice(bool keep) { m_KeepOnDevice = keep; }
    bool IsUsingAlternateID() const { return m_UseAlternateID; }
    TextureID GetAlternateTextureID() const { return m_AlternateTexID; }
    void SetStreamingIndex(int index) { m_StreamingIndex = index; }
    // Mip streaming: whether the texture takes part, and its order among the others.
    bool GetStreamingMipmaps() const { return m_StreamingMipmaps; }
    void SetStreamingMipmaps(bool streaming) { m_StreamingMipmaps = streaming; }
    int GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    void SetStreamingMipmapsPriority(int priority) { m_StreamingMipmapsPriority = priority; }
    int GetStreamingIndex() const { return m_StreamingIndex; }

protected:
    // A streamed texture the device cannot take at its own size: the request converts the read
    // pixels into the aligned size (the uploaded size is width x height).
    void FillConvertedImageSets(TextureUploadRequest& request, int width, int height);
    // The readable check of the pixel reads and writes (logged once per message and texture).
    bool CheckReadable() const;
    bool CheckLevelAndImage(int mip, int image, const char* call) const;
    void ReleaseTextureData();
    void DestroyDeviceTextures();
    void ApplySettingsFor(TextureID id, bool hasMips, bool nonPowerOfTwo);
    // Checks a stored description before any bytes are taken; false (logged) refuses it.
    bool IsStoredFormValid(int width, int height, TextureFormat format, int mipCount, int imageCount, int64_t imageSize,
                           int64_t storedBytes, bool logRefusal) const;

    SharedTextureData* m_TexData = nullptr;
    int32_t m_TextureDimension = kTexDim2D;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_TextureFormat = static_cast<TextureFormat>(-1);
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    uint8_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_UseAlternateID = false;
    bool m_IsReadable = true;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    bool m_KeepOnDevice = false;
    bool m_IgnoreMasterTextureLimit = false;
    TextureID m_AlternateTexID = 0;
    int32_t m_StreamingIndex = -1;
};

// The script creation path: a new texture of the graphics format's legacy format, one image,
// awake from code; null (logged) when the creation was refused.
Texture2D* CreateTexture2D(int width, int height, int mipCount, GraphicsFormat format, uint8_t flags,
                           void* nativeTexture = nullptr);
