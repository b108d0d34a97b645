/*
 * Holds one entry of finished command lists per script class and ties the entries to the lifetime
 * of the loaded classes. GetOrCreate builds a private entry with the engine's kinds, lets the
 * hooks add theirs, and then publishes it; when two threads build the same class, the later one
 * throws its entry away. Callbacks registered at start-up create the routine tables along with the
 * script classes, and empty the cache and destroy the tables when the classes are cleared.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include <algorithm>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/GfxDoubleCache.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
struct KeyHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(CityHash64(&key, sizeof(key))); }
};

typedef GfxDoubleCache<uint64_t, SerializationCacheEntry*, KeyHash, std::equal_to<uint64_t>> EntryTable;

EntryTable& GetTable()
{
    // A function-local static is created on the first call, so the table does not depend on the
    // order in which other static objects are set up.
    static EntryTable s_Table(kMemSerialization);
    return s_Table;
}

// Changed only during start-up, module registration and shutdown.
std::vector<SerializationCacheHook>& GetHooks()
{
    static std::vector<SerializationCacheHook> s_Hooks;
    return s_Hooks;
}

uint64_t KeyOf(ScriptingClassPtr klass)
{
    // The complement maps each address to a different key. The key says nothing about the class
    // but its address, so a class loaded later at the same address would find the old entry if the
    // cache were not cleared in between.
    return ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
}

// The two remap kinds share a routine table but need separate lists, because the references-only
// list leaves out fields that cannot hold references.
constexpr uint16_t kEngineKinds[] = {kTransferKindBinaryRead,       kTransferKindBinaryWrite,
                                     kTransferKindTypeTreeGenerate, kTransferKindRemapReferencesOnly,
                                     kTransferKindRemapAll,         kTransferKindSafeBinaryRead};

// The routine tables follow the loaded script classes: built when the classes are, destroyed
// (with every cached list) when they are cleared.
void CreateScriptFieldRoutines()
{
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindBinaryRead), CreateBinaryReadScriptingTraits());
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindBinaryWrite), CreateBinaryWriteScriptingTraits());
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindTypeTreeGenerate),
                            CreateTypeTreeGenerateScriptingTraits());
    // This also serves kTransferKindRemapReferencesOnly: 0x107 & 0xff is 7, the same index as
    // kTransferKindRemapAll.
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindRemapAll), CreatePPtrRemapScriptingTraits());
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindSafeBinaryRead), CreateSafeBinaryReadScriptingTraits());
}

void DestroyScriptFieldRoutines()
{
    // The lists go before the tables whose routines they were built from, so no cached list
    // outlives its table.
    SerializationCache::Clear();
    DestroyScriptingTraits();
    // The type trees generated for script classes describe the classes being cleared; the
    // classes loaded next may lay their fields out differently (or reuse their addresses).
    GlobalCallbacks::Get().flushSerializationCaches.Invoke(nullptr);
}

void RegisterScriptFieldRoutines(void*)
{
    RegisterScriptingClassesCallbacks(&CreateScriptFieldRoutines, &DestroyScriptFieldRoutines);
}

void ReleaseScriptFieldRoutines(void*)
{
    DestroyScriptFieldRoutines();
}

StaticCallbackNode s_ScriptFieldRoutines(&RegisterScriptFieldRoutines, &ReleaseScriptFieldRoutines, 0);
} // namespace

// Registering a hook twice has no effect; otherwise it would run twice per entry and use up two
// slots for one kind. Entries already published are not extended, and RunScriptObjectCommands
// builds a temporary list for the new kind in their case.
void RegisterSerializationCacheHook(SerializationCacheHook hook)
{
    std::vector<SerializationCacheHook>& hooks = GetHooks();
    if (hook != nullptr && std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void UnregisterSerializationCacheHook(SerializationCacheHook hook)
{
    std::vector<SerializationCacheHook>& hooks = GetHooks();
    // A hook that was never registered changes nothing. Lists that the hook added to published
    // entries stay there until Clear.
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

bool AddCommandList(uint16_t kind, ScriptingClassPtr klass, SerializationCacheEntry& entry, bool& depthWarning)
{
    (void)depthWarning;
    FAIL_IF_V(entry.count >= SerializationCacheEntry::kMaxLists, false,
              "No room for the command list of transfer kind 0x%x", kind);
    SerializationCommandList& list = entry.lists[entry.count];
    list.clear();
    if (!BuildSerializationCommands(klass, kind, list))
        return false;
    // The kind and the count are written only after a successful build, so a failed one leaves the
    // slot free for the next kind.
    entry.kinds[entry.count] = kind;
    ++entry.count;
    return true;
}

const SerializationCommandList* FindCommandList(const SerializationCacheEntry* entry, uint16_t kind)
{
    if (entry == nullptr)
        return nullptr;
    for (int i = 0; i < entry->count; ++i)
    {
        // The whole value is compared, variant byte included: a search for 0x107 does not return
        // the list of 0x007, though both use one table.
        if (entry->kinds[i] == kind)
            return &entry->lists[i];
    }
    return nullptr;
}

namespace SerializationCache
{
const SerializationCacheEntry* GetOrCreate(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    const uint64_t key = KeyOf(klass);
    SerializationCacheEntry* found = nullptr;
    // The callback copies the entry's address out. The address remains usable after Find returns,
    // since entries are destroyed only by Clear.
    if (GetTable().Find(key, [&](SerializationCacheEntry* const& entry) { found = entry; }))
        return found;

    // Nobody else can see the entry while it is being filled. Two threads may do the same work
    // twice, but neither finds a half-built entry.
    SerializationCacheEntry* entry = TEVRA_NEW(SerializationCacheEntry, kMemSerialization)();
    bool depthWarning = false;
    for (uint16_t kind : kEngineKinds)
    {
        // Kinds whose routines are not part of this build get no list; asking for one later
        // reports the missing table.
        if (HasScriptingTraits(kind))
            AddCommandList(kind, klass, *entry, depthWarning);
    }
    // Hooks have to run before the insert, because readers take no lock and a published entry must
    // not change.
    for (SerializationCacheHook hook : GetHooks())
        hook(klass, *entry, depthWarning);

    if (!GetTable().Insert(key, entry))
    {
        // Another thread published the class first: use its entry.
        TEVRA_DELETE(entry, kMemSerialization);
        // Reset first, so that the result is null and not the deleted entry if the second lookup
        // finds nothing.
        entry = nullptr;
        GetTable().Find(key, [&](SerializationCacheEntry* const& other) { entry = other; });
    }
    return entry;
}

void Clear()
{
    // Every address handed out by GetOrCreate is invalid after this, including those kept in the
    // slots passed to RunScriptObjectCommands.
    GetTable().Flush([](SerializationCacheEntry* entry) { TEVRA_DELETE(entry, kMemSerialization); });
}

size_t GetCount()
{
    return GetTable().GetCount();
}
} // namespace SerializationCache
