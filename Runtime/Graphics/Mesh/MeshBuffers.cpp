/*
 * Keeps GPU buffer slots in step with mesh data, each slot holding either a live buffer or null.
 * An update goes through one path that rewrites a matching buffer or releases it and makes
 * another. The stream lists stop at the first empty slot, so a vertex buffer behind a gap is never
 * bound.
 */
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
// Usage modes whose buffers may be rewritten in place.
bool AllowsInPlaceUpdate(int32_t usage)
{
    return usage == 1 || usage == 2 || usage == 4;
}

bool SameDesc(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.stride == b.stride && a.target == b.target && a.usage == b.usage;
}
} // namespace

void UpdateOrCreateGfxBuffer(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data,
                             const char* debugName)
{
    if (slot != nullptr && SameDesc(slot->GetDesc(), desc) && AllowsInPlaceUpdate(desc.usage))
    {
        device.UploadBuffer(slot, data, 0);
        return;
    }
    ReleaseGfxBuffer(device, slot);
    slot = device.CreateBuffer(desc);
    // The old buffer is already gone at this point, so a failed creation leaves the slot null.
    if (slot == nullptr)
        return;
    device.UpdateBuffer(slot, data, 0);
    device.SetBufferName(slot, debugName);
}

void ReleaseGfxBuffer(GfxDevice& device, GfxBuffer*& slot)
{
    if (slot == nullptr)
        return;
    device.DeleteBuffer(slot);
    slot = nullptr;
}

void MeshBuffers::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int s = 0; s < kMaxVertexStreams; ++s)
        ReleaseVertexBuffer(device, s);
}

uint64_t MeshBuffers::GetMemorySize() const
{
    uint64_t size = indexBuffer != nullptr ? indexBuffer->GetSize() : 0;
    for (const GfxBuffer* buffer : vertexBuffers)
        size += buffer != nullptr ? buffer->GetSize() : 0;
    return size;
}

bool MeshBuffers::GetVertexStreams(VertexStreamSet& streams) const
{
    streams.indexBuffer = indexBuffer;
    streams.streamCount = 0;
    // streamCount doubles as the write index; entries past it keep whatever the set held before.
    for (int s = 0; s < kMaxVertexStreams && vertexBuffers[s] != nullptr; ++s)
        streams.vertexBuffers[streams.streamCount++] = vertexBuffers[s];
    return true;
}

bool MeshBuffers::AppendVertexStreams(VertexStreamSet& streams) const
{
    for (int s = 0; s < kMaxVertexStreams && vertexBuffers[s] != nullptr; ++s)
    {
        // With 6 streams present and 3 to add, two are appended and the third returns false with
        // streamCount at 8.
        if (streams.streamCount >= kMaxStreamSetStreams)
            return false;
        streams.vertexBuffers[streams.streamCount++] = vertexBuffers[s];
    }
    return true;
}
