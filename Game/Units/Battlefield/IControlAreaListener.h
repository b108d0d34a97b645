#pragma once
// Game.IControlAreaListener: told by a control area each time its owner changes, including the
// initial owner when the area starts; a null owner means the area is neutral.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct ControlArea;
struct TeamInfo;

struct IControlAreaListener : osk::Object
{
    OSK_CLASS(osk::Object);

    void OnOwnerChanged(ControlArea* area, TeamInfo* newOwner);
};
} // namespace Game
