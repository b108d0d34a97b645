#pragma once
// Game.SettingsService: the one object that knows every achievement and leaderboard setting. It
// follows their changes and reports each to the social service, when there is one; without it
// the settings still store their values. It lives on across scene loads once started.
#include "Game/Screens/SocialService.h"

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
