#pragma once
// Internal-call bodies of TevraEngine.SceneManagement.Scene.
#include <cstdint>

namespace osk
{
struct String;
}

// The scene's name as a new script string; null when no scene has the handle.
osk::String* Scene_GetNameInternal(int32_t sceneHandle);
