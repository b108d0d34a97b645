// The mesh's stored form, version 10. Every visitor walks the same field list; a mesh with a
// compression level stores its vertices and indices in the packed record instead of the plain
// fields, unless the transfer asks for the plain form. Reading checks the stored records against
// the bytes that are really there: vertex bytes that do not fill their layout, sub-meshes past
// the index buffer, an unknown index format, skin-weight offsets outside their array and blend
// shapes naming vertices that do not exist refuse the geometry with an error and leave an empty
// mesh (the rest of the stored fields are still read). The checked reader also takes the older
// versions: skin weights stored per vertex beside the index buffer (version 8 and older) and
// per-channel vertex arrays in place of the vertex data (version 5 and older).
//
// In type trees every Vector3f node carries the meta flag 0x200000.
#include <algorithm>
#include <type_traits>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRecordTransfer.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// The option bit that makes a transfer use the plain form even for a compressed mesh.
constexpr uint32_t kTransferMeshUncompressed = 0x4000;

// The vertex arrays of version 5 and older.
struct StoredChannelArrays
{
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    dynamic_array<Vector2f> uv1{kMemTempAlloc};
    dynamic_array<Vector4f> tangents{kMemTempAlloc};
    dynamic_array<Vector3f> normals{kMemTempAlloc};
    dynamic_array<StoredColor32> colors{kMemTempAlloc};
};
} // namespace

template <>
struct SerializeTraits<BlendShapeVertex>
{
    static constexpr size_t kMinStoredSize = 40;
    static const char* GetTypeString() { return "BlendShapeVertex"; }

    template <class TransferFunction>
    static void Transfer(BlendShapeVertex& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertex, "vertex", kMetaVectorNode);
        transfer.Transfer(data.normal, "normal", kMetaVectorNode);
        transfer.Transfer(data.tangent, "tangent", kMetaVectorNode);
        transfer.Transfer(data.index, "index");
    }
};

template <>
struct SerializeTraits<MeshBlendShape>
{
    static constexpr size_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "MeshBlendShape"; }

    template <class TransferFunction>
    static void Transfer(MeshBlendShape& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.hasNormals, "hasNormals");
        transfer.Transfer(data.hasTangents, "hasTangents");
        transfer.Align();
    }
};

template <>
struct SerializeTraits<MeshBlendShapeChannel>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }

    template <class TransferFunction>
    static void Transfer(MeshBlendShapeChannel& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.name, "name");
        transfer.Transfer(data.nameHash, "nameHash");
        transfer.Transfer(data.frameIndex, "frameIndex");
        transfer.Transfer(data.frameCount, "frameCount");
    }
};

template <>
struct SerializeTraits<BlendShapeData>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "BlendShapeData"; }

    template <class TransferFunction>
    static void Transfer(BlendShapeData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertices, "vertices");
        transfer.Align();
        transfer.Transfer(data.shapes, "shapes");
        transfer.Align();
        transfer.Transfer(data.channels, "channels");
        transfer.Align();
        transfer.Transfer(data.fullWeights, "fullWeights");
        transfer.Align();
    }
};

template <>
struct SerializeTraits<MinMaxAABB>
{
    static constexpr size_t kMinStoredSize = 24;
    static const char* GetTypeString() { return "MinMaxAABB"; }

    template <class TransferFunction>
    static void Transfer(MinMaxAABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.min, "m_Min", kMetaVectorNode);
        transfer.Transfer(data.max, "m_Max", kMetaVectorNode);
    }
};

