#pragma once
// A table of handles on the script classes and methods of one script assembly that engine code
// reads: one 8-byte handle per entry, in list order, resolved by name whenever the scripting
// classes are built and freed whenever they are cleared. The core table and every module table
// share this shape; each lists its entries as data and declares its record from the same list,
// so that the record's fields and the entries cannot drift apart:
//
//   #define MY_TABLE_ENTRIES(X)
//       X(kRequiredClassEntry, "TevraEngine", "Camera", nullptr, camera)
//       X(kRequiredMethodEntry, "TevraEngine", "Camera", "FireOnPreCull", cameraFireOnPreCull)
//   (each line but the last continued with a backslash)
//   struct MyScriptingClasses { MY_TABLE_ENTRIES(TEVRA_SCRIPTING_CLASS_FIELD) };
//
// A required entry that is not found logs "Unable to find type [%s]%s.%s" (a class) or "Unable
// to find method %s in [%s]%s.%s" (a method, also when its class is missing) and stays null; an
// optional entry stays null silently. A failed lookup never stops the build. The classes of
// subsystems this build does not contain (listed in the .cpp) are the exception: their required
// entries, missing from a loaded assembly, stay null and are named only on the verbose console.
#include <cstddef>
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingInvocation;

enum ScriptingClassEntryKind : uint8_t
{
    kRequiredClassEntry = 0,
    kOptionalClassEntry = 1,
    kRequiredMethodEntry = 2,
    kOptionalMethodEntry = 3,
};

struct ScriptingClassEntry
{
    ScriptingClassEntryKind kind;
    const char* namespaze;
    const char* className;  // "Outer/Inner" for a nested class; "Name`1" for a generic one
    const char* methodName; // null for a class entry
};

struct ScriptingClassTableDesc
{
    const char* assembly;
    const ScriptingClassEntry* entries;
    size_t count;
};

// The record fields and entry rows an entry list expands to.
template <ScriptingClassEntryKind Kind>
struct ScriptingClassHandleOf
{
    typedef ScriptingClassPtr Type;
};
template <>
struct ScriptingClassHandleOf<kRequiredMethodEntry>
{
    typedef ScriptingMethodPtr Type;
};
template <>
struct ScriptingClassHandleOf<kOptionalMethodEntry>
{
    typedef ScriptingMethodPtr Type;
};
#define TEVRA_SCRIPTING_CLASS_FIELD(kind, namespaze, className, methodName, member) \
    ScriptingClassHandleOf<kind>::Type member;
#define TEVRA_SCRIPTING_CLASS_ROW(kind, namespaze, className, methodName, member) \
    {kind, namespaze, className, methodName},

// Allocates a zero-filled record of desc.count handles (label "ScriptManager", alignment 8).
void* AllocateScriptingClassTable(const ScriptingClassTableDesc& desc);
// Resolves every entry into the record, in order, storing each handle as soon as it is found.
void ResolveScriptingClassTable(const ScriptingClassTableDesc& desc, void* record);
void FreeScriptingClassTable(void* record);

// The create and destroy steps of a table held in one process-wide slot: the record is published
// before its entries are resolved, so that a reader during the build sees the partly filled
// record instead of starting a second build. A record still held is freed first.
template <class Record>
void DestroyScriptingClassTable(Record*& slot)
{
    FreeScriptingClassTable(slot);
    slot = nullptr;
}

template <class Record>
void CreateScriptingClassTable(const ScriptingClassTableDesc& desc, Record*& slot)
{
    static_assert(sizeof(Record) % sizeof(void*) == 0, "a record is a run of handles");
    DestroyScriptingClassTable(slot);
    slot = static_cast<Record*>(AllocateScriptingClassTable(desc));
    ResolveScriptingClassTable(desc, slot);
}

// Whether the scripting manager exists and is not being destroyed: before it exists no assembly
// is loaded and a table built then would only report every required entry missing; once its
// destruction has cleared the tables, none is built again. Accessors hand out an all-null record
// instead and build nothing.
bool CanBuildScriptingClassTables();

// Checks a handle read from a table before engine code calls through it: a method that was not
// found when the tables were built (already reported then) is never invoked; the call is refused
// with an error naming it. True when the method may be invoked.
bool CheckScriptingClassTableMethod(ScriptingMethodPtr method, const char* className, const char* methodName);

// Invokes a prepared call of a table method with the caller's exception slot: given a slot, the
// invocation's logging of a script exception is switched off and the exception lands in the
// slot; given none, a local slot is used and the invocation logs it. What follows a script
// exception beyond that is the invocation's rule.
ScriptingObjectPtr InvokeWithExceptionSlot(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
