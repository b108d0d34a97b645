#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

bool TransferScriptObjectFields(BinaryWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    ReferenceRegistry registry;
    if (!RunScriptObjectCommands(kTransferKindBinaryWrite, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    if (registry.GetCount() != 0)
        WriteReferenceRegistry(transfer, registry);
    return true;
}

bool TransferScriptObjectFields(BinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot)
{
    ReferenceRegistry registry;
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
    ReferenceRegistry registry;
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
