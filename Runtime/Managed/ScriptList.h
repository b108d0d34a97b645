#pragma once
// The project's list of script assets (the scripting manager's "m_Scripts"): instance IDs kept
// sorted and without duplicates, and the searches over it that AddComponent and the script
// caches use. Entries that no longer resolve are skipped, not removed.
//
//   AddScriptToManager(GetManagedCodeManager().GetScripts(), *script);
//   ScriptAsset* script = FindScriptByName(scripts, "Mechs.Walker");
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/SetTransfer.h"

class ScriptAsset;

typedef StoredSet<PPtr<ScriptAsset>> ScriptList;

// Sorts the list and drops repeated entries (after it was read or remapped).
void SortAndDeduplicateScripts(ScriptList& scripts);
// Inserts the script at its sorted place unless it is listed already.
void AddScriptToManager(ScriptList& scripts, const ScriptAsset& script);
// The first listed script whose class is klass (scripts are loaded as needed); null when none.
ScriptAsset* FindScriptForClass(const ScriptList& scripts, ScriptingClassPtr klass);
// By class name alone, or "Namespace.Class" split at the last "."; null when none matches.
ScriptAsset* FindScriptByName(const ScriptList& scripts, const char* name);
