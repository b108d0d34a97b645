#pragma once
// The engine side of the scene calls that script code makes: scene names by handle, the active
// scene, and scene loads started from scripts, answered with a script "AsyncOperation" bound to
// the load.
//
//   ScriptingObjectPtr op = SceneManagerScripting::LoadSceneAsync("Hangar", -1, {1, 0}, false, &exception);
//
// Main thread.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/SceneManager/LoadSceneParameters.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace SceneScripting
{
// The name of the scene with that handle; null when no scene has it.
const char* GetName(int32_t sceneHandle);
} // namespace SceneScripting

namespace SceneManagerScripting
{
// The handle of the active scene; 0 when there is none.
int32_t GetActiveScene();
// Starts the load (by name when the index is negative). Null when no load started (the scene
// manager has logged why); otherwise a new script "AsyncOperation" (its constructor not run)
// holding the operation's address in its first field and the creator's reference, the
// operation holding a strong handle on it until it completes.
ScriptingObjectPtr LoadSceneAsync(const core::string& sceneName, int32_t buildIndex,
                                  const ScriptLoadSceneParameters& parameters, bool mustCompleteNextFrame,
                                  ScriptingExceptionPtr* exception);
} // namespace SceneManagerScripting
