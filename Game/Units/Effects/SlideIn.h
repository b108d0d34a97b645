#pragma once
// Game.SlideIn: each time it becomes active it jumps to an offset from its rest position and
// glides back over a duration of game time, then stops writing the position.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct SlideIn : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    TevraEngine::Vector3 offset; // local
    float duration;              // seconds
    TevraEngine::Vector3 restPosition;
    float elapsed;

    void Ctor();
    void Prepare();
    void Restart();
    void Tick();

    // Engine messages.
    void Awake();
    void OnEnable();
    void Update();
};
} // namespace Game
