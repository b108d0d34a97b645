#pragma once
// What the player probes that put up a battle scene of their own share: new game objects at a
// place, and a world picker under the interface camera that takes every touch it is given.
#include <cstdint>
#include "Game/Interface/WorldPicker.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace probes
{
// A new game object at the world position, on the layer, with the tag (none when null).
TevraEngine::GameObject* NewObject(const char* name, TevraEngine::Vector3 position, int32_t layer, const char* tag);
// A world picker on a new interface object under the interface camera's transform at local depth
// z, its rectangle the whole view, with two touch slots.
Game::WorldPicker* NewWorldPicker(const char* name, TevraEngine::Transform* interfaceTransform, float z);
} // namespace probes
