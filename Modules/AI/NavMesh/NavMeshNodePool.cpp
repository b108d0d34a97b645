/*
 * Hands out search nodes from a fixed array, finds them again by polygon reference and orders the
 * open ones in a min-heap. Nodes in the same bucket are chained by 16-bit indices ending in
 * 0xFFFF, so node indices must stay below that. The heap names nodes by their index in the pool's
 * array; clearing the pool lets slots be reused, so a queue over it has to be cleared as well.
 */
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include <cstring>

NavMeshNodePool::NavMeshNodePool(int32_t maxNodes, int32_t hashSize)
    : m_MaxNodes(maxNodes), m_HashSize(hashSize), m_Nodes(kMemAI), m_First(kMemAI), m_Next(kMemAI)
{
    m_Nodes.resize_initialized(size_t(maxNodes), NavMeshNode{}, true);
    m_First.resize_initialized(size_t(hashSize), uint16_t(0xFFFF), true);
    m_Next.resize_initialized(size_t(maxNodes), uint16_t(0xFFFF), true);
}

uint32_t NavMeshNodePool::Bucket(PolygonRef id) const
{
    uint64_t k = id;
    k = ~k + (k << 18);
    k = k ^ (k >> 31);
    k = k * 21;
    k = k ^ (k >> 11);
    k = k + (k << 6);
    k = k ^ (k >> 22);
    // The mask reaches all buckets only when the hash size is a power of two: 1024 gives the mask
    // 1023.
    return uint32_t(k & uint64_t(m_HashSize - 1));
}

NavMeshNode* NavMeshNodePool::FindNode(PolygonRef id) const
{
    for (uint16_t i = m_First[Bucket(id)]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return const_cast<NavMeshNode*>(&m_Nodes[i]);
    return nullptr;
}

NavMeshNode* NavMeshNodePool::GetNode(PolygonRef id)
{
    const uint32_t bucket = Bucket(id);
    for (uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    if (m_Count >= m_MaxNodes)
        return nullptr;
    const uint16_t index = uint16_t(m_Count++);
    NavMeshNode& node = m_Nodes[index];
    // pos keeps what the slot held before, so the caller sets it. State 0 means no parent, neither
    // open nor closed.
    node.cost = 0.0f;
    node.total = 0.0f;
    node.state = 0;
    node.id = id;
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return &node;
}

void NavMeshNodePool::Clear()
{
    // Resetting the chain heads is enough: GetNode rewrites m_Next when it takes a slot again.
    for (uint16_t& first : m_First)
        first = 0xFFFF;
    m_Count = 0;
}

NavMeshNodeQueue::NavMeshNodeQueue(int32_t capacity, NavMeshNode* poolBase, int32_t poolNodes)
    : m_Capacity(capacity), m_PoolBase(poolBase), m_PoolNodes(poolNodes), m_Heap(kMemAI), m_Place(kMemAI)
{
    m_Heap.resize_initialized(size_t(capacity), Entry{0.0f, 0}, true);
    m_Place.resize_initialized(size_t(poolNodes), -1, true);
}

void NavMeshNodeQueue::BubbleUp(int32_t i, Entry entry)
{
    int32_t parent = (i - 1) / 2;
    while (i > 0 && m_Heap[size_t(parent)].total > entry.total)
    {
        Place(i, m_Heap[size_t(parent)]);
        i = parent;
        parent = (i - 1) / 2;
    }
    Place(i, entry);
}

void NavMeshNodeQueue::TrickleDown(int32_t i, Entry entry)
{
    // Lets the gap sink to a leaf along the smaller children without looking at the entry, then
    // lifts the entry from there to its place.
    int32_t child = i * 2 + 1;
    while (child < m_Count)
    {
        if (child + 1 < m_Count && m_Heap[size_t(child)].total > m_Heap[size_t(child + 1)].total)
            ++child;
        Place(i, m_Heap[size_t(child)]);
        i = child;
        child = i * 2 + 1;
    }
    BubbleUp(i, entry);
}

void NavMeshNodeQueue::Push(NavMeshNode* node)
{
    if (m_Count >= m_Capacity)
        return;
    ++m_Count;
    BubbleUp(m_Count - 1, EntryOf(node));
}

NavMeshNode* NavMeshNodeQueue::Pop()
{
    // The heap must not be empty here; the count is lowered without a test.
    NavMeshNode* result = m_PoolBase + m_Heap[0].node;
    --m_Count;
    if (m_Count > 0)
        TrickleDown(0, m_Heap[size_t(m_Count)]);
    return result;
}

void NavMeshNodeQueue::Modify(NavMeshNode* node)
{
    const Entry entry = EntryOf(node);
    const int32_t i = m_Place[entry.node];
    // Pop and Clear leave m_Place as it was, so a stale position shows by its range or by another
    // node standing there.
    if (i < 0 || i >= m_Count || m_Heap[size_t(i)].node != entry.node)
        return;
    BubbleUp(i, entry);
}
