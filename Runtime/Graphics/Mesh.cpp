/*
 * Keeps a triangle mesh as separate per-vertex arrays plus one index buffer that the sub-meshes
 * divide into ranges, and converts it to and from a packed stored form. The positions set the
 * vertex count and the other channels are either empty or equally long, so positions go in first
 * and indices last. Writing interleaves the channels into one byte block; reading fills
 * temporaries, then rebuilds the mesh through the checks of SetChannel and SetIndices. Sub-mesh
 * records are read before the geometry and wait in m_StoredSubMeshes until the vertices exist.
 */
#include "Runtime/Graphics/Mesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
constexpr int kVertexFormatFloat = 0;
constexpr int kVertexFormatUNorm8 = 2;

// Indexed by ShaderChannel value, so the order must follow the enum.
const char* const kChannelNames[kShaderChannelCount] = {
    "vertices", "normals", "tangents", "colors", "uv",  "uv2",          "uv3",
    "uv4",      "uv5",     "uv6",      "uv7",    "uv8", "blend weights", "blend indices"};

// The dimension each supported channel keeps in memory; 0 for channels the mesh does not keep.
int KeptDimension(int channel)
{
    // This table decides what SetChannel, GetChannel, the writer and the reader accept. A channel
    // added here also needs its own case in the switches of SetChannel and GetChannel, whose
    // default branch is the texture coordinates; without one, its values would land in m_UV.
    switch (channel)
    {
        case kShaderChannelVertex:
        case kShaderChannelNormal: return 3;
        case kShaderChannelTangent:
        case kShaderChannelColor: return 4;
        case kShaderChannelTexCoord0: return 2;
        default: return 0;
    }
}

// Views an array of vectors or colours as plain floats. This relies on the element being nothing
// but its float components, as SetChannel copies count * dimension floats through the result.
template <class T>
float* Floats(dynamic_array<T>& values)
{
    return reinterpret_cast<float*>(values.data());
}

// One channel of a stored vertex layout: stream, byte offset in the vertex, format, dimension.
struct StoredChannelInfo
{
    uint8_t stream = 0;
    // One byte is enough for the layouts written here: with all five kept channels the offsets are
    // 0, 12, 24, 40 and 56, and a vertex takes 64 bytes.
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

} // namespace

const char* GetShaderChannelName(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kChannelNames[channel] : "unknown";
}

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Positions(kMemMesh), m_Normals(kMemMesh), m_Tangents(kMemMesh), m_Colors(kMemMesh),
      m_UV(kMemMesh), m_IndexBuffer(kMemMesh), m_SubMeshes(kMemMesh), m_StoredSubMeshes(kMemMesh),
      m_LocalAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), m_IsReadable(true), m_KeepVertices(false),
      m_KeepIndices(false)
{
}

Mesh::~Mesh() = default;

