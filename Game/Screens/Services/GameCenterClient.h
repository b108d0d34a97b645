#pragma once
// Game.GameCenterClient: a self-contained Game Center client for incremental progress. It keeps
// the player's achievements as last loaded and adds new progress on top of the cached percent.
// One instance per run, signed in when first used.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/GameCenterModule/SocialInterfaces.h"

namespace Game
{
struct GameCenterClient : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::Array> cache; // IAchievementRecord[], or null when nothing is cached

    static GameCenterClient* s_Instance;

    static GameCenterClient* Instance();
    void Authenticate();
    // Logs when the player is not signed in.
    bool IsAuthenticated();
    void ShowAchievements();
    void ShowLeaderboards();
    osk::Array* GetCache();
    void SetCache(osk::Array* value);
    void LoadAchievements();
    TevraEngine::SocialPlatforms::IAchievementRecord* FindAchievement(osk::String* identifier);
    bool IsCompleted(osk::String* identifier);
    // The cached percent of the achievement plus percent, reported.
    bool AddProgress(osk::String* identifier, float percent);
    // True only when Game Center answered at once with success (or the achievement is already
    // complete and nothing was sent).
    bool ReportProgress(osk::String* identifier, float percent);
    void ResetAchievements();
    void OnAuthenticated(bool success);
    void OnAchievementsLoaded(osk::Array* achievements);
    void OnResetDone(bool success);
};

// Game.ProgressReport: one report of the client, done once Game Center answered with success.
struct ProgressReport : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<GameCenterClient> owner;
    bool done;

    void OnReported(bool success);
};
} // namespace Game
