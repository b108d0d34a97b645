#pragma once
// Game.ChassisPart: the first part of a mech. It carries the chassis's share of the mech's
// health, its speed (5 % more per upgrade level), the navigation area mode its mover gets, and
// the objects and behaviours its show switch hides.
#include <cstdint>
#include "Game/Units/Mechs/MechPart.h"

namespace Game
{
struct ChassisPart : MechPart
{
    OSK_CLASS(MechPart);

    float healthShare;
    float baseSpeed;
    // Handed to the mech's mover: 0 walks the game's paths only, 1 also the second area.
    int32_t areaMode;
    osk::Ref<osk::Array> shownObjects;    // GameObject[]
    osk::Ref<osk::Array> shownBehaviours; // Behaviour[]
    // Written by the mech from its side's chassis level.
    int32_t level;

    void Ctor();

    float GetSpeed();
    // Virtual override: hidden objects go to layer 15 (shown ones to 0), then the listed
    // behaviours are disabled (enabled).
    void SetShown(bool shown);
};
} // namespace Game