// Leaves m_StoredSubMeshes alone: ReadGeometry calls this first and afterwards rebuilds the
// sub-meshes from those records. The readable and keep flags stay as well.
void Mesh::Clear(bool keepVertexLayout)
{
    // Channels are kept per vertex: with no vertex left, a kept layout holds nothing either.
    (void)keepVertexLayout;
    m_Positions.clear();
    m_Normals.clear();
    m_Tangents.clear();
    m_Colors.clear();
    m_UV.clear();
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// A channel is present exactly when its array has elements, so a mesh without vertices reports no
// channel at all.
bool Mesh::HasChannel(int channel) const
{
    switch (channel)
    {
        case kShaderChannelVertex: return !m_Positions.empty();
        case kShaderChannelNormal: return !m_Normals.empty();
        case kShaderChannelTangent: return !m_Tangents.empty();
        case kShaderChannelColor: return !m_Colors.empty();
        case kShaderChannelTexCoord0: return !m_UV.empty();
        default: return false;
    }
}

void Mesh::SetVertices(const Vector3f* positions, int count)
{
    SetChannel(kShaderChannelVertex, reinterpret_cast<const float*>(positions), 3, count);
}

bool Mesh::SetChannel(int channel, const float* values, int dimension, int count)
{
    const int kept = KeptDimension(channel);
    // A null pointer is accepted with a count of 0, which is how a channel is emptied. The
    // dimension must match the kept one exactly, as no padding or truncation is done.
    if (kept == 0 || dimension != kept || count < 0 || (count > 0 && values == nullptr))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh component setting not implemented");
        return false;
    }
    if (channel == kShaderChannelVertex)
    {
        m_Positions.resize_uninitialized(static_cast<size_t>(count));
        // memcpy must not be given a null pointer even for zero bytes, hence the test.
        if (count > 0)
            std::memcpy(m_Positions.data(), values, sizeof(Vector3f) * static_cast<size_t>(count));
        // Channels of another length no longer describe these vertices.
        if (m_Normals.size() != m_Positions.size())
            m_Normals.clear();
        if (m_Tangents.size() != m_Positions.size())
            m_Tangents.clear();
        if (m_Colors.size() != m_Positions.size())
            m_Colors.clear();
        if (m_UV.size() != m_Positions.size())
            m_UV.clear();
        return true;
    }
    // This check upholds the rule that a channel is empty or as long as the positions, which
    // GetChannel relies on when it sizes its copy by the vertex count.
    if (count != 0 && count != GetVertexCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                               "Mesh.vertices array.",
                               GetShaderChannelName(channel));
        return false;
    }
    const size_t floats = static_cast<size_t>(count) * static_cast<size_t>(dimension);
    float* target = nullptr;
    // KeptDimension and the branch above leave four channels to reach this switch, so the default
    // can only be the first texture coordinates.
    switch (channel)
    {
        case kShaderChannelNormal: m_Normals.resize_uninitialized(static_cast<size_t>(count)); target = Floats(m_Normals); break;
        case kShaderChannelTangent: m_Tangents.resize_uninitialized(static_cast<size_t>(count)); target = Floats(m_Tangents); break;
        case kShaderChannelColor: m_Colors.resize_uninitialized(static_cast<size_t>(count)); target = Floats(m_Colors); break;
        default: m_UV.resize_uninitialized(static_cast<size_t>(count)); target = Floats(m_UV); break;
    }
    if (floats > 0)
        std::memcpy(target, values, floats * sizeof(float));
    return true;
}

bool Mesh::GetChannel(int channel, int dimension, dynamic_array<float>& values) const
{
    // A failed call leaves the caller's array as it was; the writer in TransferGeometry uses the
    // false result to mark a channel as absent.
    if (!HasChannel(channel) || KeptDimension(channel) != dimension)
        return false;
    const float* source = nullptr;
    switch (channel)
    {
        case kShaderChannelVertex: source = reinterpret_cast<const float*>(m_Positions.data()); break;
        case kShaderChannelNormal: source = reinterpret_cast<const float*>(m_Normals.data()); break;
        case kShaderChannelTangent: source = reinterpret_cast<const float*>(m_Tangents.data()); break;
        case kShaderChannelColor: source = reinterpret_cast<const float*>(m_Colors.data()); break;
        default: source = reinterpret_cast<const float*>(m_UV.data()); break;
    }
    const size_t floats = static_cast<size_t>(GetVertexCount()) * static_cast<size_t>(dimension);
    values.assign(source, source + floats);
    return true;
}

