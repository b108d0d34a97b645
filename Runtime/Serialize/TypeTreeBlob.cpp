/*
 * Converts a TypeTree to and from its stored bytes, choosing between a flat blob and a recursive
 * record form by the file's version. Reading advances the caller's cursor through small
 * bounds-checked helpers, fills the tree's node and string storage, and ends with
 * IsTypeTreeWellFormed, except for a blob with no nodes, which is accepted at once. Writing
 * mirrors the same field order, so a change to one side's layout needs the same change on the
 * other. After a failed read the cursor may have moved and the tree may be partly filled, so
 * neither should be used further.
 */
#include "Runtime/Serialize/TypeTreeBlob.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";
const char kTruncated[] = "Type tree data is truncated";

// Logs and returns false in one expression, so the recursive reader can fail with a plain return.
bool Truncated()
{
    TEVRA_LOG_ERROR("%s", kTruncated);
    return false;
}

bool UsesBlobForm(int fileVersion)
{
    return fileVersion == 10 || fileVersion >= 12;
}

size_t BlobNodeSize(int fileVersion)
{
    return fileVersion >= 18 ? 32 : 24;
}

uint32_t Swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

uint16_t Swap16(uint16_t v)
{
    return __builtin_bswap16(v);
}

// Needs cursor <= end, which ReadTypeTree checks once for all the readers. On failure the cursor
// stays where it was. The memcpy matters because a stored integer may sit at any address: names of
// any length come before it.
bool ReadU32(const uint8_t*& cursor, const uint8_t* end, bool swap, uint32_t& value)
{
    if (end - cursor < 4)
        return false;
    memcpy(&value, cursor, 4);
    cursor += 4;
    if (swap)
        value = Swap32(value);
    return true;
}

// Copies nothing: text points into the input and is valid only as long as that buffer. A string
// whose zero byte does not appear before end is refused, and the cursor lands just after the zero.
bool ReadCString(const uint8_t*& cursor, const uint8_t* end, const char*& text)
{
    const void* zero = memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (zero == nullptr)
        return false;
    text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(zero) + 1;
    return true;
}

// Swapping twice restores the value, so the same function serves reading and writing.
void SwapNode(TypeTreeNode& node)
{
    node.m_Version = static_cast<int16_t>(Swap16(static_cast<uint16_t>(node.m_Version)));
    node.m_TypeStrOffset = Swap32(node.m_TypeStrOffset);
    node.m_NameStrOffset = Swap32(node.m_NameStrOffset);
    node.m_ByteSize = static_cast<int32_t>(Swap32(static_cast<uint32_t>(node.m_ByteSize)));
    node.m_Index = static_cast<int32_t>(Swap32(static_cast<uint32_t>(node.m_Index)));
    node.m_MetaFlag = Swap32(node.m_MetaFlag);
}

bool ReadBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap)
{
    uint32_t nodeCount = 0;
    FAIL_IF_V(!ReadU32(cursor, end, swap, nodeCount), false, "%s", kTruncated);
    // An empty tree is stored as the count alone, so no string size may be read here; the next
    // four bytes belong to whatever follows the tree.
    if (nodeCount == 0)
        return true;
    uint32_t stringSize = 0;
    FAIL_IF_V(!ReadU32(cursor, end, swap, stringSize), false, "%s", kTruncated);
    const size_t nodeSize = BlobNodeSize(fileVersion);
    // 64-bit arithmetic: the product of two 32-bit values cannot overflow it.
    const uint64_t needed = static_cast<uint64_t>(nodeCount) * nodeSize + stringSize;
    // Checked before either buffer is resized, so a corrupt count cannot cause a huge allocation.
    // For example, 3 nodes of 24 bytes with 10 bytes of names need 3 * 24 + 10 = 82 bytes.
    FAIL_IF_V(needed > static_cast<uint64_t>(end - cursor), false,
              "Type tree of %u nodes and %u bytes of names runs past its data (%lld bytes)", nodeCount, stringSize,
              static_cast<long long>(end - cursor));

    TypeTreeShareableData& data = tree.GetData();
    data.m_Nodes.resize_uninitialized(nodeCount, true);
    if (nodeSize == sizeof(TypeTreeNode))
        memcpy(data.m_Nodes.data(), cursor, static_cast<size_t>(nodeCount) * nodeSize);
    else
    {
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            // The storage is uninitialized and the shorter record does not fill the whole node, so
            // the hash has to be cleared by hand.
            TypeTreeNode& node = data.m_Nodes[i];
            memcpy(&node, cursor + static_cast<size_t>(i) * nodeSize, nodeSize);
            node.m_RefTypeHash = 0;
        }
    }
    cursor += static_cast<size_t>(nodeCount) * nodeSize;
    data.m_StringBuffer.resize_uninitialized(stringSize, true);
    if (stringSize != 0)
        memcpy(data.m_StringBuffer.data(), cursor, stringSize);
    cursor += stringSize;

    for (TypeTreeNode& node : data.m_Nodes)
    {
        if (swap)
            SwapNode(node);
        // In the shorter record any non-zero flag value means the same, so a stored 4 becomes 1
        // and cannot be taken for other flag bits.
        if (nodeSize != sizeof(TypeTreeNode))
            node.m_TypeFlags = node.m_TypeFlags != 0 ? 1 : 0;
    }
    // Has to follow the swap, since it resolves the string offsets. The cursor is already past the
    // tree, even when this refuses it.
    return IsTypeTreeWellFormed(tree);
}

