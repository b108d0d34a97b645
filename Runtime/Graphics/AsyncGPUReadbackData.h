#pragma once
// One asynchronous GPU read-back of the engine: a region of a texture's mip, or a byte range of a
// compute buffer, copied by the device into a buffer this request owns. The owner validates and
// issues the request, polls it once a frame and reads the buffer once the status is 0.
//
//   AsyncGPUReadbackData readback;
//   readback.Prepare(ValidateTextureReadback(texture, 0, 0, w, 0, h, 0, 1, format), true);
//   readback.RequestTexture(texture, 0, 0, w, 0, h, 0, 1, format);
//   ...
//   if (readback.Update(false) == 0) Use(readback.GetBuffer());
//
// Requests of 64 bytes or less keep their bytes inline. Main thread only.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

class GfxBuffer;
class Texture;

class AsyncGPUReadbackData
{
public:
    static constexpr int32_t kStatusFailed = GfxAsyncReadbackData::kStatusFailed;
    static constexpr uint64_t kInlineSize = 64;

    AsyncGPUReadbackData() = default;
    ~AsyncGPUReadbackData() { Release(); }
    AsyncGPUReadbackData(const AsyncGPUReadbackData&) = delete;
    AsyncGPUReadbackData& operator=(const AsyncGPUReadbackData&) = delete;

    // Releases what the request held, then gets a buffer of size bytes (temporary: label
    // "TempBackgroundJobAlloc", else "Default") and a device request.
    void Prepare(uint64_t size, bool temporary);
    // The device's status after the request is issued, or kStatusFailed (logged) when refused.
    int32_t RequestBuffer(GfxBuffer* buffer, uint32_t size, uint32_t offset);
    int32_t RequestTexture(Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y, uint32_t height,
                           uint32_t z, uint32_t depth, uint32_t destinationFormat);
    // The whole level, in the texture's own format.
    int32_t RequestTexture(Texture* texture, uint32_t mip);
    // Polls (or waits for) the device while the copy is in progress; the status.
    int32_t Update(bool wait);
    int32_t GetStatus() const;
    // Waits for a copy still in progress, then gives the device request and the buffer back.
    void Release();

    void* GetBuffer() const { return m_Buffer; }
    uint64_t GetSize() const { return m_Size; }
    uint64_t GetLayerSize() const { return m_LayerSize; }
    bool IsInline() const { return m_Buffer == m_Inline; }
    MemLabelId GetLabel() const { return m_Label; }
    const GfxReadbackDesc& GetDesc() const { return m_Desc; }
    // The live requests (the engine's global list).
    static int CountLiveRequests();

private:
    void Link();
    void Unlink();

    AsyncGPUReadbackData* m_Previous = nullptr;
    AsyncGPUReadbackData* m_Next = nullptr;
    bool m_Linked = false;
    GfxAsyncReadbackData* m_Request = nullptr;
    GfxReadbackDesc m_Desc;
    void* m_Buffer = nullptr;
    MemLabelId m_Label{kMemDefaultId};
    uint64_t m_LayerSize = 0;
    uint64_t m_Size = 0;
    alignas(16) unsigned char m_Inline[kInlineSize];
};

// The region and format of a whole mip level in the texture's own format (a texture's region
// read by RequestTexture (texture, mip)).
struct ReadbackRegion
{
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t format = 0;
};
ReadbackRegion GetWholeLevelReadbackRegion(const Texture& texture, uint32_t mip);

// The size to read back, or 0 after logging why the request cannot be made.
uint32_t ValidateBufferReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset);
uint64_t ValidateTextureReadback(Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y,
                                 uint32_t height, uint32_t z, uint32_t depth, uint32_t destinationFormat);
// Whether a description fits a source of that size and mip count.
bool CheckReadbackDesc(const GfxReadbackDesc& desc, uint32_t sourceWidth, uint32_t sourceHeight,
                       uint32_t sourceDepth, uint32_t sourceMipCount);
// The legacy formats the device copies from and to.
bool IsReadbackFormatSupported(uint32_t graphicsFormat);
