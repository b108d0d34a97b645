#pragma once
// The surfaces world collisions have met, looked up by the cell a particle is in and the
// dominant axis and sign of its path: particles between physics queries collide with what
// earlier queries found there. Cells are cellSize wide in x and z and four cells tall in y.
// Owned by one collision module and touched only by its system's update job.
#include <cstdint>
#include <unordered_map>
#include "Runtime/Math/Vector3.h"

struct CollisionVoxelRecord
{
    Vector3f normal;
    Vector3f point;
    int32_t colliderInstanceID;
    int32_t componentInstanceID;
};

class CollisionVoxelCache
{
public:
    // A later insert under the same key replaces the record.
    void Insert(const Vector3f& position, const Vector3f& direction, float cellSize, const CollisionVoxelRecord& record);
    // The record under the key of position and direction, or null.
    const CollisionVoxelRecord* Lookup(const Vector3f& position, const Vector3f& direction, float cellSize) const;
    size_t GetSize() const { return m_Records.size(); }

    static uint64_t MakeKey(const Vector3f& position, const Vector3f& direction, float cellSize);

private:
    struct KeyHash
    {
        size_t operator()(uint64_t key) const;
    };
    std::unordered_map<uint64_t, CollisionVoxelRecord, KeyHash> m_Records;
};
