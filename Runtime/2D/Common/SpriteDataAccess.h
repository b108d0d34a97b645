#pragma once
// Writes into a sprite's geometry record: one vertex channel from a packed array, and the
// oldest stored form (vertices and 16-bit indices) turned into the record's layout.
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct SharedMeshData;

// Channels 0..12 only (12, the skin weights as BoneWeights4, adds the index channel with it); a
// missing channel is added in its default format. Another channel only logs an error.
void WriteSpriteChannel(SharedMeshData& data, int channel, const void* source);

// Replaces the geometry by positions and coordinates (channels 0 and 4) and the indices as one
// triangle sub-mesh; empty arrays leave the geometry as it was.
template <class StoredVertex>
void ApplyStoredSpriteGeometry(SharedMeshData& data, const StoredVertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount);
void ApplyStoredSpriteGeometry(SharedMeshData& data, const Vector3f* positions, const Vector2f* uvs, size_t uvStride,
                               size_t vertexCount, const uint16_t* indices, size_t indexCount);

template <class StoredVertex>
void ApplyStoredSpriteGeometry(SharedMeshData& data, const StoredVertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount)
{
    ApplyStoredSpriteGeometry(data, vertexCount != 0 ? &vertices[0].pos : nullptr,
                              vertexCount != 0 ? &vertices[0].uv : nullptr, sizeof(StoredVertex), vertexCount, indices,
                              indexCount);
}

// Empties the geometry (a refused stored form).
void ClearSpriteGeometry(SharedMeshData& data);
