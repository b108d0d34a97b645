#pragma once
// The handles on the Game Center script classes and callbacks ("TevraEngine.GameCenterModule.dll")
// that the Game Center back end reads: the platform class on which it invokes its script
// callbacks, and the record classes of the arrays it hands to scripts.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_GAME_CENTER_SCRIPTING_CLASSES(X) \
    X(kRequiredClassEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, gameCenterPlatform) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AchievementCallbackWrapper", gameCenterPlatformAchievementCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AuthenticateCallbackWrapper", gameCenterPlatformAuthenticateCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearAchievementDescriptions", gameCenterPlatformClearAchievementDescriptions) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearFriends", gameCenterPlatformClearFriends) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearUsers", gameCenterPlatformClearUsers) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "LeaderboardCallbackWrapper", gameCenterPlatformLeaderboardCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "PopulateLocalUser", gameCenterPlatformPopulateLocalUser) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ProgressCallbackWrapper", gameCenterPlatformProgressCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SafeSetUserImage", gameCenterPlatformSafeSetUserImage) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreCallbackWrapper", gameCenterPlatformScoreCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreLoaderCallbackWrapper", gameCenterPlatformScoreLoaderCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescription", gameCenterPlatformSetAchievementDescription) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescriptionImage", gameCenterPlatformSetAchievementDescriptionImage) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriendImage", gameCenterPlatformSetFriendImage) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetFriends", gameCenterPlatformSetFriends) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUser", gameCenterPlatformSetUser) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetUserImage", gameCenterPlatformSetUserImage) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerAchievementDescriptionCallback", gameCenterPlatformTriggerAchievementDescriptionCallback) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerFriendsCallbackWrapper", gameCenterPlatformTriggerFriendsCallbackWrapper) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerResetAchievementCallback", gameCenterPlatformTriggerResetAchievementCallback) \
    X(kRequiredMethodEntry, "TevraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerUsersCallbackWrapper", gameCenterPlatformTriggerUsersCallbackWrapper) \
    X(kRequiredClassEntry, "TevraEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, gcAchievementData) \
    X(kRequiredClassEntry, "TevraEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, gcAchievementDescriptionData) \
    X(kRequiredClassEntry, "TevraEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, gcScoreData) \
    X(kRequiredClassEntry, "TevraEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, gcUserProfileData)
// clang-format on

struct GameCenterScriptingClasses
{
    TEVRA_GAME_CENTER_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const GameCenterScriptingClasses& GetGameCenterScriptingClasses();
void CreateGameCenterScriptingClasses();
void DestroyGameCenterScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetGameCenterScriptingClassesTable();
