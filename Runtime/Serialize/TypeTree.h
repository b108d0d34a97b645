#pragma once
// The description of an object's stored layout: a flat list of nodes in pre-order, each with its
// nesting level; the children of a node are the nodes that follow it one level deeper, up to the
// next node at its own level or above. Arrays are nodes with the array type flag holding "size"
// ("int") and one "data" node that describes every element.
//
// Names are kept as offsets: an offset with the top bit set designates a string of the common
// string block (Runtime/Containers/CommonStrings.h), any other one a string of the tree's own buffer. The node
// data may be shared between trees through a reference count (the type-tree cache hands out
// trees that way); a tree that owns its data keeps it inline.
//
//   TypeTree tree;                                  // one root node
//   int child = tree.AddChildNode(0);
//   tree.SetFieldName(child, "m_Name");
//   for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next()) ...
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

// The node record; also the node layout of the newest stored form (32 bytes).
struct TypeTreeNode
{
    enum : uint8_t
    {
        kFlagIsArray = 0x1,
        // A field holding a script object by reference, the registry of such objects, and an
        // array of such fields.
        kFlagIsManagedReference = 0x2,
        kFlagIsManagedReferenceRegistry = 0x4,
        kFlagIsArrayOfRefs = 0x8,
    };

    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_TypeFlags;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize; // -1 for variable-sized fields
    int32_t m_Index;    // running number in the plain stream; -1 when none
    uint32_t m_MetaFlag;
    uint64_t m_RefTypeHash;

    bool IsArray() const { return (m_TypeFlags & kFlagIsArray) != 0; }
};
static_assert(sizeof(TypeTreeNode) == 32, "the node record is part of the stored format");

// Offsets with this bit set name a string of the common buffer.
constexpr uint32_t kCommonStringOffsetBit = 0x80000000u;

// The shareable part of a tree.
struct TypeTreeShareableData
{
    explicit TypeTreeShareableData(MemLabelId label);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<uint32_t> m_ByteOffsets;
    uint32_t m_FlagsAtGeneration;
    std::atomic<int> m_RefCount;
    MemLabelId m_MemLabel;
};

class TypeTree;

// (tree, node position); the null iterator has no tree.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, int index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    int GetIndex() const { return m_Index; }
    const TypeTree* GetTree() const { return m_Tree; }
    const TypeTreeNode& GetNode() const;
    const char* Type() const;
    const char* Name() const;
    // The field's byte offset in the object, or 0xFFFFFFFF when unknown.
    uint32_t ByteOffset() const;
    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator Last() const;

    bool operator==(const TypeTreeIterator& other) const
    {
        return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Index == other.m_Index);
    }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree = nullptr;
    int m_Index = 0;
};

class TypeTree
{
public:
    static constexpr int kNone = -1;
    // A stored tree has at most this many levels (0 to 49) and no node more children than
    // kMaxChildCount.
    static constexpr int kMaxLevels = 50;
    static constexpr int kMaxChildCount = 5000;

    // A tree of one default root node; share puts the data in a separately allocated record
    // that copies of the tree then share.
    explicit TypeTree(MemLabelId label = kMemTypeTree, bool share = false);
    // Uses an existing shared record (its reference count goes up).
    TypeTree(TypeTreeShareableData* sharedData, MemLabelId label);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree();

    // Back to one default root node.
    void Clear();
    // Only the default root, never named.
    bool IsEmpty() const;
    int GetNodeCount() const { return static_cast<int>(m_Data->m_Nodes.size()); }
    const TypeTreeNode& GetNode(int index) const { return m_Data->m_Nodes[static_cast<size_t>(index)]; }
    TypeTreeNode& GetNode(int index) { return m_Data->m_Nodes[static_cast<size_t>(index)]; }
    // Names as text; "" for an offset outside both buffers.
    const char* GetTypeName(int index) const
    {
        const char* text = GetString(GetNode(index).m_TypeStrOffset);
        return text != nullptr ? text : "";
    }
    const char* GetFieldName(int index) const
    {
        const char* text = GetString(GetNode(index).m_NameStrOffset);
        return text != nullptr ? text : "";
    }
    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }

    // Building.
    int AddChildNode(int parent);
    void SetTypeName(int index, const char* name);
    void SetFieldName(int index, const char* name);
    void SetByteOffset(int index, uint32_t offset);
    uint32_t GetByteOffset(int index) const;
    // A node by hand (tests, tools): level 0 restarts the tree with that root; other levels
    // append. Array nodes get the array flag from their type name "Array".
    int AddNode(const char* type, const char* name, int32_t level, int32_t byteSize, uint32_t metaFlags);

    int GetFirstChild(int index) const
    {
        if (index < 0 || index + 1 >= GetNodeCount())
            return kNone;
        return GetNode(index + 1).m_Level == GetNode(index).m_Level + 1 ? index + 1 : kNone;
    }
    int GetNextSibling(int index) const;
    int GetFather(int index) const;
    // The direct child of that name, or kNone.
    int FindChild(int parent, const char* name) const;
    int GetChildCount(int parent) const;

    // The string an offset designates; null when it lies outside both buffers (or the tree's
    // buffer does not end with a terminator).
    const char* GetString(uint32_t offset) const
    {
        if (offset & kCommonStringOffsetBit)
            return GetCommonString(offset & ~kCommonStringOffsetBit);
        const dynamic_array<char>& buffer = m_Data->m_StringBuffer;
        if (offset >= buffer.size())
            return buffer.empty() && offset == 0 ? "" : nullptr;
        return buffer.back() == 0 ? buffer.data() + offset : nullptr;
    }
    // The offset under which a name is stored, adding it to the tree's buffer when needed.
    uint32_t StoreString(const char* name);

    TypeTreeShareableData& GetData() { return *m_Data; }
    const TypeTreeShareableData& GetData() const { return *m_Data; }
    bool IsShared() const { return m_Data != &m_PrivateData; }
    // Raises the reference count of the data record and returns it; the data is moved into a
    // shared record first when the tree keeps it inline. Release with ReleaseSharedTypeTreeData.
    TypeTreeShareableData* AcquireSharedData();
    uint32_t GetFlagsAtGeneration() const { return m_Data->m_FlagsAtGeneration; }
    void SetFlagsAtGeneration(uint32_t flags) { m_Data->m_FlagsAtGeneration = flags; }

    // One line per node, indented by level: "name (type) size flags".
    core::string Dump() const;

private:
    static const char* GetCommonString(uint32_t offset);
    void ReleaseShared();

    TypeTreeShareableData* m_Data;
    TypeTreeShareableData m_PrivateData;
};

// Drops one reference; the last frees the record with its label.
void ReleaseSharedTypeTreeData(TypeTreeShareableData* data);
