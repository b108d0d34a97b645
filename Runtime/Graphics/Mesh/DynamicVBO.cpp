/*
 * Hands out short-lived vertex and index memory for drawing: GetChunk reserves and maps ranges in
 * the calling thread's buffers, the caller fills them, ReleaseChunk ends the writes and DrawChunk
 * draws from the state left in m_Chunk. The calls must come in that order, since each reads what
 * the one before stored. Quads on a device without native ones become indexed triangles during
 * ReleaseChunk. Reservations live in one record per thread, while m_Chunk and the job buffer lists
 * are plain members of the object, so calls that use them must not overlap. Job buffers are lent
 * until EndFrame, which moves them to free lists.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/DynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint64_t kThreadVertexMinimum = 1024 * 1024;
constexpr uint64_t kThreadVertexGranule = 64 * 1024;
constexpr uint64_t kThreadIndexMinimum = 128 * 1024;
constexpr uint64_t kThreadIndexGranule = 2 * 1024;
// Offsets and sizes stay within what a buffer write can name.
constexpr uint64_t kMaxDynamicBytes = 0x7FFFFFFFull;
// Emulated quads index at most this many vertices at once (16-bit indices).
constexpr uint32_t kMaxEmulatedQuadVertices = 16384;
// The default-values stream (GetDefaultVertexBuffer kind 0) has 20-byte vertices.
constexpr uint32_t kDefaultStreamStride = 20;
constexpr uint32_t kNoChunk = 0xFFFFFFFFu;

uint64_t RoundUpBytes(uint64_t value, uint64_t granule)
{
    // Adding granule - 1 before the integer division rounds up: 65537 with a granule of 65536
    // gives 131072, while 65536 stays as it is. The early return also keeps a granule of 0 away
    // from the division.
    return granule <= 1 ? value : (value + granule - 1) / granule * granule;
}

// Starts at 1 because an empty ThreadGeometryCache holds owner 0 and must match no object. Unlike
// an address, the number is not reused after destruction, so a cache left behind in another thread
// cannot match a later DynamicVBO.
std::atomic<uint64_t> s_NextDynamicVBOIdentity{1};

// The calling thread's record of the dynamic buffer it used last, so that the usual lookup is
// one comparison.
struct ThreadGeometryCache
{
    uint64_t owner = 0;
    ThreadGeometryBuffers* record = nullptr;
};
thread_local ThreadGeometryCache t_ThreadGeometryCache;
// Its address tells the threads apart.
thread_local char t_ThreadGeometryKey;
} // namespace

DynamicVBO::DynamicVBO(GfxDevice& device)
    : m_Device(device), m_QuadScratch(kMemTempAlloc), m_Identity(s_NextDynamicVBOIdentity.fetch_add(1)),
      m_Shared(device), m_FrameJobBuffers(kMemGfxDevice), m_FreeJobVertexBuffers(kMemGfxDevice),
      m_FreeJobIndexBuffers(kMemGfxDevice)
{
    ResetChunk();
}

DynamicVBO::~DynamicVBO()
{
    // Only buffers still held need the device; DestroyDynamicVBO deletes them while it lives.
    DynamicVBO::ReleaseJobGeometryBuffers();
    DynamicVBO::ReleaseThreadBuffers();
    m_Shared.Flush();
    // The records go last because ReleaseThreadBuffers walks this list to reach the buffers.
    ThreadGeometryBuffers* record = m_ThreadRecords.exchange(nullptr);
    while (record != nullptr)
    {
        ThreadGeometryBuffers* next = record->next;
        TEVRA_DELETE(record, kMemGfxDevice);
        record = next;
    }
    if (t_ThreadGeometryCache.owner == m_Identity)
        t_ThreadGeometryCache = ThreadGeometryCache();
}

// After a reset DrawChunk draws nothing, as the vertex buffer is null and the vertex count 0.
// Nothing is unmapped here: an open write must be ended by ReleaseChunk first, because clearing
// vertexMapped and indexMapped loses the note that EndBufferWrite is still due.
void DynamicVBO::ResetChunk()
{
    // Field by field: this runs for every chunk, and the reserved bytes are never written.
    m_Chunk.vertexBuffer = nullptr;
    m_Chunk.indexBuffer = nullptr;
    m_Chunk.vertexOffset = m_Chunk.indexOffset = 0;
    m_Chunk.vertexMapped = m_Chunk.indexMapped = 0;
    m_Chunk.vertexStride = m_Chunk.indexStride = 0;
    m_Chunk.vertexCount = m_Chunk.indexCount = 0;
    m_Chunk.renderMode = 0;
    m_HasIndices = false;
    m_EmulatedQuads = false;
    m_ImplicitQuads = false;
    m_IndexChunk = false;
    m_RequestedVertices = 0;
    m_RequestedIndices = 0;
}

// ---- thread buffers ------------------------------------------------------------------------

ThreadGeometryBuffers& DynamicVBO::GetThreadBuffers()
{
    ThreadGeometryCache& cache = t_ThreadGeometryCache;
    if (cache.owner == m_Identity)
        return *cache.record;
    const void* key = &t_ThreadGeometryKey;
    // A cache miss does not mean that the thread is new: the cache holds one owner, so a thread
    // that alternates between two objects misses at every switch and finds its record again here.
    // Records pushed by other threads during the walk carry other keys, so starting from an older
    // head loses nothing.
    ThreadGeometryBuffers* head = m_ThreadRecords.load(std::memory_order_acquire);
    for (ThreadGeometryBuffers* record = head; record != nullptr; record = record->next)
    {
        if (record->thread == key)
        {
            cache = ThreadGeometryCache{m_Identity, record};
            return *record;
        }
    }
    ThreadGeometryBuffers* made = TEVRA_NEW(ThreadGeometryBuffers, kMemGfxDevice)();
    made->thread = key;
    made->vertices.kind = kDynamicVBOVertices;
    made->indices.kind = kDynamicVBOIndices;
    made->next = head;
    // Pushes the record without a lock. If the head has changed, the failed exchange stores the
    // current head in made->next, so the loop needs no body and the next try links correctly.
    while (!m_ThreadRecords.compare_exchange_weak(made->next, made, std::memory_order_acq_rel))
    {
    }
    cache = ThreadGeometryCache{m_Identity, made};
    return *made;
}

// The answer has two effects: DecidePlacementMode makes each chunk start at offset 0, and
// AllocateJobGeometryBuffer returns its buffers already mapped. A number added here changes both.
bool DynamicVBO::IsJobGeometryDevice(int renderer)
{
    return renderer == 13 || renderer == 16 || renderer == 18 || renderer == 21 || renderer == 22 || renderer == 23;
}

void DynamicVBO::DecidePlacementMode()
{
    if (m_PlacementMode.load(std::memory_order_acquire) != kDynamicVBOPlacementUndecided)
        return;
    const int renderer = m_Device.GetRenderer();
    const bool explicitBuffers = IsJobGeometryDevice(renderer);
    // OpenGL ES and OpenGL Core hand a write at a buffer's start fresh storage; a device may
    // still ask to keep appending.
    const bool openGL = renderer == 8 || renderer == 11 || renderer == 17;
    const int32_t mode = explicitBuffers || (openGL && !GetGraphicsCaps().keepsDynamicBufferAppend)
                             ? kDynamicVBOPlacementAtStart
                             : kDynamicVBOPlacementAppend;
    // Threads arriving together may each work out a mode; the exchange succeeds for the one that
    // still finds it undecided, and that mode stands for the others.
    int32_t undecided = kDynamicVBOPlacementUndecided;
    m_PlacementMode.compare_exchange_strong(undecided, mode, std::memory_order_acq_rel);
}

// Tries the device's own storage first and falls back to an ordinary dynamic buffer. ownsBuffer
// stays 0 either way, which marks the chunk as one to be looked up in the thread's record. On
// failure chunk.buffer is null, so the next reservation tries again.
bool DynamicVBO::CreateThreadBuffer(GeometryChunk& chunk, DynamicVBOScratchMemory*& scratch, int kind, uint64_t bytes)
{
    const bool vertices = kind == kDynamicVBOVertices;
    chunk.ownsBuffer = 0;
    chunk.kind = kind;
    // A device that fills the storage itself gives each chunk a fresh piece of its memory.
    chunk.buffer = m_Device.CreateDynamicVBOStorage(scratch, vertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex);
    if (chunk.buffer != nullptr)
    {
        if (scratch != nullptr)
            return true;
        TEVRA_LOG_ERROR("Dynamic buffer: the device's storage came without its scratch memory");
        m_Device.DeleteBuffer(chunk.buffer);
        chunk.buffer = nullptr;
    }
    GfxBufferDesc desc;
    // The minimum applies before the rounding: 10 vertex bytes get the full 1,048,576, and
    // 1,100,000 become 17 granules of 65,536, or 1,114,112. The spare room is what later chunks
    // are appended into.
    desc.size = vertices ? RoundUpBytes(std::max(bytes, kThreadVertexMinimum), kThreadVertexGranule)
                         : RoundUpBytes(std::max(bytes, kThreadIndexMinimum), kThreadIndexGranule);
    desc.target = vertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageDynamic;
    chunk.buffer = m_Device.CreateBuffer(desc);
    chunk.ownsBuffer = 0;
    chunk.kind = kind;
    FAIL_IF_V(chunk.buffer == nullptr, false, "Dynamic buffer: a buffer of %llu bytes cannot be made",
              (unsigned long long)desc.size);
    return true;
}

bool DynamicVBO::ReserveThreadGeometry(int kind, uint32_t count, uint32_t stride)
{
    return ReserveInThreadBuffers(kind, count, stride) != nullptr;
}

ThreadGeometryBuffers* DynamicVBO::ReserveInThreadBuffers(int kind, uint32_t count, uint32_t stride)
{
    FAIL_IF_V(kind != kDynamicVBOVertices && kind != kDynamicVBOIndices, nullptr,
              "Dynamic buffer: no thread buffer of kind %d", kind);
    // Multiplied in 64 bits because the 32-bit product can wrap: 0x40000000 elements of 4 bytes
    // would come out as 0 and pass the limit test.
    const uint64_t bytes = uint64_t(count) * stride;
    FAIL_IF_V(bytes > kMaxDynamicBytes, nullptr, "Dynamic buffer: %llu bytes do not fit a buffer",
              (unsigned long long)bytes);
    ThreadGeometryBuffers& record = GetThreadBuffers();
    const bool vertices = kind == kDynamicVBOVertices;
    // Vertices and indices have separate buffers, positions and strides, so reserving one kind
    // leaves the other's range as it was. GetChunk relies on this when it reserves indices while
    // its vertex range is already mapped.
    GeometryChunk& chunk = vertices ? record.vertices : record.indices;
    uint32_t& writeStart = vertices ? record.vertexWriteStart : record.indexWriteStart;
    uint32_t& writeEnd = vertices ? record.vertexWriteEnd : record.indexWriteEnd;
    uint32_t& lastStride = vertices ? record.lastVertexStride : record.lastIndexStride;
    DynamicVBOScratchMemory*& scratch = vertices ? record.vertexScratch : record.indexScratch;
    if (chunk.buffer == nullptr)
    {
        DecidePlacementMode();
        if (!CreateThreadBuffer(chunk, scratch, kind, bytes))
            return nullptr;
        writeStart = writeEnd = 0;
    }
    if (scratch != nullptr)
    {
        // Scratch memory starts each chunk at 0 whatever the placement mode. The positions are
        // cleared before Allocate so that a failure leaves an empty range and not the previous
        // one.
        writeStart = writeEnd = 0;
        if (!scratch->Allocate(chunk.buffer, static_cast<uint32_t>(bytes)))
            return nullptr;
        writeEnd = static_cast<uint32_t>(bytes);
        lastStride = stride;
        return &record;
    }
    uint64_t start = 0;
    bool placed = false;
    if (GetPlacementMode() == kDynamicVBOPlacementAppend)
    {
        // Offsets stay below 2 GiB: 32-bit arithmetic. After a chunk of the same stride the end
        // is a multiple of it already (start and size both are), so the usual case divides not.
        const uint32_t end = writeEnd;
        // The start must be a multiple of the stride because DrawChunk addresses the data by
        // vertex number, not by byte. From an end of 100, a stride of 32 takes the mask to 128 and
        // a stride of 12 takes the division to 108. A stride of 0 leaves by the first case and
        // never reaches the division.
        const uint32_t aligned = stride <= 1 || stride == lastStride ? end
                                 : (stride & (stride - 1)) == 0      ? (end + stride - 1) & ~(stride - 1)
                                                                     : (end + stride - 1) / stride * stride;
        start = aligned;
        placed = start + bytes <= chunk.buffer->GetSize();
    }
    if (!placed)
    {
        // Without room behind the last chunk, or with placement at the start, writing begins again
        // at offset 0 of the same buffer. The buffer is replaced only when the request exceeds its
        // whole size.
        start = 0;
        if (bytes > chunk.buffer->GetSize())
        {
            m_Device.DeleteBuffer(chunk.buffer);
            chunk.buffer = nullptr;
            if (!CreateThreadBuffer(chunk, scratch, kind, bytes))
            {
                writeStart = writeEnd = 0;
                return nullptr;
            }
        }
    }
    writeStart = static_cast<uint32_t>(start);
    writeEnd = static_cast<uint32_t>(start + bytes);
    lastStride = stride;
    return &record;
}

// The chunk returned names the thread's buffer without owning it and carries no offset;
// GetGeometryChunkOffset supplies that. A failed reservation gives a default chunk.
GeometryChunk DynamicVBO::AcquireThreadGeometryChunk(int kind, uint32_t count, uint32_t stride)
{
    GeometryChunk chunk;
    if (!ReserveThreadGeometry(kind, count, stride))
        return chunk;
    const ThreadGeometryBuffers& record = GetThreadBuffers();
    chunk.buffer = kind == kDynamicVBOVertices ? record.vertices.buffer : record.indices.buffer;
    chunk.ownsBuffer = 0;
    chunk.kind = kind;
    return chunk;
}

// A chunk that does not own its buffer is looked up again by kind, so it yields the buffer in
// place now, even if a larger reservation has replaced the one it was made with. The lookup uses
// the calling thread's record, so it must run on the thread that made the reservation.
GeometryChunk DynamicVBO::ResolveGeometryChunk(const GeometryChunk& chunk)
{
    if (chunk.ownsBuffer != 0 || chunk.kind == 0)
        return chunk;
    const ThreadGeometryBuffers& record = GetThreadBuffers();
    GeometryChunk resolved = chunk.kind == kDynamicVBOVertices ? record.vertices : record.indices;
    resolved.ownsBuffer = 0;
    resolved.kind = chunk.kind;
    return resolved;
}

// Gives the start of the thread's latest reservation of this kind, not of the one the chunk came
// from. Read it before reserving that kind again.
uint32_t DynamicVBO::GetGeometryChunkOffset(const GeometryChunk& chunk)
{
    if (chunk.ownsBuffer != 0 || chunk.kind == 0)
        return 0;
    const ThreadGeometryBuffers& record = GetThreadBuffers();
    return chunk.kind == kDynamicVBOVertices ? record.vertexWriteStart : record.indexWriteStart;
}

void DynamicVBO::ReleaseThreadBuffers()
{
    // The records stay in the list with null buffers, so thread caches that point to them remain
    // valid and the next reservation makes new storage. Since this reaches the records of all
    // threads, none of them may be reserving or writing meanwhile.
    for (ThreadGeometryBuffers* record = m_ThreadRecords.load(std::memory_order_acquire); record != nullptr;
         record = record->next)
    {
        for (GeometryChunk* chunk : {&record->vertices, &record->indices})
        {
            if (chunk->buffer != nullptr)
                m_Device.DeleteBuffer(chunk->buffer);
            chunk->buffer = nullptr;
            chunk->mapped = nullptr;
        }
        for (DynamicVBOScratchMemory** scratch : {&record->vertexScratch, &record->indexScratch})
        {
            if (*scratch != nullptr)
                TEVRA_DELETE(*scratch, kMemGfxDevice);
            *scratch = nullptr;
        }
        // The last strides can stay as they are: an end of 0 is a multiple of any stride, so the
        // shortcut in ReserveInThreadBuffers still gives an aligned start.
        record->vertexWriteStart = record->vertexWriteEnd = 0;
        record->indexWriteStart = record->indexWriteEnd = 0;
    }
    ResetChunk();
}

// ---- chunks --------------------------------------------------------------------------------

bool DynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                          uint32_t renderMode, DynamicVBOChunk& out)
{
    out = DynamicVBOChunk();
    ResetChunk();
    m_Chunk.vertexStride = vertexStride;
    m_Chunk.indexStride = indexStride;
    m_Chunk.renderMode = renderMode;
    // Kept as upper limits: ReleaseChunk accepts fewer vertices and indices than requested, but
    // not more.
    m_RequestedVertices = vertexCount;
    m_RequestedIndices = indexCount;
    m_HasIndices = indexCount != 0;
    bool ok = true;
    // Stays 0 for emulated quads, so no index range is reserved or mapped here. BuildQuadIndices
    // reserves one once the final count is known.
    uint64_t gpuIndexBytes = 0;
    if (renderMode == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
    {
        // The caller's quad indices go to scratch memory; the triangles are built on release.
        m_EmulatedQuads = true;
        m_ImplicitQuads = indexCount == 0;
        ok = indexStride == 2 || indexCount == 0;
        if (ok)
        {
            m_QuadScratch.resize_uninitialized(indexCount);
            out.indices = indexCount != 0 ? m_QuadScratch.data() : nullptr;
        }
    }
    else
        gpuIndexBytes = uint64_t(indexCount) * indexStride;

    const uint64_t vertexBytes = uint64_t(vertexCount) * vertexStride;
    if (ok && vertexBytes != 0)
    {
        const ThreadGeometryBuffers* record = ReserveInThreadBuffers(kDynamicVBOVertices, vertexCount, vertexStride);
        ok = record != nullptr;
        if (ok)
        {
            m_Chunk.vertexBuffer = record->vertices.buffer;
            m_Chunk.vertexOffset = record->vertexWriteStart;
            out.vertices = m_Device.BeginBufferWrite(m_Chunk.vertexBuffer, m_Chunk.vertexOffset, uint32_t(vertexBytes));
            // The size doubles as the mark of an open write: it is non-zero only if a pointer came
            // back, and ReleaseChunk ends the write only then.
            m_Chunk.vertexMapped = out.vertices != nullptr ? uint32_t(vertexBytes) : 0;
            ok = out.vertices != nullptr;
        }
    }
    if (ok && gpuIndexBytes != 0)
    {
        const ThreadGeometryBuffers* record = ReserveInThreadBuffers(kDynamicVBOIndices, indexCount, indexStride);
        ok = record != nullptr;
        if (ok)
        {
            m_Chunk.indexBuffer = record->indices.buffer;
            m_Chunk.indexOffset = record->indexWriteStart;
            m_IndexChunk = true;
            out.indices = m_Device.BeginBufferWrite(m_Chunk.indexBuffer, m_Chunk.indexOffset, uint32_t(gpuIndexBytes));
            m_Chunk.indexMapped = out.indices != nullptr ? uint32_t(gpuIndexBytes) : 0;
            ok = out.indices != nullptr;
        }
    }
    if (ok)
        return true;
    if (m_EmulatedQuads)
        TEVRA_LOG_ERROR("Dynamic buffer: quads are drawn as triangles here and need 16-bit indices");
    // Cleared first so that ReleaseChunk ends whichever write was opened without building
    // triangles for a failed chunk.
    m_EmulatedQuads = false;
    ReleaseChunk(0, 0);
    m_QuadScratch.clear();
    out = DynamicVBOChunk();
    ResetChunk();
    // Set after ResetChunk, which puts the mode back to 0. With this mark a DrawChunk that follows
    // the failed request returns at once.
    m_Chunk.renderMode = kNoChunk;
    return false;
}

void DynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (vertexCount > m_RequestedVertices || indexCount > m_RequestedIndices)
    {
        TEVRA_LOG_ERROR("ReleaseChunk: %u vertices and %u indices are more than the chunk holds; nothing is drawn",
                        vertexCount, indexCount);
        // Carries on with zero counts instead of returning, because the open writes still have to
        // be ended.
        vertexCount = 0;
        indexCount = 0;
    }
    m_Chunk.vertexCount = vertexCount;
    m_Chunk.indexCount = indexCount;
    if (m_Chunk.vertexMapped != 0)
    {
        // Passes the bytes in use, not the bytes reserved: 60 vertices of 32 bytes out of 100 end
        // the write with 1920. The record's write end is not pulled back, so an appended chunk
        // still starts behind all 3200 reserved bytes.
        m_Device.EndBufferWrite(m_Chunk.vertexBuffer, vertexCount * m_Chunk.vertexStride);
        m_Chunk.vertexMapped = 0;
    }
    if (m_Chunk.indexMapped != 0)
    {
        m_Device.EndBufferWrite(m_Chunk.indexBuffer, indexCount * m_Chunk.indexStride);
        m_Chunk.indexMapped = 0;
    }
    if (m_EmulatedQuads)
    {
        // Must come before the scratch is cleared, as explicit quads read their indices from it.
        // m_ImplicitQuads stays set because DrawChunk needs it afterwards to draw in pieces.
        BuildQuadIndices();
        m_QuadScratch.clear();
        m_EmulatedQuads = false;
    }
}

void DynamicVBO::BuildQuadIndices()
{
    // Indices index at most 16384 vertices; longer runs of implicit quads are drawn in pieces
    // that share these indices.
    const uint32_t sourceCount = m_ImplicitQuads ? m_Chunk.vertexCount : m_Chunk.indexCount;
    const uint32_t n = std::min(sourceCount, kMaxEmulatedQuadVertices);
    // Vertices beyond the last whole quad are dropped: 10 implicit vertices give 2 quads and 12
    // indices.
    const uint32_t quads = n / 4;
    const uint32_t triangleIndices = quads * 6;
    // The chunk is drawn as indexed triangles from here on, even with no whole quad (nothing).
    m_IndexChunk = true;
    m_Chunk.renderMode = kPrimitiveTriangles;
    m_Chunk.indexStride = 2;
    // Stays 0 until the indices are written, so each early return below leaves an indexed chunk
    // without indices, which DrawChunk skips. The old count would make it draw from a range that
    // was never filled.
    m_Chunk.indexCount = 0;
    if (triangleIndices == 0 || !ReserveThreadGeometry(kDynamicVBOIndices, triangleIndices, 2))
        return;
    const ThreadGeometryBuffers& record = GetThreadBuffers();
    GfxBuffer* buffer = record.indices.buffer;
    const uint32_t offset = record.indexWriteStart;
    uint16_t* out = static_cast<uint16_t*>(m_Device.BeginBufferWrite(buffer, offset, triangleIndices * 2));
    FAIL_IF(out == nullptr, "Dynamic buffer: the quads' triangle indices cannot be written");
    const uint16_t* source = m_ImplicitQuads ? nullptr : m_QuadScratch.data();
    // Splits each quad along the diagonal from a to c, with both triangles in the quad's own
    // winding. The second implicit quad gives 4, 5, 6 and 4, 6, 7. Implicit indices reach 16383 at
    // most, so the casts to 16 bits lose nothing.
    for (uint32_t k = 0; k < quads; ++k)
    {
        const uint16_t a = source != nullptr ? source[4 * k] : uint16_t(4 * k);
        const uint16_t b = source != nullptr ? source[4 * k + 1] : uint16_t(4 * k + 1);
        const uint16_t c = source != nullptr ? source[4 * k + 2] : uint16_t(4 * k + 2);
        const uint16_t d = source != nullptr ? source[4 * k + 3] : uint16_t(4 * k + 3);
        uint16_t* triangle = out + 6 * k;
        triangle[0] = a;
        triangle[1] = b;
        triangle[2] = c;
        triangle[3] = a;
        triangle[4] = c;
        triangle[5] = d;
    }
    m_Device.EndBufferWrite(buffer, triangleIndices * 2);
    m_Chunk.indexBuffer = buffer;
    m_Chunk.indexOffset = offset;
    m_Chunk.indexCount = triangleIndices;
}

void DynamicVBO::DrawChunk(const void* drawArgument, uint32_t flags)
{
    if (m_Chunk.renderMode == kNoChunk || m_Chunk.vertexCount == 0 || m_Chunk.vertexBuffer == nullptr)
        return;
    if (m_IndexChunk && (m_Chunk.indexCount == 0 || m_Chunk.indexBuffer == nullptr))
        return;
    const uint32_t stride = m_Chunk.vertexStride != 0 ? m_Chunk.vertexStride : 1;
    // Turns the byte offset into a vertex number, so offset 128 with a stride of 32 gives 4. The
    // reservation has already aligned the offset, so rounding up does not move it.
    const uint32_t firstVertex = (m_Chunk.vertexOffset + stride - 1) / stride;

    DrawBuffersRange range;
    range.topology = static_cast<int32_t>(m_Chunk.renderMode);
    range.vertexCount = m_Chunk.vertexCount;
    if (m_IndexChunk)
    {
        range.firstIndexByte = m_Chunk.indexOffset;
        range.indexCount = m_Chunk.indexCount;
        // Shifts the indices by the chunk's place in the buffer, so the caller can number its
        // vertices from 0 wherever the chunk landed.
        range.baseVertex = static_cast<int32_t>(firstVertex);
    }
    else
        range.firstVertex = firstVertex;

    GfxBuffer* streams[2] = {m_Chunk.vertexBuffer, nullptr};
    uint32_t strides[2] = {m_Chunk.vertexStride, kDefaultStreamStride};
    int streamCount = 1;
    if ((flags & kDynamicVBODrawDefaultStream) != 0)
    {
        const uint32_t base = m_IndexChunk ? firstVertex : 0;
        streams[1] = m_Device.GetDefaultVertexBuffer(0, firstVertex + base + m_Chunk.vertexCount);
        // If the device has no default stream to give, the draw goes ahead with the chunk's own
        // stream alone.
        streamCount = streams[1] != nullptr ? 2 : 1;
    }
    VertexDeclaration* declaration = static_cast<VertexDeclaration*>(const_cast<void*>(drawArgument));
    GfxBuffer* indexBuffer = m_IndexChunk ? m_Chunk.indexBuffer : nullptr;
    const int indexStride = static_cast<int>(m_Chunk.indexStride);
    if (!m_ImplicitQuads)
    {
        m_Device.DrawBuffers(indexBuffer, indexStride, streams, strides, streamCount, &range, 1, declaration);
        return;
    }
    // Implicit quads share the indices of the first 16384 vertices, piece by piece.
    for (uint32_t done = 0; done < m_Chunk.vertexCount; done += kMaxEmulatedQuadVertices)
    {
        // With 40000 vertices the pieces are 16384, 16384 and 7232, the last drawn with 10848
        // indices. The index range stays the same and baseVertex moves on by the vertices done. As
        // 16384 is a multiple of 4, no quad is cut between two pieces.
        const uint32_t piece = std::min(kMaxEmulatedQuadVertices, m_Chunk.vertexCount - done);
        if (piece / 4 == 0)
            break;
        range.indexCount = (piece / 4) * 6;
        range.baseVertex = static_cast<int32_t>(firstVertex + done);
        range.vertexCount = piece;
        m_Device.DrawBuffers(indexBuffer, indexStride, streams, strides, streamCount, &range, 1, declaration);
    }
}

// ---- shared geometry buffers and job buffers --------------------------------------------------

DynamicVBOBufferDesc DynamicVBO::AllocateBufferChunk(uint32_t kind, uint32_t count, uint32_t elementSize)
{
    return m_Shared.Allocate(kind, count, elementSize);
}

bool DynamicVBO::ReserveSharedGeometry(int kind, uint64_t count, uint32_t stride)
{
    return m_Shared.Reserve(kind, count, stride);
}

// Job buffers lent out during the frame can be handed out again after this call, so the mapped
// pointers given with them must not be used past it.
void DynamicVBO::EndFrame()
{
    m_Shared.ProcessReleases();
    RecycleJobGeometryBuffers();
}

GeometryChunk DynamicVBO::AllocateJobGeometryBuffer(int kind, uint64_t bytes)
{
    GeometryChunk chunk;
    FAIL_IF_V(kind != kDynamicVBOVertices && kind != kDynamicVBOIndices, chunk,
              "Job geometry buffer of kind %d refused", kind);
    const bool vertices = kind == kDynamicVBOVertices;
    // The limit is tested after the rounding, so the largest vertex request is 0x7FFF0000 bytes;
    // one byte more rounds up to 2 GiB and is refused. A request of 0 counts as 1 byte and gets a
    // whole granule.
    const uint64_t size = RoundUpBytes(std::max<uint64_t>(bytes, 1), vertices ? kThreadVertexGranule : kThreadIndexGranule);
    FAIL_IF_V(size > kMaxDynamicBytes, chunk, "Job geometry buffer: %llu bytes do not fit a buffer",
              (unsigned long long)bytes);
    // The most recently freed buffer that holds the request.
    dynamic_array<GeometryChunk>& free = vertices ? m_FreeJobVertexBuffers : m_FreeJobIndexBuffers;
    // Testing before the decrement lets index 0 be tried and an empty list skip the loop. The
    // first buffer large enough is taken, however much larger it is.
    for (size_t i = free.size(); i-- > 0;)
    {
        if (free[i].buffer->GetSize() >= size)
        {
            chunk = free[i];
            free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (chunk.buffer == nullptr)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = vertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
        desc.usage = kGfxBufferUsageDynamic;
        chunk.buffer = m_Device.CreateBuffer(desc);
        FAIL_IF_V(chunk.buffer == nullptr, GeometryChunk(), "Job geometry buffer: a buffer of %llu bytes cannot be made",
                  (unsigned long long)size);
        chunk.ownsBuffer = 1;
        chunk.kind = kind;
    }
    // Explicit-buffer devices keep job buffers mapped; elsewhere the job schedule maps them.
    chunk.mapped = nullptr;
    if (IsJobGeometryDevice(m_Device.GetRenderer()))
    {
        chunk.mapped = m_Device.BeginBufferWrite(chunk.buffer, 0, uint32_t(size));
        if (chunk.mapped == nullptr)
        {
            TEVRA_LOG_ERROR("Job geometry buffer: %llu bytes cannot be mapped", (unsigned long long)size);
            m_Device.DeleteBuffer(chunk.buffer);
            return GeometryChunk();
        }
    }
    // The list keeps its own copy for EndFrame to unmap and recycle. The caller's copy is not
    // updated then, so its mapped pointer goes stale.
    m_FrameJobBuffers.push_back(chunk);
    return chunk;
}

void DynamicVBO::DeleteJobChunk(GeometryChunk& chunk)
{
    // Ends the open write with 0 bytes, as the contents are no longer wanted, before the buffer
    // goes.
    if (chunk.mapped != nullptr)
        m_Device.EndBufferWrite(chunk.buffer, 0);
    if (chunk.buffer != nullptr)
        m_Device.DeleteBuffer(chunk.buffer);
    chunk = GeometryChunk();
}

void DynamicVBO::RecycleJobGeometryBuffers()
{
    for (GeometryChunk& chunk : m_FrameJobBuffers)
    {
        if (chunk.mapped != nullptr)
        {
            m_Device.EndBufferWrite(chunk.buffer, uint32_t(chunk.buffer->GetSize()));
            chunk.mapped = nullptr;
        }
        (chunk.kind == kDynamicVBOVertices ? m_FreeJobVertexBuffers : m_FreeJobIndexBuffers).push_back(chunk);
    }
    // The entries now belong to the free lists. If they stayed here as well, the next EndFrame
    // would list the same buffer twice, and it could be lent to two users or deleted twice.
    m_FrameJobBuffers.clear();
}

void DynamicVBO::ReleaseJobGeometryBuffers()
{
    // Takes the buffers still lent out this frame as well as the free ones, so no job may be
    // writing to one when this runs.
    for (dynamic_array<GeometryChunk>* list : {&m_FrameJobBuffers, &m_FreeJobVertexBuffers, &m_FreeJobIndexBuffers})
    {
        for (GeometryChunk& chunk : *list)
            DeleteJobChunk(chunk);
        list->clear();
    }
}

size_t DynamicVBO::GetFreeJobBufferCount(int kind) const
{
    // Any kind other than vertices reports the index list.
    return kind == kDynamicVBOVertices ? m_FreeJobVertexBuffers.size() : m_FreeJobIndexBuffers.size();
}
