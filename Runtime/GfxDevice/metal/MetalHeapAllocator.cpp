/*
 * Places buffers and textures in pooled heaps, sorted by storage and cache mode, size class and
 * kind. A request is turned into these three indices, FindHeap looks for a heap with room,
 * MakeHeap adds one when there is none, and the resource is then created in it. If that fails,
 * buffers come back null while textures are made by the device. References held in m_HeapContents
 * and m_Transients are given back through ForgetHeapTexture and MakeTransientsAliasable;
 * CollectHeaps can then release heaps that hold nothing.
 */
#include "Runtime/GfxDevice/metal/MetalHeapAllocator.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint64_t kHeapKiB = 1024;
constexpr uint64_t kHeapMiB = 1024 * 1024;
constexpr uint64_t kHeapClassLimits[7] = {16 * kHeapKiB, 64 * kHeapKiB, 256 * kHeapKiB, kHeapMiB,
                                          4 * kHeapMiB,  16 * kHeapMiB, 64 * kHeapMiB};
constexpr uint64_t kHeapClassSizes[7] = {kHeapMiB, 2 * kHeapMiB, 2 * kHeapMiB, 4 * kHeapMiB,
                                         12 * kHeapMiB, 32 * kHeapMiB, 128 * kHeapMiB};

// The low four bits are the CPU cache mode, the next four the storage mode. Private storage with
// write-combined cache is 0x21 and gives 1 + 2 * 2 = 5; memoryless storage gives 6 or more and is
// refused by the kCombinations checks. MakeHeap undoes this with / 2 and % 2.
int HeapCombination(uint32_t options)
{
    return static_cast<int>((options & 0xF) + 2 * ((options >> 4) & 0xF));
}

int32_t HeapCurrentFrame()
{
    return static_cast<int32_t>(GetMetalCurrentFrame());
}

// found points into the list's vector, so it is valid only until a heap is added to or removed
// from that list.
MTLHeap* HeapFirstFitting(MetalHeapAllocator::HeapList& list, uint64_t size, uint64_t alignment,
                          MetalHeapAllocator::HeapEntry*& found)
{
    for (MetalHeapAllocator::HeapEntry& entry : list)
        if (entry.heap->maxAvailableSizeWithAlignment(alignment) >= size)
        {
            found = &entry;
            return entry.heap;
        }
    return nullptr;
}
} // namespace

MetalHeapAllocator::MetalHeapAllocator(MTLDevice* device) : m_Device(device) {}

MetalHeapAllocator::~MetalHeapAllocator()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& contents : m_HeapContents)
        for (MTLTexture* texture : contents.second)
            texture->release();
    m_HeapContents.clear();
    for (HeapLists* lists : {&m_BufferHeaps, &m_TextureHeaps})
        for (auto& combination : *lists)
            for (auto& sizeClass : combination)
                for (HeapList& list : sizeClass)
                {
                    for (HeapEntry& entry : list)
                        entry.heap->release();
                    list.clear();
                }
    for (MTLResource* resource : m_Transients)
        resource->release();
    m_Transients.clear();
}

// Limits are inclusive: 16384 bytes is class 0, 16385 is class 1.
int MetalHeapAllocator::SizeClass(uint64_t size)
{
    for (int i = 0; i < 7; ++i)
        if (size <= kHeapClassLimits[i])
            return i;
    return 7;
}

uint64_t MetalHeapAllocator::HeapSizeOfClass(int sizeClass)
{
    return sizeClass >= 0 && sizeClass < 7 ? kHeapClassSizes[sizeClass] : 0;
}

bool MetalHeapAllocator::HasHeaps() const
{
    return m_Device != nullptr && GetGraphicsCaps().metalCaps.hasHeaps;
}

