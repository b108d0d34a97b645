// Editing a mesh's vertices channel by channel: the vertex count and channel set, the channel
// arrays, skin weights, bounds, normals and clearing. Every change makes the shared record
// private first and leaves it untouched when a check fails.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Stands for "no positions": a zero box at the origin in place of the inverted infinite box that
// the min and max start from.
const AABB kEmptyBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// A box is stored as centre and half size: min (-1, 0, 0) and max (3, 2, 2) give centre (1, 1, 1)
// and half size (2, 1, 1).
AABB BoundsOfMinMax(const Vector3f& min, const Vector3f& max)
{
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void Extend(Vector3f& min, Vector3f& max, const Vector3f& p)
{
    min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

// The format takes exactly one string, the name of the refused array, which each caller must pass.
const char* OutOfBoundsMessage()
{
    return "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
}
} // namespace

// Unskinned meshes keep their present order. Variable-count weights make a mesh skinned even
// though they are held outside the vertex channels and do not show in the mask.
VertexChannelOrder Mesh::GetDefaultChannelOrder(ShaderChannelMask mask) const
{
    const bool skinned = (mask & ChannelBit(kShaderChannelBlendIndices)) != 0 ||
                         !m_SharedMeshData->m_VariableBoneCountWeights.empty();
    if (!skinned)
        return GetVertexData().GetChannelOrder();
    // Skinned meshes keep what skinning rewrites alone in stream 0 and the weights in their own.
    const int attributes = (mask & kShaderChannelsColorAndTexCoords) != 0 ? 1 : 0;
    VertexChannelOrder order;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        int stream = 0;
        if (c >= kShaderChannelColor && c < kShaderChannelBlendWeights)
            stream = attributes;
        else if (c >= kShaderChannelBlendWeights)
            stream = attributes + 1;
        // The stream goes in the high four bits and the channel in the low four: channel 3 in
        // stream 1 gives 0x13. Channel numbers must therefore stay below 16.
        order.entries[c] = static_cast<uint8_t>((stream << 4) | c);
    }
    return order;
}

void Mesh::ResizeVertices(uint32_t vertexCount, ShaderChannelMask mask)
{
    ResizeVertices(vertexCount, mask, 0, kDefaultChannelFormats);
}

// All changes of vertex count or channel set pass through here. Channels in reformatMask are
// rebuilt in the given formats even when they are present already.
void Mesh::ResizeVertices(uint32_t vertexCount, ShaderChannelMask mask, ShaderChannelMask reformatMask,
                          const ChannelFormat* formats)
{
    const ShaderChannelMask current = GetAvailableChannels();
    // Returns before the record is made private, so a call that changes nothing does not cost a
    // copy. Callers that go on to write vertex bytes must therefore unshare for themselves.
    if (vertexCount == GetVertexCount() && mask == current && reformatMask == 0)
        return;
    UnshareMeshData();
    // Has to happen before the vertex data is resized, because GetVertexCount() still gives the
    // old count here and the weights need both counts.
    if (vertexCount != GetVertexCount() && !m_SharedMeshData->m_VariableBoneCountWeights.empty())
    {
        if (vertexCount == 0)
            m_SharedMeshData->m_VariableBoneCountWeights.clear_dealloc();
        else
            m_SharedMeshData->m_VariableBoneCountWeights.Resize(GetVertexCount(), vertexCount);
        ClearSkinCache();
    }
    // With position and normal present and position and colour asked for, colour is added and
    // normal removed.
    m_SharedMeshData->m_VertexData.Resize(vertexCount, reformatMask | (mask & ~current), current & ~mask,
                                          GetDefaultChannelOrder(mask), formats);
    m_DirtyFlags |= kDirtyVertexData;
}

void Mesh::AddChannels(ShaderChannelMask mask)
{
    AddChannels(mask, kDefaultChannelFormats);
}

