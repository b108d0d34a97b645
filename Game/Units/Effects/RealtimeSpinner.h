#pragma once
// Game.RealtimeSpinner: spins about its own axes by real time, so it keeps turning while the game's
// time scale is 0 (pause screens, menus). Time spent in the background is skipped, not caught up.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct RealtimeSpinner : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    TevraEngine::Vector3 spinSpeed; // Euler degrees per second
    float lastRealTime;

    void Ctor();
    void ResetClock();
    void Tick();
    void OnPause(bool paused);

    // Engine messages.
    void Start();
    void Update();
    void OnApplicationPause(bool paused);
};
} // namespace Game
