#pragma once
// The pool of temporary render textures: textures handed out for a few frames, given back, found
// again by their whole description, and destroyed once they stay unused for too long. One
// manager per process, made on first use inside the lifetime the engine's initialisation opens
// (RenderBufferPool.h) and destroyed by its clean-up.
//
//   RenderTexture* rt = GetRenderBufferManagerPtr()->GetTempBuffer(512, 512, 2, kFormatRGBA8_UNorm, 0, 1, 0);
//   ...
//   GetRenderBufferManagerPtr()->ReleaseTempBuffer(rt);
//   ReleaseUnusedRenderBuffers(15);            // each frame: free textures unused for 15 frames go
//   GetRenderBufferManagerPtr()->GarbageCollect(0);   // after a scene load: every free one goes
//
// Main thread only.
#include <cstdint>
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"

class GfxBuffer;
class MemoryPool;
class RenderTexture;

enum RenderBufferTempFlags : uint32_t
{
    kTempFlagCube = 0x1,
    kTempFlagCreatedFromScript = 0x2,
    kTempFlagDepthSurfaceOption = 0x4,
    kTempFlagRandomWrite = 0x10,
    kTempFlag2DArray = 0x20,
    kTempFlagDynamicallyScalable = 0x40,
    kTempFlagBindMS = 0x80,
    kTempFlagMipMap = 0x100,
    kTempFlagNoAutoGenerateMips = 0x200,
};

class RenderBufferManager : public RenderBufferPool
{
public:
    // The entry pools "RenderBufferManager::Textures::TextureEntry" (label Texture) and
    // "RenderBufferManager::Buffers::BufferEntry" (label GfxDevice).
    RenderBufferManager();
    ~RenderBufferManager() override;
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A texture of that description, free from the pool or new; width or height below 1 take the
    // current camera's size (divided by -n for a negative n). Null for sizes that cannot be
    // served (a cube of unequal or non-power-of-two sides, antiAliasing below 1, no camera).
    RenderTexture* GetTempBuffer(RenderTextureDesc& desc);
    RenderTexture* GetTempBuffer(int width, int height, int volumeDepth, uint32_t depthFormat,
                                 GraphicsFormat colorFormat, uint32_t tempFlags, int antiAliasing,
                                 uint32_t memoryless);
    RenderTexture* GetTempBuffer(int width, int height, uint32_t depthFormat, GraphicsFormat colorFormat,
                                 uint32_t tempFlags, int antiAliasing, uint32_t memoryless);
    // Gives a texture back to the pool (keeping its surfaces); an ordinary render texture is an
    // error and stays untouched.
    void ReleaseTempBuffer(RenderTexture* texture);

    // Advances the frame counters, then destroys every free texture released more than frames
    // ago (or with a release stamp ahead of the counter); 0 destroys every free one. Returns how
    // many were destroyed.
    int GarbageCollect(int frames) override;
    // Destroys every pooled texture, free or in use, and deletes every free buffer (engine
    // shutdown).
    void Cleanup() override;

    // A GPU buffer of that size, target, usage and stride: a free one from the pool or a new one
    // made through the device (with storage and no data). Null without a device.
    GfxBuffer* GetTempGfxBuffer(uint64_t size, int32_t target, int32_t usage, uint32_t stride);
    // Gives a buffer back to the pool under its description; the collection deletes it once it
    // stays unused. Null is ignored.
    void ReleaseTempGfxBuffer(GfxBuffer* buffer);
    int GetFreeBufferCount() const;
    // Deletes every free buffer (the device is about to go; buffers in use are their holders').
    void DeleteFreeGfxBuffers();

    int32_t GetTextureFrameCounter() const override { return m_TextureFrame; }
    int32_t GetBufferFrameCounter() const override { return m_BufferFrame; }
    // Entries currently pooled (free and in use).
    int GetTextureEntryCount() const;
    int GetBufferEntryCount() const;
    int GetFreeTextureCount() const;

    // Written by the camera before it renders (0: not stereo), read when targets are bound.
    void SetCameraStereoMode(int mode) { m_CameraStereoMode = mode; }
    int GetCameraStereoMode() const { return m_CameraStereoMode; }

    struct TextureEntry;
    struct BufferEntry;

private:
    struct FreePool;
    struct FreeBuffers;
    void DestroyEntry(TextureEntry* entry);
    void DestroyBufferEntry(BufferEntry* entry);

    MemoryPool* m_TextureEntries;
    MemoryPool* m_BufferEntries;
    FreePool* m_Free;
    FreeBuffers* m_FreeBuffers;
    TextureEntry* m_InUse = nullptr;
    int32_t m_TextureFrame = 0;
    int32_t m_BufferFrame = 0;
    int32_t m_CreatedCount = 0;
    int32_t m_CameraStereoMode = 0;
};

// The process's pool, made on first use while the engine's lifetime for it is open
// (InitializeRenderBufferManager); null outside it.
RenderBufferManager* GetRenderBufferManagerPtr();