void Mesh::AddChannels(ShaderChannelMask mask, const ChannelFormat* formats)
{
    // Present channels of another format are converted: only channels already in the asked
    // format are left alone.
    ShaderChannelMask reformat = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & ChannelBit(c)) == 0)
            continue;
        const ChannelInfo& info = GetVertexData().GetChannel(c);
        // A change of format or of dimension is enough to rebuild a channel, so afterwards its
        // bytes can be written or read in exactly the asked format.
        if (!HasChannel(c) || info.format != formats[c].format || info.GetDimension() != formats[c].dimension)
            reformat |= ChannelBit(c);
    }
    // When nothing differs, reformat is 0 and the mask equals the present one, so ResizeVertices
    // returns at once.
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | mask, reformat, formats);
}

void Mesh::RemoveChannels(ShaderChannelMask mask)
{
    ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~mask);
}

// Raw copy from a tightly packed array. The record must be private already, count must not exceed
// the vertex count, and elementSize must be the byte size of format, as none of this is checked
// here.
void Mesh::SetChannelData(int channel, ChannelFormat format, const void* values, uint32_t count, uint32_t elementSize)
{
    ChannelFormat formats[kShaderChannelCount];
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    formats[channel] = format;
    AddChannels(ChannelBit(channel), formats);
    // Taken after AddChannels, which may have rebuilt the vertex bytes.
    StrideIterator<uint8_t> it = GetVertexData().MakeBegin<uint8_t>(channel);
    if (it.IsNull())
        return;
    const uint8_t* source = static_cast<const uint8_t*>(values);
    for (uint32_t v = 0; v < count; ++v, ++it)
        std::memcpy(&*it, source + static_cast<size_t>(v) * elementSize, elementSize);
}

// Writes the channel of all vertices, tightly packed and converted to format. The caller's array
// must hold vertex count times element size: 100 vertices of three floats need 1200 bytes.
void Mesh::GetChannelData(int channel, ChannelFormat format, void* out) const
{
    const VertexData& data = GetVertexData();
    const uint32_t size = GetVertexFormatSize(format.format) * format.dimension;
    const size_t bytes = static_cast<size_t>(data.GetVertexCount()) * size;
    if (bytes == 0)
        return;
    // An absent channel, or a mesh whose bytes are not in memory, therefore reads as zeros and not
    // as leftovers.
    std::memset(out, 0, bytes);
    if (!data.HasChannel(channel) || data.GetDataPtr() == nullptr)
        return;
    // Only describes the output layout, one packed channel; the converted bytes go straight to
    // out.
    VertexData target;
    target.SetSingleChannel(data.GetVertexCount(), channel, format);
    ConvertVertexChannels(data.GetVertexCount(), ChannelBit(channel), data.GetStreams(), data.GetChannels().channels,
                          data.GetDataPtr(), target.GetStreams(), target.GetChannels().channels,
                          static_cast<uint8_t*>(out));
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    const uint32_t old = GetVertexCount();
    // Shrinking must not leave triangles that name missing vertices. The test comes before any
    // change, so a refused call leaves the mesh as it was.
    if (count < old && !AreIndicesInRange(count))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh.vertices is too small. The supplied vertex array has less "
                                                "vertices than are referenced by the triangles array.");
        return;
    }
    if (count > 0 && positions == nullptr)
        return;
    // With an unchanged count and format nothing further down makes the record private, and the
    // copy would then write into a record other meshes may share.
    UnshareMeshData();
    if (count != old)
    {
        const ShaderChannelMask others = GetAvailableChannels() & ~ChannelBit(kShaderChannelVertex);
        ResizeVertices(count, GetAvailableChannels() | ChannelBit(kShaderChannelVertex));
        // Growing from 4 to 6 vertices gives the two new ones, from index 4 on, values in the
        // other channels. Positions are left out since they are all written next.
        if (count > old && old > 0 && others != 0)
            m_SharedMeshData->m_VertexData.FillNewVertices(old, count - old, others);
    }
    SetChannelData(kShaderChannelVertex, kDefaultChannelFormats[kShaderChannelVertex], positions, count,
                   sizeof(Vector3f));
    SetChannelsDirty(ChannelBit(kShaderChannelVertex), false);
    // With an unchanged count the bounds stay as they are, even though the positions may have
    // moved; recalculating them is then up to the caller.
    if (count != old)
        RecalculateBoundsAndNotify();
}

