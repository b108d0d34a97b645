/*
 * Creates, copies and frees reference-counted mesh records and hands out their skin weights in
 * fixed forms. GetBoneWeights tries the cache of the asked form first, then the variable
 * bone-count weights, then the vertex data, returned in place if its layout already fits. Failing
 * that, it converts to four-bone records and cuts those down to two bones or one. Converted arrays
 * belong to the record, so a returned pointer must not outlive the caller's reference.
 */
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

SharedMeshData::SharedMeshData(MemLabelId label)
    : m_Label(label), m_VertexData(label), m_IndexBuffer(label), m_SubMeshes(label), m_BindPose(label),
      m_BoneWeights1(label), m_BoneWeights2(label), m_BoneWeights4(label), m_VariableBoneCountWeights(label)
{
}

// The caches are copied along with the weights, but the reference count starts at 1 again and the
// record keeps the new label, not the source's.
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
    // fetch_sub returns the count before the subtraction, so 1 means the last reference. The
    // acquire-release order makes the other holders' earlier accesses happen before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SharedMeshData* self = const_cast<SharedMeshData*>(this);
        // Read out first, because the label is a member of the record being destroyed.
        const MemLabelId label = m_Label;
        TEVRA_DELETE(self, label);
    }
}

uint32_t SharedMeshData::GetSubMeshIndexBytes(const SubMesh& subMesh) const
{
    const uint64_t size = m_IndexBuffer.size();
    if (subMesh.firstByte >= size)
        return 0;
    // The early return keeps size - firstByte from wrapping, and the 64-bit product keeps a large
    // count from overflowing. With 100 bytes, firstByte 90 and twelve 16-bit indices, 24 bytes are
    // wanted and 10 are returned.
    const uint64_t wanted = static_cast<uint64_t>(subMesh.indexCount) * GetIndexSize();
    return static_cast<uint32_t>(wanted < size - subMesh.firstByte ? wanted : size - subMesh.firstByte);
}

bool SharedMeshData::HasBoneWeights() const
{
    return m_VertexData.HasChannel(kShaderChannelBlendIndices) || !m_VariableBoneCountWeights.empty();
}

namespace
{
// The stream of the blend-index channel when it starts with the two skin channels as
// (float x d, uint32 x d) and holds nothing else; null otherwise.
const uint8_t* InterleavedSkinStream(const VertexData& data, int dimension)
{
    const ChannelInfo& indices = data.GetChannel(kShaderChannelBlendIndices);
    const ChannelInfo& weights = data.GetChannel(kShaderChannelBlendWeights);
    const StreamInfo& stream = data.GetStream(indices.stream);
    // The indices must follow the d floats directly: at byte 8 for two bones, 16 for four. That is
    // the layout of BoneWeights2 and BoneWeights4, so the stream can be read as an array of them.
    if (stream.channelMask != kShaderChannelsSkin || weights.stream != indices.stream || weights.offset != 0 ||
        weights.format != kVertexFormatFloat || weights.GetDimension() != dimension ||
        indices.format != kVertexFormatUInt32 || indices.GetDimension() != dimension ||
        indices.offset != 4 * dimension)
        return nullptr;
    return data.GetDataPtr() + stream.offset;
}
} // namespace

void ConvertSkinChannelsToBoneWeights4(const VertexData& vertexData, BoneWeights4* out)
{
    ChannelFormat formats[kShaderChannelCount];
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    VertexData skin(kMemTempAlloc);
    VertexData::ConvertFrom(skin, kMemTempAlloc, vertexData, kShaderChannelsSkin, VertexChannelOrder::Default(),
                            formats);
    const size_t n = vertexData.GetVertexCount();
    // The raw copy needs converted vertices of exactly 32 bytes; otherwise the output is zeroed.
    if (skin.GetDataPtr() != nullptr && skin.GetVertexSize() == sizeof(BoneWeights4))
        std::memcpy(out, skin.GetDataPtr(), n * sizeof(BoneWeights4));
    else
        std::memset(out, 0, n * sizeof(BoneWeights4));
    if (!vertexData.HasChannel(kShaderChannelBlendWeights))
        for (size_t v = 0; v < n; ++v)
            out[v].weight[0] = 1.0f;
}

