#pragma once
// Internal-call bodies of TevraEngine.SceneManagement.SceneManager: the active scene and scene
// loads started from scripts.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct String;
} // namespace osk

// Writes the active scene's handle (0 without one) into the script's Scene value.
void SceneManager_GetActiveScene_Injected(void* scene);
// The name (null counts as empty), the build index (the name is used when it is negative), the
// script's parameters and the finish-next-frame flag; a new AsyncOperation, or null when no load
// started.
osk::Object* SceneManager_LoadSceneAsyncNameIndexInternal_Injected(osk::String* sceneName, int32_t buildIndex,
                                                                   const void* parameters,
                                                                   ScriptingBool mustCompleteNextFrame);
