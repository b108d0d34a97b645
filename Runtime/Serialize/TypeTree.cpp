#include "Runtime/Serialize/TypeTree.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Containers/CommonStringTable.h"

namespace
{
TypeTreeNode DefaultNode(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_TypeFlags = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    node.m_RefTypeHash = 0;
    return node;
}

void CopyData(TypeTreeShareableData& to, const TypeTreeShareableData& from)
{
    to.m_Nodes = from.m_Nodes;
    to.m_StringBuffer = from.m_StringBuffer;
    to.m_ByteOffsets = from.m_ByteOffsets;
    to.m_FlagsAtGeneration = from.m_FlagsAtGeneration;
}
} // namespace

TypeTreeShareableData::TypeTreeShareableData(MemLabelId label)
    : m_Nodes(label),
      m_StringBuffer(label),
      m_ByteOffsets(label),
      m_FlagsAtGeneration(0),
      m_RefCount(1),
      m_MemLabel(label)
{
}

void ReleaseSharedTypeTreeData(TypeTreeShareableData* data)
{
    if (data == nullptr)
        return;
    if (data->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = data->m_MemLabel;
        TEVRA_DELETE(data, label);
    }
}

TypeTree::TypeTree(MemLabelId label, bool share) : m_Data(&m_PrivateData), m_PrivateData(label)
{
    if (share)
        m_Data = TEVRA_NEW(TypeTreeShareableData, label)(label);
    m_Data->m_Nodes.push_back(DefaultNode(0));
}

