#pragma once
// Pooled Metal heaps for buffers and textures: heaps sorted by storage combination, size class
// and kind, reused while they have room and made per size class when none has; the textures of
// each heap are remembered, transient resources become aliasable at the end of their frame, and
// heaps that stayed empty for more than 60 frames are released. Every operation takes the
// allocator's mutex.
//
//   MTLBuffer* buffer = heaps.AllocateHeapBuffer(length, MTLResourceStorageModePrivate, &record, true);
//   if (buffer == nullptr) ... use scratch memory
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class MTLBuffer;
class MTLDevice;
class MTLHeap;
class MTLResource;
class MTLTexture;
class MTLTextureDescriptor;
struct ScratchAllocation;

class MetalHeapAllocator
{
public:
    static constexpr int kCombinations = 6;
    static constexpr int kSizeClasses = 8;
    static constexpr int kKinds = 3;
    static constexpr int kBufferKindOrdinary = 0;
    static constexpr int kKindTransient = 2;
    static constexpr int32_t kHeapIdleFrames = 60;

    struct HeapEntry
    {
        MTLHeap* heap;
        int32_t lastUsedFrame;
    };
    using HeapList = std::vector<HeapEntry>;

    explicit MetalHeapAllocator(MTLDevice* device);
    ~MetalHeapAllocator();
    MetalHeapAllocator(const MetalHeapAllocator&) = delete;
    MetalHeapAllocator& operator=(const MetalHeapAllocator&) = delete;

    // Nil without heap support or when no heap can be made (the caller uses scratch memory).
    MTLBuffer* AllocateHeapBuffer(uint64_t length, uint32_t options, ScratchAllocation* record, bool transient);
    // From a heap, or from the device without heap support or heap. Caller owns it.
    MTLTexture* AllocateHeapTexture(const MTLTextureDescriptor* descriptor, bool aliasable);
    void ForgetHeapTexture(MTLTexture* texture);
    void CollectHeaps();
    void MakeTransientsAliasable();

    // The size class of a request: 0 up to 16 KiB ... 6 up to 64 MiB, 7 larger.
    static int SizeClass(uint64_t size);
    static uint64_t HeapSizeOfClass(int sizeClass);
    const HeapList& GetBufferHeaps(int combination, int sizeClass, int kind) const
    {
        return m_BufferHeaps[combination][sizeClass][kind];
    }
    const HeapList& GetTextureHeaps(int combination, int sizeClass, int kind) const
    {
        return m_TextureHeaps[combination][sizeClass][kind];
    }
    size_t GetTransientCount() const { return m_Transients.size(); }

private:
    using HeapLists = HeapList[kCombinations][kSizeClasses][kKinds];
    MTLHeap* FindHeap(HeapLists& lists, int combination, int kind, int sizeClass, uint64_t size, uint64_t alignment);
    MTLHeap* MakeHeap(HeapLists& lists, int combination, int kind, int sizeClass, uint64_t reportedSize);
    void CollectLists(HeapLists& lists, bool textures);
    bool HasHeaps() const;

    MTLDevice* m_Device;
    std::mutex m_Mutex;
    HeapLists m_BufferHeaps;
    HeapLists m_TextureHeaps;
    std::map<MTLHeap*, std::set<MTLTexture*>> m_HeapContents;
    std::vector<MTLResource*> m_Transients;
};
