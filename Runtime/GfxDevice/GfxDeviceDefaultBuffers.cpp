// Buffers the device makes for itself: default vertex attributes for meshes that lack a
// channel a shader reads, and the shared index buffers that draw quads as triangles.
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Kind 0: colour (0, 0, 0, 0), colour (FF, FF, FF, FF), then two texture coordinate words.
constexpr uint8_t kDefaultVertex0[20] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                         0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00};
// Kind 1: normal (0, 0, -1) and tangent (1, 0, 0, -1).
constexpr float kDefaultVertex1[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
// 20 bytes for kind 0 and 7 * 4 = 28 for kind 1. DefaultDrawBuffersWithJobFence writes the 20 out
// as a number, so a change of kind 0's size must be made there too.
constexpr uint32_t kDefaultVertexStride[2] = {sizeof(kDefaultVertex0), sizeof(kDefaultVertex1)};
// 16384 quads use 65536 vertices, and the last quad ends at vertex 65535, the highest number a
// 16-bit index can hold.
constexpr int kMaxQuads16 = 16384;
// At this count the last vertex is 4294967291, so the q * 4 below does not wrap in 32 bits.
constexpr int kMaxQuads32 = 0x3FFFFFFF;

// Gives 1 for 0 and 1, and 128 for 100. The second test ends the loop at 0x80000000, where another
// shift would produce 0 and the loop would never finish.
uint32_t NextPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

// An index buffer drawing quadCount quads as two triangles each, made through the device.
template <typename Index>
GfxBuffer* CreateQuadIndexBuffer(GfxDevice& device, uint32_t quadCount)
{
    dynamic_array<Index> indices(kMemTempAlloc);
    indices.resize_uninitialized(static_cast<size_t>(quadCount) * 6);
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        // Quad 1 starts at vertex 4 and gives the triangles 4, 5, 6 and 4, 6, 7. They share the
        // diagonal 4 to 6 and wind the same way.
        const Index base = static_cast<Index>(q * 4);
        const Index pattern[6] = {base, static_cast<Index>(base + 1), static_cast<Index>(base + 2),
                                  base, static_cast<Index>(base + 2), static_cast<Index>(base + 3)};
        std::memcpy(indices.data() + static_cast<size_t>(q) * 6, pattern, sizeof(pattern));
    }
    GfxBufferDesc desc;
    desc.size = indices.size() * sizeof(Index);
    desc.stride = sizeof(Index);
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, indices.data(), 0);
    return buffer;
}
} // namespace

// Keeps one buffer for each kind, filled with copies of the same element, and replaces it when
// more vertices are asked for. Asking for 100 makes 128, which also serves 120; 129 makes 256. A
// replacement deletes the old buffer, so callers should fetch the pointer anew for each draw.
GfxBuffer* GfxDevice::DefaultGetDefaultVertexBuffer(int kind, uint32_t vertexCount)
{
    if (kind != 0 && kind != 1)
        return nullptr;
    // A reference to the member, so the assignments below update the cache itself.
    GfxBuffer*& buffer = m_DefaultVertexBuffers[kind];
    const bool fixed = GetGraphicsCaps().HasFixedDefaultBuffers();
    if (buffer != nullptr && (fixed || m_DefaultVertexBufferCapacity[kind] >= vertexCount))
        return buffer;
    if (buffer != nullptr)
        DeleteBuffer(buffer);
    buffer = nullptr;
    const uint32_t count = NextPowerOfTwo(vertexCount);
    const uint32_t stride = kDefaultVertexStride[kind];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(static_cast<size_t>(count) * stride);
    const void* element = kind == 0 ? static_cast<const void*>(kDefaultVertex0) : kDefaultVertex1;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(bytes.data() + static_cast<size_t>(i) * stride, element, stride);
    GfxBufferDesc desc;
    desc.size = bytes.size();
    desc.stride = stride;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    buffer = CreateBuffer(desc);
    // After a failed creation the capacity is 0 and the pointer null, so the next call tries
    // again.
    m_DefaultVertexBufferCapacity[kind] = buffer != nullptr ? count : 0;
    if (buffer != nullptr)
        UpdateBuffer(buffer, bytes.data(), 0);
    return buffer;
}

// Up to 16384 quads share one 16-bit buffer, built once at full size; larger counts get 32-bit
// indices. The caller must draw with the matching index width, and null means no buffer can serve
// the count.
GfxBuffer* GfxDevice::GetQuadIndexBuffer(int quadCount)
{
    if (quadCount <= kMaxQuads16)
    {
        if (m_QuadIndexBuffer16 == nullptr)
            m_QuadIndexBuffer16 = CreateQuadIndexBuffer<uint16_t>(*this, kMaxQuads16);
        return m_QuadIndexBuffer16;
    }
    if (!GetGraphicsCaps().has32BitIndexBuffer)
        return nullptr;
    // Beyond this the vertex numbers no longer fit 32-bit indices.
    FAIL_IF_V(quadCount > kMaxQuads32, nullptr, "GetQuadIndexBuffer: %d quads are more than %d", quadCount,
              kMaxQuads32);
    const uint32_t quads = static_cast<uint32_t>(quadCount);
    // Grows to exactly the count asked for and does not shrink; growing invalidates the pointer
    // returned before.
    if (m_QuadIndexBuffer32 == nullptr || m_QuadIndexBuffer32Quads < quads)
    {
        if (m_QuadIndexBuffer32 != nullptr)
            DeleteBuffer(m_QuadIndexBuffer32);
        m_QuadIndexBuffer32 = CreateQuadIndexBuffer<uint32_t>(*this, quads);
        m_QuadIndexBuffer32Quads = m_QuadIndexBuffer32 != nullptr ? quads : 0;
    }
    return m_QuadIndexBuffer32;
}

// Deletes through DeleteBuffer, so it must run while the device can still do that.
// ReleaseBaseState does not touch these buffers.
void GfxDevice::ReleaseDeviceBuffers()
{
    for (int kind = 0; kind < 2; ++kind)
    {
        if (m_DefaultVertexBuffers[kind] != nullptr)
            DeleteBuffer(m_DefaultVertexBuffers[kind]);
        m_DefaultVertexBuffers[kind] = nullptr;
        m_DefaultVertexBufferCapacity[kind] = 0;
    }
    if (m_QuadIndexBuffer16 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer16);
    if (m_QuadIndexBuffer32 != nullptr)
        DeleteBuffer(m_QuadIndexBuffer32);
    m_QuadIndexBuffer16 = m_QuadIndexBuffer32 = nullptr;
    m_QuadIndexBuffer32Quads = 0;
}