// The caller holds m_Mutex. A 100 KiB request is class 2, so the 4 MiB heaps of class 3 are tried
// before the 2 MiB heaps of class 2. Class 6 skips the step up because class 7 heaps are sized for
// one request, and an ordinary class 7 request finds nothing and gets a heap of its own.
// Transients search just their own class, even class 7.
MTLHeap* MetalHeapAllocator::FindHeap(HeapLists& lists, int combination, int kind, int sizeClass, uint64_t size,
                                      uint64_t alignment)
{
    HeapEntry* found = nullptr;
    MTLHeap* heap = nullptr;
    if (kind == kKindTransient)
        heap = HeapFirstFitting(lists[combination][sizeClass][kind], size, alignment, found);
    else if (sizeClass < 7)
    {
        // A roomy heap of the next class is preferred: it fills before new small heaps are made.
        if (sizeClass <= 5)
            heap = HeapFirstFitting(lists[combination][sizeClass + 1][kind], size, alignment, found);
        if (heap == nullptr)
            heap = HeapFirstFitting(lists[combination][sizeClass][kind], size, alignment, found);
    }
    if (found != nullptr)
        found->lastUsedFrame = HeapCurrentFrame();
    return heap;
}

MTLHeap* MetalHeapAllocator::MakeHeap(HeapLists& lists, int combination, int kind, int sizeClass, uint64_t reportedSize)
{
    // Storage mode 1, managed, is turned away here although it has a combination index of 2 or 3.
    const uint32_t storage = static_cast<uint32_t>(combination / 2);
    if (storage != MTLStorageModeShared && storage != MTLStorageModePrivate)
        return nullptr;
    MTLHeapDescriptor* descriptor = new MTLHeapDescriptor();
    descriptor->size = sizeClass == 7 ? reportedSize : HeapSizeOfClass(sizeClass);
    descriptor->storageMode = static_cast<MTLStorageMode>(storage);
    descriptor->cpuCacheMode = static_cast<MTLCPUCacheMode>(combination % 2);
    MTLHeap* heap = m_Device->newHeapWithDescriptor(descriptor);
    descriptor->release();
    // The list takes over the reference from newHeapWithDescriptor; CollectLists or the destructor
    // releases it.
    if (heap != nullptr)
        lists[combination][sizeClass][kind].push_back(HeapEntry{heap, HeapCurrentFrame()});
    return heap;
}

MTLBuffer* MetalHeapAllocator::AllocateHeapBuffer(uint64_t length, uint32_t options, ScratchAllocation* record,
                                                  bool transient)
{
    if (!HasHeaps())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Mutex);
    const MTLSizeAndAlign reported = m_Device->heapBufferSizeAndAlignWithLength(length, options);
    // The class follows the requested length, while room is checked with the reported size. Heaps
    // of classes 0 to 6 are at least twice their class limit, which leaves space for padding.
    const int sizeClass = SizeClass(length);
    const int combination = HeapCombination(options);
    if (combination >= kCombinations)
        return nullptr;
    const int kind = transient ? kKindTransient : kBufferKindOrdinary;
    MTLHeap* heap = FindHeap(m_BufferHeaps, combination, kind, sizeClass, reported.size, reported.align);
    if (heap == nullptr)
        heap = MakeHeap(m_BufferHeaps, combination, kind, sizeClass, reported.size);
    if (heap == nullptr)
        return nullptr;
    MTLBuffer* buffer = heap->newBufferWithLength(length, options);
    if (buffer == nullptr)
        return nullptr;
    if (transient)
    {
        // The caller owns the reference from newBufferWithLength, so the transient list and the
        // record each need their own.
        buffer->retain();
        m_Transients.push_back(buffer);
    }
    if (record != nullptr)
    {
        record->Release();
        buffer->retain();
        record->buffer = buffer;
        record->storageMode = buffer->storageMode();
        record->contents = buffer->storageMode() != MTLStorageModePrivate ? static_cast<uint8_t*>(buffer->contents()) : nullptr;
        record->offset = 0;
        record->size = static_cast<uint32_t>(length);
        record->frame = HeapCurrentFrame();
    }
    return buffer;
}

