#pragma once
// Game.StartingMech: gives a side its first mech when the battle scene starts: one order of the
// design from the side's mech factory, found by this object's tag; nothing without a factory. It
// orders in its first frame, once the loadouts have filled the factories, and then switches
// itself off.
#include "Game/Units/Mechs/MechDesign.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct StartingMech : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<MechDesign> design;

    void Ctor();
    void Update();
    void OrderMech();
};
} // namespace Game
