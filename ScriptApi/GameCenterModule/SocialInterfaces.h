#pragma once
// The social layer's interfaces: the platform (ISocialService), the local player (ILocalPlayer),
// an achievement as loaded (IAchievementRecord) and a leaderboard query (ILeaderboardQuery).
// Callbacks are delegates: Action<bool> for reports and sign-in, Action<IAchievementRecord[]>
// for loads.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/GameCenterModule/ScoreRange.h"

namespace TevraEngine::SocialPlatforms
{
struct ILocalPlayer : osk::Object
{
    OSK_CLASS(osk::Object);

    void Authenticate(osk::Object* callback);
    bool get_authenticated();
};

struct ISocialService : osk::Object
{
    OSK_CLASS(osk::Object);

    ILocalPlayer* get_localUser();
    void ReportProgress(osk::String* achievementID, double progress, osk::Object* callback);
    void LoadAchievements(osk::Object* callback);
    void ReportScore(int64_t score, osk::String* board, osk::Object* callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void AuthenticateWithCallback(osk::Object* user, osk::Object* callback);
    void AuthenticateWithErrorCallback(osk::Object* user, osk::Object* callback);
    // Nothing in this build calls it.
    void GetLoading(osk::Object* user, osk::Object* board);
};

struct IAchievementRecord : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::String* get_id();
    double get_percentCompleted();
    bool get_completed();
};

struct ILeaderboardQuery : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::String* get_id();
    int32_t get_playerScope();
    ScoreRange get_range();
    int32_t get_timeScope();
};
} // namespace TevraEngine::SocialPlatforms
