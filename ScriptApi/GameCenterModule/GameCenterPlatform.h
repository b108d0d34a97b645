#pragma once
// TevraEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social platform of this build.
// Requests go to the engine's Game Center back end through internal calls, the script callback
// travelling along as an object; the back end answers by calling this class's static methods by
// name (the callback wrappers and the list fillers below), first to fill the static caches and
// then to run the caller's callback. Requests that need a signed-in player answer at once when
// there is none: reports with false, loads with an empty array, views with nothing.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/GameCenterModule/GameCenterData.h"
#include "ScriptApi/GameCenterModule/GcLeaderboard.h"
#include "ScriptApi/GameCenterModule/SocialInterfaces.h"

namespace TevraEngine::SocialPlatforms::GameCenter
{
struct GameCenterPlatform : osk::Object
{
    OSK_CLASS(osk::Object);

    static osk::Delegate* s_PendingAuthentication; // Action<bool, string>
    static osk::Array* s_AchievementDescriptions;  // AchievementDescriptionRecord[]
    static osk::Array* s_Friends;                  // PlayerProfile[]
    static osk::Array* s_Users;                    // PlayerProfile[]
    static osk::Delegate* s_PendingReset;          // Action<bool>
    static LocalPlayer* s_LocalPlayer;
    // Every leaderboard request of the run (List<GcLeaderboard>); nothing is removed.
    static osk::ListObject* s_Leaderboards;

    static GameCenterPlatform* New();
    void Ctor();

    // The interface's operations.
    ILocalPlayer* get_localUser();
    void AuthenticateWithCallback(osk::Object* user, osk::Object* callback);
    void AuthenticateWithErrorCallback(osk::Object* user, osk::Object* callback);
    void ReportProgress(osk::String* id, double progress, osk::Object* callback);
    void LoadAchievements(osk::Object* callback);
    void ReportScore(int64_t score, osk::String* board, osk::Object* callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void GetLoading(osk::Object* user, osk::Object* board);

    // Operations of this platform beyond the interface.
    static LocalPlayer* GetLocalPlayer();
    // The local player's authenticated flag; logs when it is false.
    static bool RequireAuthentication();
    void LoadAchievementDescriptions(osk::Object* callback);
    void LoadFriends(osk::Object* user, osk::Object* callback);
    // The leaderboard's top score of all time (Action<ScoreRecord[]>).
    void LoadScores(osk::String* board, osk::Object* callback);
    // Fills the query's record (a LeaderboardRecord, else InvalidCastException); Action<bool>.
    void LoadLeaderboardScores(ILeaderboardQuery* query, osk::Object* callback);
    // Whether the first request made for this same record is still loading.
    bool IsLeaderboardLoading(ILeaderboardQuery* query);
    // The profiles of those players (Action<PlayerProfile[]>).
    void LoadUsers(osk::Array* playerIDs, osk::Object* callback);
    static void ShowLeaderboardUIFor(osk::String* board, int32_t timeScope);
    static void ResetAllAchievements(osk::Object* callback);
    static void EnableDefaultAchievementBanner(bool value);
    static AchievementRecord* NewAchievement();
    static LeaderboardRecord* NewLeaderboard();

    // Called by the back end by name.
    static void AuthenticateCallbackWrapper(int32_t result, osk::String* error);
    static void PopulateLocalUser();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t index);
    static void TriggerAchievementDescriptionCallback(osk::Object* callback);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Texture2D* texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(osk::Object* callback, int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Texture2D* texture, int32_t index);
    static void TriggerUsersCallbackWrapper(osk::Object* callback);
    static void AchievementCallbackWrapper(osk::Object* callback, osk::Array* result);
    static void ScoreLoaderCallbackWrapper(osk::Object* callback, osk::Array* result);
    static void ProgressCallbackWrapper(osk::Object* callback, bool success);
    static void ScoreCallbackWrapper(osk::Object* callback, bool success);
    static void LeaderboardCallbackWrapper(osk::Object* callback, bool success);
    static void TriggerResetAchievementCallback(bool result);
    // An index outside the array logs and stores nothing.
    static void SafeSetUserImage(osk::Array* profiles, Texture2D* texture, int32_t index);
    // The same array when it has that length, else a new one of that many nulls.
    static osk::Array* ResizeProfileArray(osk::Array* profiles, int32_t size);
};

// Action<bool, string> for the pending sign-in: calls an Action<bool> with the success only.
struct AuthenticationForwarder : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::Object> callback;

    void Forward(bool success, osk::String* error);
};
} // namespace TevraEngine::SocialPlatforms::GameCenter
