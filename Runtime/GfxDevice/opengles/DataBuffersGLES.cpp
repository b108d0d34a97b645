/*
 * Creates, fills and recycles GL buffers, using frame numbers to tell when the GPU is finished
 * with them. AcquireBuffer takes a fitting pooled buffer or makes a new one, and ReleaseBuffer
 * returns it to its pool or parks it as pending. AdvanceFrame, run once per frame, raises the last
 * completed frame, which frees pending buffers, and now and then starts garbage collection. A
 * buffer's GL storage is made lazily by its first upload, map or copy. The pool's lock covers the
 * lists, while the frame counters are atomics read without it.
 */
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
DataBuffersGLES* gDataBuffers = nullptr;

// Usages whose buffers are reused only at their exact size (they are rewritten often and whole).
bool IsExactFitUsage(uint32_t usage)
{
    return usage == kDataBufferUsageVertexDynamic || usage == kDataBufferUsageIndexDynamic ||
           usage == kDataBufferUsageCompute;
}
} // namespace

GLenum DataBuffersGLES::GetGLUsage(uint32_t usage)
{
    switch (usage)
    {
    case kDataBufferUsageVertexStatic:
    case kDataBufferUsageIndexStatic:
    case kDataBufferUsageConstantStatic:
        return GL_STATIC_DRAW;
    case kDataBufferUsageVertexStream:
    case kDataBufferUsageIndexStream:
        return GL_STREAM_DRAW;
    case kDataBufferUsageVertexCopy:
        return GL_STATIC_COPY;
    case kDataBufferUsageVertexDynamic:
    case kDataBufferUsageIndexDynamic:
    case kDataBufferUsageConstantDynamic:
    case kDataBufferUsageCompute:
    case kDataBufferUsageAtomicCounters:
        return GL_DYNAMIC_DRAW;
    // An unknown usage still gets a working hint; such a buffer is never pooled, only deleted on
    // release.
    default:
        ConsolePrintf("ERROR: Invalid DataBufferGLES usage: %d", int(usage));
        return GL_DYNAMIC_DRAW;
    }
}

DataBufferGLES::DataBufferGLES(DataBuffersGLES& owner, uint64_t size, uint32_t usage)
    : m_Owner(owner), m_Size(size), m_Usage(usage), m_GLUsage(DataBuffersGLES::GetGLUsage(usage))
{
}

DataBufferGLES::~DataBufferGLES()
{
    Delete();
}

// Clearing the storage flag along with the name makes a later use allocate afresh.
void DataBufferGLES::Delete()
{
    // Deleting a buffer unmaps it.
    m_PersistentMapping = nullptr;
    if (m_Buffer != 0)
        m_Owner.GetApi().DeleteBuffer(m_Buffer);
    m_Buffer = 0;
    m_StorageAllocated = false;
}

// Picks the target for uploads and maps only. Without real targets one kind serves all usages;
// otherwise vertex and index usages get their own, and the rest, including vertex copy, prefer the
// copy-write target, which leaves the array binding alone.
int DataBufferGLES::GetBindKind() const
{
    const GraphicsCapsGLES& g = m_Owner.GetApi().GetCaps().glesCaps;
    if (!g.useRealBufferTargets)
        return g.bufferUpdateKind;
    if (m_Usage <= kDataBufferUsageVertexStream)
        return kBufferArray;
    if (m_Usage >= kDataBufferUsageIndexStatic && m_Usage <= kDataBufferUsageIndexStream)
        return kBufferElementArray;
    return g.hasCopyBuffer ? kBufferCopyWrite : kBufferArray;
}

// Keeps an existing GL name and replaces its storage. Both 0 and -1 count as having no name.
void DataBufferGLES::Recreate(uint64_t size, const void* data)
{
    ApiGLES& api = m_Owner.GetApi();
    if (m_Buffer == 0 || m_Buffer == static_cast<GLuint>(-1))
        api.gl.glGenBuffers(1, &m_Buffer);
    // No name without a current context (a buffer made on a thread that does not hold the device,
    // as a threaded client makes compute buffers): the storage stays to be made by the first
    // upload on the device's thread.
    if (m_Buffer == 0 || m_Buffer == static_cast<GLuint>(-1))
    {
        m_Buffer = 0;
        return;
    }
    api.BufferData(m_Buffer, GetBindKind(), static_cast<GLsizeiptr>(size), data, m_GLUsage);
    // The size changes only once storage has been made, so after the early return above the buffer
    // keeps its old size for the later attempt.
    m_Size = size;
    m_AllocationFrame = m_Owner.GetCurrentFrame();
    m_StorageAllocated = true;
}

