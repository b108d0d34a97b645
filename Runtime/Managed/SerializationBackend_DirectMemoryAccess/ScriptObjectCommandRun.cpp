/*
 * Looks up the command list that fits a script object's class and one transfer kind, and runs it
 * on that object. The caller's slot is tried first, then the shared cache, and last a list built
 * on the spot.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"

bool RunScriptObjectCommands(uint16_t kind, void* visitor, ManagedReferencesRegistry* registry, ScriptingObjectPtr object,
                             ScriptingClassPtr klass, const SerializationCacheEntry** cacheSlot)
{
    if (!object || klass == nullptr)
        return false;
    // The entry in the slot is used without comparing it to klass, so a caller must keep one slot
    // per class.
    const SerializationCacheEntry* entry = cacheSlot != nullptr ? *cacheSlot : nullptr;
    if (entry == nullptr)
    {
        entry = SerializationCache::GetOrCreate(klass);
        if (cacheSlot != nullptr)
            *cacheSlot = entry;
    }
    const SerializationCommandList* list = FindCommandList(entry, kind);
    // Declared outside the branch because list may point at it until the run at the end is over.
    SerializationCommandList temporary(kMemTempAlloc);
    if (list == nullptr)
    {
        // A kind registered after the entry was built.
        if (!BuildSerializationCommands(klass, kind, temporary))
            return false;
        list = &temporary;
    }
    SerializationCommandContext context;
    context.heapObject = 1;
    context.object = object;
    context.klass = klass;
    // GetFieldAddress ignores this offset while heapObject is 1.
    context.embeddedOffset = -1;
    context.visitor = visitor;
    context.registry = registry;
    SerializationCommandIterator iterator(list->data(), static_cast<int32_t>(list->size()));
    RunSerializationCommands(iterator, context);
    return true;
}
