#pragma once
// The JSON transfer kinds of the script-field serialization: the routine tables that carry the
// serialized fields of script objects through a JSONRead (kind 9) or a JSONWrite (kind 8), and
// the entry points that run a script object's command list over them.
//
// In JSON a script object is an object of its serialized fields under their names; a nested
// serializable struct or class is a nested object, an array or list a JSON array, an engine
// object reference {"m_FileID": instance ID, "m_PathID": 0} (under kTransferFileReferences the
// object's file index and local ID), and a field held by reference
// {"id": n}, n numbering the held objects of one write in order of first sight. The held objects
// follow the fields as the member "references": an array, in ID order, of
// {"type": {"class", "ns", "asm"}, "data": {the object's fields}} (a null object has an empty type
// record and no data).
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class JSONRead;
class JSONWrite;
struct SerializationCacheEntry;
struct TransferFunctionScriptingTraits;

enum JSONTransferKind : uint16_t
{
    kTransferKindJSONWrite = 8,
    kTransferKindJSONRead = 9,
};

TransferFunctionScriptingTraits* CreateJSONReadScriptingTraits();
TransferFunctionScriptingTraits* CreateJSONWriteScriptingTraits();

// Reads the object's serialized fields from the reader's current object (a field missing under
// its name is looked for under the former names registered for the class). Fields held by
// reference receive the objects of "references" once those are read; an ID that names no entry
// gives null. False when
// nothing could be transferred (no object or class, or the kind's routines are not registered).
bool TransferScriptObjectFieldsJSON(JSONRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                    const SerializationCacheEntry** cacheSlot = nullptr);
// Writes the object's serialized fields into the writer's current object.
bool TransferScriptObjectFieldsJSON(JSONWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                    const SerializationCacheEntry** cacheSlot = nullptr);