namespace
{
// The older per-channel arrays become the mesh's vertex data: the layout of the arrays present
// over the positions' count, and as many elements of each array as both hold.
void ApplyStoredChannelArrays(Mesh& mesh, const StoredChannelArrays& stored)
{
    const uint32_t count = static_cast<uint32_t>(stored.vertices.size());
    ShaderChannelMask mask = 0;
    mask |= count > 0 ? ChannelBit(kShaderChannelVertex) : 0;
    mask |= !stored.normals.empty() ? ChannelBit(kShaderChannelNormal) : 0;
    mask |= !stored.tangents.empty() ? ChannelBit(kShaderChannelTangent) : 0;
    mask |= !stored.colors.empty() ? ChannelBit(kShaderChannelColor) : 0;
    mask |= !stored.uv.empty() ? ChannelBit(kShaderChannelTexCoord0) : 0;
    mask |= !stored.uv1.empty() ? ChannelBit(kShaderChannelTexCoord0 + 1) : 0;
    if (mesh.GetVertexCount() != count || mesh.GetAvailableChannels() != mask)
        mesh.ResizeVertices(count, mask);
    const VertexData& data = mesh.GetVertexData();
    const auto copy = [count](auto begin, const auto& values)
    {
        if (begin.IsNull())
            return;
        const size_t n = std::min<size_t>(count, values.size());
        for (size_t i = 0; i < n; ++i, ++begin)
            *begin = values[i];
    };
    copy(mesh.GetPositionBegin(), stored.vertices);
    copy(mesh.GetNormalBegin(), stored.normals);
    copy(mesh.GetTangentBegin(), stored.tangents);
    if (StrideIterator<ColorRGBA32> color = mesh.GetColorBegin(); !color.IsNull())
    {
        const size_t n = std::min<size_t>(count, stored.colors.size());
        for (size_t i = 0; i < n; ++i, ++color)
        {
            const uint32_t rgba = stored.colors[i].rgba;
            *color = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
        }
    }
    // Texture coordinates only into channels stored as floats of two or more components.
    for (int set = 0; set < 2; ++set)
    {
        const int channel = kShaderChannelTexCoord0 + set;
        if (!data.HasChannel(channel) || data.GetChannel(channel).format != kVertexFormatFloat ||
            data.GetChannel(channel).GetDimension() < 2)
            continue;
        copy(data.MakeBegin<Vector2f>(channel), set == 0 ? stored.uv : stored.uv1);
    }
}

// Skin weights stored per vertex (version 8 and older): copied as they are when there is one
// record per vertex.
void ApplyStoredSkin(Mesh& mesh, const dynamic_array<BoneWeights4>& skin)
{
    if (skin.empty())
        return;
    if (skin.size() != mesh.GetVertexCount())
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Serialized bone weights have unexpected size");
        return;
    }
    mesh.SetBoneWeightsRaw(skin.data(), static_cast<uint32_t>(skin.size()));
}

