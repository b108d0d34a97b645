#pragma once
// Game.PoolPrewarmer: when the scene starts, fills the object pool with inactive copies of a list
// of prefabs, so that the first spawns during play find copies waiting instead of instantiating.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct PoolPrewarmer : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<osk::Array> prefabs; // GameObject[]
    int32_t copies;               // per prefab; 0 or less prewarms nothing

    void Ctor();
    // Takes all copies of one prefab from the pool at once before returning any, so the pool
    // ends with at least copies inactive objects of each prefab; null entries are skipped.
    void Prewarm();

    // Engine messages.
    void Start();
};
} // namespace Game
