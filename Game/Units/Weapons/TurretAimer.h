#pragma once
// Game.TurretAimer: the part of a mech that turns toward the target before its weapon may fire.
// It answers three questions for the weapon: start aiming along a direction, stop aiming, and
// whether the aim is reached. The base has nothing to turn: it does nothing and is always aimed.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct TurretAimer : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    void Ctor();

    // Virtual, in this order after those of BehaviourBase.
    bool IsAimed();
    void AimAt(TevraEngine::Vector3 direction);
    void StopAiming();
};
} // namespace Game
