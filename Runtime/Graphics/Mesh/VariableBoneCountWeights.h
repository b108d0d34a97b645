#pragma once
// Skin weights with any number of bones per vertex, packed in one array of 32-bit words: for N
// vertices, N + 1 offsets (offset i is where vertex i's entries begin within the same array,
// offset N the end of the last vertex's), then the entries, each with the bone index in its low
// 16 bits and the weight (0 to 65535) in its high 16 bits. An empty array means no such weights.
#include <cstdint>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"

struct BoneWeights2;
struct BoneWeights4;

struct VariableBoneCountWeights
{
    VariableBoneCountWeights() = default;
    explicit VariableBoneCountWeights(MemLabelId label) : m_Data(label) {}
    VariableBoneCountWeights(const VariableBoneCountWeights& other, MemLabelId label) : m_Data(other.m_Data, label) {}

    bool empty() const { return m_Data.empty(); }
    size_t size() const { return m_Data.size(); }
    void clear_dealloc() { m_Data.clear_dealloc(); }

    // True when the array holds vertexCount + 1 offsets that rise from vertexCount + 1 to the
    // array's end: the form every operation below relies on.
    bool IsValid(uint32_t vertexCount) const;
    // Per vertex the bone of its first entry (0 for a vertex without entries).
    void GetFirstBoneIndices(int32_t* out, uint32_t vertexCount) const;
    // Per vertex its first two or four entries, their weights scaled to add up to 1; the
    // remaining slots are weight 0 on bone 0.
    void GetBoneWeights2(BoneWeights2* out, uint32_t vertexCount) const;
    void GetBoneWeights4(BoneWeights4* out, uint32_t vertexCount) const;
    // The largest bone index of any entry; 0 without entries.
    uint32_t GetMaxBoneIndex(uint32_t vertexCount) const;
    // One list per bone (up to the largest index) of the vertices with an entry for it, in
    // ascending vertex order.
    void BuildBoneToVertexLists(std::vector<std::vector<uint32_t>>& out, uint32_t vertexCount) const;
    // Shrinking drops the removed vertices' entries; growing gives each new vertex one entry of
    // full weight on bone 0.
    void Resize(uint32_t oldVertexCount, uint32_t newVertexCount);

    static const char* GetTypeString() { return "VariableBoneCountWeights"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

    dynamic_array<uint32_t> m_Data;
};
