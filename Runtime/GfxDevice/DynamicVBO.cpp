/*
 * Hands out pieces of one growing vertex buffer and one growing index buffer by moving a used mark
 * forward. GetChunk opens a piece for writing, ReleaseChunk closes it with the counts really
 * written, and DrawChunk draws it; these three share m_Chunk and must run in that order.
 * AllocateBufferChunk takes space from the same buffers without opening it. EndFrame rewinds both
 * marks, so everything handed out is good for one frame only.
 */
#include "Runtime/GfxDevice/DynamicVBO.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The least a dynamic buffer is made with, so that small chunks do not make many buffers.
constexpr uint64_t kMinBufferSize = 64 * 1024;
// Offsets and sizes stay within what a buffer write can name.
constexpr uint64_t kMaxBufferSize = 0x7FFFFFFFull;

// Works for any alignment, not just powers of two, because vertex strides are used as alignments:
// 100 aligned to 24 gives 120.
uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}
} // namespace

DynamicVBO::DynamicVBO(GfxDevice& device) : m_Device(device), m_Retired(device.GetMemoryLabel())
{
    ResetChunk();
}

DynamicVBO::~DynamicVBO()
{
    // Only buffers still held need the device; DestroyDynamicVBO deletes them while it lives.
    if (m_Vertices.buffer != nullptr || m_Indices.buffer != nullptr || !m_Retired.empty())
        DynamicVBO::DeleteThreadBuffers();
}

void DynamicVBO::ResetChunk()
{
    std::memset(&m_Chunk, 0, sizeof(m_Chunk));
}

bool DynamicVBO::Reserve(Buffer& target, int bufferTarget, uint64_t size, uint32_t alignment, GfxBuffer*& buffer,
                         uint32_t& offset)
{
    FAIL_IF_V(size > kMaxBufferSize, false, "Dynamic buffer: %llu bytes do not fit a buffer",
              (unsigned long long)size);
    // Aligning to the element size makes the offset a whole number of elements, which DrawChunk
    // relies on when it divides by the stride.
    uint64_t at = AlignUp(target.used, alignment);
    if (target.buffer == nullptr || at + size > target.buffer->GetSize())
    {
        const uint64_t current = target.buffer != nullptr ? target.buffer->GetSize() : 0;
        GfxBufferDesc desc;
        // Grows to at least double, so repeated growth stays rare. A full 64 KB buffer asked for
        // 200000 bytes is replaced by one of 200000, since that is more than twice 65536.
        desc.size = std::min(kMaxBufferSize, std::max({current * 2, AlignUp(size, 16), kMinBufferSize}));
        desc.target = bufferTarget;
        desc.usage = kGfxBufferUsageDynamic;
        GfxBuffer* made = m_Device.CreateBuffer(desc);
        // The target has not been touched yet, so after a failure the old buffer and its used mark
        // still serve smaller requests.
        FAIL_IF_V(made == nullptr, false, "Dynamic buffer: a buffer of %llu bytes cannot be made",
                  (unsigned long long)desc.size);
        // Chunks taken earlier in the frame may still be written or drawn from the old buffer.
        if (target.buffer != nullptr)
            m_Retired.push_back(target.buffer);
        target.buffer = made;
        at = 0;
    }
    target.used = at + size;
    buffer = target.buffer;
    offset = static_cast<uint32_t>(at);
    return true;
}

bool DynamicVBO::GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexStride, uint32_t maxIndices,
                          uint32_t renderMode, DynamicVBOChunk& out)
{
    out = DynamicVBOChunk();
    ResetChunk();
    m_Chunk.vertexStride = vertexStride;
    m_Chunk.indexStride = indexStride;
    m_Chunk.renderMode = renderMode;
    bool ok = true;
    if (maxVertices > 0)
    {
        const uint64_t bytes = uint64_t(vertexStride) * maxVertices;
        // A stride of 0 is refused here, before DrawChunk could divide by it.
        ok = vertexStride > 0 &&
             Reserve(m_Vertices, kGfxBufferTargetVertex, bytes, vertexStride, m_Chunk.vertexBuffer,
                     m_Chunk.vertexOffset);
        if (ok)
        {
            out.vertices = m_Device.BeginBufferWrite(m_Chunk.vertexBuffer, m_Chunk.vertexOffset, uint32_t(bytes));
            // The byte count does two jobs: it is the limit ReleaseChunk checks against, and a
            // value above 0 marks the write as still open.
            m_Chunk.vertexMapped = out.vertices != nullptr ? uint32_t(bytes) : 0;
            ok = out.vertices != nullptr;
        }
    }
    if (ok && maxIndices > 0)
    {
        const uint64_t bytes = uint64_t(indexStride) * maxIndices;
        ok = indexStride > 0 &&
             Reserve(m_Indices, kGfxBufferTargetIndex, bytes, indexStride, m_Chunk.indexBuffer, m_Chunk.indexOffset);
        if (ok)
        {
            out.indices = m_Device.BeginBufferWrite(m_Chunk.indexBuffer, m_Chunk.indexOffset, uint32_t(bytes));
            m_Chunk.indexMapped = out.indices != nullptr ? uint32_t(bytes) : 0;
            ok = out.indices != nullptr;
        }
    }
    if (ok)
        return true;
    // Undoes a half-made chunk: an opened vertex write is closed with 0 bytes and the used mark
    // goes back to where the chunk began.
    if (out.vertices != nullptr)
        m_Device.EndBufferWrite(m_Chunk.vertexBuffer, 0);
    m_Vertices.used = m_Chunk.vertexBuffer != nullptr ? m_Chunk.vertexOffset : m_Vertices.used;
    out = DynamicVBOChunk();
    ResetChunk();
    // Marks the chunk as failed, so that a DrawChunk that follows draws nothing.
    m_Chunk.renderMode = 0xFFFFFFFFu;
    return false;
}

void DynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    const uint64_t vertexBytes = uint64_t(vertexCount) * m_Chunk.vertexStride;
    const uint64_t indexBytes = uint64_t(indexCount) * m_Chunk.indexStride;
    FAIL_IF(vertexBytes > m_Chunk.vertexMapped || indexBytes > m_Chunk.indexMapped,
            "ReleaseChunk: %u vertices and %u indices are more than the chunk holds", vertexCount, indexCount);
    m_Chunk.vertexCount = vertexCount;
    m_Chunk.indexCount = indexCount;
    if (m_Chunk.vertexMapped > 0)
    {
        m_Device.EndBufferWrite(m_Chunk.vertexBuffer, uint32_t(vertexBytes));
        // Gives back the unused tail: of 1000 vertices of 24 bytes with 100 written, only 2400
        // bytes stay taken. No other vertex space may be reserved between GetChunk and this call,
        // or the mark would fall back over it.
        m_Vertices.used = m_Chunk.vertexOffset + vertexBytes;
        m_Chunk.vertexMapped = 0;
    }
    if (m_Chunk.indexMapped > 0)
    {
        m_Device.EndBufferWrite(m_Chunk.indexBuffer, uint32_t(indexBytes));
        m_Indices.used = m_Chunk.indexOffset + indexBytes;
        m_Chunk.indexMapped = 0;
    }
}

// The counts are 0 until ReleaseChunk sets them, so an unreleased chunk is not drawn. The chunk is
// left unchanged, and a second call draws it again.
void DynamicVBO::DrawChunk(const void* drawArgument)
{
    if (m_Chunk.vertexCount == 0 || m_Chunk.vertexBuffer == nullptr || m_Chunk.renderMode == 0xFFFFFFFFu)
        return;
    // A chunk that asked for indices and got none has nothing it could draw.
    if (m_Chunk.indexBuffer != nullptr && m_Chunk.indexCount == 0)
        return;
    DrawBuffersRange range;
    range.topology = static_cast<int32_t>(m_Chunk.renderMode);
    range.vertexCount = m_Chunk.vertexCount;
    if (m_Chunk.indexBuffer != nullptr)
    {
        range.firstIndexByte = m_Chunk.indexOffset;
        range.indexCount = m_Chunk.indexCount;
        // The caller's indices count from the chunk's own first vertex. A chunk at byte 120 with
        // stride 24 gets base vertex 5.
        range.baseVertex = static_cast<int32_t>(m_Chunk.vertexOffset / m_Chunk.vertexStride);
    }
    else
        range.firstVertex = m_Chunk.vertexOffset / m_Chunk.vertexStride;
    const uint32_t stride = m_Chunk.vertexStride;
    GfxBuffer* vertexBuffer = m_Chunk.vertexBuffer;
    m_Device.DrawBuffers(m_Chunk.indexBuffer, static_cast<int>(m_Chunk.indexStride), &vertexBuffer, &stride, 1, &range,
                         1, static_cast<VertexDeclaration*>(const_cast<void*>(drawArgument)));
}

void DynamicVBO::DeleteThreadBuffers()
{
    for (GfxBuffer* buffer : m_Retired)
        m_Device.DeleteBuffer(buffer);
    m_Retired.clear();
    if (m_Vertices.buffer != nullptr)
        m_Device.DeleteBuffer(m_Vertices.buffer);
    if (m_Indices.buffer != nullptr)
        m_Device.DeleteBuffer(m_Indices.buffer);
    // Clearing the pointers keeps the destructor from deleting the buffers twice, and resetting
    // the chunk keeps DrawChunk away from them.
    m_Vertices = Buffer();
    m_Indices = Buffer();
    ResetChunk();
}

// A null buffer in the result tells the caller that the space could not be reserved. The chunk in
// m_Chunk is not affected.
DynamicVBOBufferDesc DynamicVBO::AllocateBufferChunk(uint32_t kind, uint32_t count, uint32_t elementSize)
{
    DynamicVBOBufferDesc desc;
    desc.kind = kind;
    desc.count = count;
    desc.elementSize = elementSize;
    if (count == 0 || elementSize == 0)
        return desc;
    const bool vertices = kind == kDynamicVBOVertices;
    if (!Reserve(vertices ? m_Vertices : m_Indices, vertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex,
                 uint64_t(count) * elementSize, elementSize, desc.buffer, desc.offset))
        desc.buffer = nullptr;
    return desc;
}

// The current buffers keep their size for the next frame, whose chunks overwrite this frame's from
// offset 0. Retired buffers go now, so no chunk taken from them may be used after this call.
void DynamicVBO::EndFrame()
{
    for (GfxBuffer* buffer : m_Retired)
        m_Device.DeleteBuffer(buffer);
    m_Retired.clear();
    m_Vertices.used = 0;
    m_Indices.used = 0;
}
