/*
 * Tracks which command buffer last wrote a Metal buffer or its counter, and blocks the CPU until
 * that work is done. The setters record a writer and update m_GpuWritten; the waits pass their
 * writer to WaitForCommandBuffer, which commits and waits as needed, and then drop it.
 * ReleaseStorage takes the object back to having no storage.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

BufferMetal::BufferMetal(GfxDeviceMetal* device, ComputeBufferID id, const GfxBufferDesc& desc)
    : GfxBuffer(id, desc), m_Device(device)
{
}

BufferMetal::~BufferMetal()
{
    ReleaseStorage();
    m_Staging.Release();
}

void BufferMetal::ReleaseStorage()
{
    m_Storage.Release();
    // -1 marks that no write range is open, since 0 is a valid offset.
    m_WriteOffset = -1;
    m_WriteLength = -1;
    m_OldContentsCopied = false;
    MTLRelease(m_Writer);
    MTLRelease(m_CounterWriter);
    m_HeaderOffset = 0;
    if (m_OwnScratch != nullptr)
    {
        TEVRA_DELETE(m_OwnScratch, kMemGfxDevice);
        m_OwnScratch = nullptr;
    }
    if (IsComputeBuffer() && m_Device != nullptr)
        m_Device->UnregisterComputeBuffer(this);
}

void BufferMetal::ApplyBufferLabel()
{
    if (m_Storage.buffer != nullptr && !m_Name.empty())
        m_Storage.buffer->setLabel(m_Name.c_str());
}

void BufferMetal::WaitForGpuWriter()
{
    if (m_Writer == nullptr)
        return;
    WaitForCommandBuffer(m_Writer);
    MTLRelease(m_Writer);
}

void BufferMetal::WaitForCounterWriter()
{
    if (m_CounterWriter == nullptr)
        return;
    WaitForCommandBuffer(m_CounterWriter);
    MTLRelease(m_CounterWriter);
}

void BufferMetal::WaitForCommandBuffer(MTLCommandBuffer* commandBuffer)
{
    if (commandBuffer == nullptr || m_Device == nullptr)
        return;
    // Uncommitted work cannot complete, so it is committed before the wait, and the pass ends
    // first because Metal forbids a commit while an encoder is open. Clearing m_GpuWritten keeps
    // the last block from committing again.
    if (commandBuffer->status() < MTLCommandBufferStatusCommitted)
    {
        m_Device->EndCurrentPass(true);
        m_GpuWritten = false;
        m_Device->GetCommandContext().Commit(0);
    }
    if (commandBuffer->status() <= MTLCommandBufferStatusScheduled)
        commandBuffer->waitUntilCompleted();
    if (m_GpuWritten)
    {
        m_Device->EndCurrentPass(true);
        m_Device->GetCommandContext().Commit(2);
        m_GpuWritten = false;
    }
}

void BufferMetal::SetWriter(MTLCommandBuffer* commandBuffer)
{
    MTLAssign(m_Writer, commandBuffer);
    m_GpuWritten = commandBuffer != nullptr;
}

void BufferMetal::SetCounterWriter(MTLCommandBuffer* commandBuffer)
{
    MTLAssign(m_CounterWriter, commandBuffer);
    // Adds to the flag where SetWriter overwrites it: a null counter writer must not hide a write
    // already recorded.
    m_GpuWritten = m_GpuWritten || commandBuffer != nullptr;
}
