#pragma once
// Game.CommanderBase: the base of the commanders a strategy switcher hands command to. Begin takes
// command (adopts the side's mobile units, listens for new ones, sets the spawn point); End gives
// it up (releases every unit, stops listening). Between the two the commander's ticks order its
// units; outside them its groups are empty and nothing it plans reaches a unit.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"

namespace Game
{
struct CommanderBase : BotController
{
    OSK_CLASS(BotController);

    float gatherRadius; // near radius of the groups it creates
    float engageRadius; // search radius of the groups it creates
    float threatRadius; // radius around an own area in which enemy units count as a threat

    void Ctor();
    // Virtual: take command; nothing in the base.
    void Begin();
    // Virtual: give command up; nothing in the base.
    void End();
};
} // namespace Game
