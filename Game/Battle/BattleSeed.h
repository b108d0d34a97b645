#pragma once
// Game.BattleSeed: seeds the engine's random numbers when the scene wakes, so that a battle that
// runs by itself plays the same way every time for the same seed. The seed is the launch's value
// of the preference "BattleSeed" when there is one (the player's --shell-seed), else the scene's.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BattleSeed : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kSeedPreference = "BattleSeed";

    int32_t seed;

    void Ctor();
    void Awake();
};
} // namespace Game
