#pragma once
// Game.ProgressPingPong: drives a progress mesh back and forth on game time: the shown fraction
// rises from 0 to 1 in one second and falls back in the next, and freezes while the game is
// paused.
#include "Game/Interface/Meshes/ProgressMesh.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ProgressPingPong : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<ProgressMesh> target;
    bool reportedMissing; // a missing target is reported once, not every frame

    void Update();
};
} // namespace Game
