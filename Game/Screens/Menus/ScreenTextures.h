#pragma once
// The textures the screens show from the game's resources by path (map pictures, insignia).
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
// The texture at the path; null when the path names nothing, and null with an error logged when
// it names a resource that is not a texture.
TevraEngine::Texture* LoadScreenTexture(osk::String* path);
// The insignia of the player's current rank as a texture; null when it is missing.
TevraEngine::Texture* CurrentInsignia();
} // namespace Game
