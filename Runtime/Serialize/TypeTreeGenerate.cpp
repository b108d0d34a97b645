/*
 * Turns a sequence of begin and end calls into the nodes of a TypeTree. BeginTransfer adds a node
 * under the open one and pushes it on m_Open; EndTransfer pops it and folds its byte size and
 * alignment mark into the parent, so totals build up from the leaves to the root. m_Current
 * repeats the top of that stack, and the calls that set sizes, flags or versions act on it. They
 * therefore have to come between a node's begin and its end.
 */
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include <cstring>
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/StreamingInfo.h"

TypeTreeGenerate::TypeTreeGenerate(TypeTree& tree, uint32_t options)
    : m_Tree(tree), m_Options(options), m_Current(-1), m_Open(kMemTypeTree)
{
    m_Tree.SetFlagsAtGeneration(options);
}

// The pointer is only compared with field addresses and never read through. The range must be set
// before the fields are transferred, as offsets are recorded when a node opens.
void TypeTreeGenerate::SetNativeObject(const void* object, size_t size)
{
    m_NativeObject = static_cast<const uint8_t*>(object);
    m_NativeSize = size;
}

void TypeTreeGenerate::SetScriptObject(const void* object, size_t size)
{
    m_ScriptObject = static_cast<const uint8_t*>(object);
    m_ScriptSize = size;
}

const char* TypeTreeGenerate::RootTypeName(const TypeRecord* type)
{
    return type != nullptr ? type->className : "Object";
}

void TypeTreeGenerate::BeginTransfer(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    // With nothing open, node 0 is used, so the tree must already have its root node.
    int node = 0;
    if (m_Current >= 0)
    {
        node = m_Tree.AddChildNode(m_Current);
        // A child takes over its parent's flags, except the one that describes the parent's own
        // subtree.
        metaFlags = (m_Tree.GetNode(m_Current).m_MetaFlag | metaFlags) & ~static_cast<uint32_t>(kMetaAnyChildAligns);
    }
    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetFieldName(node, name);
    TypeTreeNode& created = m_Tree.GetNode(node);
    created.m_MetaFlag = metaFlags;
    created.m_ByteSize = 0;
    // A node of type "Array" is an array whoever opens it.
    if (strcmp(typeName, "Array") == 0)
        created.m_TypeFlags |= TypeTreeNode::kFlagIsArray;
    // The flags tested include inherited ones, so everything below an unindexed node is unindexed
    // too. Skipped nodes use up no number: the indices may run 4, -1, 5.
    if ((metaFlags & kMetaUnindexed) != 0 && (m_Options & kTransferSkipUnindexed) != 0)
        created.m_Index = -1;
    else
        created.m_Index = m_NextIndex++;

    if (address != nullptr)
    {
        const uint8_t* field = static_cast<const uint8_t*>(address);
        // A field at 0x1010 in a native object at 0x1000 gets offset 0x10; the same distance into
        // the script object gives 0x80000010. Temporaries, such as an array's local size, lie in
        // neither range and get no offset.
        if (m_NativeObject != nullptr && field >= m_NativeObject && field < m_NativeObject + m_NativeSize)
            m_Tree.SetByteOffset(node, static_cast<uint32_t>(field - m_NativeObject));
        else if (m_ScriptObject != nullptr && field >= m_ScriptObject && field < m_ScriptObject + m_ScriptSize)
            m_Tree.SetByteOffset(node, static_cast<uint32_t>(field - m_ScriptObject) | 0x80000000u);
    }
    m_Open.push_back(node);
    m_Current = node;
}

void TypeTreeGenerate::BeginObjectReference(const char* name, const TypeRecord* referencedType, const void* address,
                                            uint32_t metaFlags)
{
    core::string typeName("PPtr<", kMemTypeTree);
    typeName += referencedType != nullptr ? referencedType->className : "Object";
    typeName += ">";
    BeginTransfer(name, typeName.c_str(), address, metaFlags);
}