// Whether every stored sub-mesh lies inside the index buffer and names a topology.
bool SubMeshesFitIndexBuffer(const SharedMeshData& shared)
{
    const uint64_t size = shared.GetIndexSize();
    for (const SubMesh& subMesh : shared.m_SubMeshes)
    {
        const uint64_t end = static_cast<uint64_t>(subMesh.firstByte) + size * subMesh.indexCount;
        if (end > shared.m_IndexBuffer.size() || subMesh.firstByte % size != 0 ||
            subMesh.topology < kMeshTopologyTriangles || subMesh.topology > kMeshTopologyPoints)
            return false;
    }
    return true;
}
} // namespace

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{10}); })
        transfer.SetVersion(10);
    if constexpr (TransferFunction::IsRemapping())
    {
        // A mesh holds no object references.
        return;
    }
    else
    {
        constexpr bool kReading = TransferFunction::IsReading();
        // Only the checked reader meets data of older versions.
        bool storedSkin = false, storedChannels = false;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            storedSkin = transfer.IsVersionSmallerOrEqual(8);
            storedChannels = transfer.IsVersionSmallerOrEqual(5);
        }
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        StoredChannelArrays channelArrays;
        SharedMeshData& shared = GetWritableSharedMeshData();
        if constexpr (kReading)
            ClearSkinCache();
        else if constexpr (TransferFunction::IsWriting())
            UpdateBonesAABB();
        transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_Shapes, "m_Shapes", kMetaHideInEditor);
        transfer.Transfer(shared.m_BindPose, "m_BindPose", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaHideInEditor);
        transfer.Transfer(m_BonesAABB, "m_BonesAABB", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(shared.m_VariableBoneCountWeights, "m_VariableBoneCountWeights", kMetaHideInEditor);

        // Levels without bit sizes are written in the plain form, and say so in the file.
        uint8_t compression = m_MeshCompression;
        if constexpr (TransferFunction::IsWriting())
        {
            if (compression > kMaxMeshCompression)
            {
                TEVRA_LOG_WARNING("Mesh '%s' has compression level %d, which does not exist; it is written "
                                  "uncompressed",
                                  GetName(), compression);
                compression = 0;
            }
            // A mesh whose vertex bytes are not in memory (streamed, or dropped after upload) has
            // nothing to pack; the plain form keeps its layout and stream reference.
            if (compression != 0 && GetVertexCount() > 0 && !HasVertexData())
            {
                TEVRA_LOG_WARNING("Mesh '%s' holds no vertex bytes to compress; it is written uncompressed",
                                  GetName());
                compression = 0;
            }
        }
        transfer.Transfer(compression, "m_MeshCompression", kMetaHideInEditor);
        if constexpr (kReading)
            m_MeshCompression = compression;
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaHideInEditor);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaHideInEditor);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(shared.m_IndexFormat, "m_IndexFormat", kMetaHideInEditor);

        const bool compressed = compression != 0 && (transfer.GetFlags() & kTransferMeshUncompressed) == 0;
        CompressedMesh packed;
        if (compressed)
        {
            dynamic_array<uint8_t> noIndices(kMemTempAlloc);
            VertexData noVertices(kMemTempAlloc);
            transfer.Transfer(noIndices, "m_IndexBuffer", kMetaHideInEditor);
            transfer.Align();
            if (storedSkin)
                transfer.Transfer(skin, "m_Skin", kMetaHideInEditor);
            transfer.Transfer(noVertices, "m_VertexData", kMetaHideInEditor);
            transfer.Align();
            if constexpr (TransferFunction::IsWriting())
                CompressedMesh::Compress(packed, *this, kMeshCompressionBits[compression]);
            transfer.Transfer(packed, "m_CompressedMesh", kMetaHideInEditor);
        }
        else
        {
            transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer", kMetaHideInEditor);
            transfer.Align();
            if (storedSkin)
                transfer.Transfer(skin, "m_Skin", kMetaHideInEditor);
            if (storedChannels)
            {
                transfer.Transfer(channelArrays.vertices, "m_Vertices", kMetaHideInEditor);
                transfer.Transfer(channelArrays.uv, "m_UV", kMetaHideInEditor);
                transfer.Transfer(channelArrays.uv1, "m_UV1", kMetaHideInEditor);
                transfer.Transfer(channelArrays.tangents, "m_Tangents", kMetaHideInEditor);
                transfer.Transfer(channelArrays.normals, "m_Normals", kMetaHideInEditor);
                transfer.Transfer(channelArrays.colors, "m_Colors", kMetaHideInEditor);
            }
            else
                transfer.Transfer(shared.m_VertexData, "m_VertexData", kMetaHideInEditor);
            transfer.Align();
            transfer.Transfer(packed, "m_CompressedMesh", kMetaHideInEditor);
        }
        StoredMeshBounds localBounds{m_LocalAABB};
        transfer.Transfer(localBounds, "m_LocalAABB", kMetaHideInEditor);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaHideInEditor);
        // Cooked collision data becomes the mesh's kit meshes on loading; the player cooks
        // nothing, so it writes the fields empty.
        dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
        transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", kMetaHideInEditor);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            m_CollisionMesh.Release();
            m_CollisionMesh.CreateFromCookedData(bakedConvex.data(), static_cast<uint32_t>(bakedConvex.size()),
                                                 bakedTriangles.data(), static_cast<uint32_t>(bakedTriangles.size()));
        }
        transfer.Transfer(m_MeshMetrics[0], "m_MeshMetrics[0]");
        transfer.Transfer(m_MeshMetrics[1], "m_MeshMetrics[1]");
        transfer.Align();
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");

        if constexpr (kReading)
        {
            // The checked reader maps the index formats older packed data may carry (2 and
            // above) to 16-bit indices.
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
                if (compressed && shared.m_IndexFormat >= 2)
                    shared.m_IndexFormat = kIndexFormatUInt16;
            if constexpr (requires { transfer.ConvertEndianess(); })
            {
                // The per-channel arrays were read value by value, already swapped.
                if (transfer.ConvertEndianess() && !compressed)
                {
                    SwapIndicesEndianess();
                    if (!storedChannels)
                        shared.m_VertexData.SwapEndianess();
                }
            }
            if (!compressed)
            {
                if (storedChannels)
                    ApplyStoredChannelArrays(*this, channelArrays);
                if (storedSkin)
                    ApplyStoredSkin(*this, skin);
            }
            FinishReading(compressed, packed);
        }
    }
}