bool Mesh::SetIndices(int subMesh, const uint32_t* indices, int count, bool calculateBounds, int baseVertex)
{
    if (count < 0 || count % 3 != 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed setting triangles. The number of supplied triangle indices "
                                                "must be a multiple of 3.");
        return false;
    }
    if (baseVertex < 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed setting triangles. The base vertex must not be negative.");
        return false;
    }
    // The sum is taken in 64 bits because it could wrap in 32: index 4294967295 with base vertex 1
    // would become 0 and pass the test.
    const uint64_t vertexCount = static_cast<uint64_t>(GetVertexCount());
    for (int i = 0; i < count; ++i)
    {
        if (static_cast<uint64_t>(indices[i]) + static_cast<uint64_t>(baseVertex) >= vertexCount)
        {
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed setting triangles. Some indices are referencing out of "
                                                    "bounds vertices. IndexCount: %d, VertexCount: %d",
                                   count, static_cast<int>(vertexCount));
            return false;
        }
    }
    // Reset only after the indices have passed their checks, so a refused list does not cost the
    // mesh its existing sub-meshes.
    if (subMesh == -1)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        subMesh = 0;
    }
    // An index equal to the count is allowed and appends a sub-mesh; a larger one would leave a
    // gap and is refused.
    if (subMesh < 0 || subMesh > static_cast<int>(m_SubMeshes.size()))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // The new record is an empty range at the end of the buffer, so the replacement below handles
    // it like an existing one. It must be added before the reference to the target is taken, since
    // growing the array can move its elements.
    if (subMesh == static_cast<int>(m_SubMeshes.size()))
        m_SubMeshes.push_back(SubMesh{static_cast<uint32_t>(m_IndexBuffer.size()), 0, 0, 0, 0, AABB()});

    // Replace the sub-mesh's range of the shared index buffer, moving the later ones.
    SubMesh& target = m_SubMeshes[static_cast<size_t>(subMesh)];
    // Joined from three pieces: what precedes the old range, the new indices, and what follows the
    // old range. With sub-meshes of 6 and 3 indices, giving the first one 3 indices makes shift
    // -3, so the second one's firstIndex goes from 6 to 3 and the buffer ends up with 6 entries.
    dynamic_array<uint32_t> rebuilt(kMemMesh);
    rebuilt.reserve(m_IndexBuffer.size() - target.indexCount + static_cast<size_t>(count));
    rebuilt.insert(rebuilt.end(), m_IndexBuffer.begin(), m_IndexBuffer.begin() + target.firstIndex);
    rebuilt.insert(rebuilt.end(), indices, indices + count);
    rebuilt.insert(rebuilt.end(), m_IndexBuffer.begin() + target.firstIndex + target.indexCount, m_IndexBuffer.end());
    const int64_t shift = static_cast<int64_t>(count) - static_cast<int64_t>(target.indexCount);
    for (size_t i = static_cast<size_t>(subMesh) + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstIndex = static_cast<uint32_t>(static_cast<int64_t>(m_SubMeshes[i].firstIndex) + shift);
    m_IndexBuffer.swap(rebuilt);
    target.indexCount = static_cast<uint32_t>(count);
    target.baseVertex = static_cast<uint32_t>(baseVertex);
    // Reads the index buffer through the target's range, so it has to follow the swap and the new
    // count and base vertex.
    RecalculateSubMeshBounds(target);
    if (calculateBounds)
        RecalculateBounds();
    return true;
}

// The buffer holds indices without the base vertex; it is added here, so the results index the
// vertex arrays directly. An unknown sub-mesh gives an empty list.
void Mesh::GetIndices(int subMesh, dynamic_array<uint32_t>& indices) const
{
    indices.clear();
    if (subMesh < 0 || subMesh >= static_cast<int>(m_SubMeshes.size()))
        return;
    const SubMesh& range = m_SubMeshes[static_cast<size_t>(subMesh)];
    for (uint32_t i = 0; i < range.indexCount; ++i)
        indices.push_back(m_IndexBuffer[range.firstIndex + i] + range.baseVertex);
}

// Derives the vertex range and bounds from the vertices the sub-mesh really uses. Indices 0, 1, 3
// with base vertex 2 use vertices 2, 3 and 5, giving firstVertex 2 and vertexCount 4: the range
// spans the unused vertex 4, but the bounds leave it out.
void Mesh::RecalculateSubMeshBounds(SubMesh& subMesh) const
{
    uint32_t low = UINT32_MAX;
    uint32_t high = 0;
    dynamic_array<Vector3f> used(kMemTempAlloc);
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
    {
        const uint32_t vertex = m_IndexBuffer[subMesh.firstIndex + i] + subMesh.baseVertex;
        low = std::min(low, vertex);
        high = std::max(high, vertex);
        used.push_back(m_Positions[vertex]);
    }
    // With no index, low and high still hold their starting values, so zeros are stored instead.
    subMesh.firstVertex = subMesh.indexCount > 0 ? low : 0;
    subMesh.vertexCount = subMesh.indexCount > 0 ? high - low + 1 : 0;
    subMesh.localAABB = CalculateBoundsOfPoints(used.data(), used.size());
}

void Mesh::RecalculateBounds()
{
    // Covers all positions, including those no triangle uses, so it can be larger than the
    // sub-mesh bounds taken together.
    m_LocalAABB = CalculateBoundsOfPoints(m_Positions.data(), m_Positions.size());
    for (SubMesh& subMesh : m_SubMeshes)
        RecalculateSubMeshBounds(subMesh);
}