void DataBufferGLES::EnsureStorage()
{
    if (!m_StorageAllocated)
        Recreate(m_Size, nullptr);
}

void DataBufferGLES::Upload(uint64_t offset, uint64_t size, const void* data)
{
    // Passing the data with the allocation saves a second call. A pooled buffer that is larger
    // than the request fails the size test: 144 bytes into a 256-byte buffer allocates 256 and
    // then fills the first 144.
    if (!m_StorageAllocated && offset == 0 && size == m_Size)
        Recreate(m_Size, data);
    else
    {
        EnsureStorage();
        m_Owner.GetApi().BufferSubData(m_Buffer, GetBindKind(), static_cast<GLintptr>(offset),
                                       static_cast<GLsizeiptr>(size), data);
    }
    RecordWrite();
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t size, GLbitfield access)
{
    EnsureStorage();
    // Remembered for Unmap, so that a mapping made only for reading does not stamp a write.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return m_Owner.GetApi().MapBufferRange(m_Buffer, GetBindKind(), static_cast<GLintptr>(offset),
                                           static_cast<GLsizeiptr>(size), access);
}

void DataBufferGLES::FlushMappedRange(uint64_t offset, uint64_t size)
{
    if (m_Owner.GetApi().GetCaps().glesCaps.hasMapBufferRange)
        m_Owner.GetApi().FlushMappedBufferRange(m_Buffer, GetBindKind(), static_cast<GLintptr>(offset),
                                                static_cast<GLsizeiptr>(size));
}

void DataBufferGLES::Unmap()
{
    m_Owner.GetApi().UnmapBuffer(m_Buffer, GetBindKind());
    if (!m_ReadOnlyMapping)
        RecordWrite();
    m_ReadOnlyMapping = false;
}

