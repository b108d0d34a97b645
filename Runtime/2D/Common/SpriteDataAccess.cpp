/*
 * Edits the vertex, index and sub-mesh data of a geometry record in place. Writing a channel first
 * makes room for it when it is missing and then copies one packed element per vertex, while
 * applying stored geometry replaces the vertices, indices and sub-meshes together. The functions
 * change the record they are given for everyone who holds it, so a caller sharing it must take its
 * own copy first.
 */
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Bytes per vertex in the packed source array. The tests run in ascending channel order, so each
// one relies on those above it having taken the lower numbers.
size_t SpriteChannelElementSize(int channel)
{
    if (channel <= kShaderChannelNormal)
        return 12;
    if (channel == kShaderChannelTangent)
        return 16;
    if (channel == kShaderChannelColor)
        return 4;
    if (channel <= kShaderChannelTexCoord0 + 7)
        return 8;
    return sizeof(BoneWeights4);
}

void AddChannels(VertexData& vertices, uint32_t vertexCount, ShaderChannelMask mask)
{
    // Resize takes a format for every channel, so the full default table is passed even though the
    // mask selects just a few.
    ChannelFormat formats[kShaderChannelCount];
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    vertices.Resize(vertexCount, mask, 0, VertexChannelOrder::Default(), formats);
}
} // namespace

void WriteSpriteChannel(SharedMeshData& data, int channel, const void* source)
{
    if (channel < 0 || channel > kShaderChannelBlendWeights)
    {
        TEVRA_LOG_ERROR("Trying to write to an invalid channel from Sprite");
        return;
    }
    VertexData& vertices = data.m_VertexData;
    if (!vertices.HasChannel(channel))
    {
        ShaderChannelMask mask = ChannelBit(channel);
        // Weights are useless without their bone indices, and the copy below writes both channels,
        // so they are added together.
        if (channel == kShaderChannelBlendWeights)
            mask |= ChannelBit(kShaderChannelBlendIndices);
        AddChannels(vertices, vertices.GetVertexCount(), mask);
    }
    // Reached after the channel was added: a null source still leaves the record with the new
    // channel, merely unwritten.
    if (vertices.GetDataPtr() == nullptr || source == nullptr)
        return;
    const size_t element = SpriteChannelElementSize(channel);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    StrideIterator<uint8_t> to = vertices.MakeBegin<uint8_t>(channel);
    if (channel == kShaderChannelBlendWeights)
    {
        // The weights and the indices are two channels; the record holds both halves.
        StrideIterator<uint8_t> indices = vertices.MakeBegin<uint8_t>(kShaderChannelBlendIndices);
        for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v, from += element, ++to, ++indices)
        {
            std::memcpy(&*to, from, 16);
            std::memcpy(&*indices, from + 16, 16);
        }
        return;
    }
    for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v, from += element, ++to)
        std::memcpy(&*to, from, element);
}

void ApplyStoredSpriteGeometry(SharedMeshData& data, const Vector3f* positions, const Vector2f* uvs, size_t uvStride,
                               size_t vertexCount, const uint16_t* indices, size_t indexCount)
{
    // More than 0xFFFFFF vertices is treated like empty input: nothing is changed.
    if (vertexCount == 0 || indexCount == 0 || vertexCount > 0xFFFFFFu)
        return;
    data.m_IndexBuffer.resize_uninitialized(indexCount * 2);
    std::memcpy(data.m_IndexBuffer.data(), indices, indexCount * 2);
    // The swap leaves the old vertices in fresh, where they are freed. Starting from empty data
    // keeps channels of the previous geometry from surviving beside the new two.
    VertexData fresh(data.m_VertexData.GetLabel());
    data.m_VertexData.Swap(fresh);
    fresh.Deallocate();
    AddChannels(data.m_VertexData, uint32_t(vertexCount),
                ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0));
    StrideIterator<Vector3f> p = data.m_VertexData.MakeBegin<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector2f> t = data.m_VertexData.MakeBegin<Vector2f>(kShaderChannelTexCoord0);
    const uint8_t* pos = reinterpret_cast<const uint8_t*>(positions);
    const uint8_t* uv = reinterpret_cast<const uint8_t*>(uvs);
    for (size_t v = 0; v < vertexCount; ++v, ++p, ++t)
    {
        // One stride serves both arrays, since position and coordinate come from the same
        // interleaved vertex. With a stride of 20, vertex 2 has its position 40 bytes after the
        // first position and its coordinate 40 bytes after the first coordinate.
        std::memcpy(&*p, pos + v * uvStride, sizeof(Vector3f));
        std::memcpy(&*t, uv + v * uvStride, sizeof(Vector2f));
    }
    SubMesh subMesh;
    subMesh.firstByte = 0;
    subMesh.indexCount = uint32_t(indexCount);
    subMesh.topology = kMeshTopologyTriangles;
    subMesh.vertexCount = uint32_t(vertexCount);
    data.m_SubMeshes.clear();
    data.m_SubMeshes.push_back(subMesh);
}

void ClearSpriteGeometry(SharedMeshData& data)
{
    data.m_VertexData.Deallocate();
    // A newly built object replaces the old one, so nothing the failed read noted in it remains;
    // the label is carried over.
    data.m_VertexData = VertexData(data.m_VertexData.GetLabel());
    data.m_IndexBuffer.clear_dealloc();
    data.m_SubMeshes.clear_dealloc();
    data.m_BindPose.clear_dealloc();
}
