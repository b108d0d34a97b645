#pragma once
// Internal-call body of TevraEngine.U2D.SpriteAtlasManager: a listener hands an atlas back.
#include "Platform/ScriptRuntime/ScriptObject.h"

// Registers the script atlas's engine object with the atlas manager; a null or destroyed atlas
// changes nothing.
void SpriteAtlasManager_Register(osk::Object* spriteAtlas);
