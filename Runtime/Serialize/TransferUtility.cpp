#include "Runtime/Serialize/TransferUtility.h"
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeCache.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t options)
{
    data.clear_dealloc();
    MemoryCacheWriter memory(data);
    CachedWriter cursor;
    cursor.InitWrite(memory);
    BinaryWrite write(cursor, options);
    object.VirtualTransfer(write);
    size_t length = 0;
    if (!write.EndWriting(&length) || length != data.size())
        TEVRA_LOG_ERROR("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, const dynamic_array<uint8_t>& data, uint32_t options)
{
    FAIL_IF(object == nullptr, "Error while reading serialized data.");
    MemoryCacheReader memory(data);
    CachedReader cursor;
    cursor.InitRead(memory, 0, data.size());
    bool failed = false;
    {
        BinaryRead read(cursor, options);
        object->VirtualTransfer(read);
        failed = read.HasError();
    }
    if (cursor.EndRead() > data.size() || failed)
        TEVRA_LOG_ERROR("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    FAIL_IF(source.GetType() != destination.GetType(), "Source and Destination Types do not match");
    if (source.NeedsPerObjectTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTreeCached(&source, kTransferNoHierarchyLinks, sourceTree);
        GenerateTypeTreeCached(&destination, kTransferNoHierarchyLinks, destinationTree);
        FAIL_IF(!IsTypeTreeEqual(sourceTree.Root(), destinationTree.Root()),
                "Source and Destination Types do not match");
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(source, bytes, kTransferNoHierarchyLinks);
    ReadObjectFromVector(&destination, bytes, kTransferNoHierarchyLinks);
    destination.CheckConsistency();
    destination.AwakeFromLoad(kAwakeFromLoadDefault);
}

bool IsTypeTreeEqual(TypeTreeIterator a, TypeTreeIterator b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version ||
        ((na.m_MetaFlag ^ nb.m_MetaFlag) & kMetaAlignAfter) != 0 || strcmp(a.Name(), b.Name()) != 0 ||
        strcmp(a.Type(), b.Type()) != 0)
        return false;
    TypeTreeIterator ca = a.Children();
    TypeTreeIterator cb = b.Children();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!IsTypeTreeEqual(ca, cb))
            return false;
        ca = ca.Next();
        cb = cb.Next();
    }
    return ca.IsNull() && cb.IsNull();
}

TypeTreeIterator FindTypeTreeNodeByPath(TypeTreeIterator node, const char* path)
{
    if (node.IsNull() || path == nullptr)
        return TypeTreeIterator();
    const char* dot = strchr(path, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : strlen(path);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        if (strlen(name) == length && memcmp(name, path, length) == 0)
            return dot != nullptr ? FindTypeTreeNodeByPath(child, dot + 1) : child;
    }
    return TypeTreeIterator();
}

int32_t IDCollectorFunctor::RemapID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0)
        return instanceID;
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr || !m_IDs->insert(instanceID).second)
        return instanceID;
    PPtrRemapTransfer transfer(this, false, kTransferNoOptions);
    object->VirtualTransfer(transfer);
    return instanceID;
}

void CollectStronglyReferencedIDs(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor functor(ids);
    functor.RemapID(object.GetInstanceID(), kMetaStrongReference);
}
