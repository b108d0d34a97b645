/*
 * Static helpers that keep the player's settings in PlayerPrefs, set global engine state (listener
 * volume, time scale) and start scene loads. Each setting has its own key and a fallback for when
 * nothing is stored. Reading the sound setting does not apply it: the volume changes only through
 * SetSoundOn, so a start-up caller has to pass the stored value back in. The scene loads end in
 * LoadSceneAsync, and only the menu load resets the time scale first.
 */
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Scene.h"
#include "ScriptApi/CoreModule/SceneManager.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::PlayerPrefs;

namespace
{
constexpr const char* kSoundKey = "soundOn";
constexpr const char* kBootFlagAKey = "bootFlagA";
constexpr const char* kBootFlagBKey = "bootFlagB";
constexpr const char* kSavedValueKey = "savedValue";

osk::String* Key(const char* text)
{
    return osk::NewString(text);
}

// True only when the key exists and holds a value above 0.
bool Flag(const char* key)
{
    return PlayerPrefs::HasKey(Key(key)) && PlayerPrefs::GetInt(Key(key)) > 0;
}
} // namespace

void GameFlow::SetSoundOn(bool on)
{
    // The listener's volume scales all that is heard, so separate sources need no muting.
    TevraEngine::AudioListener::set_volume(on ? 1.0f : 0.0f);
    PlayerPrefs::SetInt(Key(kSoundKey), on ? 1 : 0);
}

bool GameFlow::IsSoundOn()
{
    // The fallback of 1 gives a player who has never touched the setting sound.
    return PlayerPrefs::GetInt(Key(kSoundKey), 1) > 0;
}

bool GameFlow::IsBootFlagA()
{
    return Flag(kBootFlagAKey);
}

void GameFlow::SetBootFlagA(bool value)
{
    PlayerPrefs::SetInt(Key(kBootFlagAKey), value ? 1 : 0);
}

bool GameFlow::IsBootFlagB()
{
    return Flag(kBootFlagBKey);
}

void GameFlow::SetBootFlagB(bool value)
{
    PlayerPrefs::SetInt(Key(kBootFlagBKey), value ? 1 : 0);
}

float GameFlow::GetSavedValue()
{
    return PlayerPrefs::GetFloat(Key(kSavedValueKey), 0.0f);
}

void GameFlow::SetSavedValue(float value)
{
    PlayerPrefs::SetFloat(Key(kSavedValueKey), value);
}

void GameFlow::SetPaused(bool paused)
{
    TevraEngine::Time::set_timeScale(paused ? 0.0f : 1.0f);
}

void GameFlow::LoadMenuScene()
{
    // The time scale outlives a scene load, so a menu entered from a paused match would otherwise
    // start frozen.
    SetPaused(false);
    LoadSceneByName(Key(kMenuSceneName));
}

void GameFlow::LoadSceneByName(osk::String* name)
{
    // The load is asynchronous: code after this call still runs in the old scene.
    TevraEngine::SceneManager::LoadSceneAsync(name);
}

void GameFlow::LoadSceneByIndex(int32_t buildIndex)
{
    TevraEngine::SceneManager::LoadSceneAsync(buildIndex);
}

void GameFlow::ReloadActiveScene()
{
    // The time scale is left as it is, so a paused scene comes back paused.
    LoadSceneByName(TevraEngine::SceneManager::GetActiveScene().get_name());
}

OSK_DEFINE_CLASS(GameFlow, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    OSK_METHOD(SetSoundOn, "on");
    OSK_METHOD(IsSoundOn);
    OSK_METHOD(IsBootFlagA);
    OSK_METHOD(SetBootFlagA, "value");
    OSK_METHOD(IsBootFlagB);
    OSK_METHOD(SetBootFlagB, "value");
    OSK_METHOD(GetSavedValue);
    OSK_METHOD(SetSavedValue, "value");
    OSK_METHOD(SetPaused, "paused");
    OSK_METHOD(LoadMenuScene);
    OSK_METHOD(LoadSceneByName, "name");
    OSK_METHOD(LoadSceneByIndex, "buildIndex");
    OSK_METHOD(ReloadActiveScene);
}
} // namespace Game
