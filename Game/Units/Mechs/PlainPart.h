#pragma once
// Game.PlainPart: a mech part with nothing beyond the base: a price, a rating and a pool slot.
#include "Game/Units/Mechs/MechPart.h"

namespace Game
{
struct PlainPart : MechPart
{
    OSK_CLASS(MechPart);

    void Ctor();
};
} // namespace Game
