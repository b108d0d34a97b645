#pragma once
// Search nodes of the navigation query: a fixed pool found by polygon reference through a hash
// with 16-bit chains, and the open list, a binary min-heap on the nodes' totals. Neither
// allocates during a search.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Containers/DynamicArray.h"

struct NavMeshNode
{
    enum : uint32_t
    {
        kParentMask = 0x3FFFFFFFu,
        kOpen = 1u << 30,
        kClosed = 1u << 31,
    };

    Vector3f pos;
    float cost;
    float total;
    uint32_t state; // parent index + 1, open and closed bits
    PolygonRef id;

    uint32_t ParentIndexPlusOne() const { return state & kParentMask; }
    void SetParent(uint32_t indexPlusOne) { state = (state & ~kParentMask) | (indexPlusOne & kParentMask); }
    bool IsOpen() const { return (state & kOpen) != 0; }
    bool IsClosed() const { return (state & kClosed) != 0; }
};

class NavMeshNodePool
{
public:
    NavMeshNodePool(int32_t maxNodes, int32_t hashSize);
    bool IsValid() const { return m_Nodes.size() == size_t(m_MaxNodes) && m_First.size() == size_t(m_HashSize); }

    NavMeshNode* GetNode(PolygonRef id);
    NavMeshNode* FindNode(PolygonRef id) const;
    void Clear();

    uint32_t IndexPlusOne(const NavMeshNode* node) const { return node == nullptr ? 0 : uint32_t(node - m_Nodes.data()) + 1; }
    NavMeshNode* NodeAt(uint32_t indexPlusOne) const
    {
        return indexPlusOne == 0 || indexPlusOne > uint32_t(m_Count) ? nullptr : const_cast<NavMeshNode*>(&m_Nodes[indexPlusOne - 1]);
    }
    int32_t GetMaxNodes() const { return m_MaxNodes; }
    int32_t GetHashSize() const { return m_HashSize; }
    int32_t GetNodeCount() const { return m_Count; }
    NavMeshNode* GetNodes() { return m_Nodes.data(); }

private:
    uint32_t Bucket(PolygonRef id) const;

    int32_t m_MaxNodes;
    int32_t m_HashSize;
    int32_t m_Count = 0;
    dynamic_array<NavMeshNode> m_Nodes;
    dynamic_array<uint16_t> m_First;
    dynamic_array<uint16_t> m_Next;
};

// The heap keeps each entry's key beside its node, so that ordering the heap reads no node, and
// knows where every node of its pool stands, so that a node whose total dropped is found at once.
class NavMeshNodeQueue
{
public:
    // capacity entries for nodes of a pool of poolNodes nodes starting at poolBase.
    NavMeshNodeQueue(int32_t capacity, NavMeshNode* poolBase, int32_t poolNodes);
    bool IsValid() const { return m_Heap.size() == size_t(m_Capacity) && m_Place.size() == size_t(m_PoolNodes); }
    void Clear() { m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    void Push(NavMeshNode* node);
    NavMeshNode* Pop();
    // The node's total dropped: it moves up.
    void Modify(NavMeshNode* node);

private:
    struct Entry
    {
        float total;
        uint32_t node; // index in the pool
    };
    void BubbleUp(int32_t i, Entry entry);
    void TrickleDown(int32_t i, Entry entry);
    Entry EntryOf(NavMeshNode* node) const { return Entry{node->total, uint32_t(node - m_PoolBase)}; }
    void Place(int32_t i, Entry entry)
    {
        m_Heap[size_t(i)] = entry;
        m_Place[entry.node] = i;
    }

    int32_t m_Capacity;
    int32_t m_Count = 0;
    NavMeshNode* m_PoolBase;
    int32_t m_PoolNodes;
    dynamic_array<Entry> m_Heap;
    dynamic_array<int32_t> m_Place; // heap position of each pool node while it is in the heap
};
