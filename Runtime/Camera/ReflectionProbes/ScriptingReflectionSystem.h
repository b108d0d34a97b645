#pragma once
// The engine's end of the runtime reflection system that script code provides: the wrapper object
// the scripts' settings hold is fetched and kept (a strong handle), refreshed whenever scripts
// mark it dirty (they installed another system), and ticked once a frame to bring real-time
// probes up to date. When the scripting assemblies load, the engine's own built-in system is
// installed; before the domain unloads the kept wrapper is let go.
//
//   bool changed = TickRuntimeReflectionSystemWrapper(GetRuntimeReflectionSystem());
//
// Marking and taking the dirty mark are atomic (any thread); the rest is main thread only.
#include "Runtime/Scripting/ScriptingTypes.h"

// Marks the scripts' system as changed: the next GetRuntimeReflectionSystem fetches it again.
void MarkScriptingReflectionSystemDirty();
// Answers whether the system was marked since the last take, and clears the mark. The mark is set
// at start, so that the first fetch happens.
bool TakeScriptingReflectionSystemDirty();

// The scripts' wrapper, fetched again first when marked; null without scripting.
ScriptingObjectPtr GetRuntimeReflectionSystem();
// The wrapper's tick (script exceptions are logged): false for a null wrapper.
bool TickRuntimeReflectionSystemWrapper(ScriptingObjectPtr wrapper);
// Fetches the wrapper now (clearing the mark), or lets it go when scripting is not there.
void RefreshRuntimeReflectionSystem();

// The start-up and domain hooks on the engine-wide callback lists.
void RegisterRuntimeReflectionSystemCallbacks();
void UnregisterRuntimeReflectionSystemCallbacks();
