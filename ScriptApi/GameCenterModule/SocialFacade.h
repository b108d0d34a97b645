#pragma once
// TevraEngine.SocialPlatforms.SocialFacade: the one static door of game scripts to achievements,
// leaderboards and the player's identity. Every call goes to the active platform, which
// PlatformHolder makes on first use (the Game Center platform) and keeps for the whole run.
#include <cstdint>
#include "ScriptApi/GameCenterModule/SocialInterfaces.h"

namespace TevraEngine::SocialPlatforms
{
struct PlatformHolder : osk::Object
{
    OSK_CLASS(osk::Object);

    static ISocialService* s_Instance;

    static ISocialService* get_Instance();
    static ISocialService* CreatePlatform();
};

struct SocialFacade : osk::Object
{
    OSK_CLASS(osk::Object);

    static ISocialService* get_Platform();
    static ILocalPlayer* get_LocalPlayer();
    static void ReportProgress(osk::String* achievementID, double progress, osk::Object* callback);
    static void LoadAchievements(osk::Object* callback);
    static void ReportScore(int64_t score, osk::String* board, osk::Object* callback);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};
} // namespace TevraEngine::SocialPlatforms
