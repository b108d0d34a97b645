#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"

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
