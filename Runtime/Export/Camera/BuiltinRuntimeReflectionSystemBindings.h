#pragma once
// Internal-call body of TevraEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

// One update of the engine's own reflection system; whether any reflection probe changed.
ScriptingBool BuiltinRuntimeReflectionSystem_BuiltinUpdate();
