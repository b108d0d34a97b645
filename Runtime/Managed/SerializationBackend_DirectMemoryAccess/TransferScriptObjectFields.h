#pragma once
// Transfers the serialized fields of a script object with one visitor, by running the command
// list of the object's class for the visitor's kind, then the objects that the fields hold by
// reference. cacheSlot keeps the class's cache entry between calls (filled on first use; it
// stays valid while the script classes stay loaded). The calling thread must be attached to the
// scripting runtime. False when nothing could be transferred (no object or class, or no
// routines for the kind).
#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryRead;
class BinaryWrite;
class PPtrRemapTransfer;
struct SerializationCacheEntry;

bool TransferScriptObjectFields(BinaryWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
bool TransferScriptObjectFields(BinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
// Remaps with the full lists when the options hold kTransferFileReferences, else with the lists
// of the fields that can hold engine-object references.
bool TransferScriptObjectFields(PPtrRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