void TypeTreeGenerate::EndTransfer()
{
    FAIL_IF(m_Current < 0, "Type tree generation closed more nodes than it opened");
    const int closed = m_Current;
    // Arrays vary in size whoever opened them.
    if (m_Tree.GetNode(closed).IsArray())
        m_Tree.GetNode(closed).m_ByteSize = -1;
    // The parent has to become current before the closed node's results are added to it.
    m_Open.pop_back();
    m_Current = m_Open.empty() ? -1 : m_Open.back();
    if (m_Current < 0)
        return;
    TypeTreeNode& parent = m_Tree.GetNode(m_Current);
    const TypeTreeNode& child = m_Tree.GetNode(closed);
    // Once -1, a parent stays -1: children of 4 and 8 bytes give 12, but 4, -1 and 8 give -1.
    if (parent.m_ByteSize == -1 || child.m_ByteSize == -1)
        parent.m_ByteSize = -1;
    else
        parent.m_ByteSize += child.m_ByteSize;
    // Passed on one level at each close, so the mark climbs through all ancestors up to the root.
    if (child.m_MetaFlag & kMetaAnyChildAligns)
        parent.m_MetaFlag |= kMetaAnyChildAligns;
}

void TypeTreeGenerate::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    // Set explicitly because the type name may be something other than "Array", as with
    // "TypelessData".
    m_Tree.GetNode(m_Current).m_TypeFlags |= TypeTreeNode::kFlagIsArray;
    BeginTransfer("size", "int", &size, kMetaNone);
    SetCurrentByteSize(4);
    EndTransfer();
}

void TypeTreeGenerate::EndArrayTransfer()
{
    SetCurrentByteSize(-1);
    EndTransfer();
}

// Replaces the size gathered so far; children closed afterwards still add to it.
void TypeTreeGenerate::SetCurrentByteSize(int32_t byteSize)
{
    FAIL_IF(m_Current < 0, "No open type tree node to size");
    m_Tree.GetNode(m_Current).m_ByteSize = byteSize;
    if (byteSize > 0)
        m_Position += static_cast<uint32_t>(byteSize);
}

// Children copy flags when they open, so flags added here reach only those opened later.
void TypeTreeGenerate::AddMetaFlag(uint32_t flags)
{
    FAIL_IF(m_Current < 0, "No open type tree node to flag");
    m_Tree.GetNode(m_Current).m_MetaFlag |= flags;
}

void TypeTreeGenerate::AddTypeFlags(uint8_t flags)
{
    FAIL_IF(m_Current < 0, "No open type tree node to flag");
    m_Tree.GetNode(m_Current).m_TypeFlags |= flags;
}

void TypeTreeGenerate::SetVersion(int16_t version)
{
    FAIL_IF(m_Current < 0, "No open type tree node to version");
    m_Tree.GetNode(m_Current).m_Version = version;
}

void TypeTreeGenerate::Align()
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    m_Position = (m_Position + 3u) & ~3u;
    if (m_Current < 0)
        return;
    // Without a closed field under the open node there is nothing that padding could follow.
    const int first = m_Tree.GetFirstChild(m_Current);
    if (first == TypeTree::kNone)
        return;
    int last = first;
    for (int next = m_Tree.GetNextSibling(last); next != TypeTree::kNone; next = m_Tree.GetNextSibling(next))
        last = next;
    m_Tree.GetNode(last).m_MetaFlag |= kMetaAlignAfter;
    m_Tree.GetNode(m_Current).m_MetaFlag |= kMetaAnyChildAligns;
}

// The two fields give the enclosing reference node 4 + 8 = 12 bytes. Only the address of
// instanceID is used, not its value.
void TypeTreeGenerate::TransferObjectReference(int32_t& instanceID)
{
    const uint32_t kReferenceFieldFlags = 0x800001u;
    BeginTransfer("m_FileID", "int", &instanceID, kReferenceFieldFlags);
    SetCurrentByteSize(4);
    EndTransfer();
    int64_t pathID = 0;
    BeginTransfer("m_PathID", "SInt64", &pathID, kReferenceFieldFlags);
    SetCurrentByteSize(8);
    EndTransfer();
}

void TypeTreeGenerate::TransferTypelessSize(int32_t& size, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", size, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndTransfer();
    m_Typeless = true;
    EndArrayTransfer();
    // Must follow the close: now the blob is the last child of the enclosing node and gets the
    // mark, whereas earlier it would have gone to "data".
    Align();
}

// Adds no node, since TransferTypelessSize has already described the bytes.
void TypeTreeGenerate::TransferTypelessBytes(int32_t, void*)
{
    m_Typeless = false;
}

void TypeTreeGenerate::TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags)
{
    Transfer(info, name, metaFlags);
}
