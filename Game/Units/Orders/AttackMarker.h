#pragma once
// Game.AttackMarker: marks a unit that the player's units attack when a drag of the selection is
// released on the enemy build site it stands on; a site whose occupant carries no mark, or one
// switched off, takes the selection onto the site instead. It sits on the unit or a child of it.
// The content gives it to the structures that stand on build sites.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct CombatUnit;

struct AttackMarker : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    bool attackOnDrop; // true by default

    void Ctor();
    // Whether the unit carries a mark with its flag set, on itself or a child.
    static bool IsMarked(CombatUnit* unit);
};
} // namespace Game
