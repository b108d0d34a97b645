#pragma once
// Game.WreckPart: a mech's death part that leaves its wreck: the wreck set's own wreck with those
// of the mech's chassis and weapon, the weapon's wreck keeping the turret's last heading.
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Mechs/WreckSet.h"

namespace Game
{
struct Mech;

struct WreckPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    osk::Ref<Mech> mech; // when null, the mech on the same game object
    osk::Ref<WreckSet> wreckSet; // or null: no wreck

    void Ctor();
    // Virtual override. A mech without both parts has no wrecks to leave: logged, nothing placed.
    void Activate();
};
} // namespace Game
