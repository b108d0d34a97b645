#pragma once
// Game.FrameRateSetting: at start, sets the target frame rate and the quality level of the battle.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct FrameRateSetting : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t targetFrameRate;
    int32_t qualityLevel;

    void Ctor();
    void Apply();

    // Engine message.
    void Start();
};
} // namespace Game
