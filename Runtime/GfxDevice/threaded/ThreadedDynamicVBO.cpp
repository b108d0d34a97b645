/*
 * Collects vertices and indices in scratch memory and turns them into stream commands, or forwards
 * the call to the real device's buffer when the client is not serializing. The expected order is
 * GetChunk, ReleaseChunk, DrawChunk. m_Chunk links the three: GetChunk stores the strides,
 * ReleaseChunk adds the counts, and DrawChunk tests those counts. The mode is asked for again in
 * each call, so it must not change between getting a chunk and drawing it.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include <cstring>
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) : DynamicVBO(client), m_Client(client) {}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    m_VertexScratch.clear_dealloc();
    m_IndexScratch.clear_dealloc();
}

DynamicVBO& ThreadedDynamicVBO::Real() const
{
    return m_Client.GetRealDevice()->GetDynamicVBO();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexStride,
                                  uint32_t maxIndices, uint32_t renderMode, DynamicVBOChunk& out)
{
    if (!m_Client.IsSerializing())
        return Real().GetChunk(vertexStride, maxVertices, indexStride, maxIndices, renderMode, out);
    out = DynamicVBOChunk();
    // Also zeroes the counts of the previous chunk, so a DrawChunk that comes before the next
    // ReleaseChunk sends nothing.
    std::memset(&m_Chunk, 0, sizeof(m_Chunk));
    m_Chunk.vertexStride = vertexStride;
    m_Chunk.indexStride = indexStride;
    m_Chunk.renderMode = renderMode;
    // Remembered because a released index count of 0 is fine for a chunk without indices, but
    // means an empty chunk when indices were asked for.
    m_IndicesRequested = maxIndices > 0;
    bool ok = true;
    if (maxVertices > 0)
    {
        const uint64_t bytes = uint64_t(vertexStride) * maxVertices;
        // The product is taken in 64 bits and capped at 2^31 - 1: stride 32 with 100,000,000
        // vertices is 3,200,000,000 bytes and is refused. A zero stride fails too.
        ok = bytes > 0 && bytes <= 0x7FFFFFFFull;
        if (ok)
        {
            m_VertexScratch.resize_uninitialized(size_t(bytes));
            out.vertices = m_VertexScratch.data();
        }
    }
    if (ok && maxIndices > 0)
    {
        const uint64_t bytes = uint64_t(indexStride) * maxIndices;
        ok = bytes > 0 && bytes <= 0x7FFFFFFFull;
        if (ok)
        {
            m_IndexScratch.resize_uninitialized(size_t(bytes));
            out.indices = m_IndexScratch.data();
        }
    }
    if (ok)
        return true;
    // Vertices may already have been granted when the indices fail, so both are withdrawn and the
    // caller sees no half-filled chunk.
    out = DynamicVBOChunk();
    m_VertexScratch.clear_dealloc();
    m_IndexScratch.clear_dealloc();
    std::memset(&m_Chunk, 0, sizeof(m_Chunk));
    m_Chunk.renderMode = 0xFFFFFFFFu;
    return false;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
    {
        Real().ReleaseChunk(vertexCount, indexCount);
        return;
    }
    const uint64_t vertexBytes = uint64_t(vertexCount) * m_Chunk.vertexStride;
    const uint64_t indexBytes = uint64_t(indexCount) * m_Chunk.indexStride;
    // The strides are those given to GetChunk, so the counts are measured against the scratch
    // actually handed out.
    if (vertexBytes > m_VertexScratch.size() || indexBytes > m_IndexScratch.size())
    {
        TEVRA_LOG_ERROR("ReleaseChunk: %u vertices and %u indices are more than the chunk holds; nothing is sent",
                        vertexCount, indexCount);
        // Zero counts fail the send test below and also make a later DrawChunk return early.
        vertexCount = indexCount = 0;
    }
    // Stored even when nothing is sent, since DrawChunk decides from these counts.
    m_Chunk.vertexCount = vertexCount;
    m_Chunk.indexCount = indexCount;
    if (vertexCount > 0 && (indexCount > 0 || !m_IndicesRequested))
    {
        // The bytes always stream, piece by piece, so that the render thread copies while they
        // are written and a chunk larger than the ring passes through it.
        GfxCommandWriter& out = m_Client.Out();
        out.WriteCommand(kGfxCmdDynamicVBOChunk);
        // Goes ahead of the bytes: its counts and strides give the sizes of the two streamed
        // blocks that follow.
        out.WriteValue(m_Chunk);
        ThreadedStreamBuffer& stream = *out.GetStream();
        stream.WriteStreamingData(m_VertexScratch.data(), uint32_t(vertexBytes), false, 4, kGfxStreamedPieceSize);
        if (indexCount > 0)
            stream.WriteStreamingData(m_IndexScratch.data(), uint32_t(indexBytes), false, 4, kGfxStreamedPieceSize);
        out.Submit();
    }
    // Scratch goes, but m_Chunk stays, so the released chunk can be drawn afterwards, more than
    // once if needed.
    m_VertexScratch.clear_dealloc();
    m_IndexScratch.clear_dealloc();
}

void ThreadedDynamicVBO::DrawChunk(const void* drawArgument, uint32_t flags)
{
    if (!m_Client.IsSerializing())
    {
        Real().DrawChunk(drawArgument, flags);
        return;
    }
    // Runs even if the test below then finds nothing to draw.
    m_Client.BeforeDrawCall();
    // A chunk that asked for indices and was released without any was not sent: nothing to draw.
    if (m_Chunk.vertexCount == 0 || (m_IndicesRequested && m_Chunk.indexCount == 0))
        return;
    GfxCommandWriter& out = m_Client.Out();
    out.WriteCommand(kGfxCmdDynamicVBODrawChunk);
    out.WriteAddress(drawArgument);
    out.WriteValue(flags);
    out.Submit();
}

void ThreadedDynamicVBO::ReleaseThreadBuffers()
{
    if (!m_Client.IsSerializing())
    {
        Real().ReleaseThreadBuffers();
        return;
    }
    GfxCommandWriter& out = m_Client.Out();
    out.WriteCommand(kGfxCmdDynamicVBODeleteThreadBuffers);
    out.Submit();
}

DynamicVBOBufferDesc ThreadedDynamicVBO::AllocateBufferChunk(uint32_t kind, uint32_t count, uint32_t elementSize)
{
    // Asks IsThreaded, not IsSerializing as the other methods do: with a render thread, the
    // request is merely echoed back even while no commands are being written.
    if (!m_Client.IsThreaded())
        return Real().AllocateBufferChunk(kind, count, elementSize);
    DynamicVBOBufferDesc desc;
    desc.kind = kind;
    desc.count = count;
    desc.elementSize = elementSize;
    return desc;
}