const void* SharedMeshData::GetBoneWeights(int bonesPerVertex, size_t& outByteSize)
{
    outByteSize = 0;
    const uint32_t n = m_VertexData.GetVertexCount();
    // Skin channels are not converted to the variable form, so a mesh with nothing else gets null
    // here.
    if (bonesPerVertex == 255)
    {
        if (m_VariableBoneCountWeights.empty())
            return nullptr;
        outByteSize = m_VariableBoneCountWeights.size() * sizeof(uint32_t);
        return m_VariableBoneCountWeights.m_Data.data();
    }
    if (!HasBoneWeights())
        return nullptr;
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
    {
        TEVRA_LOG_ERROR("Unknown bonesPerVertex in GetBoneWeights()");
        return nullptr;
    }
    // Set ahead of the returns below, so the failing ones reset it to 0. 100 vertices give 400,
    // 1600 or 3200 bytes for one, two or four bones.
    outByteSize = static_cast<size_t>(n) * (bonesPerVertex == 4 ? 32 : bonesPerVertex == 2 ? 16 : 4);
    // A filled cache is returned without comparing its length with n, so the caches must be
    // emptied when the weights or vertices change.
    if (bonesPerVertex == 1 && !m_BoneWeights1.empty())
        return m_BoneWeights1.data();
    if (bonesPerVertex == 2 && !m_BoneWeights2.empty())
        return m_BoneWeights2.data();
    if (bonesPerVertex == 4 && !m_BoneWeights4.empty())
        return m_BoneWeights4.data();

    // Variable weights win over the skin channels when a record has both.
    if (!m_VariableBoneCountWeights.empty())
    {
        // Weights whose offsets do not describe this many vertices are not used.
        if (!m_VariableBoneCountWeights.IsValid(n))
        {
            TEVRA_LOG_ERROR("Variable bone-count weights do not match the mesh's %u vertices", n);
            outByteSize = 0;
            return nullptr;
        }
        switch (bonesPerVertex)
        {
            case 1:
                m_BoneWeights1.resize_uninitialized(n);
                m_VariableBoneCountWeights.GetFirstBoneIndices(m_BoneWeights1.data(), n);
                return m_BoneWeights1.data();
            case 2:
                m_BoneWeights2.resize_uninitialized(n);
                m_VariableBoneCountWeights.GetBoneWeights2(m_BoneWeights2.data(), n);
                return m_BoneWeights2.data();
            default:
                m_BoneWeights4.resize_uninitialized(n);
                m_VariableBoneCountWeights.GetBoneWeights4(m_BoneWeights4.data(), n);
                return m_BoneWeights4.data();
        }
    }

    if (m_VertexData.GetDataPtr() == nullptr)
    {
        outByteSize = 0;
        return nullptr;
    }
    const ChannelInfo& indices = m_VertexData.GetChannel(kShaderChannelBlendIndices);
    const StreamInfo& indexStream = m_VertexData.GetStream(indices.stream);
    // A stream of nothing but one 32-bit index per vertex already is the one-bone array.
    if (bonesPerVertex == 1 && indexStream.channelMask == ChannelBit(kShaderChannelBlendIndices) &&
        indices.format == kVertexFormatUInt32 && indices.GetDimension() == 1 && indices.offset == 0)
        return m_VertexData.GetDataPtr() + indexStream.offset;
    if (bonesPerVertex == 2)
        if (const uint8_t* inPlace = InterleavedSkinStream(m_VertexData, 2))
            return inPlace;
    const BoneWeights4* source = reinterpret_cast<const BoneWeights4*>(InterleavedSkinStream(m_VertexData, 4));
    if (source == nullptr)
    {
        // Fills the four-bone cache even for a request of one or two bones, so a later request for
        // four finds it.
        m_BoneWeights4.resize_uninitialized(n);
        ConvertSkinChannelsToBoneWeights4(m_VertexData, m_BoneWeights4.data());
        source = m_BoneWeights4.data();
    }
    if (bonesPerVertex == 4)
        return source;
    if (bonesPerVertex == 1)
    {
        // Takes the first bone as stored, without comparing weights.
        m_BoneWeights1.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
            m_BoneWeights1[v] = source[v].boneIndex[0];
        return m_BoneWeights1.data();
    }
    m_BoneWeights2.resize_uninitialized(n);
    for (uint32_t v = 0; v < n; ++v)
    {
        // The two kept weights are scaled back to a sum of 1: 0.5 and 0.25 become 0.667 and 0.333.
        // A zero sum gives zero weights instead of a division by zero.
        const float sum = source[v].weight[0] + source[v].weight[1];
        const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
        for (int k = 0; k < 2; ++k)
        {
            m_BoneWeights2[v].weight[k] = source[v].weight[k] * scale;
            m_BoneWeights2[v].boneIndex[k] = source[v].boneIndex[k];
        }
    }
    return m_BoneWeights2.data();
}
