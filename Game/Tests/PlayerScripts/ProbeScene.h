#pragma once
// What the game probes of the test player put into a scene the same way: plain game objects, and
// an in-match screen whose world picker covers the whole view under the interface camera.
#include <cstdint>
#include "Game/Interface/WorldPicker.h"
#include "Game/Screens/InMatchScreen.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

// A new game object with the name at the world position, on the layer, with the tag (none for null).
TevraEngine::GameObject* NewProbeObject(const char* name, TevraEngine::Vector3 position, int32_t layer,
                                        const char* tag);
// A world picker on a new interface object under the interface camera's transform at local depth
// z, its rectangle the whole view: two finger slots, rays and overlaps on every layer up to 100
// units, half a unit round the hit.
Game::WorldPicker* NewWorldPicker(const char* name, TevraEngine::Transform* interfaceCamera, float z);
// An in-match screen on a new object, its world picker half a unit in front of the interface camera.
Game::InMatchScreen* AddInMatchScreen(TevraEngine::Transform* interfaceCamera);
