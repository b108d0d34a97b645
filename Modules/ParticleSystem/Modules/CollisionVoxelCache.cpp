/*
 * Stores one surface per 64-bit key, which MakeKey packs from a particle's cell and the main
 * direction of its path; the cell size is not part of the key, so Insert and Lookup only match up
 * when given the same one.
 */
#include "Modules/ParticleSystem/Modules/CollisionVoxelCache.h"
#include <cmath>

uint64_t CollisionVoxelCache::MakeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    // 20 bits per cell coordinate (wrapping far from the origin) and 3 bits for the dominant
    // axis and its sign.
    const float inverse = 1.0f / cellSize;
    // With cell size 0.5, x = 1.2 gives floor(2.4) = 2, and z = -0.3 gives floor(-0.6) = -1, kept
    // as 0xFFFFF. Infinite and NaN values, whose cast would be undefined, go to cell 0, as do huge
    // ones.
    const auto cell = [](float v) -> uint64_t {
        const float f = std::floor(v);
        const int64_t i = std::isfinite(f) && std::fabs(f) < 9.0e15f ? static_cast<int64_t>(f) : 0;
        return static_cast<uint64_t>(i) & 0xFFFFFu;
    };
    const uint64_t x = cell(position.x * inverse), y = cell(position.y * inverse * 0.25f), z = cell(position.z * inverse);
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    uint64_t axis = 0;
    float component = direction.x;
    // On equal components x wins over y and z, and y over z.
    if (ay > ax && ay >= az)
    {
        axis = 1;
        component = direction.y;
    }
    else if (az > ax && az > ay)
    {
        axis = 2;
        component = direction.z;
    }
    const uint64_t sign = component < 0.0f ? 1u : 0u;
    return (x << 43) | (y << 23) | (z << 3) | (axis << 1) | sign;
}

size_t CollisionVoxelCache::KeyHash::operator()(uint64_t key) const
{
    // A 64-bit finaliser spreads neighbouring cells over the table.
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

void CollisionVoxelCache::Insert(const Vector3f& position, const Vector3f& direction, float cellSize,
                                 const CollisionVoxelRecord& record)
{
    m_Records[MakeKey(position, direction, cellSize)] = record;
}

const CollisionVoxelRecord* CollisionVoxelCache::Lookup(const Vector3f& position, const Vector3f& direction,
                                                        float cellSize) const
{
    const auto found = m_Records.find(MakeKey(position, direction, cellSize));
    // The pointer leads into the map, so a later Insert under the same key changes what it shows.
    return found != m_Records.end() ? &found->second : nullptr;
}
