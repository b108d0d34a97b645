#pragma once
// Game.AnimatedPart: a piece of a unit or structure that plays a short self-contained animation
// when told to (a drop onto the ground, a colour pulse or fade, swinging legs, an effect, a
// wreck). Every kind has the same handle: Activate starts it, Deactivate stops it quietly and
// Finish ends it and raises Finished. A part that needs an area plays only inside the revealed
// areas of the scene's area set, so nothing animates where the player cannot see.
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct AnimatedPart : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Event<AnimatedPart*> Finished;
    bool needsArea;
    osk::Ref<AreaSet> areaSet; // found on first use
    bool active;
    // A part that needs an area in a scene without an area set says so once, not every frame.
    bool missingAreaSetLogged;

    void Ctor();

    // Virtual, in this order after those of BehaviourBase.
    // Nothing in the base.
    void Activate();
    // Nothing in the base.
    void Deactivate();
    // Raises Finished with the part.
    void Finish();

    // The scene's area set, looked up again while none is cached.
    AreaSet* GetAreaSet();
    // True without needsArea; otherwise only strictly inside an area of the set. A part that needs
    // an area in a scene without an area set may not play (logged once).
    bool CanActivate();
    bool GetActiveFlag();
    void SetActiveFlag(bool value);
};
} // namespace Game
