/*
 * Reads and reshapes a packed array in which per-vertex offsets are followed by the bone entries
 * they point at. Offsets count from the start of the array, so they include the offset table
 * itself and shift whenever the vertex count changes. Resize checks the array with IsValid before
 * using it; the other methods index by the offsets directly and need an array that already passed
 * for the same vertex count.
 */
#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"
#include <algorithm>
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace
{
// Takes entries in stored order, not by weight, and rescales over the kept ones only: weights
// 30000, 20000 and 10000 cut to two bones sum to 50000 and give 0.6 and 0.4.
template <int kBones, class Record>
void TakeFirstBones(const dynamic_array<uint32_t>& data, Record* out, uint32_t vertexCount)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        Record& record = out[v];
        for (int k = 0; k < kBones; ++k)
        {
            record.weight[k] = 0.0f;
            record.boneIndex[k] = 0;
        }
        const uint32_t first = data[v];
        // The unsigned subtraction relies on offsets that do not fall.
        const uint32_t count = std::min<uint32_t>(data[v + 1] - first, kBones);
        uint32_t sum = 0;
        for (uint32_t k = 0; k < count; ++k)
            sum += data[first + k] >> 16;
        // Entries whose weights are all zero keep their bone indices with weight 0, avoiding a
        // division by zero.
        const float scale = sum > 0 ? 1.0f / static_cast<float>(sum) : 0.0f;
        for (uint32_t k = 0; k < count; ++k)
        {
            record.weight[k] = static_cast<float>(data[first + k] >> 16) * scale;
            record.boneIndex[k] = static_cast<int32_t>(data[first + k] & 0xFFFF);
        }
    }
}
} // namespace

// Two vertices with one and two entries have offsets 3, 4, 6 and a size of 6. Equal neighbouring
// offsets are accepted as a vertex without entries.
bool VariableBoneCountWeights::IsValid(uint32_t vertexCount) const
{
    if (m_Data.size() < static_cast<size_t>(vertexCount) + 1)
        return false;
    uint32_t previous = vertexCount + 1;
    if (m_Data[0] != previous)
        return false;
    for (uint32_t v = 1; v <= vertexCount; ++v)
    {
        if (m_Data[v] < previous || m_Data[v] > m_Data.size())
            return false;
        previous = m_Data[v];
    }
    return m_Data[vertexCount] == m_Data.size();
}

void VariableBoneCountWeights::GetFirstBoneIndices(int32_t* out, uint32_t vertexCount) const
{
    // The emptiness test comes first because the offset of a trailing vertex without entries
    // equals the array's size.
    for (uint32_t v = 0; v < vertexCount; ++v)
        out[v] = m_Data[v + 1] > m_Data[v] ? static_cast<int32_t>(m_Data[m_Data[v]] & 0xFFFF) : 0;
}

void VariableBoneCountWeights::GetBoneWeights2(BoneWeights2* out, uint32_t vertexCount) const
{
    TakeFirstBones<2>(m_Data, out, vertexCount);
}

void VariableBoneCountWeights::GetBoneWeights4(BoneWeights4* out, uint32_t vertexCount) const
{
    TakeFirstBones<4>(m_Data, out, vertexCount);
}

uint32_t VariableBoneCountWeights::GetMaxBoneIndex(uint32_t vertexCount) const
{
    uint32_t result = 0;
    for (size_t i = static_cast<size_t>(vertexCount) + 1; i < m_Data.size(); ++i)
        result = std::max(result, m_Data[i] & 0xFFFF);
    return result;
}

void VariableBoneCountWeights::BuildBoneToVertexLists(std::vector<std::vector<uint32_t>>& out,
                                                      uint32_t vertexCount) const
{
    out.clear();
    // No words beyond the offsets means no entries, and out stays empty instead of getting one
    // list for bone 0.
    if (m_Data.size() <= static_cast<size_t>(vertexCount) + 1)
        return;
    out.resize(GetMaxBoneIndex(vertexCount) + 1);
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (uint32_t e = m_Data[v]; e < m_Data[v + 1]; ++e)
            out[m_Data[e] & 0xFFFF].push_back(v);
}

void VariableBoneCountWeights::Resize(uint32_t oldVertexCount, uint32_t newVertexCount)
{
    if (m_Data.empty() || oldVertexCount == newVertexCount)
        return;
    // Offsets that do not describe the old vertices cannot be reshaped; the weights go.
    if (!IsValid(oldVertexCount))
    {
        m_Data.clear_dealloc();
        return;
    }
    if (newVertexCount < oldVertexCount)
    {
        // Entries of the kept vertices end where the first removed vertex's begin.
        const uint32_t removed = oldVertexCount - newVertexCount;
        const uint32_t keptEnd = m_Data[newVertexCount];
        dynamic_array<uint32_t> result(m_Data.get_memory_label());
        // From 3 vertices to 2 with offsets 4, 5, 7, 8: removed is 1 and keptEnd 7, so the result
        // has 6 words and offsets 3, 4, 6.
        result.reserve(keptEnd - removed);
        for (uint32_t v = 0; v <= newVertexCount; ++v)
            result.push_back(m_Data[v] - removed);
        for (uint32_t e = oldVertexCount + 1; e < keptEnd; ++e)
            result.push_back(m_Data[e]);
        m_Data.swap(result);
        return;
    }
    const uint32_t added = newVertexCount - oldVertexCount;
    const uint32_t oldEnd = static_cast<uint32_t>(m_Data.size());
    dynamic_array<uint32_t> result(m_Data.get_memory_label());
    result.reserve(oldEnd + 2 * added);
    for (uint32_t v = 0; v <= oldVertexCount; ++v)
        result.push_back(m_Data[v] + added);
    // The old end offset, already shifted, doubles as the start of the first new vertex, so one
    // offset per added vertex is enough. Growing offsets 2, 3 by two vertices gives 4, 5, 6, 7.
    for (uint32_t a = 1; a <= added; ++a)
        result.push_back(oldEnd + added + a);
    for (uint32_t e = oldVertexCount + 1; e < oldEnd; ++e)
        result.push_back(m_Data[e]);
    for (uint32_t a = 0; a < added; ++a)
        result.push_back(0xFFFF0000u);
    m_Data.swap(result);
}
