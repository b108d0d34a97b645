/*
 * Runs one update of the built-in reflection system and returns its result as 1 or 0.
 */
#include "Runtime/Export/BuiltinRuntimeReflectionSystemBindings.h"
#include "Runtime/Camera/BuiltinReflectionSystem.h"

ScriptingBool BuiltinRuntimeReflectionSystem_BuiltinUpdate()
{
    return GetBuiltinReflectionSystem().Update() ? 1 : 0;
}