// Shared by the normal, tangent and colour setters. A null or empty array removes the channel, and
// any other array must have exactly one element per vertex.
void Mesh::SetChannelArray(int channel, ChannelFormat format, const void* values, uint32_t count, uint32_t elementSize)
{
    // SetChannelData writes in place when the format already matches, so the record has to be
    // private before it.
    UnshareMeshData();
    if (values == nullptr || count == 0)
    {
        RemoveChannels(ChannelBit(channel));
        m_DirtyFlags |= kDirtyVertexData;
        NotifyObjectUsers(kOnDidModifyMesh);
        return;
    }
    if (count != GetVertexCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), OutOfBoundsMessage(), GetShaderChannelName(channel));
        return;
    }
    SetChannelData(channel, format, values, count, elementSize);
    m_DirtyFlags |= kDirtyVertexData;
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelArray(kShaderChannelNormal, ChannelFormat{kVertexFormatFloat, 3}, normals, count, sizeof(Vector3f));
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelArray(kShaderChannelTangent, ChannelFormat{kVertexFormatFloat, 4}, tangents, count, sizeof(Vector4f));
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    SetChannelArray(kShaderChannelColor, ChannelFormat{kVertexFormatUNorm8, 4}, colors, count, 4u);
}

// Uses the same channel as SetColors32, so the later call decides the stored format. After this
// one GetColorBegin gives a null iterator, while GetColors32 still works by converting.
void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    SetChannelArray(kShaderChannelColor, ChannelFormat{kVertexFormatFloat, 4}, colors, count, sizeof(ColorRGBAf));
}

void Mesh::SetUV(int set, const float* values, int dimension, uint32_t count)
{
    // A set or dimension out of range is ignored without a message.
    if (set < 0 || set > 7 || dimension < 1 || dimension > 4)
        return;
    const int channel = kShaderChannelTexCoord0 + set;
    UnshareMeshData();
    if (values == nullptr || count == 0)
    {
        RemoveChannels(ChannelBit(channel));
        SetChannelsDirty(ChannelBit(channel), false);
        return;
    }
    if (count != GetVertexCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), OutOfBoundsMessage(), GetShaderChannelName(channel));
        return;
    }
    SetChannelData(channel, ChannelFormat{kVertexFormatFloat, static_cast<uint8_t>(dimension)}, values, count,
                   static_cast<uint32_t>(dimension) * sizeof(float));
    SetChannelsDirty(ChannelBit(channel), false);
}

void Mesh::GetVertices(Vector3f* out) const
{
    GetChannelData(kShaderChannelVertex, ChannelFormat{kVertexFormatFloat, 3}, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    GetChannelData(kShaderChannelNormal, ChannelFormat{kVertexFormatFloat, 3}, out);
}

void Mesh::GetTangents(Vector4f* out) const
{
    GetChannelData(kShaderChannelTangent, ChannelFormat{kVertexFormatFloat, 4}, out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    GetChannelData(kShaderChannelColor, ChannelFormat{kVertexFormatUNorm8, 4}, out);
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    GetChannelData(kShaderChannelColor, ChannelFormat{kVertexFormatFloat, 4}, out);
}

// The array must hold dimension floats for each vertex, whatever format the channel is stored in.
void Mesh::GetChannelAsFloats(int channel, int dimension, float* out) const
{
    if (channel < 0 || channel >= kShaderChannelCount || dimension < 1 || dimension > 4)
        return;
    GetChannelData(channel, ChannelFormat{kVertexFormatFloat, static_cast<uint8_t>(dimension)}, out);
}

void Mesh::GetUV(int set, int dimension, float* out) const
{
    if (set < 0 || set > 7 || dimension < 1 || dimension > 4)
        return;
    GetChannelData(kShaderChannelTexCoord0 + set, ChannelFormat{kVertexFormatFloat, static_cast<uint8_t>(dimension)},
                   out);
}

// Gives direct access to the stored bytes, which works only if they are floats already. Any other
// format gives a null iterator that callers must test for; GetVertices converts instead.
StrideIterator<Vector3f> Mesh::GetPositionBegin() const
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelVertex);
    if (info.format != kVertexFormatFloat || info.GetDimension() < 3)
        return StrideIterator<Vector3f>();
    return GetVertexData().MakeBegin<Vector3f>(kShaderChannelVertex);
}

