#pragma once
// Game.BuildSite: a place inside a control area on which one structure can stand. Its game
// object carries the owning side's tag; occupant is the object standing on it: null, destroyed
// or out of play (inactive, back in the pool) when the site is free.
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
struct BuildSite : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::GameObject> occupant;

    void Ctor();
    bool IsFree();

    // Virtual, in this order after those of BehaviourBase.
    // The unit factory calls it with the structure it placed here; here the object is stored.
    void SetOccupant(CombatUnit* unit);
    // A tap of the own side's player on the site; nothing here (pads open their screens).
    void Open();
};
} // namespace Game
