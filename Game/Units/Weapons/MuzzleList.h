#pragma once
// The muzzle points of a weapon (a Transform[] set on the prefab), taken in turn. An empty or
// missing list has no muzzle to give, so look-ups answer null instead of indexing it.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
// The number of muzzles (0 for a missing list).
int32_t MuzzleCount(osk::Array* muzzles);
// muzzles[index mod count] (a negative index counts from the end); null when there is none.
TevraEngine::Transform* MuzzleAt(osk::Array* muzzles, int32_t index);
// The class of the muzzle arrays, for the weapons' field declarations.
osk::Class* MuzzleArrayClass();
} // namespace Game