StrideIterator<Vector3f> Mesh::GetPositionEnd() const
{
    StrideIterator<Vector3f> begin = GetPositionBegin();
    // No count is added to a null iterator, so begin and end are then both null.
    return begin.IsNull() ? begin : begin + GetVertexCount();
}

StrideIterator<Vector3f> Mesh::GetNormalBegin() const
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelNormal);
    if (info.format != kVertexFormatFloat || info.GetDimension() < 3)
        return StrideIterator<Vector3f>();
    return GetVertexData().MakeBegin<Vector3f>(kShaderChannelNormal);
}

StrideIterator<Vector4f> Mesh::GetTangentBegin() const
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelTangent);
    if (info.format != kVertexFormatFloat || info.GetDimension() < 4)
        return StrideIterator<Vector4f>();
    return GetVertexData().MakeBegin<Vector4f>(kShaderChannelTangent);
}

StrideIterator<ColorRGBA32> Mesh::GetColorBegin() const
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelColor);
    // Float colours do not qualify, as the bytes are handed out as ColorRGBA32 without conversion.
    if (info.format != kVertexFormatUNorm8 || info.GetDimension() < 4)
        return StrideIterator<ColorRGBA32>();
    return GetVertexData().MakeBegin<ColorRGBA32>(kShaderChannelColor);
}

StrideIterator<ColorRGBA32> Mesh::GetColorEnd() const
{
    StrideIterator<ColorRGBA32> begin = GetColorBegin();
    return begin.IsNull() ? begin : begin + GetVertexCount();
}

// Copies whole BoneWeights4 records from the blend weights' position on, so the blend indices must
// lie directly behind the weights in each vertex. AddChannels brings both to the default formats
// first. The caller must have made the record private.
void Mesh::SetBoneWeightsRaw(const BoneWeights4* weights, uint32_t count)
{
    AddChannels(kShaderChannelsSkin);
    StrideIterator<uint8_t> it = GetVertexData().MakeBegin<uint8_t>(kShaderChannelBlendWeights);
    if (it.IsNull() || weights == nullptr)
        return;
    const uint32_t n = std::min(count, GetVertexCount());
    for (uint32_t v = 0; v < n; ++v, ++it)
        std::memcpy(&*it, &weights[v], sizeof(BoneWeights4));
}

bool Mesh::SetBoneWeights(const BoneWeights4* weights, uint32_t count)
{
    UnshareMeshData();
    if (count == 0)
    {
        RemoveChannels(kShaderChannelsSkin);
        return true;
    }
    // Weights must cover the mesh exactly; on a mismatch the old ones stay in force.
    if (count != GetVertexCount() || weights == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), OutOfBoundsMessage(), "boneWeights");
        return false;
    }
    ClearSkinCache();
    // A mesh uses one kind of weights at a time. If the variable-count ones stayed,
    // GetBonesPerVertex would go on answering 255.
    m_SharedMeshData->m_VariableBoneCountWeights.clear_dealloc();
    SetBoneWeightsRaw(weights, count);
    m_DirtyFlags |= kDirtyVertexData;
    NotifyObjectUsers(kOnDidModifyMesh);
    return true;
}

// 0 means no skinning and 255 a number that varies or has no fixed case here.
int Mesh::GetBonesPerVertex() const
{
    if (!m_SharedMeshData->m_VariableBoneCountWeights.empty())
        return 255;
    if (!HasChannel(kShaderChannelBlendIndices))
        return 0;
    switch (GetVertexData().GetChannel(kShaderChannelBlendIndices).GetDimension())
    {
        case 1: return 1;
        case 2: return 2;
        // Three stored influences are treated as four.
        case 3:
        case 4: return 4;
        default: return 255;
    }
}

void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    const float inf = std::numeric_limits<float>::infinity();
    // Starting from inverted infinities lets the first point set both corners.
    Vector3f min(inf, inf, inf);
    Vector3f max(-inf, -inf, -inf);
    const uint32_t count = GetVertexCount();
    StrideIterator<Vector3f> p = GetPositionBegin();
    if (count > 0 && !p.IsNull())
        for (uint32_t v = 0; v < count; ++v, ++p)
            Extend(min, max, *p);
    // Asks for a fresh begin because p has been moved by the loop. Without readable float
    // positions the box would still be infinite, so the empty one is used.
    m_LocalAABB = count > 0 && !GetPositionBegin().IsNull() ? BoundsOfMinMax(min, max) : kEmptyBounds;
    for (int s = 0; s < GetSubMeshCount(); ++s)
        RecalculateSubMeshBounds(s);
}

