#pragma once
// Score loads for scripts. The plain load answers a leaderboard's top score of all time at once
// with "ScoreLoaderCallbackWrapper"(callback, scores). The leaderboard load fills the handle's
// script GcLeaderboard by calling its SetScores, SetLocalScore (when the local player has a
// score), SetMaxRange and SetTitle, and then queues "LeaderboardCallbackWrapper"(callback, 1); a
// failed load queues only (callback, 0).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "Modules/GameCenter/GameCenterCallbacks.h"

struct GcLeaderboardHandle;

void GameCenterLoadScores(const std::string& leaderboard, GcCallbackHold callback);

struct GcLeaderboardQuery
{
    std::string identifier;
    int32_t from = 1;
    int32_t count = 10;
    std::optional<std::vector<std::string>> playerIDs; // none: every player
    int32_t playerScope = 0;
    int32_t timeScope = 2;
};
void GameCenterLoadLeaderboard(GcLeaderboardHandle& handle, const GcLeaderboardQuery& query, GcCallbackHold callback);
// Whether the handle's platform leaderboard is loading (false before it is built).
bool GameCenterLeaderboardLoading(const GcLeaderboardHandle& handle);
