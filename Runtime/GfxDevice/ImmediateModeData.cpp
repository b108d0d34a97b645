/*
 * Collects immediate-mode vertices into chunks of the device's dynamic vertex buffer and draws
 * each chunk when it is full or the primitive ends. Begin opens a chunk and resets the current
 * vertex; the attribute setters change only that vertex, and Vertex copies it whole to the write
 * position. A non-null write position is what marks a primitive as open, so Close, also reached
 * when a chunk cannot be had, turns later Vertex and End calls into no-ops.
 */
#include "Runtime/GfxDevice/ImmediateModeData.h"
#include <cstddef>
#include <cstring>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kVertexStride = sizeof(ImmediateModeData::VertexRecord);

// Describes one channel of the single interleaved stream; the offset is in bytes from the start of
// a VertexRecord.
void SetChannel(VertexChannelsInfo& layout, int channel, uint8_t offset, uint8_t dimension)
{
    ChannelInfo& info = layout.channels[channel];
    info.stream = 0;
    info.offset = offset;
    info.format = 0;
    info.dimension = dimension;
}
} // namespace

ImmediateModeData::ImmediateModeData(GfxDevice& device) : m_Device(device)
{
    ResetCurrentVertex();
    // Neither record has an initializer, so the saved vertex is given the same defined contents as
    // the current one.
    m_Saved = m_Current;
}

// A mask of 0 selects every channel. The mask changes only what the declaration exposes: vertices
// are still written as whole 88-byte records, so the offsets stay the same whatever is selected.
VertexChannelsInfo ImmediateModeData::GetLayout(uint32_t channelMask)
{
    VertexChannelsInfo layout; // every channel unused
    const uint32_t mask = channelMask != 0 ? channelMask : 0xFFFFFFFFu;
    if (mask & (1u << kShaderChannelVertex))
        SetChannel(layout, kShaderChannelVertex, offsetof(VertexRecord, position), 3);
    if (mask & (1u << kShaderChannelNormal))
        SetChannel(layout, kShaderChannelNormal, offsetof(VertexRecord, normal), 3);
    if (mask & (1u << kShaderChannelColor))
        SetChannel(layout, kShaderChannelColor, offsetof(VertexRecord, color), 4);
    // The sets lie 12 bytes apart from offset 40, so set 2 is at 40 + 24 = 64.
    for (int set = 0; set < 4; ++set)
        if (mask & (1u << (kShaderChannelTexCoord0 + set)))
            SetChannel(layout, kShaderChannelTexCoord0 + set, uint8_t(offsetof(VertexRecord, texCoords) + 12 * set), 3);
    return layout;
}

// Incomplete primitives are dropped: 7 vertices make 2 triangles. The strip cases test n first
// because the unsigned subtraction would wrap on a short strip.
uint32_t ImmediateModeData::PrimitiveCount(int type, uint32_t n)
{
    switch (type)
    {
        case kPrimitiveTriangles: return n / 3;
        case kPrimitiveTriangleStrip: return n < 2 ? 0 : n - 2;
        case kPrimitiveQuads: return n / 4;
        case kPrimitiveLines: return n / 2;
        case kPrimitiveLineStrip: return n == 0 ? 0 : n - 1;
        case kPrimitivePoints: return n;
        default: return 0;
    }
}

void ImmediateModeData::ResetCurrentVertex()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    for (float& channel : m_Current.color)
        channel = 1.0f;
}

bool ImmediateModeData::OpenChunk()
{
    DynamicVBOChunk chunk;
    if (!m_Device.GetDynamicVBO().GetChunk(kVertexStride, kVerticesPerChunk, 2, 0, uint32_t(m_Type), chunk) ||
        chunk.vertices == nullptr)
    {
        // Closing here also covers a failure in the middle of a primitive, when the write position
        // still points into the chunk already drawn.
        Close();
        return false;
    }
    m_ChunkVertices = chunk.vertices;
    m_ChunkIndices = chunk.indices;
    m_WritePosition = static_cast<uint8_t*>(chunk.vertices);
    m_ChunkVertexCount = 0;
    return true;
}

void ImmediateModeData::Begin(GfxPrimitiveType type, uint32_t channelMask)
{
    if (IsOpen())
        return;
    m_ChannelMask = channelMask;
    m_Type = type;
    // Cleared on each Begin, so a caller that wants to skip the check must ask for it after Begin.
    m_SkipMaterialCheck = false;
    if (OpenChunk())
        ResetCurrentVertex();
}

void ImmediateModeData::Vertex(float x, float y, float z)
{
    if (!IsOpen())
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    std::memcpy(m_WritePosition, &m_Current, kVertexStride);
    m_WritePosition += kVertexStride;
    ++m_ChunkVertexCount;
    // Keeps vertex 767 of a full strip chunk; vertex 768 is still in m_Current when the next chunk
    // is started.
    if (m_ChunkVertexCount == kVerticesPerChunk - 1 && m_Type == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    if (m_ChunkVertexCount < kVerticesPerChunk)
        return;
    // A full chunk is drawn and the primitive goes on in a new one; a strip repeats its last two
    // vertices there so that it has no gap.
    DrawChunk();
    if (!OpenChunk())
        return;
    // A strip chunk of 768 vertices makes 766 triangles. That number is even, so the first
    // triangle of the next chunk keeps the winding it would have had in an unbroken strip.
    // Triangles, quads and separate lines need no repeat, since 768 divides by 3, 4 and 2.
    if (m_Type == kPrimitiveTriangleStrip)
    {
        std::memcpy(m_WritePosition, &m_Saved, kVertexStride);
        std::memcpy(m_WritePosition + kVertexStride, &m_Current, kVertexStride);
        m_WritePosition += 2 * kVertexStride;
        m_ChunkVertexCount = 2;
    }
}

void ImmediateModeData::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeData::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeData::TexCoordAll(float x, float y, float z)
{
    for (float* set : m_Current.texCoords)
    {
        set[0] = x;
        set[1] = y;
        set[2] = z;
    }
}

void ImmediateModeData::TexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= 4)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeData::End()
{
    if (!IsOpen())
        return;
    DrawChunk();
    Close();
}

void ImmediateModeData::DrawChunk()
{
    const uint32_t primitives = PrimitiveCount(m_Type, m_ChunkVertexCount);
    bool failed = false;
    if (!m_SkipMaterialCheck && !m_Device.IsShaderActive(kShaderVertex))
    {
        TEVRA_LOG_ERROR("GL.End requires material.SetPass before!");
        failed = true;
    }
    VertexDeclaration* declaration = m_Device.GetCachedVertexDeclaration(GetLayout(m_ChannelMask), 0);
    DynamicVBO& vbo = m_Device.GetDynamicVBO();
    // The chunk is released with the number of vertices really written, even when nothing is
    // drawn, because every opened chunk has to be given back. An End right after a full chunk gets
    // here with 0 vertices, or 2 for a strip, and draws nothing.
    vbo.ReleaseChunk(m_ChunkVertexCount, 0);
    if (primitives != 0 && !failed)
        vbo.DrawChunk(declaration);
}

void ImmediateModeData::Close()
{
    m_WritePosition = nullptr;
    m_ChunkVertices = nullptr;
    m_ChunkIndices = nullptr;
    m_ChunkVertexCount = 0;
}
