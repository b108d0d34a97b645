#pragma once
// Game.BattleSeed: seeds the engine's random numbers when the scene wakes, so that a battle that
// runs by itself plays the same way every time for the same seed. The seed is the launch's value
// of the preference "BattleSeed" when there is one (the player's --shell-seed), else the scene's.
// A seed marked once per run (the menu's) seeds only on the first wake of the run: the menu's
// choices follow the seed, and a menu loaded again after a match goes on drawing where the run
// stands instead of repeating its first choices.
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
    bool oncePerRun;

    void Ctor();
    void Awake();
    // Whether a once-per-run seed has seeded this run; ForgetRun starts a new run (for tests).
    static bool HasSeededRun();
    static void ForgetRun();
};
} // namespace Game
