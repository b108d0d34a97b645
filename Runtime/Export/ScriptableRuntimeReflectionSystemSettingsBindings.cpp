/*
 * Forwards a script's request to mark the scripting reflection system dirty, with no arguments or
 * result.
 */
#include "Runtime/Export/ScriptableRuntimeReflectionSystemSettingsBindings.h"
#include "Runtime/Camera/ReflectionProbes/ScriptingReflectionSystem.h"

void ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance()
{
    MarkScriptingReflectionSystemDirty();
}
