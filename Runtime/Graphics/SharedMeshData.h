#pragma once
// A mesh's geometry as the device layer draws it: the vertex layout and bytes, the index bytes
// and the sub-meshes. Shared between the mesh and whatever draws it later (render nodes, batch
// jobs) through an atomic reference count.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

inline constexpr int kMaxMeshVertexStreams = 4;

struct VertexStreamRecord
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
};

struct VertexData
{
    VertexChannelsInfo channels{};
    VertexStreamRecord streams[kMaxMeshVertexStreams];
    uint32_t channelMask = 0;
    uint32_t vertexCount = 0;
    const uint8_t* data = nullptr;
    // Stored whenever the layout is rebuilt: whether dynamic batching can read it.
    bool batchableLayout = false;

    // Position, normal and tangent as 32-bit floats at the start of stream 0, then the colour and
    // texture coordinates back to back in stream 0, filling whole 4-byte words.
    static bool IsBatchableLayout(const VertexData& data);
};

struct SubMeshRecord
{
    // The triangle-list form drawn when the native topology cannot be.
    uint32_t triangleListFirstByte = 0;
    uint32_t triangleListIndexCount = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    // A GfxPrimitiveType.
    int32_t topology = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

enum MeshIndexFormat : int32_t
{
    kMeshIndex16 = 0,
    kMeshIndex32 = 1,
};

struct SharedMeshData
{
    std::atomic<int32_t> refCount{1};
    VertexData vertexData;
    dynamic_array<uint8_t> indexBytes{kMemGfxDevice};
    int32_t indexFormat = kMeshIndex16;
    dynamic_array<SubMeshRecord> subMeshes{kMemGfxDevice};

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference (the owner then frees the record).
    bool Release() { return refCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    // The sub-mesh of an index past the end is the last one; null without sub-meshes.
    const SubMeshRecord* GetSubMeshClamped(int index) const
    {
        if (subMeshes.empty())
            return nullptr;
        const size_t at = index < 0 ? 0 : static_cast<size_t>(index);
        return &subMeshes[at < subMeshes.size() ? at : subMeshes.size() - 1];
    }
};
