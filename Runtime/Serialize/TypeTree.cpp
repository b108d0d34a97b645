#include "Runtime/Serialize/TypeTree.h"
#include <cstdio>

TypeTree::TypeTree(MemLabelId label) : m_Nodes(label) {}

int TypeTree::AddNode(const char* type, const char* name, int32_t level, int32_t byteSize, uint32_t metaFlags)
{
    TypeTreeNode& node = m_Nodes.emplace_back();
    node.type = type;
    node.name = name;
    node.level = level;
    node.byteSize = byteSize;
    node.metaFlags = metaFlags;
    node.isArray = node.type == "Array";
    return static_cast<int>(m_Nodes.size()) - 1;
}

int TypeTree::GetFirstChild(int index) const
{
    if (index < 0 || index + 1 >= GetNodeCount())
        return kNone;
    return GetNode(index + 1).level == GetNode(index).level + 1 ? index + 1 : kNone;
}

int TypeTree::GetNextSibling(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        return kNone;
    const int32_t level = GetNode(index).level;
    for (int i = index + 1; i < GetNodeCount(); ++i)
    {
        if (GetNode(i).level == level)
            return i;
        if (GetNode(i).level < level)
            return kNone;
    }
    return kNone;
}

int TypeTree::FindChild(int parent, const char* name) const
{
    for (int child = GetFirstChild(parent); child != kNone; child = GetNextSibling(child))
    {
        if (GetNode(child).name == name)
            return child;
    }
    return kNone;
}

int TypeTree::GetChildCount(int parent) const
{
    int count = 0;
    for (int child = GetFirstChild(parent); child != kNone; child = GetNextSibling(child))
        ++count;
    return count;
}

core::string TypeTree::Dump() const
{
    core::string text(kMemTypeTree);
    char line[64];
    for (const TypeTreeNode& node : m_Nodes)
    {
        for (int32_t i = 0; i < node.level; ++i)
            text += "  ";
        text += node.name;
        text += " (";
        text += node.type;
        snprintf(line, sizeof(line), ") %d 0x%x\n", node.byteSize, node.metaFlags);
        text += line;
    }
    return text;
}
