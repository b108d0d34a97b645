/*
 * Gives derived commanders shared default radii and two virtual hooks for taking and giving up
 * command, Begin and End, which do nothing until a subclass overrides them.
 */
#include "Game/Battle/Commanders/CommanderBase.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void CommanderBase::Ctor()
{
    BotController::Ctor();
    gatherRadius = 8.0f;
    engageRadius = 30.0f;
    threatRadius = 40.0f;
}

void CommanderBase::Begin() {}

void CommanderBase::End() {}

OSK_DEFINE_CLASS(CommanderBase, kGameImageName, kGameNamespace)
{
    OSK_FIELD(gatherRadius);
    OSK_FIELD(engageRadius);
    OSK_FIELD(threatRadius);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(End, osk::kVirtual);
}
} // namespace Game
