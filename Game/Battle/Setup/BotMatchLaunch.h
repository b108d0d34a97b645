#pragma once
// Game.BotMatchLaunch: lets a battle scene be played bot against bot from its launch. Launched
// with "-botMatchLevel <0 to 7>", it takes that level of the bot level table as the match's bot
// level (when the menu chose none) and, when the scene wakes, switches on the player's side's bot
// director (kept switched off in the scene) and hands that director's bots to the side's task
// manager, so that both sides build, harvest, research, buy and fight under their directors at
// that level. Without the switch it does nothing; a value that is no level is refused in the log
// and the scene plays as usual.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BotDirector;

struct BotMatchLaunch : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kLevelSwitch = "botMatchLevel";

    osk::Ref<BotDirector> director; // the player's side's, on an object switched off in the scene

    void Ctor();
    void Awake();
    // The level the launch asks for: -1 without the switch, -2 for a value that is no level.
    static int32_t LaunchLevel();
};
} // namespace Game
