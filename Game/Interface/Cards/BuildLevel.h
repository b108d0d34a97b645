#pragma once
// Game.BuildLevel: the level badge and the number of pips a product's build card shows.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct BuildLevel : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t level;
    int32_t pips;

    void Ctor();
};
} // namespace Game
