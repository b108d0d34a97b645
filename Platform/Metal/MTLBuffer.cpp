/*
 * Backs Metal resources with ordinary CPU memory, held as a shared byte block and an offset into
 * it, so that a linear texture can use a buffer's own bytes without a copy. A resource made in a
 * heap retains the heap and gives its bytes back once, when made aliasable or else when destroyed.
 */
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLPixelFormatLayout.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Logging/LogAssert.h"

MTLResource::MTLResource(MTLDevice* device, uint32_t options, MTLHeap* heap)
    : m_Device(device), m_Heap(heap), m_StorageMode(MTLStorageModeFromOptions(options)),
      m_CPUCacheMode(MTLCPUCacheModeFromOptions(options))
{
    if (m_Heap != nullptr)
        m_Heap->retain();
}

MTLResource::~MTLResource()
{
    if (m_Heap != nullptr)
    {
        // An aliasable resource has already given its bytes back, and a second return would count
        // them twice.
        if (!m_Aliasable)
            m_Heap->ReturnBytes(m_AllocatedSize);
        // Released last, since this may be the heap's final reference.
        m_Heap->release();
    }
}

void MTLResource::AllocateMemory(uint64_t size)
{
    if (m_StorageMode == MTLStorageModeMemoryless)
        return;
    m_Memory = std::make_shared<std::vector<uint8_t>>(size, 0);
    m_MemoryOffset = 0;
    m_AllocatedSize = size;
}

void MTLResource::ShareMemory(const MTLMemoryBlock& block, uint64_t offset, uint64_t size)
{
    m_Memory = block;
    m_MemoryOffset = offset;
    m_AllocatedSize = size;
}

void MTLResource::makeAliasable()
{
    if (m_Heap == nullptr || m_Aliasable)
        return;
    m_Aliasable = true;
    m_Heap->ReturnBytes(m_AllocatedSize);
}

MTLPurgeableState MTLResource::setPurgeableState(MTLPurgeableState state)
{
    const MTLPurgeableState previous = m_PurgeableState;
    // KeepCurrent only asks for the state and changes nothing.
    if (state != MTLPurgeableStateKeepCurrent)
        m_PurgeableState = state;
    return previous;
}

MTLBuffer::MTLBuffer(MTLDevice* device, uint64_t length, uint32_t options, MTLHeap* heap)
    : MTLResource(device, options, heap), m_Length(length)
{
    AllocateMemory(length);
}

void* MTLBuffer::contents() const
{
    // Private storage does have memory here, but the caller gets null.
    if (storageMode() == MTLStorageModePrivate || storageMode() == MTLStorageModeMemoryless)
        return nullptr;
    return gpuMemory();
}

MTLTexture* MTLBuffer::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor, uint64_t offset,
                                                uint64_t bytesPerRow)
{
    FAIL_IF_V(descriptor == nullptr, nullptr, "MTLBuffer newTextureWithDescriptor: no descriptor");
    FAIL_IF_V(descriptor->mipmapLevelCount != 1 || descriptor->textureType != MTLTextureType2D, nullptr,
              "MTLBuffer newTextureWithDescriptor: a linear texture is 2D with one level");
    const uint64_t rowBytes = MTLPixelFormatRowBytes(descriptor->pixelFormat, descriptor->width);
    FAIL_IF_V(rowBytes == 0 || bytesPerRow < rowBytes, nullptr,
              "MTLBuffer newTextureWithDescriptor: row pitch %llu below the row's %llu bytes",
              static_cast<unsigned long long>(bytesPerRow), static_cast<unsigned long long>(rowBytes));
    const uint64_t size = bytesPerRow * descriptor->height;
    // Subtracting avoids a wrap in offset + size. With 1024 bytes and offset 256, 768 remain:
    // three rows of 256 fit, four do not.
    FAIL_IF_V(offset > m_Length || size > m_Length - offset, nullptr,
              "MTLBuffer newTextureWithDescriptor: %llu bytes from offset %llu pass the buffer's %llu",
              static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset),
              static_cast<unsigned long long>(m_Length));
    return new MTLTexture(device(), *descriptor, m_Memory, m_MemoryOffset + offset, bytesPerRow, this);
}
