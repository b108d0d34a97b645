#pragma once
// Game.SettingsService: the one object that knows every achievement and leaderboard setting. It
// follows their changes and reports each to the social service, when there is one; without it
// the settings still store their values. It lives on across scene loads once started; a scene
// loaded later that brings a service of its own (the menu, entered again) leaves the kept one in
// charge: the newcomer deactivates its object, so that nothing on it starts, and destroys it.
#include "Game/Screens/Services/SocialService.h"

namespace Game
{
struct SettingsService : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> achievements; // FloatSetting[]
    osk::Ref<osk::Array> scores;       // IntSetting[]
    osk::Ref<SocialService> socialService;

    void Ctor();
    // Start-up, in this order: kept across scenes, subscribed, signed in.
    void Awake();
    // Another service is already kept: this one is the newcomer.
    bool IsDuplicate();
    void Start();

    static SettingsService* Instance();
    void KeepAcrossScenes();
    void SubscribeAll();
    void Authenticate();
    void ShowSocialInterface();
    void OnAchievementChanged(FloatSetting* setting);
    void OnScoreChanged(IntSetting* setting);
    void ResetAchievements();
    void ResetLeaderboards();

private:
    // The social service, when it is set and its engine object still exists.
    SocialService* Social();
};
} // namespace Game
