#pragma once
// The Metal device's storage for dynamic geometry: every chunk of a dynamic buffer is a fresh
// 64-aligned piece of the device's shared scratch buffer (index 0), which recycles chunks only
// once the GPU has finished the frame that used them.
//
//   DynamicVBOScratchMemory* scratch = nullptr;
//   GfxBuffer* buffer = device->CreateDynamicVBOStorage(scratch, kGfxBufferTargetVertex);
//   scratch->Allocate(buffer, 4096); // buffer now covers a new 4 KiB piece
#include "Runtime/GfxDevice/DynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

class MetalDynamicVBOScratchMemory : public DynamicVBOScratchMemory
{
public:
    explicit MetalDynamicVBOScratchMemory(MetalScratchBuffer* scratch) : m_Scratch(scratch) {}
    ~MetalDynamicVBOScratchMemory() override;
    // buffer must be a BufferMetal over external storage (GfxDeviceMetal::CreateDynamicVBOStorage).
    bool Allocate(GfxBuffer* buffer, uint32_t size) override;

    const ScratchAllocation& GetAllocation() const { return m_Allocation; }
    uint32_t GetRequestedSize() const { return m_RequestedSize; }

private:
    MetalScratchBuffer* m_Scratch;
    // The current piece; its own reference keeps the chunk's buffer alive past the buffer's.
    ScratchAllocation m_Allocation;
    uint32_t m_RequestedSize = 0;
};
