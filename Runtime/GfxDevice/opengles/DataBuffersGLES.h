#pragma once
// GL buffer objects and the pool they rotate through. A DataBufferGLES is one GL buffer with its
// size, usage and frame stamps; DataBuffersGLES hands them out by usage and size, keeps the ones
// the GPU may still read in a pending list until a fence (or, without fences, three more frames)
// says the frame that used them is done, and deletes pooled buffers that stay unused, large ones
// sooner than small ones.
//
//   DataBuffersGLES& pool = DataBuffersGLES::Get();
//   DataBufferGLES* buffer = pool.AcquireBuffer(1024, kDataBufferUsageVertexDynamic, false);
//   buffer->Upload(0, 1024, vertices);
//   buffer->RecordUse();                 // a draw read it this frame
//   pool.ReleaseBuffer(buffer);          // pending until the frame is complete
//   pool.AdvanceFrame();                 // end of frame
//
// A buffer's GL work is done by the thread that owns the GL context. The pool itself is shared:
// buffers are taken and given back on the main thread (a mesh made at load) as well as on the
// render thread, so the pool's operations hold its lock, and the frame counters a buffer reads
// on every draw are atomics (a plain load), so that the draw path pays no lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class DataBuffersGLES;

enum DataBufferUsageGLES : uint32_t
{
    kDataBufferUsageVertexStatic = 0,
    kDataBufferUsageVertexDynamic = 1,
    kDataBufferUsageVertexStream = 2,
    kDataBufferUsageVertexCopy = 3,
    kDataBufferUsageIndexStatic = 4,
    kDataBufferUsageIndexDynamic = 5,
    kDataBufferUsageIndexStream = 6,
    kDataBufferUsageConstantStatic = 7,
    kDataBufferUsageConstantDynamic = 8,
    kDataBufferUsageCompute = 9,
    kDataBufferUsageAtomicCounters = 10,
    kDataBufferUsageCount = 11,
};

class DataBufferGLES
{
public:
    DataBufferGLES(DataBuffersGLES& owner, uint64_t size, uint32_t usage);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    GLuint GetBuffer() const { return m_Buffer; }
    uint64_t GetSize() const { return m_Size; }
    uint32_t GetUsage() const { return m_Usage; }
    bool IsStorageAllocated() const { return m_StorageAllocated; }

    // Storage of size bytes (the GL name made first when there is none), from data or undefined.
    void Recreate(uint64_t size, const void* data);
    // A whole first write is one glBufferData with the data; anything else allocates first.
    void Upload(uint64_t offset, uint64_t size, const void* data);
    void* Map(uint64_t offset, uint64_t size, GLbitfield access);
    void FlushMappedRange(uint64_t offset, uint64_t size);
    void Unmap();
    void CopySubData(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);
    // Immutable storage of the buffer's size that stays mapped for writing, coherently, until the
    // buffer is deleted (GL_EXT_buffer_storage); the pointer, or null when it cannot be had.
    // Such a buffer never goes back to the pool: its owner deletes it.
    void* CreatePersistentStorage();
    void* GetPersistentMapping() const { return m_PersistentMapping; }

    // A draw or dispatch of this frame reads it / something wrote it this frame.
    void RecordUse();
    void RecordWrite();
    bool IsInFlight() const;

    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }
    uint32_t GetLastWriteFrame() const { return m_LastWriteFrame; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    void SetLastUseFrame(uint32_t frame) { m_LastUseFrame = frame; }

private:
    friend class DataBuffersGLES;
    // The buffer kind the pool binds this buffer at for its own work.
    int GetBindKind() const;
    void EnsureStorage();
    void Delete();

    DataBuffersGLES& m_Owner;
    GLuint m_Buffer = 0;
    uint64_t m_Size;
    uint32_t m_Usage;
    GLenum m_GLUsage;
    bool m_StorageAllocated = false;
    bool m_ReadOnlyMapping = false;
    void* m_PersistentMapping = nullptr;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastWriteFrame = 0;
    uint32_t m_LastUseFrame = 0;
};

class DataBuffersGLES
{
public:
    explicit DataBuffersGLES(ApiGLES& api);
    ~DataBuffersGLES();
    DataBuffersGLES(const DataBuffersGLES&) = delete;
    DataBuffersGLES& operator=(const DataBuffersGLES&) = delete;

    // The process's pool, made on first use over the call layer in use; Destroy at device
    // shutdown deletes every buffer it holds.
    static DataBuffersGLES& Get();
    static void Destroy();

    // The smallest pooled buffer of the usage that fits closely enough, else a new one (GL
    // storage only when clear asks for zeroed contents).
    DataBufferGLES* AcquireBuffer(uint64_t size, uint32_t usage, bool clear);
    // Into its pool, or pending while the GPU may still read it. A usage outside the pools is
    // deleted at once when not in flight.
    void ReleaseBuffer(DataBufferGLES* buffer);
    // End of frame: polls the fences (or assumes one frame), moves finished pending buffers into
    // their pools and, every 10th frame, deletes pooled buffers that aged out.
    void AdvanceFrame();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame.load(std::memory_order_relaxed); }
    uint32_t GetLastCompletedFrame() const { return m_LastCompletedFrame.load(std::memory_order_relaxed); }
    size_t GetPendingCount() const;
    size_t GetPooledCount(uint32_t usage) const;
    size_t GetFenceCount() const;
    ApiGLES& GetApi() { return m_Api; }

    // The GL usage hint of a usage; outside 0 to 10 reported and GL_DYNAMIC_DRAW.
    static GLenum GetGLUsage(uint32_t usage);

private:
    // Pooled buffers of the usage that fit the size, taken out of the pool; null when none does.
    DataBufferGLES* TakePooledBuffer(uint64_t size, uint32_t usage);
    // With the lock held.
    void CollectGarbage();

    ApiGLES& m_Api;
    // Guards the pending list, the pools and the fences.
    mutable std::mutex m_Mutex;
    std::atomic<uint32_t> m_CurrentFrame{4};
    dynamic_array<DataBufferGLES*> m_Pending;
    std::multimap<uint64_t, DataBufferGLES*> m_Pools[kDataBufferUsageCount];
    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };
    // Newest first.
    dynamic_array<Fence> m_Fences;
    std::atomic<uint32_t> m_LastCompletedFrame{0};
};

// Every draw records its buffers' use: kept inline so that the draw path pays no call for it.
inline void DataBufferGLES::RecordUse()
{
    m_LastUseFrame = m_Owner.GetCurrentFrame();
}
