#pragma once
// The built command lists of every script class, one per transfer kind, built on first use and
// then read by any thread without a lock. An entry never changes once published; clearing the
// cache (when script classes are unloaded) destroys every entry, so holders of an entry keep it
// only while the classes stay loaded.
#include <cstddef>
#include <cstdint>
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

struct SerializationCacheEntry
{
    // The engine's six kinds and the kinds added by hooks.
    static constexpr int kMaxLists = 10;

    int count = 0;
    uint16_t kinds[kMaxLists] = {};
    SerializationCommandList lists[kMaxLists];
};

// A module that adds a transfer kind adds its list to each new entry.
typedef void (*SerializationCacheHook)(ScriptingClassPtr klass, SerializationCacheEntry& entry, bool& depthWarning);
void RegisterSerializationCacheHook(SerializationCacheHook hook);
void UnregisterSerializationCacheHook(SerializationCacheHook hook);
// Builds the list of kind for the class into a new slot of the entry; false when the entry is
// full or the kind has no routine table.
bool AddCommandList(uint16_t kind, ScriptingClassPtr klass, SerializationCacheEntry& entry, bool& depthWarning);

// The list of exactly that kind; null when the entry has none.
const SerializationCommandList* FindCommandList(const SerializationCacheEntry* entry, uint16_t kind);

namespace SerializationCache
{
// The class's entry, built and published on first use; null for a null class.
const SerializationCacheEntry* GetOrCreate(ScriptingClassPtr klass);
// Destroys every entry.
void Clear();
size_t GetCount();
} // namespace SerializationCache
