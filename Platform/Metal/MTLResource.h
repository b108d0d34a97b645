#pragma once
// What buffers and textures share: their storage and CPU cache modes, the heap they came from,
// whether their memory may be aliased, and the memory itself. Memory is a block that views and
// linear textures share with the resource they were made from. Shared and managed storage have
// contents the CPU can reach; private storage has memory only the "GPU" (the command worker)
// touches; memoryless storage has no memory at all.
#include <cstdint>
#include <memory>
#include <vector>
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLResourceTypes.h"

class MTLDevice;
class MTLHeap;

using MTLMemoryBlock = std::shared_ptr<std::vector<uint8_t>>;

class MTLResource : public MTLObject
{
public:
    MTLDevice* device() const { return m_Device; }
    MTLStorageMode storageMode() const { return m_StorageMode; }
    MTLCPUCacheMode cpuCacheMode() const { return m_CPUCacheMode; }
    uint32_t resourceOptions() const
    {
        return (m_StorageMode << MTLResourceStorageModeShift) | (m_CPUCacheMode << MTLResourceCPUCacheModeShift);
    }
    // The heap the resource was made in, or null.
    MTLHeap* heap() const { return m_Heap; }
    // Heap memory of an aliasable resource may be reused by later heap resources.
    void makeAliasable();
    bool isAliasable() const { return m_Aliasable; }
    MTLPurgeableState setPurgeableState(MTLPurgeableState state);
    // Bytes the resource takes (0 for memoryless storage).
    uint64_t allocatedSize() const { return m_AllocatedSize; }

    // The layer's own access to the memory (the command worker's blits; null for memoryless).
    uint8_t* gpuMemory() const { return m_Memory ? m_Memory->data() + m_MemoryOffset : nullptr; }

protected:
    MTLResource(MTLDevice* device, uint32_t options, MTLHeap* heap);
    ~MTLResource() override;
    // Gives the resource memory of its own (none for memoryless storage).
    void AllocateMemory(uint64_t size);
    void ShareMemory(const MTLMemoryBlock& block, uint64_t offset, uint64_t size);

    MTLMemoryBlock m_Memory;
    uint64_t m_MemoryOffset = 0;
    uint64_t m_AllocatedSize = 0;

private:
    MTLDevice* m_Device;
    MTLHeap* m_Heap;
    MTLStorageMode m_StorageMode;
    MTLCPUCacheMode m_CPUCacheMode;
    MTLPurgeableState m_PurgeableState = MTLPurgeableStateNonVolatile;
    bool m_Aliasable = false;
};
