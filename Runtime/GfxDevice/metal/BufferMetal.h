#pragma once
// A GPU buffer of the Metal device: its storage (a piece of an MTLBuffer from the buffer's own
// scratch buffer, or memory owned elsewhere), the staging memory of a write to private storage,
// the open write range, the command buffers that last wrote it on the GPU, and its entry in the
// device's compute buffer registry. What the device does with it in each buffer operation lives
// in GfxDeviceMetalBuffers.cpp.
//
//   BufferMetal* buffer = TEVRA_NEW(BufferMetal, kMemGfxDevice)(device, id, desc);
//   device->UpdateBuffer(buffer, bytes, 0); // storage from now on
#include <cstdint>
#include <string>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

class GfxDeviceMetal;
class MTLCommandBuffer;

class BufferMetal : public GfxBuffer
{
public:
    // No storage until the device initialises it.
    BufferMetal(GfxDeviceMetal* device, ComputeBufferID id, const GfxBufferDesc& desc);
    ~BufferMetal() override;

    // Gives up the storage, the write range, the writers, the header and the own scratch buffer,
    // and leaves the compute buffer registry (only an entry that names this buffer).
    void ReleaseStorage();
    // The name as the storage's label (nothing without storage or name).
    void ApplyBufferLabel();
    // Blocks until the GPU work that last wrote the buffer (or its counter) has completed; an
    // uncommitted writer is committed first.
    void WaitForGpuWriter();
    void WaitForCounterWriter();
    void WaitForCommandBuffer(MTLCommandBuffer* commandBuffer);
    // The command buffer now recording GPU writes of the buffer (or of its counter).
    void SetWriter(MTLCommandBuffer* commandBuffer);
    void SetCounterWriter(MTLCommandBuffer* commandBuffer);

    // The length of external storage its device points the buffer at.
    void SetExternalLength(uint64_t length) { SetSize(length); }

    MTLBuffer* GetMTLBuffer() const { return m_Storage.buffer; }
    uint32_t GetBaseOffset() const { return m_Storage.offset; }
    bool IsComputeBuffer() const { return (GetDesc().target & (kGfxBufferTargetCompute | kGfxBufferTargetCounter)) != 0; }

    GfxDeviceMetal* m_Device;
    ScratchAllocation m_Storage;
    MetalScratchBuffer* m_OwnScratch = nullptr;
    ScratchAllocation m_Staging;
    int64_t m_WriteOffset = -1;
    int64_t m_WriteLength = -1;
    bool m_OldContentsCopied = false;
    std::string m_Name;
    bool m_Rotating = false;
    bool m_OwnsStorage = true;
    // Zero the staging memory of the open write (a fresh compute buffer in private storage).
    bool m_ZeroStaging = false;
    uint64_t m_HeaderOffset = 0;
    MTLCommandBuffer* m_Writer = nullptr;
    MTLCommandBuffer* m_CounterWriter = nullptr;
    bool m_GpuWritten = false;
    bool m_HasCounter = false;
};
