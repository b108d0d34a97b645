#pragma once
// Game.BuildSite: a place inside a control area on which one structure can stand. Its game
// object carries the owning side's tag; occupant is the object standing on it: null, destroyed
// or out of play (inactive, back in the pool) when the site is free.
#include "Game/Units/BehaviourBase.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
struct BuildSite : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::GameObject> occupant;

    void Ctor();
    bool IsFree();
};
} // namespace Game
