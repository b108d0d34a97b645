#include "Runtime/Export/ScriptableRuntimeReflectionSystemSettingsBindings.h"
#include "Runtime/Camera/ScriptingReflectionSystem.h"

void ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance()
{
    MarkScriptingReflectionSystemDirty();
}