void Mesh::RecalculateNormals()
{
    if (m_Positions.empty())
        return;
    dynamic_array<Vector3f> sums(m_Positions.size(), kMemTempAlloc);
    std::fill(sums.begin(), sums.end(), Vector3f(0.0f, 0.0f, 0.0f));
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        GetIndices(s, indices);
        // The order of the corners decides the side the normal points to: (0,0,0), (1,0,0),
        // (0,1,0) adds (0,0,1) to its three vertices, and swapping the last two adds (0,0,-1).
        // Sums run across sub-meshes, so a vertex shared by two of them gets one common normal.
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector3f& a = m_Positions[indices[i]];
            const Vector3f& b = m_Positions[indices[i + 1]];
            const Vector3f& c = m_Positions[indices[i + 2]];
            // The cross product's length is twice the area: larger triangles weigh more.
            const Vector3f face = Cross(b - a, c - a);
            for (size_t k = 0; k < 3; ++k)
                sums[indices[i + k]] = sums[indices[i + k]] + face;
        }
    }
    // The contents need no initial value, as the loop below writes each element.
    m_Normals.resize_uninitialized(m_Positions.size());
    for (size_t i = 0; i < sums.size(); ++i)
    {
        const float length = Magnitude(sums[i]);
        // The threshold avoids dividing by zero for vertices in no triangle, in triangles without
        // area, or whose face normals cancel out.
        m_Normals[i] = length > 1e-20f ? sums[i] / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

// Takes the arrays over together, so channel lengths and index ranges stay consistent with each
// other. m_KeepVertices and m_KeepIndices are not copied.
void Mesh::CopyGeometryFrom(const Mesh& other)
{
    m_Positions = other.m_Positions;
    m_Normals = other.m_Normals;
    m_Tangents = other.m_Tangents;
    m_Colors = other.m_Colors;
    m_UV = other.m_UV;
    m_IndexBuffer = other.m_IndexBuffer;
    m_SubMeshes = other.m_SubMeshes;
    m_LocalAABB = other.m_LocalAABB;
    m_IsReadable = other.m_IsReadable;
}

// Serves both directions: the byte position is computed before the transfer and turned back into
// an index after it. A firstIndex of 6 is stored as 24, and 24 is read back as 6.
template <class TransferFunction>
void Mesh::SubMesh::Transfer(TransferFunction& transfer)
{
    // Indices are stored as 32-bit values: the first byte is four per index.
    uint32_t firstByte = firstIndex * 4u;
    int32_t topology = 0;
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(baseVertex, "baseVertex");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    firstIndex = firstByte / 4u;
}

template <class TransferFunction>
void Mesh::TransferGeometry(TransferFunction& transfer)
{
    // 32-bit indices, as raw bytes.
    int32_t indexFormat = 1;
    transfer.Transfer(indexFormat, "m_IndexFormat", kMetaHideInEditor);
    dynamic_array<uint8_t> indexBytes(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        // Filled only when not reading; a reading transfer fills the array itself, and
        // ReadGeometry then interprets the bytes.
        indexBytes.resize_uninitialized(m_IndexBuffer.size() * 4);
        if (!m_IndexBuffer.empty())
            std::memcpy(indexBytes.data(), m_IndexBuffer.data(), indexBytes.size());
    }
    transfer.Transfer(indexBytes, "m_IndexBuffer", kMetaHideInEditor);
    transfer.Align();

    // The vertex channels packed into stream 0, vertex by vertex, as floats.
    dynamic_array<float> values[kShaderChannelCount];
    uint32_t vertexCount = static_cast<uint32_t>(m_Positions.size());
    dynamic_array<StoredChannelInfo> layout(kShaderChannelCount, kMemTempAlloc);
    uint32_t stride = 0;
    if constexpr (!TransferFunction::IsReading())
    {
        // Collects the values and assigns offsets in channel order. A mesh with just positions and
        // texture coordinates gets offsets 0 and 12 and a stride of 20.
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            const int dimension = KeptDimension(channel);
            if (dimension == 0 || !GetChannel(channel, dimension, values[channel]))
            {
                // The absent channel keeps its slot with dimension 0, because readers find a
                // channel by its position in the list.
                layout[channel] = StoredChannelInfo();
                continue;
            }
            layout[channel] = StoredChannelInfo{0, static_cast<uint8_t>(stride), kVertexFormatFloat,
                                                static_cast<uint8_t>(dimension)};
            stride += 4u * static_cast<uint32_t>(dimension);
        }
    }
    // Groups the vertex fields into one nested stored record. The members are references, so a
    // reading transfer fills the locals of TransferGeometry that are handed to ReadGeometry
    // afterwards.
    struct StoredVertexBlock
    {
        uint32_t& vertexCount;
        dynamic_array<StoredChannelInfo>& layout;
        dynamic_array<uint8_t>& bytes;
        static const char* GetTypeString() { return "VertexData"; }
        void Transfer(TransferFunction& inner)
        {
            inner.Transfer(vertexCount, "m_VertexCount", kMetaHideInEditor);
            inner.Transfer(layout, "m_Channels", kMetaHideInEditor);
            int32_t size = static_cast<int32_t>(bytes.size());
            // The size goes before the bytes so that a reading transfer can make room for them; a
            // negative size counts as 0.
            inner.TransferTypelessSize(size, "m_DataSize", kMetaHideInEditor);
            if constexpr (TransferFunction::IsReading())
                bytes.resize_uninitialized(size > 0 ? static_cast<size_t>(size) : 0);
            inner.TransferTypelessBytes(static_cast<int32_t>(bytes.size()), bytes.data());
        }
    };
    dynamic_array<uint8_t> vertexBytes(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        vertexBytes.resize_initialized(static_cast<size_t>(stride) * vertexCount, uint8_t(0));
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            const StoredChannelInfo& info = layout[channel];
            // Copies one channel at a time into its place in each vertex. With stride 20, the
            // texture coordinates of vertex 2 go to byte 2 * 20 + 12 = 52 and come from float 4 of
            // their array.
            for (uint32_t v = 0; v < vertexCount && info.dimension != 0; ++v)
                std::memcpy(vertexBytes.data() + v * stride + info.offset, values[channel].data() + v * info.dimension,
                            4u * info.dimension);
        }
    }
    StoredVertexBlock block{vertexCount, layout, vertexBytes};
    transfer.Transfer(block, "m_VertexData", kMetaHideInEditor);
    transfer.Align();

    if constexpr (TransferFunction::IsReading())
    {
        ReadGeometry(indexBytes, vertexCount, layout.data(), layout.size(), vertexBytes);
    }
}

