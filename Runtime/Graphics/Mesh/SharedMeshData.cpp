#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Allocator/MemoryMacros.h"

SharedMeshData::SharedMeshData(MemLabelId label)
    : m_Label(label), m_VertexData(label), m_IndexBuffer(label), m_SubMeshes(label), m_BindPose(label),
      m_BoneWeights1(label), m_BoneWeights2(label), m_BoneWeights4(label), m_VariableBoneCountWeights(label)
{
}

SharedMeshData::SharedMeshData(const SharedMeshData& other, MemLabelId label)
    : m_Label(label), m_VertexData(other.m_VertexData, label), m_IndexBuffer(other.m_IndexBuffer, label),
      m_SubMeshes(other.m_SubMeshes, label), m_BindPose(other.m_BindPose, label),
      m_BoneWeights1(other.m_BoneWeights1, label), m_BoneWeights2(other.m_BoneWeights2, label),
      m_BoneWeights4(other.m_BoneWeights4, label),
      m_VariableBoneCountWeights(other.m_VariableBoneCountWeights, label), m_IndexFormat(other.m_IndexFormat)
{
}

SharedMeshData* SharedMeshData::Create(MemLabelId label)
{
    return TEVRA_NEW(SharedMeshData, label)(label);
}

SharedMeshData* SharedMeshData::CreateCopy(const SharedMeshData& other, MemLabelId label)
{
    return TEVRA_NEW(SharedMeshData, label)(other, label);
}

void SharedMeshData::Release() const
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SharedMeshData* self = const_cast<SharedMeshData*>(this);
        const MemLabelId label = m_Label;
        TEVRA_DELETE(self, label);
    }
}

uint32_t SharedMeshData::GetSubMeshIndexBytes(const SubMesh& subMesh) const
{
    const uint64_t size = m_IndexBuffer.size();
    if (subMesh.firstByte >= size)
        return 0;
    const uint64_t wanted = static_cast<uint64_t>(subMesh.indexCount) * GetIndexSize();
    return static_cast<uint32_t>(wanted < size - subMesh.firstByte ? wanted : size - subMesh.firstByte);
}
