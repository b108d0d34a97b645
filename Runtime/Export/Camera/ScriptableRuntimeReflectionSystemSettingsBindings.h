#pragma once
// Internal-call body of TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings.

// Marks the reflection system that scripts installed for rebuilding.
void ScriptableRuntimeReflectionSystemSettings_ScriptingDirtyReflectionSystemInstance();
