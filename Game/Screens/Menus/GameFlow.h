#pragma once
// Game.GameFlow: the game's scene flow without state of its own: the sound setting, the two boot
// flags, a saved value, pausing by time scale and the scene loads (each asynchronous, replacing
// the open scenes). Stored values live in the player preferences.
#include <cstdint>
#include "Game/Screens/Menus/FlowSceneNames.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct GameFlow : osk::Object
{
    OSK_CLASS(osk::Object);

    static constexpr const char* kMenuSceneName = FlowScenes::kMenu;

    static void SetSoundOn(bool on);
    static bool IsSoundOn();
    static bool IsBootFlagA();
    static void SetBootFlagA(bool value);
    static bool IsBootFlagB();
    static void SetBootFlagB(bool value);
    static float GetSavedValue();
    static void SetSavedValue(float value);
    // Time scale 0 when paused, 1 otherwise.
    static void SetPaused(bool paused);
    // The menu runs at normal speed whatever the match left behind (the results pause the game).
    static void LoadMenuScene();
    static void LoadSceneByName(osk::String* name);
    static void LoadSceneByIndex(int32_t buildIndex);
    static void ReloadActiveScene();
};
} // namespace Game
