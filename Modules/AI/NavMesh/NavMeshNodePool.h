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

private:
    uint32_t Bucket(PolygonRef id) const;

    int32_t m_MaxNodes;
    int32_t m_HashSize;
    int32_t m_Count = 0;
    dynamic_array<NavMeshNode> m_Nodes;
    dynamic_array<uint16_t> m_First;
    dynamic_array<uint16_t> m_Next;
};

class NavMeshNodeQueue
{
public:
    explicit NavMeshNodeQueue(int32_t capacity);
    bool IsValid() const { return m_Heap.size() == size_t(m_Capacity); }
    void Clear() { m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    void Push(NavMeshNode* node);
    NavMeshNode* Pop();
    void Modify(NavMeshNode* node);

private:
    void BubbleUp(int32_t i, NavMeshNode* node);
    void TrickleDown(int32_t i, NavMeshNode* node);

    int32_t m_Capacity;
    int32_t m_Count = 0;
    dynamic_array<NavMeshNode*> m_Heap;
};
