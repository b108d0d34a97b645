#pragma once
// Game.MapGroup: the maps (indices into the table's maps) offered to players of one rank.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct MapGroup : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::Array> mapIndices; // int[]
};
} // namespace Game
