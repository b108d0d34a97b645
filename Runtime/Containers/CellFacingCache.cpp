/*
 * Turns a position and a direction into a 64-bit key and keeps one result under each key. Store
 * and Lookup share ComputeKey, so they agree on the cell. The cell size shapes the key but is not
 * stored in it, so callers must use the same size for both.
 */
#include "Runtime/Containers/CellFacingCache.h"
#include <cmath>
#include "Runtime/Utilities/CityHash.h"

// 8 bytes of key, two vectors of 12 and two integers of 4, without padding.
static_assert(sizeof(core::hash_map<uint64_t, CellFacingCache::Entry, core::hash_precomputed64>::value_type) == 40,
              "entry layout");

// floor(value) as a 32-bit integer; out-of-range values (and NaN) are clamped instead of
// overflowing.
static int32_t FloorToCell(float value)
{
    const double floored = std::floor(static_cast<double>(value));
    // Negated so that NaN, which fails every ordered comparison, enters here too and becomes 0.
    if (!(floored >= -2147483648.0))
        return floored != floored ? 0 : INT32_MIN;
    if (floored > 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(floored);
}

CellFacingCache::CellFacingCache(MemLabelId label) : m_Entries(label) {}

uint32_t CellFacingCache::FacingCode(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x);
    const float ay = std::fabs(direction.y);
    const float az = std::fabs(direction.z);
    // A zero direction passes this test as a tie and gets code 1, as 0 is not above 0.
    if (ax >= ay && ax >= az)
        return direction.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return direction.y > 0.0f ? 2 : 3;
    return direction.z > 0.0f ? 4 : 5;
}

uint64_t CellFacingCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    const int32_t cell[3] = {
        FloorToCell(position.x / cellSize),
        FloorToCell(position.y / (4.0f * cellSize)),
        FloorToCell(position.z / cellSize),
    };
    return CityHash64(cell, sizeof(cell)) ^ FacingCode(direction);
}

bool CellFacingCache::Store(const Vector3f& position, const Vector3f& direction, float cellSize, const Entry& entry)
{
    m_Entries[ComputeKey(position, direction, cellSize)] = entry;
    return true;
}

bool CellFacingCache::Lookup(const Vector3f& position, const Vector3f& direction, float cellSize, Entry& entry) const
{
    auto it = m_Entries.find(ComputeKey(position, direction, cellSize));
    if (it == m_Entries.end())
        return false;
    entry = it->second;
    return true;
}
