#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

TypeTreeGenerate::TypeTreeGenerate(TypeTree& tree, uint32_t options)
    : m_Tree(tree), m_Options(options), m_Stack(kMemTypeTree), m_LastClosed(TypeTree::kNone)
{
}

const char* TypeTreeGenerate::RootTypeName(const TypeRecord* type)
{
    return type != nullptr ? type->className : "Object";
}

void TypeTreeGenerate::BeginTransfer(const char* name, const char* typeName, uint32_t metaFlags)
{
    const int32_t level = static_cast<int32_t>(m_Stack.size());
    const int index = m_Tree.AddNode(typeName, name, level, -1, metaFlags);
    m_Stack.push_back(index);
}

void TypeTreeGenerate::BeginObjectReference(const char* name, const TypeRecord* referencedType, uint32_t metaFlags)
{
    core::string typeName("PPtr<", kMemTypeTree);
    typeName += referencedType != nullptr ? referencedType->className : "Object";
    typeName += ">";
    BeginTransfer(name, typeName.c_str(), metaFlags);
}

void TypeTreeGenerate::EndTransfer()
{
    FAIL_IF(m_Stack.empty(), "Type tree generation closed more nodes than it opened");
    const int index = m_Stack.back();
    m_Stack.pop_back();
    TypeTreeNode& node = m_Tree.GetNode(index);
    if (node.isArray)
        node.byteSize = -1;
    else if (m_Tree.GetFirstChild(index) != TypeTree::kNone)
    {
        // A compound node is as large as its children when all of them are fixed.
        int32_t total = 0;
        for (int child = m_Tree.GetFirstChild(index); child != TypeTree::kNone; child = m_Tree.GetNextSibling(child))
        {
            const TypeTreeNode& childNode = m_Tree.GetNode(child);
            if (childNode.byteSize < 0 || (childNode.metaFlags & kMetaAlignAfter) != 0)
            {
                total = -1;
                break;
            }
            total += childNode.byteSize;
        }
        node.byteSize = total;
    }
    else if (node.byteSize < 0)
        node.byteSize = 0; // a class with no stored fields
    m_LastClosed = index;
}

void TypeTreeGenerate::SetCurrentByteSize(int32_t byteSize)
{
    FAIL_IF(m_Stack.empty(), "No open type tree node to size");
    m_Tree.GetNode(m_Stack.back()).byteSize = byteSize;
}

void TypeTreeGenerate::SetVersion(int16_t version)
{
    FAIL_IF(m_Stack.empty(), "No open type tree node to version");
    m_Tree.GetNode(m_Stack.back()).version = version;
}

void TypeTreeGenerate::Align()
{
    if (m_LastClosed != TypeTree::kNone)
        m_Tree.GetNode(m_LastClosed).metaFlags |= kMetaAlignAfter;
}

void TypeTreeGenerate::TransferObjectReference(int32_t&)
{
    BeginTransfer("m_FileID", "int", kMetaHideInEditor);
    SetCurrentByteSize(4);
    EndTransfer();
    BeginTransfer("m_PathID", "SInt64", kMetaHideInEditor);
    SetCurrentByteSize(8);
    EndTransfer();
}
