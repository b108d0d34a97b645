// The mesh's stored form: its sub-meshes, readability, index format and bytes, vertex data and
// bounds. Reading checks the stored records against the bytes that are really there: sub-meshes
// that do not lie back to back inside the index buffer are dropped with an error, and the index
// values themselves are checked once against the vertices when the mesh is uploaded.
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <>
struct SerializeTraits<SubMesh>
{
    static constexpr size_t kMinStoredSize = 48;
    static const char* GetTypeString() { return "SubMesh"; }

    template <class TransferFunction>
    static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        transfer.Transfer(data.topology, "topology");
        transfer.Transfer(data.baseVertex, "baseVertex");
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.localAABB, "localAABB");
    }
};

namespace
{
// Keeps the stored sub-meshes up to the first one that does not follow its predecessor inside
// the index buffer or names no topology; false when one was dropped.
bool KeepFittingSubMeshes(SharedMeshData& shared)
{
    const uint64_t size = shared.GetIndexSize();
    uint64_t next = 0;
    for (size_t s = 0; s < shared.m_SubMeshes.size(); ++s)
    {
        SubMesh& subMesh = shared.m_SubMeshes[s];
        const uint64_t end = static_cast<uint64_t>(subMesh.firstByte) + size * subMesh.indexCount;
        if (subMesh.firstByte != next || end > shared.m_IndexBuffer.size() || subMesh.topology < kMeshTopologyTriangles ||
            subMesh.topology > kMeshTopologyPoints)
        {
            shared.m_SubMeshes.resize_uninitialized(s);
            return false;
        }
        subMesh.triangulatedFirstByte = 0;
        subMesh.triangulatedIndexCount = 0;
        next = end;
    }
    return true;
}
} // namespace

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        if constexpr (TransferFunction::IsReading())
            UnshareMeshData();
        SharedMeshData& shared = *m_SharedMeshData;
        transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaHideInEditor);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaHideInEditor);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(shared.m_IndexFormat, "m_IndexFormat", kMetaHideInEditor);
        transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(shared.m_VertexData, "m_VertexData", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaHideInEditor);
        if constexpr (TransferFunction::IsReading())
        {
            if (shared.m_IndexFormat != kIndexFormatUInt16 && shared.m_IndexFormat != kIndexFormatUInt32)
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh '%s' has an unknown index format %d; its indices are "
                                                        "dropped",
                                       GetName(), shared.m_IndexFormat);
                shared.m_IndexFormat = kIndexFormatUInt16;
                shared.m_IndexBuffer.clear();
                shared.m_SubMeshes.clear();
            }
            if (!KeepFittingSubMeshes(shared))
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Mesh '%s': sub-mesh %d does not fit its index buffer; it and "
                                                        "the sub-meshes after it are dropped",
                                       GetName(), static_cast<int>(shared.m_SubMeshes.size()));
            m_IndicesNeedRangeCheck = !shared.m_IndexBuffer.empty();
            m_DirtyFlags = kDirtyVertexData | kDirtyIndexData;
            ClearSkinCache();
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
