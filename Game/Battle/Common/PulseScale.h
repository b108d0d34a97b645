#pragma once
// Game.PulseScale: swings its uniform scale between the range's minimum and maximum, with a period
// of 2 / pulseSpeed seconds of game time.
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct PulseScale : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float pulseSpeed;
    osk::Ref<FloatRange> scaleRange;

    void Ctor();
    void Pulse();

    // Engine messages.
    void Update();
};
} // namespace Game
