#pragma once
// The trail storage of a particle buffer: one ring of timed points per particle slot, all rings
// of one size (points per particle) in one array, slot i starting at point i * ring size. An
// empty ring has head = ring size - 1, start 0, count 0. The ring size starts at 4 and only
// doubles.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

// Named apart from the trail renderer's point, which a file may see beside it.
struct ParticleTrailPoint
{
    float x, y, z;
    float time; // the trail clock when the point was recorded
};

class ParticleTrails
{
public:
    explicit ParticleTrails(MemLabelId label = kMemParticles);

    // Grows the slots to capacity (new ones empty) and re-lays the points for ring size
    // ringSize, keeping each slot's points in age order; -1 keeps the current ring size but at
    // least 4. Nothing happens when neither changes.
    void Resize(uint64_t capacity, int64_t ringSize);
    void EmptySlot(uint64_t slot);
    // The whole history of slot from onto slot to.
    void CopySlot(uint64_t to, uint64_t from);

    uint64_t GetCapacity() const { return m_Capacity; }
    uint64_t GetRingSize() const { return m_RingSize; }

    dynamic_array<ParticleTrailPoint> points;
    dynamic_array<uint64_t> head;
    dynamic_array<uint64_t> start;
    dynamic_array<uint64_t> count;

private:
    uint64_t m_Capacity = 0;
    uint64_t m_RingSize = 0;
};
