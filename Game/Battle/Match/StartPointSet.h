#pragma once
// Game.StartPointSet: control areas a side may start from, one of which is drawn at random
// (from the engine's seeded random). Two sides drawn from different sets never share an area.
#include "Game/Units/Battlefield/ControlArea.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct StartPointSet : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::Array> points; // ControlArea[]

    void Ctor();
    // An area drawn at random; null, with a warning, for an empty set or an empty entry.
    ControlArea* PickPoint();
};
} // namespace Game
