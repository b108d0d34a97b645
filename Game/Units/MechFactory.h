#pragma once
// Game.MechFactory: the scene behaviour through which a side gets new mechs. What the side's
// resources need of it so far: the strength of the mechs ordered and not yet delivered, which
// counts against the side's supply.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct MechFactory : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t queuedStrength;

    int32_t GetQueuedStrength();
    void SetQueuedStrength(int32_t value);
};
} // namespace Game
