/*
 * Supplies what a bot module inherits: a tick that does nothing and a ready check that says yes,
 * both registered as virtual so a derived module can replace them.
 */
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void BotController::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void BotController::OnTick(int32_t, TaskManager*) {}

bool BotController::IsReady()
{
    return true;
}

OSK_DEFINE_CLASS(BotController, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
}
} // namespace Game
