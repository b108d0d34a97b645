#pragma once
// A leaderboard request: the scores of one leaderboard, chosen by time scope, player scope and a
// range of places, or those of a given list of players. The stand-in's leaderboards are the
// scores in its record: higher is better, equal values by the earlier date, then by player
// identifier; places are counted among the scores chosen, 1 the best. A request answers through its completion handler (see
// GameKitState.h for when) and is loading until then.
//
//   time scope:   0 today (the last 24 hours), 1 this week (the last 7 days), 2 all time
//   player scope: 0 everyone, 1 friends (the local player and friends; the stand-in has none)
//   range:        first place from 1, length 1 to 100; ignored when players are given
//
// Other values, or an identifier that cannot be recorded, answer an invalid-parameter error.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/GameKit/GKScore.h"

class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard>
{
public:
    enum TimeScope
    {
        GKLeaderboardTimeScopeToday = 0,
        GKLeaderboardTimeScopeWeek = 1,
        GKLeaderboardTimeScopeAllTime = 2,
    };
    enum PlayerScope
    {
        GKLeaderboardPlayerScopeGlobal = 0,
        GKLeaderboardPlayerScopeFriendsOnly = 1,
    };
    static constexpr int32_t kMaxRangeLength = 100;

    // Make it shared (std::make_shared): a load keeps it alive until it has answered.
    GKLeaderboard() = default;
    explicit GKLeaderboard(GKPlayer::List players) : m_Players(std::move(players)), m_HasPlayers(true) {}

    void setIdentifier(std::string identifier) { m_Identifier = std::move(identifier); }
    const std::string& identifier() const { return m_Identifier; }
    void setTimeScope(int32_t scope) { m_TimeScope = scope; }
    void setPlayerScope(int32_t scope) { m_PlayerScope = scope; }
    void setRange(int32_t location, int32_t length)
    {
        m_RangeLocation = location;
        m_RangeLength = length;
    }

    // The scores in the range, best first, each with its place.
    void loadScoresWithCompletionHandler(std::function<void(const GKScore::List& scores, const GKError* error)> handler);
    bool isLoading() const { return m_Loading.load(); }

    // After a successful load: the local player's score among those chosen (null when none), how
    // many scores were chosen before the range was applied, and the title.
    std::shared_ptr<GKScore> localPlayerScore() const { return m_LocalPlayerScore; }
    uint32_t maxRange() const { return m_MaxRange; }
    // The stand-in's leaderboards have no titles of their own: the identifier.
    const std::string& title() const { return m_Title; }

private:
    bool Answer(GKScore::List& scores, GKError& error);

    std::string m_Identifier;
    int32_t m_TimeScope = GKLeaderboardTimeScopeAllTime;
    int32_t m_PlayerScope = GKLeaderboardPlayerScopeGlobal;
    int32_t m_RangeLocation = 1;
    int32_t m_RangeLength = 25;
    GKPlayer::List m_Players;
    bool m_HasPlayers = false;

    std::atomic<bool> m_Loading{false};
    std::shared_ptr<GKScore> m_LocalPlayerScore;
    uint32_t m_MaxRange = 0;
    std::string m_Title;
};
