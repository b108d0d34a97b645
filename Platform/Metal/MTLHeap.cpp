/*
 * Accounts for a heap's memory as a plain byte count: making a buffer or texture first takes its
 * size from the budget, and gives null when it does not fit. No block or offset is tracked, so
 * fragmentation does not exist here.
 */
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Logging/LogAssert.h"

MTLHeap::MTLHeap(MTLDevice* device, const MTLHeapDescriptor& descriptor)
    : m_Device(device), m_Size(descriptor.size), m_StorageMode(descriptor.storageMode),
      m_CPUCacheMode(descriptor.cpuCacheMode)
{
}

uint64_t MTLHeap::maxAvailableSizeWithAlignment(uint64_t alignment) const
{
    const uint64_t free = m_Size - usedSize();
    // Rounds down to a multiple of the alignment: 1000 free bytes at 256 give 768. Alignments 0
    // and 1 skip the division.
    return alignment > 1 ? free / alignment * alignment : free;
}

bool MTLHeap::TakeBytes(uint64_t bytes)
{
    uint64_t used = m_Used.load(std::memory_order_relaxed);
    do
    {
        // Comparing with the remainder avoids the overflow that used + bytes could have. A failed
        // exchange reloads used, so the check runs again on the new value.
        if (bytes > m_Size - used)
            return false;
    } while (!m_Used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void MTLHeap::ReturnBytes(uint64_t bytes)
{
    m_Used.fetch_sub(bytes, std::memory_order_relaxed);
}

MTLBuffer* MTLHeap::newBufferWithLength(uint64_t length, uint32_t options)
{
    FAIL_IF_V(MTLStorageModeFromOptions(options) != m_StorageMode, nullptr,
              "MTLHeap newBufferWithLength: storage mode differs from the heap's");
    if (!TakeBytes(length))
        return nullptr;
    return new MTLBuffer(m_Device, length, options, this);
}

MTLTexture* MTLHeap::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    FAIL_IF_V(descriptor == nullptr, nullptr, "MTLHeap newTextureWithDescriptor: no descriptor");
    FAIL_IF_V(descriptor->storageMode != m_StorageMode, nullptr,
              "MTLHeap newTextureWithDescriptor: storage mode differs from the heap's");
    // The size a texture of the descriptor takes, measured on one made outside the heap.
    MTLTexture* probe = new MTLTexture(m_Device, *descriptor, nullptr);
    // The probe is made with no heap, so measuring it leaves this budget alone.
    const uint64_t bytes = probe->allocatedSize();
    probe->release();
    if (!TakeBytes(bytes))
        return nullptr;
    return new MTLTexture(m_Device, *descriptor, this);
}
