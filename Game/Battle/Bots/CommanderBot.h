#pragma once
// Game.CommanderBot: the commander as a bot kind with a fixed mode. It ranks the areas in the mode
// the scene gives it, sends groups to own areas that enemy units approach and picks the rally
// point, as the commander does; it never changes its mode, reads no unit cap or resource signal,
// and leaves groups that are not needed for defence where they are going.
#include "Game/Battle/Commanders/Commander.h"

namespace Game
{
struct CommanderBot : Commander
{
    OSK_CLASS(Commander);

    void Ctor();
    void Start();
    // Override: the defending pass only.
    void Plan();
};
} // namespace Game
