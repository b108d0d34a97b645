#pragma once
// Game.ReturningTurret: aims as the holding turret does; when not aiming it eases its local
// rotation back to its rest pose (the identity) at returnRate per second.
#include "Game/Units/Weapons/HoldingTurret.h"

namespace Game
{
struct ReturningTurret : HoldingTurret
{
    OSK_CLASS(HoldingTurret);

    float returnRate;

    void Ctor();

    // Virtual override of the frame's step.
    void Tick();
};
} // namespace Game