void Mesh::RefuseStoredGeometry(const char* reason)
{
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh '%s' cannot be read: %s; it is left empty", GetName(), reason);
    SharedMeshData& shared = GetWritableSharedMeshData();
    shared.m_VertexData.Deallocate();
    shared.m_VertexData = VertexData(shared.m_VertexData.GetLabel());
    shared.m_IndexBuffer.clear_dealloc();
    shared.m_SubMeshes.clear_dealloc();
    shared.m_BindPose.clear_dealloc();
    shared.m_VariableBoneCountWeights.clear_dealloc();
    shared.m_IndexFormat = kIndexFormatUInt16;
    m_Shapes.clear();
    m_BonesAABB.clear();
    m_BoneNameHashes.clear_dealloc();
    m_StreamData = StreamingInfo();
    m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void Mesh::FinishReading(bool compressed, const CompressedMesh& packed)
{
    SharedMeshData& shared = GetWritableSharedMeshData();
    m_IndicesNeedRangeCheck = false;
    m_DirtyFlags = kDirtyVertexData | kDirtyIndexData;
    // The stored bone bounds belong to the stored geometry: kept through the skin-cache resets
    // below unless the geometry is refused.
    dynamic_array<MinMaxAABB> bonesAABB(GetMemoryLabel());
    bonesAABB.swap(m_BonesAABB);
    ClearSkinCache();
    if (shared.m_IndexFormat != kIndexFormatUInt16 && shared.m_IndexFormat != kIndexFormatUInt32)
    {
        char reason[64];
        snprintf(reason, sizeof(reason), "unknown index format %d", static_cast<int>(shared.m_IndexFormat));
        RefuseStoredGeometry(reason);
        return;
    }
    if (compressed)
    {
        // A record that does not hold together leaves the mesh as the plain fields had it: empty.
        if (!CompressedMesh::Decompress(packed, *this))
        {
            RefuseStoredGeometry("its compressed record is inconsistent");
            return;
        }
    }
    else if (shared.m_VertexData.WasStoredFormRefused() ||
             (shared.m_VertexData.WasStoredWithoutBytes() && m_StreamData.path.empty()))
    {
        RefuseStoredGeometry("its vertex bytes do not match their layout");
        return;
    }
    if (!SubMeshesFitIndexBuffer(shared))
    {
        RefuseStoredGeometry("a sub-mesh reaches past the index buffer");
        return;
    }
    const uint32_t vertexCount = GetVertexCount();
    if (!shared.m_VariableBoneCountWeights.empty() && !shared.m_VariableBoneCountWeights.IsValid(vertexCount))
    {
        RefuseStoredGeometry("its bone-weight offsets lie outside their array");
        return;
    }
    if (!m_Shapes.IsValid(vertexCount))
    {
        RefuseStoredGeometry("its blend shapes name vertices or frames that do not exist");
        return;
    }
    for (SubMesh& subMesh : shared.m_SubMeshes)
        subMesh.triangulatedFirstByte = 0, subMesh.triangulatedIndexCount = 0;
    m_IndicesNeedRangeCheck = !shared.m_IndexBuffer.empty();
    m_BonesAABB.swap(bonesAABB);
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
