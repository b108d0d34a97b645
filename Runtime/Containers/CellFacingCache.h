#pragma once
// A cache of results per world cell and facing: particle world collision remembers, for a
// grid cell (cells are four times as tall as they are wide) and the dominant axis of a
// direction, the last two vectors and two integers it computed there. Keyed by a 64-bit hash
// of the cell, XORed with the facing code.
#include <cstdint>
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Math/Vector3.h"

class CellFacingCache
{
public:
    struct Entry
    {
        Vector3f first;
        Vector3f second;
        int32_t firstValue;
        int32_t secondValue;
    };

    explicit CellFacingCache(MemLabelId label = kMemHashMap);

    // 0/1 for +x/-x when |x| is the largest component (ties go to x, then y), 2/3 for y,
    // 4/5 for z; "+" only when the component is above 0.
    static uint32_t FacingCode(const Vector3f& direction);
    // CityHash64 of the cell (floor(x / c), floor(y / 4c), floor(z / c)) XOR the facing code.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);

    // Stores the entry for the cell and facing, replacing an earlier one. Always true.
    bool Store(const Vector3f& position, const Vector3f& direction, float cellSize, const Entry& entry);
    // Copies the cell's entry out; false when there is none.
    bool Lookup(const Vector3f& position, const Vector3f& direction, float cellSize, Entry& entry) const;

    size_t size() const { return m_Entries.size(); }
    void clear() { m_Entries.clear(); }

private:
    core::hash_map<uint64_t, Entry, core::hash_precomputed64> m_Entries;
};
