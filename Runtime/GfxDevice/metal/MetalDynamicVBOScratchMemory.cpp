/*
 * Moves a dynamic buffer onto a new scratch piece at each Allocate. The piece is recorded both
 * here and in the buffer, and each record releases its own reference.
 */
#include "Runtime/GfxDevice/metal/MetalDynamicVBOScratchMemory.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/Logging/LogAssert.h"

MetalDynamicVBOScratchMemory::~MetalDynamicVBOScratchMemory()
{
    m_Allocation.Release();
}

bool MetalDynamicVBOScratchMemory::Allocate(GfxBuffer* buffer, uint32_t size)
{
    FAIL_IF_V(buffer == nullptr || m_Scratch == nullptr, false, "Metal: dynamic geometry storage without a buffer");
    m_RequestedSize = size;
    ScratchAllocation piece;
    FAIL_IF_V(m_Scratch->Allocate(size, &piece, 64) == nullptr, false,
              "Metal: no scratch memory for %u bytes of dynamic geometry", size);
    // The old pieces are let go only once the new one exists, so a failed allocation leaves both
    // on their former storage.
    m_Allocation.Release();
    m_Allocation = piece;
    BufferMetal& target = *static_cast<BufferMetal*>(buffer);
    target.m_Storage.Release();
    target.m_Storage = piece;
    if (target.m_Storage.buffer != nullptr)
        target.m_Storage.buffer->retain(); // the buffer's record holds a reference of its own
    target.SetExternalLength(size);
    return true;
}
