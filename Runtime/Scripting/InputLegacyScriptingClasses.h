#pragma once
// The handles on the legacy input module's script methods ("TevraEngine.InputLegacyModule.dll"):
// the mouse-event dispatch that the module's per-frame step calls.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_INPUT_LEGACY_SCRIPTING_CLASSES(X) \
    X(kRequiredMethodEntry, "TevraEngine", "SendMouseEvents", "DoSendMouseEvents", sendMouseEventsDoSendMouseEvents) \
    X(kRequiredMethodEntry, "TevraEngine", "SendMouseEvents", "SetMouseMoved", sendMouseEventsSetMouseMoved)
// clang-format on

struct InputLegacyScriptingClasses
{
    TEVRA_INPUT_LEGACY_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const InputLegacyScriptingClasses& GetInputLegacyScriptingClasses();
void CreateInputLegacyScriptingClasses();
void DestroyInputLegacyScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetInputLegacyScriptingClassesTable();

// Calls the mouse-event dispatch of the scripts (a method missing from the table is refused with
// an error). A given exception slot receives a script exception unlogged; without one the
// invocation logs it.
namespace Scripting::TevraEngine::SendMouseEventsProxy
{
void DoSendMouseEvents(int32_t mouseUsed, ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::SendMouseEventsProxy
