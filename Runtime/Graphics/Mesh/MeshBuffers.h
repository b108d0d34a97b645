#pragma once
// The GPU buffers of a mesh (or a sprite): one index buffer and one vertex buffer per vertex
// stream, and the list of streams a draw binds.
//
//   MeshBuffers buffers;
//   buffers.UpdateVertexBuffer(device, 0, desc, bytes, size, "Quad");
//   VertexStreamSet streams;
//   buffers.GetVertexStreams(streams);
//   buffers.ReleaseAll(device);
#include <cstdint>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

class GfxDevice;

inline constexpr int kMaxStreamSetStreams = 8;

struct VertexStreamSet
{
    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* vertexBuffers[kMaxStreamSetStreams] = {};
    int streamCount = 0;
};

// Fills the slot from data: an existing buffer of the same description whose usage lets it be
// updated in place is updated, any other is released and a new one made, filled and named.
void UpdateOrCreateGfxBuffer(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data,
                             const char* debugName);
void ReleaseGfxBuffer(GfxDevice& device, GfxBuffer*& slot);

struct MeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* vertexBuffers[kMaxVertexStreams] = {};

    void UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, const char* debugName)
    {
        UpdateOrCreateGfxBuffer(device, indexBuffer, desc, data, debugName);
    }
    void UpdateVertexBuffer(GfxDevice& device, int stream, const GfxBufferDesc& desc, const void* data,
                            const char* debugName)
    {
        UpdateOrCreateGfxBuffer(device, vertexBuffers[stream], desc, data, debugName);
    }
    void ReleaseIndexBuffer(GfxDevice& device) { ReleaseGfxBuffer(device, indexBuffer); }
    void ReleaseVertexBuffer(GfxDevice& device, int stream) { ReleaseGfxBuffer(device, vertexBuffers[stream]); }
    // The index buffer, then vertex buffers 0 to 3.
    void ReleaseAll(GfxDevice& device);
    uint64_t GetMemorySize() const;
    // The index buffer and the vertex buffers up to the first absent one.
    bool GetVertexStreams(VertexStreamSet& streams) const;
    // This set's vertex buffers up to the first absent one after the streams already there;
    // false (keeping what was appended) when more than 8 streams would result.
    bool AppendVertexStreams(VertexStreamSet& streams) const;
};
