#pragma once
// Runs the command list of a class for one kind on a heap object, with a visitor and the
// registry of the transfer: the list from the class's cache entry, or one built for this run when
// the entry has none for the kind. False when the kind has no routines.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedReferencesRegistry;
struct SerializationCacheEntry;

bool RunScriptObjectCommands(uint16_t kind, void* visitor, ManagedReferencesRegistry* registry, ScriptingObjectPtr object,
                             ScriptingClassPtr klass, const SerializationCacheEntry** cacheSlot = nullptr);
