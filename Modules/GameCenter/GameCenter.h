#pragma once
// The engine's Game Center back end over the platform's game-services kit: signs the local player
// in, reads the player's name, identifier and age restriction, loads and reports achievement
// progress (over a cache of the player's achievements), reports scores, resets achievements and
// shows Game Center's own screens; score and leaderboard loads are in GameCenterScores.h, friends
// and other players in GameCenterPlayers.h. Results reach the script class GameCenterPlatform by
// name (GameCenterCallbacks.h).
#include <cstdint>
#include <functional>
#include <string>
#include "Modules/GameCenter/GameCenterCallbacks.h"

class GcLocalUser
{
public:
    static GcLocalUser& Get();

    // Whether the platform has Game Center at all. Asked anew each time: the stand-in can take
    // the framework away (a device keeps it for the whole run).
    bool IsAvailable() const;
    void Authenticate();
    bool GetAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool GetIsUnderage() const;
    void LoadFriends(GcCallbackHold callback);
    // The signed-in player's photo as a texture (kept from the sign-in); before sign-in a new
    // blank 76 x 76 texture on each call.
    ScriptingObjectPtr GetUserImage();
    // Forgets the kept photo (tests start afresh).
    void ClearUserImage();

private:
    GcLocalUser() = default;
    // Loads the signed-in player's photo, keeps it and then runs done.
    void LoadUserImage(std::function<void()> done);

    // A strong handle on the photo's script texture, taken and released on the main thread or an
    // attached one.
    ScriptingGCHandle m_Image;
};

void GameCenterLoadAchievements(GcCallbackHold callback);
void GameCenterLoadAchievementDescriptions(GcCallbackHold callback);
// progress in percent.
void GameCenterReportProgress(const std::string& identifier, double progress, GcCallbackHold callback);
void GameCenterReportScore(int64_t score, const std::string& leaderboard, GcCallbackHold callback);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
bool GameCenterGetShowDefaultAchievementBanner();
void GameCenterShowAchievementsUI();
// A null identifier shows the screen without choosing a leaderboard (and without the time scope).
void GameCenterShowLeaderboardUI(const std::string* identifier, int32_t timeScope);

// Back to a fresh start for tests: no achievement cache, banner switch off, nothing queued.
void ResetGameCenterBackEnd();
