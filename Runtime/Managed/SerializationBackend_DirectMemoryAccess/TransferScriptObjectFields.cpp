#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/TransferFlags.h"

bool TransferScriptObjectFields(BinaryWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    ManagedReferencesRegistry registry;
    if (!RunScriptObjectCommands(kTransferKindBinaryWrite, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    if (registry.GetCount() != 0)
        WriteReferenceRegistry(transfer, registry);
    return true;
}

bool TransferScriptObjectFields(BinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    ManagedReferencesRegistry registry;
    if (!RunScriptObjectCommands(kTransferKindBinaryRead, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    if (registry.GetCount() != 0)
        ReadReferenceRegistry(transfer, registry);
    return true;
}

bool TransferScriptObjectFields(PPtrRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    const uint16_t kind =
        (transfer.GetFlags() & kTransferFileReferences) != 0 ? kTransferKindRemapAll : kTransferKindRemapReferencesOnly;
    ManagedReferencesRegistry registry;
    if (!RunScriptObjectCommands(kind, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    if (registry.GetCount() == 0)
        return true;
    // The objects held by reference have their own references remapped; the count grows while
    // they register the objects they hold.
    transfer.PushMetaFlag(kMetaHideInEditor);
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        if (object)
            RunScriptObjectCommands(kind, &transfer, &registry, object, Scripting::GetObjectClass(object));
    }
    transfer.PopMetaFlag();
    return true;
}

namespace
{
void StringNode(TypeTreeGenerate& generate, const char* name)
{
    generate.BeginTransfer(name, "string", kMetaNone);
    int32_t size = 0;
    generate.BeginArrayTransfer("Array", "Array", size, kMetaHideInEditor);
    generate.BeginTransfer("data", "char", kMetaNone);
    generate.SetCurrentByteSize(1);
    generate.EndTransfer();
    generate.EndArrayTransfer();
    generate.Align();
    generate.EndTransfer();
}
} // namespace

void DescribeReferenceRegistry(TypeTreeGenerate& generate)
{
    generate.BeginTransfer("references", "ManagedReferencesRegistry", kMetaHideInEditor);
    generate.AddTypeFlags(TypeTreeNode::kFlagIsManagedReferenceRegistry);
    generate.BeginTransfer("xxxxxxxx", "ReferencedObject", kMetaNone);
    generate.BeginTransfer("type", "ReferencedManagedType", kMetaNone);
    generate.AddMetaFlag(0x200000);
    StringNode(generate, "class");
    StringNode(generate, "ns");
    StringNode(generate, "asm");
    generate.EndTransfer();
    generate.BeginTransfer("data", "ReferencedObjectData", kMetaNone);
    generate.EndTransfer();
    generate.EndTransfer();
    generate.EndTransfer();
}

bool TransferScriptObjectFields(TypeTreeGenerate& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    ManagedReferencesRegistry registry;
    if (!RunScriptObjectCommands(kTransferKindTypeTreeGenerate, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    if (registry.GetCount() == 0)
        return true;
    DescribeReferenceRegistry(transfer);
    // Each class held by reference gets its own tree in the type-tree cache, from which readers
    // of the entries' data find the class's layout. The stream has one registry per owner: the
    // objects a held object holds are entries of the same registry (the count grows while their
    // classes are described), and a held class's tree describes its fields only.
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ScriptingClassPtr objectClass = object ? Scripting::GetObjectClass(object) : nullptr;
        if (objectClass == nullptr)
            continue;
        const uint64_t generation = GetTypeTreeCacheGeneration();
        const uint64_t hash = GetScriptClassHash(objectClass);
        TypeTree cached;
        const bool known = FindReferenceTypeTree(hash, transfer.GetFlags(), cached);
        // Described even when its class is known, so that the objects it holds are met.
        TypeTree tree(kMemTypeTree, true);
        TypeTreeGenerate generate(tree, transfer.GetFlags());
        generate.BeginTransfer("Base", Scripting::GetClassName(objectClass), kMetaNone);
        RunScriptObjectCommands(kTransferKindTypeTreeGenerate, &generate, &registry, object, objectClass);
        generate.EndTransfer();
        if (!known)
            AddReferenceTypeTree(hash, transfer.GetFlags(), tree, generation);
    }
    return true;
}

bool DescribeReferencedClass(ScriptingClassPtr klass, uint32_t options, TypeTree& tree)
{
    // Classes named by files are described from a new object: only those that can be held.
    if (!CanBeHeldByReference(klass))
        return false;
    ScriptingObjectPtr object = Scripting::NewObject(klass);
    if (!object)
        return false;
    // The objects a new object holds are null: the registry it fills is not described.
    ManagedReferencesRegistry registry;
    TypeTreeGenerate generate(tree, options);
    generate.BeginTransfer("Base", Scripting::GetClassName(klass), kMetaNone);
    const bool described = RunScriptObjectCommands(kTransferKindTypeTreeGenerate, &generate, &registry, object, klass);
    generate.EndTransfer();
    return described;
}

bool TransferScriptObjectFields(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    ManagedReferencesRegistry registry;
    if (!RunScriptObjectCommands(kTransferKindSafeBinaryRead, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    if (registry.GetCount() != 0 && transfer.BeginTransfer("references", "ManagedReferencesRegistry", nullptr, true) !=
                                        SafeBinaryRead::kFieldMissing)
    {
        ReadReferenceRegistry(transfer, registry);
        transfer.EndTransfer();
    }
    return true;
}