TypeTree::TypeTree(TypeTreeShareableData* sharedData, MemLabelId label) : m_Data(sharedData), m_PrivateData(label)
{
    m_Data->m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

TypeTree::TypeTree(const TypeTree& other) : m_Data(&m_PrivateData), m_PrivateData(other.m_PrivateData.m_MemLabel)
{
    *this = other;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (&other == this || other.m_Data == m_Data)
        return *this;
    ReleaseShared();
    if (other.IsShared())
    {
        m_Data = other.m_Data;
        m_Data->m_RefCount.fetch_add(1, std::memory_order_relaxed);
    }
    else
        CopyData(m_PrivateData, other.m_PrivateData);
    return *this;
}

TypeTree::~TypeTree()
{
    ReleaseShared();
}

void TypeTree::ReleaseShared()
{
    if (IsShared())
        ReleaseSharedTypeTreeData(m_Data);
    m_Data = &m_PrivateData;
}

TypeTreeShareableData* TypeTree::AcquireSharedData()
{
    if (!IsShared())
    {
        TypeTreeShareableData* shared = TEVRA_NEW(TypeTreeShareableData, kMemTypeTree)(kMemTypeTree);
        CopyData(*shared, m_PrivateData);
        m_Data = shared;
    }
    m_Data->m_RefCount.fetch_add(1, std::memory_order_relaxed);
    return m_Data;
}

void TypeTree::Clear()
{
    if (IsShared() && m_Data->m_RefCount.load(std::memory_order_acquire) != 1)
    {
        // Others use the record: start a private one.
        ReleaseShared();
    }
    m_Data->m_Nodes.clear();
    m_Data->m_StringBuffer.clear();
    m_Data->m_ByteOffsets.clear();
    m_Data->m_FlagsAtGeneration = 0;
    m_Data->m_Nodes.push_back(DefaultNode(0));
}

bool TypeTree::IsEmpty() const
{
    return GetNodeCount() <= 1 && m_Data->m_StringBuffer.empty() && GetNode(0).m_TypeStrOffset == 0 &&
           GetNode(0).m_NameStrOffset == 0;
}

const char* TypeTree::GetCommonString(uint32_t offset)
{
    return offset < kCommonStringBlockSize ? kCommonStringBlock + offset : nullptr;
}

uint32_t TypeTree::StoreString(const char* name)
{
    const size_t length = strlen(name);
    const char* common = IsCommonString(name) ? name : FindCommonString(name, length);
    if (common != nullptr)
        return kCommonStringOffsetBit | static_cast<uint32_t>(common - kCommonStringBlock);
    dynamic_array<char>& buffer = m_Data->m_StringBuffer;
    for (size_t position = 0; position < buffer.size();)
    {
        const char* stored = buffer.data() + position;
        const size_t storedLength = strnlen(stored, buffer.size() - position);
        if (storedLength == length && memcmp(stored, name, length) == 0)
            return static_cast<uint32_t>(position);
        position += storedLength + 1;
    }
    const uint32_t offset = static_cast<uint32_t>(buffer.size());
    buffer.insert(buffer.end(), name, name + length + 1);
    return offset;
}

int TypeTree::AddChildNode(int parent)
{
    const uint8_t level = static_cast<uint8_t>(GetNode(parent).m_Level + 1);
    m_Data->m_Nodes.push_back(DefaultNode(level));
    return GetNodeCount() - 1;
}

void TypeTree::SetTypeName(int index, const char* name)
{
    GetNode(index).m_TypeStrOffset = StoreString(name);
}

void TypeTree::SetFieldName(int index, const char* name)
{
    GetNode(index).m_NameStrOffset = StoreString(name);
}

void TypeTree::SetByteOffset(int index, uint32_t offset)
{
    dynamic_array<uint32_t>& offsets = m_Data->m_ByteOffsets;
    if (offsets.size() <= static_cast<size_t>(index))
        offsets.resize_initialized(static_cast<size_t>(index) + 1, 0xFFFFFFFFu);
    offsets[static_cast<size_t>(index)] = offset;
}

uint32_t TypeTree::GetByteOffset(int index) const
{
    const dynamic_array<uint32_t>& offsets = m_Data->m_ByteOffsets;
    return static_cast<size_t>(index) < offsets.size() ? offsets[static_cast<size_t>(index)] : 0xFFFFFFFFu;
}

int TypeTree::AddNode(const char* type, const char* name, int32_t level, int32_t byteSize, uint32_t metaFlags)
{
    int index = 0;
    if (level <= 0)
        Clear();
    else
    {
        m_Data->m_Nodes.push_back(DefaultNode(static_cast<uint8_t>(level)));
        index = GetNodeCount() - 1;
    }
    SetTypeName(index, type);
    SetFieldName(index, name);
    TypeTreeNode& node = GetNode(index);
    node.m_ByteSize = byteSize;
    node.m_MetaFlag = metaFlags;
    node.m_TypeFlags = strcmp(type, "Array") == 0 ? TypeTreeNode::kFlagIsArray : 0;
    return index;
}

int TypeTree::GetNextSibling(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        return kNone;
    const int level = GetNode(index).m_Level;
    for (int i = index + 1; i < GetNodeCount(); ++i)
    {
        if (GetNode(i).m_Level == level)
            return i;
        if (GetNode(i).m_Level < level)
            return kNone;
    }
    return kNone;
}

int TypeTree::GetFather(int index) const
{
    if (index <= 0 || index >= GetNodeCount())
        return kNone;
    const int level = GetNode(index).m_Level;
    for (int i = index - 1; i >= 0; --i)
    {
        if (GetNode(i).m_Level == level - 1)
            return i;
    }
    return kNone;
}

int TypeTree::FindChild(int parent, const char* name) const
{
    for (int child = GetFirstChild(parent); child != kNone; child = GetNextSibling(child))
    {
        if (strcmp(GetFieldName(child), name) == 0)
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
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = GetNode(i);
        for (int level = 0; level < node.m_Level; ++level)
            text += "  ";
        text += GetFieldName(i);
        text += " (";
        text += GetTypeName(i);
        snprintf(line, sizeof(line), ") %d 0x%x\n", node.m_ByteSize, node.m_MetaFlag);
        text += line;
    }
    return text;
}

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNode(m_Index);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetTypeName(m_Index);
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetFieldName(m_Index);
}

uint32_t TypeTreeIterator::ByteOffset() const
{
    return m_Tree->GetByteOffset(m_Index);
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    const int child = m_Tree->GetFirstChild(m_Index);
    return child == TypeTree::kNone ? TypeTreeIterator() : TypeTreeIterator(m_Tree, child);
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    const int next = m_Tree->GetNextSibling(m_Index);
    return next == TypeTree::kNone ? TypeTreeIterator() : TypeTreeIterator(m_Tree, next);
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    const int father = m_Tree->GetFather(m_Index);
    return father == TypeTree::kNone ? TypeTreeIterator() : TypeTreeIterator(m_Tree, father);
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}
