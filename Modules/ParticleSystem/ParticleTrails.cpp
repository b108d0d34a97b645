/*
 * Lays out and moves the ring histories of trail points. The four arrays share the slot index: the
 * points sit in fixed-size blocks, and head, start and count say where a slot's history lies in
 * its block. Changing capacity or ring size therefore rebuilds the blocks and these indices
 * together.
 */
#include "Modules/ParticleSystem/ParticleTrails.h"
#include <algorithm>

ParticleTrails::ParticleTrails(MemLabelId label) : points(label), head(label), start(label), count(label) {}

void ParticleTrails::Resize(uint64_t capacity, int64_t ringSize)
{
    uint64_t ring = ringSize < 0 ? (m_RingSize < 5 ? 4 : m_RingSize) : static_cast<uint64_t>(ringSize);
    ring = std::max<uint64_t>(ring, 1);
    const bool grew = m_Capacity < capacity;
    if (grew)
    {
        head.resize_initialized(capacity, ring - 1, true);
        start.resize_initialized(capacity, 0, true);
        count.resize_initialized(capacity, 0, true);
    }
    // A smaller capacity alone changes nothing, since slots are never given up.
    if (!grew && ring == m_RingSize)
        return;
    const uint64_t slots = std::max(capacity, m_Capacity);
    dynamic_array<ParticleTrailPoint> laid(points.get_memory_label());
    laid.resize_initialized(slots * ring, ParticleTrailPoint{0.0f, 0.0f, 0.0f, 0.0f}, true);
    for (uint64_t i = 0; i < slots; ++i)
    {
        // A slot past the old capacity is empty; a shrinking ring keeps the newest points.
        const uint64_t kept = i < m_Capacity ? std::min(count[i], ring) : 0;
        // With a full ring of 4, start 3 and a new size of 2, kept and skipped are both 2: old
        // points 1 and 2 land at 0 and 1, and head becomes 1.
        const uint64_t skipped = i < m_Capacity ? count[i] - kept : 0;
        for (uint64_t j = 0; j < kept; ++j)
            laid[i * ring + j] = points[i * m_RingSize + (start[i] + skipped + j) % m_RingSize];
        count[i] = kept;
        start[i] = 0;
        head[i] = kept == 0 ? ring - 1 : (kept - 1) % ring;
    }
    points.swap(laid);
    m_Capacity = slots;
    m_RingSize = ring;
}

void ParticleTrails::EmptySlot(uint64_t slot)
{
    head[slot] = m_RingSize - 1;
    start[slot] = 0;
    count[slot] = 0;
}

void ParticleTrails::CopySlot(uint64_t to, uint64_t from)
{
    if (to == from)
        return;
    std::copy_n(points.begin() + from * m_RingSize, m_RingSize, points.begin() + to * m_RingSize);
    head[to] = head[from];
    start[to] = start[from];
    count[to] = count[from];
}
