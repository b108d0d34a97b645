/*
 * Hands setup and planning to the inherited SetUp and PlanSteps, each with false, which limits the
 * plan to its defending pass.
 */
#include "Game/Battle/Bots/CommanderBot.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void CommanderBot::Ctor()
{
    Commander::Ctor();
}

void CommanderBot::Start()
{
    SetUp(false);
}

void CommanderBot::Plan()
{
    PlanSteps(false);
}

OSK_DEFINE_CLASS(CommanderBot, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Plan, osk::kVirtual);
}
} // namespace Game
