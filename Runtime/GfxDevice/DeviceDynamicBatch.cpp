/*
 * Merges several small meshes into one chunk of the device's dynamic vertex buffer and draws them
 * with a single call. Begin reserves the chunk from the caller's totals, each AddMesh appends
 * indices and transformed vertices at the write pointers, and End gives back the unused part,
 * draws and updates the frame statistics. The calls must come in that order; when Begin gets no
 * chunk, m_Open stays false and the other two do nothing.
 */
#include "Runtime/GfxDevice/DeviceDynamicBatch.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/DynamicBatchRendering.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/PlatformTime.h"

namespace
{
// Takes the number of indices written, not the number passed in. The checks for strips keep the
// unsigned subtraction from wrapping when there are too few indices.
uint32_t BatchPrimitiveCount(int topology, uint32_t n)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return n / 3;
        case kPrimitiveTriangleStrip: return n < 2 ? 0 : n - 2;
        // Quads were written as two triangles each: their indices count as triangles.
        case kPrimitiveQuads: return n / 3;
        case kPrimitiveLines: return n / 2;
        case kPrimitiveLineStrip: return n == 0 ? 0 : n - 1;
        case kPrimitivePoints: return n;
        default: return 0;
    }
}
} // namespace

void DeviceDynamicBatch::Begin(uint32_t /*shaderChannels*/, uint32_t /*channelsInBuffer*/, uint32_t stride,
                               const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                               GfxPrimitiveType topology)
{
    m_StartTime = GetPlatformTimeSinceStart();
    // Cleared first, so each early exit below leaves the batch closed; it opens on the last line,
    // once the chunk is known to be usable.
    m_Open = false;
    m_Topology = topology;
    m_Stride = stride;
    m_ChannelInfo = channelInfo;
    m_MaxVertices = vertexCount;
    // Four quad indices become six triangle indices. Dividing first drops an incomplete quad: 8
    // indices give 12, and so do 10.
    m_MaxIndices = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    m_VertexTotal = m_IndexTotal = m_MeshCount = 0;
    FAIL_IF(stride == 0 || vertexCount == 0, "BeginDynamicBatching: %u vertices of %u bytes refused", vertexCount,
            stride);
    DynamicVBOChunk chunk;
    const uint32_t renderMode = topology == kPrimitiveQuads ? uint32_t(kPrimitiveTriangles) : uint32_t(topology);
    if (!m_Device.GetDynamicVBO().GetChunk(stride, vertexCount, 2, m_MaxIndices, renderMode, chunk))
        return;
    m_VertexWrite = static_cast<uint8_t*>(chunk.vertices);
    m_IndexWrite = static_cast<uint16_t*>(chunk.indices);
    // A missing index pointer is accepted when no indices were asked for.
    m_Open = m_VertexWrite != nullptr && (m_MaxIndices == 0 || m_IndexWrite != nullptr);
}

void DeviceDynamicBatch::AddMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint64_t layoutWord, uint32_t flags, uint32_t color)
{
    if (!m_Open)
        return;
    // The chunk was sized by the caller's totals: a mesh beyond them is refused, not written past
    // the chunk's end.
    const uint32_t outputIndices = DynamicBatchOutputIndexCount(m_Topology, indexCount, m_IndexTotal == 0);
    FAIL_IF(vertices == nullptr || (indexCount > 0 && indices == nullptr), "DynamicBatchMesh without its data");
    // Added in 64 bits, as a 32-bit sum could wrap around and pass the check.
    FAIL_IF(uint64_t(m_VertexTotal) + vertexCount > m_MaxVertices ||
                uint64_t(m_IndexTotal) + outputIndices > m_MaxIndices,
            "DynamicBatchMesh: %u vertices and %u indices do not fit the batch", vertexCount, indexCount);
    uint32_t written = 0;
    if (m_Topology == kPrimitiveQuads)
    {
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        // Left uninitialised because the loop below writes all six indices of each quad.
        triangles.resize_uninitialized(indexCount / 4 * 6);
        // Splits each quad along the diagonal from its first to its third corner: 0, 1, 2, 3
        // becomes 0, 1, 2 and 0, 2, 3, which keeps the winding.
        for (uint32_t q = 0; q < indexCount / 4; ++q)
        {
            const uint16_t* quad = indices + q * 4;
            uint16_t* out = triangles.data() + q * 6;
            out[0] = quad[0], out[1] = quad[1], out[2] = quad[2];
            out[3] = quad[0], out[4] = quad[2], out[5] = quad[3];
        }
        written = CopyBatchIndices(m_IndexWrite, triangles.data(), 0, uint32_t(triangles.size()), firstVertex,
                                   m_VertexTotal, false);
    }
    else if (indexCount > 0)
        written = CopyBatchIndices(m_IndexWrite, indices, 0, indexCount, firstVertex, m_VertexTotal,
                                   m_Topology == kPrimitiveTriangleStrip);
    // Must come before the totals change: both the index copy above and this call work from the
    // state left by the previous mesh.
    const uint32_t vertexWritten = TransformBatchVertices(m_VertexWrite, m_Stride, world, vertices, firstVertex,
                                                          vertexCount, layoutWord, flags, color);
    m_IndexWrite += written;
    // Advances by what was reported as written. This pointer counts bytes and needs the stride,
    // while the index pointer counts 16-bit elements.
    m_VertexWrite += size_t(vertexWritten) * m_Stride;
    m_IndexTotal += written;
    m_VertexTotal += vertexWritten;
    ++m_MeshCount;
}

void DeviceDynamicBatch::End(uint32_t transformType)
{
    if (!m_Open)
        return;
    // Closed before drawing, so a second End without a new Begin does nothing.
    m_Open = false;
    DynamicVBO& vbo = m_Device.GetDynamicVBO();
    // Passes the counts really written, which may be smaller than those reserved in Begin.
    vbo.ReleaseChunk(m_VertexTotal, m_IndexTotal);
    // The vertices were already transformed by each mesh's world matrix in AddMesh; any matrix
    // other than identity would move them twice.
    m_Device.SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    vbo.DrawChunk(m_ChannelInfo);
    GfxDeviceStats::DrawCounters& draws = m_Device.GetFrameStats().draws;
    ++draws.dynamicBatches;
    draws.dynamicBatchedMeshes += m_MeshCount;
    draws.dynamicBatchedTriangles += BatchPrimitiveCount(m_Topology, m_IndexTotal);
    draws.dynamicBatchedVertices += m_VertexTotal;
    // Covers the whole span since Begin, including the caller's own work between the AddMesh
    // calls.
    draws.dynamicBatchingTime += GetPlatformTimeSinceStart() - m_StartTime;
}
