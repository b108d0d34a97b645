/*
 * Forwards the script call to the engine's reflection system; no argument or result passes
 * through.
 */
#include "Runtime/Export/Camera/ScriptableRuntimeReflectionSystemSettingsBindings.h"
#include "Runtime/Camera/ReflectionProbes/ScriptingReflectionSystem.h"

void ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance()
{
    MarkScriptingReflectionSystemDirty();
}