// Only the destination gets storage here; the source must already have its own.
void DataBufferGLES::CopySubData(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset,
                                 uint64_t size)
{
    EnsureStorage();
    m_Owner.GetApi().CopyBufferSubData(source.m_Buffer, m_Buffer, static_cast<GLintptr>(sourceOffset),
                                       static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
    RecordWrite();
}

void* DataBufferGLES::CreatePersistentStorage()
{
    ApiGLES& api = m_Owner.GetApi();
    // A second call returns the same pointer. A buffer that already has ordinary storage returns
    // null, since its mapping was never set.
    if (m_StorageAllocated || api.gl.glBufferStorageEXT == nullptr || api.gl.glMapBufferRange == nullptr)
        return m_PersistentMapping;
    if (m_Buffer == 0 || m_Buffer == static_cast<GLuint>(-1))
        api.gl.glGenBuffers(1, &m_Buffer);
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT_EXT | GL_MAP_COHERENT_BIT_EXT;
    // The storage and map calls below are issued directly and act on whatever is bound, so they
    // need the target this bind returns.
    const GLenum target = api.BindBuffer(m_Buffer, GetBindKind());
    api.gl.glBufferStorageEXT(target, static_cast<GLsizeiptr>(m_Size), nullptr, flags);
    // Immutable storage cannot be specified again with glBufferData; this flag keeps Upload and
    // EnsureStorage from trying.
    m_StorageAllocated = true;
    m_AllocationFrame = m_Owner.GetCurrentFrame();
    m_PersistentMapping = api.gl.glMapBufferRange(target, 0, static_cast<GLsizeiptr>(m_Size), flags);
    return m_PersistentMapping;
}

void DataBufferGLES::RecordWrite()
{
    m_LastWriteFrame = m_Owner.GetCurrentFrame();
}

// In flight means used in a frame later than the last completed one. With frame 6 completed and 9
// current, a use in frame 7 is in flight and one in frame 6 is not. A stamp ahead of the current
// frame does not count, nor does the initial 0 of a buffer never used.
bool DataBufferGLES::IsInFlight() const
{
    return m_LastUseFrame <= m_Owner.GetCurrentFrame() && m_LastUseFrame > m_Owner.GetLastCompletedFrame();
}

DataBuffersGLES::DataBuffersGLES(ApiGLES& api) : m_Api(api), m_Pending(kMemGfxDevice), m_Fences(kMemGfxDevice)
{
}

// Deletes pending buffers without waiting for their frames. Buffers still held by callers are not
// in these lists and are not deleted; since they refer back to the pool, they must be gone before
// it.
DataBuffersGLES::~DataBuffersGLES()
{
    for (DataBufferGLES* buffer : m_Pending)
        TEVRA_DELETE(buffer, kMemGfxDevice);
    m_Pending.clear();
    for (auto& pool : m_Pools)
    {
        for (auto& entry : pool)
            TEVRA_DELETE(entry.second, kMemGfxDevice);
        pool.clear();
    }
    if (m_Api.gl.glDeleteSync != nullptr)
    {
        for (const Fence& fence : m_Fences)
            m_Api.gl.glDeleteSync(fence.sync);
    }
    m_Fences.clear();
}

// The call layer must be set before the first call, because the pool keeps a reference to it.
DataBuffersGLES& DataBuffersGLES::Get()
{
    if (gDataBuffers == nullptr)
        gDataBuffers = TEVRA_NEW(DataBuffersGLES, kMemGfxDevice)(*gCurrentApiGLES);
    return *gDataBuffers;
}

void DataBuffersGLES::Destroy()
{
    if (gDataBuffers != nullptr)
        TEVRA_DELETE(gDataBuffers, kMemGfxDevice);
    gDataBuffers = nullptr;
}

size_t DataBuffersGLES::GetPooledCount(uint32_t usage) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return usage < kDataBufferUsageCount ? m_Pools[usage].size() : 0;
}

size_t DataBuffersGLES::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.size();
}

size_t DataBuffersGLES::GetFenceCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Fences.size();
}

// Pools are sorted by size, so lower_bound gives the smallest buffer that is large enough. The
// caller owns the result once it is erased from the pool.
DataBufferGLES* DataBuffersGLES::TakePooledBuffer(uint64_t size, uint32_t usage)
{
    if (usage >= kDataBufferUsageCount)
        return nullptr;
    const uint64_t minimum = static_cast<uint64_t>(std::max<int64_t>(m_Api.GetCaps().glesCaps.minBufferSize, 0));
    const bool exact = IsExactFitUsage(usage);
    // Raising small requests to the minimum matches the size AcquireBuffer gives new buffers, so
    // they can be found again.
    const uint64_t wanted = exact ? size : std::max(size, minimum);
    // Caps the waste at half the request. With a minimum of 256, a request for 1000 accepts 1000
    // to 1500 bytes, while one for 100 accepts only exactly 256.
    const uint64_t limit = exact ? size : std::max(size * 3 / 2, minimum);
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::multimap<uint64_t, DataBufferGLES*>& pool = m_Pools[usage];
    auto found = pool.lower_bound(wanted);
    if (found == pool.end() || found->first > limit)
        return nullptr;
    DataBufferGLES* buffer = found->second;
    pool.erase(found);
    return buffer;
}

DataBufferGLES* DataBuffersGLES::AcquireBuffer(uint64_t size, uint32_t usage, bool clear)
{
    // The pool's lock covers only the pool: the buffer's GL work is the calling thread's.
    DataBufferGLES* buffer = TakePooledBuffer(size, usage);
    if (buffer != nullptr)
    {
        if (clear)
        {
            // Only the requested bytes are zeroed; the rest of a larger buffer keeps its old
            // contents. The invalidate flag tells the driver that the old bytes in the range are
            // not needed.
            void* mapped = buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
            if (mapped != nullptr)
                memset(mapped, 0, size);
            buffer->Unmap();
        }
        return buffer;
    }
    const uint64_t minimum = static_cast<uint64_t>(std::max<int64_t>(m_Api.GetCaps().glesCaps.minBufferSize, 0));
    const uint64_t wanted = IsExactFitUsage(usage) ? size : std::max(size, minimum);
    // Without clear this makes no GL call, so the buffer has no name until it is first filled.
    buffer = TEVRA_NEW(DataBufferGLES, kMemGfxDevice)(*this, wanted, usage);
    if (clear)
    {
        buffer->Recreate(wanted, nullptr);
        void* mapped = buffer->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (mapped != nullptr)
            memset(mapped, 0, size);
        buffer->Unmap();
    }
    return buffer;
}

void DataBuffersGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Checked before the usage, so even a buffer that belongs to no pool waits here while in
        // flight; AdvanceFrame deletes it later.
        if (buffer->IsInFlight())
        {
            m_Pending.push_back(buffer);
            return;
        }
        if (buffer->GetUsage() < kDataBufferUsageCount)
        {
            m_Pools[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
            return;
        }
    }
    // Reached only for a usage without a pool, and after the lock's scope has ended, so the GL
    // delete runs without holding it.
    TEVRA_DELETE(buffer, kMemGfxDevice);
}

// The order matters: completion is updated first, the ending frame gets its fence under its own
// number, and only then does the counter move on and the pending list get tested against the new
// values.
void DataBuffersGLES::AdvanceFrame()
{
    const GraphicsCapsGLES& g = m_Api.GetCaps().glesCaps;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (g.hasFences && m_Api.gl.glFenceSync != nullptr)
    {
        // Oldest last: walk from the back and stop at the first fence the GPU has not passed.
        while (!m_Fences.empty())
        {
            const Fence& oldest = m_Fences.back();
            // A timeout of 0 makes this a poll, so the frame never waits for the GPU.
            if (m_Api.gl.glClientWaitSync(oldest.sync, 0, 0) != GL_ALREADY_SIGNALED)
                break;
            m_LastCompletedFrame.store(oldest.frame, std::memory_order_relaxed);
            m_Api.gl.glDeleteSync(oldest.sync);
            m_Fences.pop_back();
        }
        // Inserted at the front to keep the newest first, which is what lets the loop above take
        // the oldest from the back.
        m_Fences.insert(m_Fences.begin(), Fence{m_Api.gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), GetCurrentFrame()});
    }
    else
    {
        // The counters start at 4 and 0, so completion trails by a fixed distance. A buffer used
        // in frame 4 is released by the call that ends frame 7, when completion reaches 4.
        m_LastCompletedFrame.fetch_add(1, std::memory_order_relaxed);
    }
    const uint32_t frame = m_CurrentFrame.fetch_add(1, std::memory_order_relaxed) + 1;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        // The last element fills the gap, so i stays put and that element is tested next. The
        // order of the pending list carries no meaning.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        if (buffer->GetUsage() < kDataBufferUsageCount)
            m_Pools[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
        else
            TEVRA_DELETE(buffer, kMemGfxDevice);
    }
    if (frame % 10 == 0)
        CollectGarbage();
}

// Walks the pools without locking, since AdvanceFrame already holds the mutex, which is not
// recursive.
void DataBuffersGLES::CollectGarbage()
{
    for (auto& pool : m_Pools)
    {
        for (auto it = pool.begin(); it != pool.end();)
        {
            DataBufferGLES* buffer = it->second;
            // One point per 6000 bytes, up to 50, plus one per frame since the last use; 59
            // deletes. A buffer of 300000 bytes or more goes after 9 idle frames, one of 6000
            // bytes after 58. As this runs every tenth frame, the real delay can be longer.
            const float sizeScore = std::min(static_cast<float>(buffer->GetSize()) / 6000.0f, 50.0f);
            const float age = static_cast<float>(GetCurrentFrame() - buffer->GetLastUseFrame());
            if (sizeScore + age >= 59.0f && !buffer->IsInFlight())
            {
                TEVRA_DELETE(buffer, kMemGfxDevice);
                it = pool.erase(it);
            }
            else
                ++it;
        }
    }
}