void Mesh::RecalculateSubMeshBounds(int subMeshIndex)
{
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& subMesh = m_SharedMeshData->m_SubMeshes[static_cast<size_t>(subMeshIndex)];
    StrideIterator<Vector3f> positions = GetPositionBegin();
    // Either case leaves nothing to enclose, so the old box must not survive.
    if (subMesh.indexCount == 0 || positions.IsNull())
    {
        subMesh.localAABB = kEmptyBounds;
        return;
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    GetIndices(indices, subMeshIndex, true);
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f min(inf, inf, inf);
    Vector3f max(-inf, -inf, -inf);
    bool any = false;
    for (uint32_t index : indices)
    {
        // Indices past the vertices are skipped, since reading their positions would run over the
        // end of the data.
        if (index >= GetVertexCount())
            continue;
        Extend(min, max, positions[index]);
        any = true;
    }
    // The box covers just the vertices the indices name; if all were out of range it is the empty
    // one.
    subMesh.localAABB = any ? BoundsOfMinMax(min, max) : kEmptyBounds;
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    if (count > 0)
    {
        // Also converts positions and normals stored in other formats, so that the two float
        // iterators below can be had. It must precede them, as it may rebuild the vertex bytes.
        AddChannels(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal));
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        GetAllTriangles(triangles);
        StrideIterator<Vector3f> p = GetPositionBegin();
        StrideIterator<Vector3f> n = GetNormalBegin();
        if (!p.IsNull() && !n.IsNull())
        {
            // The faces are summed into the normals themselves, so old values have to go first.
            for (uint32_t v = 0; v < count; ++v)
                n[v] = Vector3f(0.0f, 0.0f, 0.0f);
            // An incomplete triple at the end is ignored.
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                const uint32_t i0 = triangles[t];
                const uint32_t i1 = triangles[t + 1];
                const uint32_t i2 = triangles[t + 2];
                if (i0 >= count || i1 >= count || i2 >= count)
                    continue;
                // Not normalised: larger faces weigh more.
                const Vector3f face = Cross(p[i1] - p[i0], p[i2] - p[i0]);
                // Edges (1, 0, 0) and (0, 1, 0) add (0, 0, 1); with both edges twice as long the
                // face adds (0, 0, 4), four times the weight for four times the area.
                n[i0] = n[i0] + face;
                n[i1] = n[i1] + face;
                n[i2] = n[i2] + face;
            }
            for (uint32_t v = 0; v < count; ++v)
            {
                const float length = Magnitude(n[v]);
                // Vertices in no triangle, or whose faces cancel out, get a zero normal and avoid
                // a division by zero.
                n[v] = length > 0.0f ? n[v] / length : Vector3f(0.0f, 0.0f, 0.0f);
            }
        }
    }
    m_DirtyFlags |= kDirtyVertexData;
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    // Remembered now because the channels may be gone by the end, where they are reported as
    // changed.
    const ShaderChannelMask previous = GetAvailableChannels();
    SharedMeshData& shared = *m_SharedMeshData;
    shared.m_SubMeshes.clear();
    shared.m_IndexBuffer.clear();
    // Emptied before the resize below, which then has no variable-count weights to adjust.
    shared.m_VariableBoneCountWeights.clear_dealloc();
    m_Shapes.clear();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            // Drops the vertices but keeps the channel set, so a refill can start from the same
            // layout.
            ResizeVertices(0, previous);
        }
        else
        {
            VertexData empty(GetMemoryLabel());
            // The old vertex data leaves with the local object at the end of this block.
            shared.m_VertexData.Swap(empty);
            m_DirtyFlags |= kDirtyVertexData;
        }
    }
    ClearSkinCache();
    // No indices are left that could be out of range.
    m_IndicesNeedRangeCheck = false;
    SetChannelsDirty(previous, true);
}
