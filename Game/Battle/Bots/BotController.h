#pragma once
// Game.BotController: the base of every bot module. The side's task manager ticks each module
// once per unpaused frame with its frame count; a module whose start-up look-ups failed (a
// missing side, product or plan) reports itself not ready and is not ticked.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct TaskManager;

struct BotController : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Ctor();
    // Virtual: a module's work for this frame; nothing in the base.
    void OnTick(int32_t tick, TaskManager* manager);
    // Virtual: whether the module found what it works with; true in the base.
    bool IsReady();
};
} // namespace Game
