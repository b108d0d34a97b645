#pragma once
// Heaps: a budget of bytes of one storage mode from which buffers and textures are made. A
// resource takes its size from the budget until it is released or made aliasable.
#include <atomic>
#include <cstdint>
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLResourceTypes.h"

class MTLBuffer;
class MTLDevice;
class MTLTexture;
class MTLTextureDescriptor;

class MTLHeapDescriptor : public MTLObject
{
public:
    const char* className() const override { return "MTLHeapDescriptor"; }
    uint64_t size = 0;
    MTLStorageMode storageMode = MTLStorageModePrivate;
    MTLCPUCacheMode cpuCacheMode = MTLCPUCacheModeDefaultCache;
};

class MTLHeap : public MTLObject
{
public:
    MTLHeap(MTLDevice* device, const MTLHeapDescriptor& descriptor);
    const char* className() const override { return "MTLHeap"; }
    const char* protocolName() const override { return "MTLHeap"; }

    MTLDevice* device() const { return m_Device; }
    uint64_t size() const { return m_Size; }
    MTLStorageMode storageMode() const { return m_StorageMode; }
    MTLCPUCacheMode cpuCacheMode() const { return m_CPUCacheMode; }
    uint64_t usedSize() const { return m_Used.load(std::memory_order_relaxed); }
    uint64_t maxAvailableSizeWithAlignment(uint64_t alignment) const;

    // Null when the heap has no room left (not logged: callers fall back to the device).
    MTLBuffer* newBufferWithLength(uint64_t length, uint32_t options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);

    // Resources give their bytes back when they end or become aliasable.
    void ReturnBytes(uint64_t bytes);

private:
    bool TakeBytes(uint64_t bytes);

    MTLDevice* m_Device;
    uint64_t m_Size;
    MTLStorageMode m_StorageMode;
    MTLCPUCacheMode m_CPUCacheMode;
    std::atomic<uint64_t> m_Used{0};
};