// Fills a node that already exists: the root at index 0, or a child its parent's call has just
// added. Children follow their parent's record directly, so the cursor alone tells where each one
// starts.
bool ReadRecursiveNode(TypeTree& tree, int index, const uint8_t*& cursor, const uint8_t* end, int fileVersion,
                       bool swap)
{
    const char* typeName = nullptr;
    const char* fieldName = nullptr;
    if (!ReadCString(cursor, end, typeName) || !ReadCString(cursor, end, fieldName))
        return Truncated();
    // Older files name 32-bit integers by their width.
    if (strcmp(typeName, "SInt32") == 0)
        typeName = "int";
    else if (strcmp(typeName, "UInt32") == 0)
        typeName = "unsigned int";
    tree.SetTypeName(index, typeName);
    tree.SetFieldName(index, fieldName);

    // The defaults stand for fields a version does not store. Version 3 has neither index nor meta
    // flags, so its nodes get index -1 and flags 0; version 2 has one extra word, which is read
    // and dropped.
    uint32_t byteSize = 0, skipped = 0, nodeIndex = 0xFFFFFFFFu, isArray = 0, version = 0, metaFlags = 0,
             childCount = 0;
    if (!ReadU32(cursor, end, swap, byteSize))
        return Truncated();
    if (fileVersion == 2 && !ReadU32(cursor, end, swap, skipped))
        return Truncated();
    if (fileVersion != 3 && !ReadU32(cursor, end, swap, nodeIndex))
        return Truncated();
    if (!ReadU32(cursor, end, swap, isArray) || !ReadU32(cursor, end, swap, version))
        return Truncated();
    if (fileVersion != 3 && !ReadU32(cursor, end, swap, metaFlags))
        return Truncated();
    if (!ReadU32(cursor, end, swap, childCount))
        return Truncated();

    TypeTreeNode& node = tree.GetNode(index);
    node.m_ByteSize = static_cast<int32_t>(byteSize);
    node.m_Index = static_cast<int32_t>(nodeIndex);
    node.m_TypeFlags = isArray != 0 ? TypeTreeNode::kFlagIsArray : 0;
    // Only the low 16 bits count, so a stored 0x0000FFFF gives version -1.
    node.m_Version = static_cast<int16_t>(version & 0xFFFF);
    node.m_MetaFlag = metaFlags;

    // Tested before any child is added, which bounds both the work and the recursion depth: a node
    // on the last permitted level may exist but may not have children.
    FAIL_IF_V(childCount > static_cast<uint32_t>(TypeTree::kMaxChildCount) ||
                  (tree.GetNode(index).m_Level >= TypeTree::kMaxLevels - 1 && childCount != 0),
              false, "%s", kHeaderInvalid);
    for (uint32_t i = 0; i < childCount; ++i)
    {
        const int child = tree.AddChildNode(index);
        if (!ReadRecursiveNode(tree, child, cursor, end, fileVersion, swap))
            return false;
    }
    return true;
}

void PutU32(dynamic_array<uint8_t>& out, uint32_t value, bool swap)
{
    if (swap)
        value = Swap32(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Emits the fields in exactly the order ReadRecursiveNode takes them, then the children in sibling
// order, which yields the pre-order layout.
void WriteRecursiveNode(const TypeTree& tree, int index, dynamic_array<uint8_t>& out, int fileVersion, bool swap)
{
    const char* typeName = tree.GetTypeName(index);
    const char* fieldName = tree.GetFieldName(index);
    // The + 1 includes the terminating zero that ReadCString searches for.
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(typeName),
               reinterpret_cast<const uint8_t*>(typeName) + strlen(typeName) + 1);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(fieldName),
               reinterpret_cast<const uint8_t*>(fieldName) + strlen(fieldName) + 1);
    const TypeTreeNode& node = tree.GetNode(index);
    PutU32(out, static_cast<uint32_t>(node.m_ByteSize), swap);
    // Fills the extra word of version 2, whose value the reader ignores.
    if (fileVersion == 2)
        PutU32(out, 0, swap);
    if (fileVersion != 3)
        PutU32(out, static_cast<uint32_t>(node.m_Index), swap);
    PutU32(out, node.IsArray() ? 1 : 0, swap);
    // Going through uint16_t prevents sign extension: version -1 is written as 0x0000FFFF, not
    // 0xFFFFFFFF.
    PutU32(out, static_cast<uint32_t>(static_cast<uint16_t>(node.m_Version)), swap);
    if (fileVersion != 3)
        PutU32(out, node.m_MetaFlag, swap);
    PutU32(out, static_cast<uint32_t>(tree.GetChildCount(index)), swap);
    for (int child = tree.GetFirstChild(index); child != TypeTree::kNone; child = tree.GetNextSibling(child))
        WriteRecursiveNode(tree, child, out, fileVersion, swap);
}
} // namespace

