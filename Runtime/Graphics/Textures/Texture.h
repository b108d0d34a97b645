#pragma once
// The base of every texture asset and render target: its device texture ID (taken when the
// texture is made, given back when it is destroyed), its sampler state, texel size and mip count,
// where its streamed pixels lie, the fallback-format fields of its stored form, and the
// process-wide state every texture obeys (the registry from ID to texture, the anisotropy mode and
// the master texture limit, both set from the current quality level).
//
//   texture->SetFilterMode(kTexFilterTrilinear);          // applied to the device at once
//   Texture* found = Texture::FindTextureByID(id);        // null when no texture has it
//   Texture::SetMasterTextureLimit(1, true);              // skip each texture's top level
//
// Main thread, except construction (the loading thread makes textures too) and the upload
// preparation of TextureUpload.h.
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Serialize/StreamingInfo.h"

class ImageReference;
struct TextureUploadRequest;

class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)

public:
    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // Leaves the registry, clears the ID from the global texture properties and gives it back.
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    // Usage mode and colour space back to 0.
    void Reset() override;
    // A changed name of a texture with an ID reaches the device too.
    void SetName(const char* name) override;

    // Sends the sampler state to the device (nothing without one).
    virtual void ApplySettings();
    virtual TextureID GetTextureID() const { return m_TexID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual float GetTexelSizeX() const { return m_TexelSizeX; }
    virtual float GetTexelSizeY() const { return m_TexelSizeY; }
    virtual bool HasMipMap() const { return m_MipCount != 1; }
    virtual int GetMipmapCount() const { return m_MipCount; }
    // 0 compare depths, 1 raw depth, 2 none (render textures answer their own).
    virtual int GetShadowSamplingMode() const { return 2; }
    // Whether a bound texture is sampled as multisampled, and its binding descriptor: only
    // render targets answer otherwise.
    virtual bool IsBoundMultisampled() const { return false; }
    virtual int GetBindingDescriptor() const { return 0; }
    virtual bool IsReloadable() const { return true; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetDataDepth() const { return 1; }
    virtual int GetDimension() const = 0;
    // Whether the texture keeps its pixels readable on the CPU, and whether it holds CPU pixels.
    virtual bool IsReadable() const { return true; }
    virtual bool HasTextureData() const { return false; }
    virtual bool GetIgnoreMasterTextureLimit() const { return false; }
    virtual void SetIgnoreMasterTextureLimit(bool /*ignore*/) {}
    // Drops the texture's GPU data (forced: also what it would otherwise keep), and makes it again
    // from the texture's own data.
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    // Copies one image of the CPU pixels into the view (converted, decoded, from the fitting level
    // with useMatchingMip); textures without CPU pixels answer false.
    virtual bool ExtractImage(const ImageReference& /*destination*/, int /*blitMode*/, bool /*useMatchingMip*/,
                              int /*image*/) const
    {
        return false;
    }
    // Completes the upload of streamed pixels: false when the pixels are not streamed, or when
    // no upload was started (logged).
    virtual bool FinishAsyncUpload();
    // The kind's part of an upload request for its streamed pixels: format, sizes, and where
    // they lie. False when the kind cannot upload them this way (nothing is queued then).
    virtual bool FillUploadRequest(TextureUploadRequest& /*request*/, int /*firstMip*/) { return false; }

    // Setters that apply the sampler state when the value changes.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetWrapMode(int mode);
    void SetWrapModeU(int mode);
    void SetWrapModeV(int mode);
    void SetWrapModeW(int mode);
    void SetMipMapBias(float bias);
    void SetLightmapFormat(int usageMode);
    void SetStoredColorSpace(int colorSpace);
    // Stores the colour space without applying (render textures and creation from code).
    void SetColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettingsForWrite() { return m_TextureSettings; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space in linear colour space, else 0: what the device and the decode
    // vectors take.
    int GetActiveTextureColorSpace() const;
    int GetForcedFallbackFormat() const { return m_ForcedFallbackFormat; }
    void SetForcedFallbackFormat(int format) { m_ForcedFallbackFormat = format; }
    bool GetDownscaleFallback() const { return m_DownscaleFallback; }
    void SetDownscaleFallback(bool downscale) { m_DownscaleFallback = downscale; }
    bool IsUploadedToGfxDevice() const { return m_UploadedToDevice; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    StreamingInfo& GetStreamDataForWrite() { return m_StreamData; }
    int GetUpdateCount() const { return m_UpdateCount; }
    void IncrementUpdateCount() { ++m_UpdateCount; }
    int GetTextureRefCount() const { return m_RefCount; }

    // The registry of textures whose data reached the device, by texture ID.
    static Texture* FindTextureByID(TextureID id);
    // Enters the texture under its ID (kept when the ID is there already).
    void RegisterTextureID();
    // A further device texture ID for a texture (from the device's pool, or the process-wide
    // allocator without a device), and its return (0 is ignored).
    static TextureID TakeTextureID();
    static void GiveBackTextureID(TextureID id);
    // The same for another ID of the texture (a second device texture), and its removal.
    void RegisterTextureIDFor(TextureID id);
    void UnregisterTextureIDFor(TextureID id);

    // The number of top mip levels uploads skip; with reload, every texture it concerns uploads
    // again at once.
    static void SetMasterTextureLimit(int limit, bool reload);
    static int GetMasterTextureLimit();
    // 0 no anisotropy, 1 per texture, 2 forced (at least 9); applied to every texture when the
    // mode changes or when forced.
    static void SetAnisotropicMode(int mode, bool force);
    static int GetAnisotropicMode();
    // Unloads (with the argument) and uploads every live texture, as asked.
    static void ReloadAllTextures(bool unload, bool unloadArgument, bool upload);
    // Reads a texture without CPU pixels or readable flag again from its file, keeping its
    // sampler state and stream location; whether it reloaded.
    static bool ReloadFromDisk(Texture& texture);
    static bool IsPersistentAndLoadable(const Texture& texture);
    // Starts the upload of the texture's streamed pixels (from level firstMip on) and keeps its
    // handle; whether one started. With keepTexture the texture hears when the read is done.
    static bool BeginAsyncUpload(Texture& texture, int firstMip, bool keepTexture);
    // The texture's common part of an upload request, then the kind's (FillUploadRequest).
    static bool FillAsyncUploadRequest(Texture& texture, TextureUploadRequest& request, int firstMip, bool keepTexture);
    // The upload of the streamed pixels on its way (a zero handle when none).
    const AsyncUploadHandle& GetAsyncUploadHandle() const { return m_AsyncUploadHandle; }
    TextureUploadRequest* GetAsyncUploadRequest() const { return m_AsyncUploadRequest; }
    // The read of the streamed pixels has finished, well or not (any thread): sets the
    // completion flag and wakes a FinishAsyncUpload waiting for it.
    void OnAsyncUploadDone();
    bool IsAsyncUploadReadDone() const { return m_AsyncUploadComplete.load(std::memory_order_acquire); }

    // Reference count of holders that keep the texture alive; the release from 1 to 0 destroys
    // it.
    static void RetainTextureRef(Texture& texture);
    static void ReleaseTextureRef(Texture& texture);

protected:
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    void SetMipCount(int count) { m_MipCount = count; }
    void SetUploadedToGfxDevice(bool uploaded) { m_UploadedToDevice = uploaded; }
    // At clean-up: while an upload is still pending, the device textures (this ID and second)
    // are deleted, and their IDs given back, once it is done; true when handed over, and the
    // caller must not delete them itself.
    bool HandOverDeviceTexturesToPendingUpload(TextureID second);

    TextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    // The texture's usage mode: how its pixels are encoded (lightmaps, normal maps, ...).
    int m_LightmapFormat = 0;
    int m_ColorSpace = 0;
    int m_RefCount = 0;
    int m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    bool m_UploadedToDevice = false;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int m_MipCount = 1;
    StreamingInfo m_StreamData;
    int m_UpdateCount = 0;
    AsyncUploadHandle m_AsyncUploadHandle;
    TextureUploadRequest* m_AsyncUploadRequest = nullptr;
    std::atomic<bool> m_AsyncUploadComplete{false};
    bool m_DeviceTexturesHandedOver = false;
};

// The reason a script's SetPixels32 was refused for a texture of another format.
void ReportSetPixels32FormatError(GraphicsFormat format, const Texture& texture);