MTLTexture* MetalHeapAllocator::AllocateHeapTexture(const MTLTextureDescriptor* descriptor, bool aliasable)
{
    if (descriptor == nullptr || m_Device == nullptr)
        return nullptr;
    if (!HasHeaps())
        return m_Device->newTextureWithDescriptor(descriptor);
    std::lock_guard<std::mutex> lock(m_Mutex);
    const uint32_t options = descriptor->resourceOptions();
    // Kind 1 keeps render targets and shader-written textures apart from the other lasting
    // textures, which are kind 0.
    const int kind = aliasable ? kKindTransient
                               : (descriptor->usage & (MTLTextureUsageShaderWrite | MTLTextureUsageRenderTarget)) != 0 ? 1 : 0;
    const MTLSizeAndAlign reported = m_Device->heapTextureSizeAndAlignWithDescriptor(descriptor);
    const int sizeClass = SizeClass(reported.size);
    const int combination = HeapCombination(options);
    MTLHeap* heap = nullptr;
    if (combination < kCombinations)
    {
        heap = FindHeap(m_TextureHeaps, combination, kind, sizeClass, reported.size, reported.align);
        if (heap == nullptr)
            heap = MakeHeap(m_TextureHeaps, combination, kind, sizeClass, reported.size);
    }
    MTLTexture* texture = heap != nullptr ? heap->newTextureWithDescriptor(descriptor) : nullptr;
    if (texture == nullptr)
        return m_Device->newTextureWithDescriptor(descriptor);
    // Because of this extra reference the caller's release alone does not free the texture: until
    // ForgetHeapTexture is called, its heap counts as occupied.
    texture->retain();
    m_HeapContents[heap].insert(texture);
    if (aliasable)
    {
        texture->retain();
        m_Transients.push_back(texture);
    }
    return texture;
}

void MetalHeapAllocator::ForgetHeapTexture(MTLTexture* texture)
{
    if (texture == nullptr || texture->heap() == nullptr || !HasHeaps())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto contents = m_HeapContents.find(texture->heap());
    // A texture that was already forgotten is not in the set, so a second call cannot release
    // twice.
    if (contents == m_HeapContents.end() || contents->second.erase(texture) == 0)
        return;
    texture->release();
}

void MetalHeapAllocator::CollectLists(HeapLists& lists, bool textures)
{
    const int32_t frame = HeapCurrentFrame();
    for (int combination = 0; combination < kCombinations; ++combination)
        for (int sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass)
            for (int kind = 0; kind < kKinds; ++kind)
            {
                HeapList& list = lists[combination][sizeClass][kind];
                auto keep = list.begin();
                for (HeapEntry& entry : list)
                {
                    // A heap last used in frame 100 is kept through frame 160 and may go from 161
                    // on; class 7 heaps need no idle time. Either way the heap must be empty.
                    bool candidate = sizeClass == 7 || frame - entry.lastUsedFrame > kHeapIdleFrames;
                    auto contents = m_HeapContents.find(entry.heap);
                    if (textures && contents != m_HeapContents.end() && !contents->second.empty())
                        candidate = false;
                    if (candidate && entry.heap->usedSize() == 0)
                    {
                        // Dropped with the heap, so that a new heap at the same address does not
                        // inherit the entry.
                        if (contents != m_HeapContents.end())
                            m_HeapContents.erase(contents);
                        entry.heap->release();
                        continue;
                    }
                    *keep++ = entry;
                }
                list.erase(keep, list.end());
            }
}

void MetalHeapAllocator::CollectHeaps()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    CollectLists(m_BufferHeaps, false);
    CollectLists(m_TextureHeaps, true);
}

void MetalHeapAllocator::MakeTransientsAliasable()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // After makeAliasable the heap may place later resources in the same memory, so the contents
    // of these must no longer be needed.
    for (MTLResource* resource : m_Transients)
    {
        resource->makeAliasable();
        resource->release();
    }
    m_Transients.clear();
}
