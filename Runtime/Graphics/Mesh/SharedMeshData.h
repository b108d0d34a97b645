#pragma once
// A mesh's geometry as everything that draws it reads it: the vertex data, the index buffer cut
// into sub-meshes, bind poses and skin weights. The mesh owns one reference; render nodes,
// device commands and jobs take their own (AddRef) and give them back (Release), so a frame in
// flight keeps its record while the mesh edits a private copy. A record whose count is above 1
// is never written.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

enum IndexFormat : int32_t
{
    kIndexFormatUInt16 = 0,
    kIndexFormatUInt32 = 1,
};

// One index range of a mesh.
struct SubMesh
{
    // The triangle list made at upload for a quad or strip sub-mesh; zero otherwise.
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    // Added to every index when drawing.
    uint32_t baseVertex = 0;
    // The range of index values (without the base vertex) the sub-mesh uses.
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneWeights4) == 32, "the record callers pass in arrays");

struct SharedMeshData
{
    SharedMeshData() : SharedMeshData(kMemGeometry) {}
    explicit SharedMeshData(MemLabelId label);
    SharedMeshData(const SharedMeshData& other, MemLabelId label);
    SharedMeshData(const SharedMeshData&) = delete;
    SharedMeshData& operator=(const SharedMeshData&) = delete;

    // A new record (reference count 1) in the label's memory.
    static SharedMeshData* Create(MemLabelId label);
    static SharedMeshData* CreateCopy(const SharedMeshData& other, MemLabelId label);

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Several references at once (each given back by its own Release).
    void AddRefs(int32_t count) const { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    // Gives one reference back; the last one frees the record with its label, on any thread.
    void Release() const;
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    uint32_t GetIndexSize() const { return m_IndexFormat == kIndexFormatUInt32 ? 4u : 2u; }
    // The sub-mesh of an index past the end is the last one; null without sub-meshes.
    const SubMesh* GetSubMeshClamped(int index) const
    {
        if (m_SubMeshes.empty())
            return nullptr;
        const size_t at = index < 0 ? 0 : static_cast<size_t>(index);
        return &m_SubMeshes[at < m_SubMeshes.size() ? at : m_SubMeshes.size() - 1];
    }
    // The byte range of the sub-mesh's indices inside the index buffer (empty when it starts at or
    // beyond the end; cut at the end).
    uint32_t GetSubMeshIndexBytes(const SubMesh& subMesh) const;

    // Skin weights -----------------------------------------------------------------------------
    // A blend-index channel or variable bone-count weights.
    bool HasBoneWeights() const;
    // The weights in the asked form: 1 (an Int32 bone per vertex), 2 (BoneWeights2), 4
    // (BoneWeights4) or 255 (the variable array). Used in place when the vertex data already
    // holds that form, else converted once into the record's cache; null without skin data or
    // (with an error) for another bone count. Valid until the caches or the vertex data change.
    // Not locked: call it while no other thread reads this record's caches.
    const void* GetBoneWeights(int bonesPerVertex, size_t& outByteSize);
    const void* GetBoneWeights(int bonesPerVertex)
    {
        size_t ignored = 0;
        return GetBoneWeights(bonesPerVertex, ignored);
    }

    MemLabelId m_Label;
    // The count has cache lines of its own: render node jobs take a reference for every renderer
    // of a shared mesh at once, and would otherwise slow every reader of the fields beside it.
    char m_RefCountPadBefore[64];
    mutable std::atomic<int32_t> m_RefCount{1};
    char m_RefCountPadAfter[64];
    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    // Skin-weight caches in fixed forms, filled on demand by skinning.
    dynamic_array<int32_t> m_BoneWeights1;
    dynamic_array<BoneWeights2> m_BoneWeights2;
    dynamic_array<BoneWeights4> m_BoneWeights4;
    // Skin weights with a variable number of bones per vertex (empty when the skin channels hold
    // them).
    VariableBoneCountWeights m_VariableBoneCountWeights;
    int32_t m_IndexFormat = kIndexFormatUInt16;
};

// The vertex data's skin channels as four-bone records (vertex count of them in out): one
// full-weight bone per vertex when there is no blend-weight channel.
void ConvertSkinChannelsToBoneWeights4(const VertexData& vertexData, BoneWeights4* out);
