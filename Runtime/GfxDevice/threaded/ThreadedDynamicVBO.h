#pragma once
// The threaded client's dynamic vertex buffer. While the client writes commands, a chunk is
// scratch memory on the calling thread; releasing it sends the bytes to the render thread, which
// copies them into a chunk of the real device's dynamic buffer, sized to the counts written, and
// drawing it sends a draw of that chunk. While the client does not write commands every
// operation goes to the real device's dynamic buffer at once.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexStride, uint32_t maxIndices,
                  uint32_t renderMode, DynamicVBOChunk& out) override;
    // Sends the chunk when it has vertices and (if it asked for indices) indices; the scratch
    // memory is freed either way.
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override;
    // drawArgument must stay valid until the render thread has drawn.
    void DrawChunk(const void* drawArgument, uint32_t flags = 0) override;
    void ReleaseThreadBuffers() override;
    // With a render thread the space is taken there, when the geometry job is scheduled: the
    // description names no buffer yet.
    DynamicVBOBufferDesc AllocateBufferChunk(uint32_t kind, uint32_t count, uint32_t elementSize) override;
    // The real device's buffer ends its frame with the real device's geometry jobs; this one
    // recycles only the job buffers handed out through the client (AllocateJobGeometryBuffer),
    // which would otherwise pile up, one new buffer for every request of every frame.
    void EndFrame() override { RecycleJobGeometryBuffers(); }

private:
    DynamicVBO& Real() const;

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_VertexScratch{kMemTempAlloc};
    dynamic_array<uint8_t> m_IndexScratch{kMemTempAlloc};
    bool m_IndicesRequested = false;
};
