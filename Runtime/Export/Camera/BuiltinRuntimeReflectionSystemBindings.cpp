/*
 * Updates the reflection probes once, answering 0 when no probe manager exists.
 */
#include "Runtime/Export/Camera/BuiltinRuntimeReflectionSystemBindings.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

ScriptingBool BuiltinRuntimeReflectionSystem_BuiltinUpdate()
{
    ReflectionProbes* probes = GetReflectionProbes();
    return probes != nullptr && probes->Update() ? 1 : 0;
}