// The layout arrives as an untyped pointer because its record type is local to this source file
// and the header cannot name it; it must point to layoutCount StoredChannelInfo records.
void Mesh::ReadGeometry(const dynamic_array<uint8_t>& indexBytes, uint32_t vertexCount,
                        const void* layoutData, size_t layoutCount, const dynamic_array<uint8_t>& vertexBytes)
{
    const StoredChannelInfo* layout = static_cast<const StoredChannelInfo*>(layoutData);
    Clear(false);
    // Stream 0's stride is the sum of its channels' sizes; anything else is not ours to read.
    uint32_t stride = 0;
    // In code terms the stride is the furthest end of a channel in stream 0, which equals the sum
    // when they are packed: float channels of 3, 3 and 2 at offsets 0, 12 and 24 give 32. Channels
    // that are skipped later count too, or the vertices after the first would be read from the
    // wrong place.
    for (size_t channel = 0; channel < layoutCount && channel < kShaderChannelCount; ++channel)
    {
        const StoredChannelInfo& info = layout[channel];
        const uint32_t component = info.format == kVertexFormatUNorm8 ? 1u : 4u;
        if (info.dimension != 0 && info.stream == 0)
            stride = std::max(stride, info.offset + component * (info.dimension & 0xf));
    }
    // Multiplied in 64 bits so that a large stored count cannot wrap. On failure the mesh stays
    // without vertices and sub-meshes, as the old ones are already cleared.
    if (static_cast<uint64_t>(stride) * vertexCount > vertexBytes.size())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh '%s' has vertex data smaller than its layout (%u vertices of %u "
                                                "bytes in %u bytes); the vertices are dropped",
                               GetName(), vertexCount, stride, static_cast<unsigned>(vertexBytes.size()));
        return;
    }
    dynamic_array<float> values(kMemTempAlloc);
    // Positions first: they set the vertex count the other channels are checked against.
    for (size_t channel = 0; channel < layoutCount && channel < kShaderChannelCount; ++channel)
    {
        const StoredChannelInfo& info = layout[channel];
        const int dimension = info.dimension & 0xf;
        if (dimension == 0)
            continue;
        const int kept = KeptDimension(static_cast<int>(channel));
        // Two forms are accepted: floats in the kept dimension, and colours as four bytes. Other
        // channels are skipped with a warning and the rest of the mesh is still read.
        const bool floats = info.format == kVertexFormatFloat && dimension == kept;
        const bool bytes = channel == kShaderChannelColor && info.format == kVertexFormatUNorm8 && dimension == 4;
        if (info.stream != 0 || kept == 0 || !(floats || bytes))
        {
            TEVRA_LOG_WARNING("Mesh '%s': the %s channel's stored layout is not read (stream %d, format %d, dimension %d)",
                              GetName(), GetShaderChannelName(static_cast<int>(channel)), info.stream, info.format,
                              dimension);
            continue;
        }
        values.resize_uninitialized(static_cast<size_t>(vertexCount) * static_cast<size_t>(kept));
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const uint8_t* source = vertexBytes.data() + static_cast<size_t>(v) * stride + info.offset;
            for (int k = 0; k < kept; ++k)
            {
                float value;
                // Bytes map to 0 to 1, so 128 becomes about 0.502. Floats go through memcpy
                // because their place in the byte block need not be aligned.
                if (bytes)
                    value = source[k] / 255.0f;
                else
                    std::memcpy(&value, source + 4 * k, sizeof(value));
                values[static_cast<size_t>(v) * static_cast<size_t>(kept) + static_cast<size_t>(k)] = value;
            }
        }
        // If the positions were skipped, the vertex count is 0 and SetChannel refuses the
        // remaining channels.
        SetChannel(static_cast<int>(channel), values.data(), kept, static_cast<int>(vertexCount));
    }
    // Indices last, checked against the vertices like any others.
    const size_t indexCount = indexBytes.size() / 4;
    dynamic_array<uint32_t> indices(indexCount, kMemTempAlloc);
    if (indexCount > 0)
        std::memcpy(indices.data(), indexBytes.data(), indexCount * 4);
    dynamic_array<SubMesh> stored(m_StoredSubMeshes);
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
    for (size_t s = 0; s < stored.size(); ++s)
    {
        const SubMesh& range = stored[s];
        // The range is tested in 64 bits before the pointer into the indices is formed. Since s
        // equals the number of sub-meshes rebuilt so far, each call appends one, which is why the
        // loop has to stop at the first failure. The stored vertex range and sub-mesh bounds are
        // not used; SetIndices works them out again.
        if (static_cast<uint64_t>(range.firstIndex) + range.indexCount > indexCount ||
            !SetIndices(static_cast<int>(s), indices.data() + range.firstIndex, static_cast<int>(range.indexCount), false,
                        static_cast<int>(range.baseVertex)))
        {
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh '%s': sub-mesh %d does not fit its index buffer; it and "
                                                    "the sub-meshes after it are dropped",
                                   GetName(), static_cast<int>(s));
            break;
        }
    }
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        // Transferred through a copy because ReadGeometry clears m_SubMeshes before it rebuilds
        // them. The records must come ahead of the geometry, which needs them while reading.
        m_StoredSubMeshes = m_SubMeshes;
        transfer.Transfer(m_StoredSubMeshes, "m_SubMeshes", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaHideInEditor);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaHideInEditor);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaHideInEditor);
        transfer.Align();
        // Held in a local because reading the geometry resets m_LocalAABB; the transferred bounds
        // are put back once the rebuild is over.
        AABB bounds = m_LocalAABB;
        TransferGeometry(transfer);
        transfer.Transfer(bounds, "m_LocalAABB", kMetaHideInEditor);
        if constexpr (TransferFunction::IsReading())
            m_LocalAABB = bounds;
        m_StoredSubMeshes.clear();
    }
}

IMPLEMENT_OBJECT_CLASS(Mesh, 43, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Mesh)