bool IsTypeTreeWellFormed(const TypeTree& tree)
{
    const int count = tree.GetNodeCount();
    FAIL_IF_V(count <= 0, false, "Type tree has no nodes");
    FAIL_IF_V(tree.GetNode(0).m_Level != 0, false, "Type tree root is at level %d", tree.GetNode(0).m_Level);
    // Children seen so far under each open level.
    int childCounts[TypeTree::kMaxLevels] = {};
    for (int i = 0; i < count; ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        FAIL_IF_V(tree.GetString(node.m_TypeStrOffset) == nullptr || tree.GetString(node.m_NameStrOffset) == nullptr,
                  false, "Type tree node %d names a string outside both string buffers", i);
        // Must come before the level is used as an index into childCounts below.
        FAIL_IF_V(node.m_Level >= TypeTree::kMaxLevels, false, "Type tree node %d is nested %d levels deep", i,
                  node.m_Level);
        if (i > 0)
        {
            const int previous = tree.GetNode(i - 1).m_Level;
            // Level 0 after the first node would be a second root, and a jump of more than one
            // level would leave a node without a parent.
            FAIL_IF_V(node.m_Level == 0 || node.m_Level > previous + 1, false,
                      "Type tree node %d is at level %d after a node at level %d", i, node.m_Level, previous);
            // Going one level deeper starts a new group of siblings, while coming back up
            // continues the old one. With levels 0, 1, 2, 2, 1, 2 the count at level 2 reaches 2,
            // then restarts at 1 for the last node, and level 1 ends at 2.
            if (node.m_Level > previous)
                childCounts[node.m_Level] = 0;
            FAIL_IF_V(++childCounts[node.m_Level] > TypeTree::kMaxChildCount, false,
                      "Type tree node %d has more than %d siblings", i, TypeTree::kMaxChildCount);
        }
        if (node.IsArray())
        {
            // Only the presence of at least two children is tested; their names are not compared.
            const int size = tree.GetFirstChild(i);
            FAIL_IF_V(size == TypeTree::kNone || tree.GetNextSibling(size) == TypeTree::kNone, false,
                      "Type tree array node %d lacks its size and data children", i);
        }
    }
    return true;
}

// For the recursive form the structure check runs only after every record was read; ReadBlob makes
// its own.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileVersion, bool swap)
{
    FAIL_IF_V(cursor == nullptr || end < cursor, false, "Type tree read from an invalid range");
    if (UsesBlobForm(fileVersion))
        return ReadBlob(tree, cursor, end, fileVersion, swap);
    return ReadRecursiveNode(tree, 0, cursor, end, fileVersion, swap) && IsTypeTreeWellFormed(tree);
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& out, int fileVersion, bool swap)
{
    if (!UsesBlobForm(fileVersion))
    {
        WriteRecursiveNode(tree, 0, out, fileVersion, swap);
        return;
    }
    const TypeTreeShareableData& data = tree.GetData();
    PutU32(out, static_cast<uint32_t>(data.m_Nodes.size()), swap);
    // Matches the early return in ReadBlob: after a zero count nothing more is stored.
    if (data.m_Nodes.empty())
        return;
    PutU32(out, static_cast<uint32_t>(data.m_StringBuffer.size()), swap);
    const size_t nodeSize = BlobNodeSize(fileVersion);
    // The loop takes each node by value on purpose, because swapping through a reference would
    // change the tree's own data.
    for (TypeTreeNode node : data.m_Nodes)
    {
        if (swap)
            SwapNode(node);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&node);
        // With 24-byte records only the leading part of the node is written, the same part
        // ReadBlob copies back.
        out.insert(out.end(), bytes, bytes + nodeSize);
    }
    const uint8_t* strings = reinterpret_cast<const uint8_t*>(data.m_StringBuffer.data());
    out.insert(out.end(), strings, strings + data.m_StringBuffer.size());
}
