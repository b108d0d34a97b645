#pragma once
// The description of an object's stored layout: a flat list of nodes in depth-first order, each
// with its level; the children of a node are the nodes that follow it one level deeper, up to
// the next node at its own level or above. Arrays are nodes of type "Array" holding "size"
// ("int") and one "data" node that describes every element.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

struct TypeTreeNode
{
    core::string type;
    core::string name;
    int32_t byteSize = -1; // -1 when the size varies (arrays, and anything holding one)
    int32_t level = 0;
    uint32_t metaFlags = 0; // kMeta* of TransferFlags.h; kMetaAlignAfter after a padded field
    int16_t version = 1;
    bool isArray = false;
};

class TypeTree
{
public:
    static constexpr int kNone = -1;

    explicit TypeTree(MemLabelId label = kMemTypeTree);

    void Clear() { m_Nodes.clear(); }
    bool IsEmpty() const { return m_Nodes.empty(); }
    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    const TypeTreeNode& GetNode(int index) const { return m_Nodes[static_cast<size_t>(index)]; }
    TypeTreeNode& GetNode(int index) { return m_Nodes[static_cast<size_t>(index)]; }

    // Appends a node at the given level; returns its index.
    int AddNode(const char* type, const char* name, int32_t level, int32_t byteSize, uint32_t metaFlags);

    int GetFirstChild(int index) const;
    int GetNextSibling(int index) const;
    // The direct child of that name, or kNone.
    int FindChild(int parent, const char* name) const;
    int GetChildCount(int parent) const;

    // One line per node, indented by level: "name (type) size flags".
    core::string Dump() const;

private:
    dynamic_array<TypeTreeNode> m_Nodes;
};
