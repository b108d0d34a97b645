#pragma once
// A score for a leaderboard. Reporting records it for the signed-in player when it beats the
// player's best on that leaderboard (higher is better); the best is what the record keeps. A
// score loaded from a leaderboard (GKLeaderboard.h) also tells when it was set, its text, whose
// it is and its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GameKit/GKError.h"

class GKPlayer;

class GKScore
{
public:
    explicit GKScore(std::string leaderboardIdentifier);

    const std::string& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    int64_t value() const { return m_Value; }
    void setValue(int64_t value) { m_Value = value; }
    // Seconds since 1970.
    int64_t date() const { return m_Date; }
    const std::string& formattedValue() const { return m_FormattedValue; }
    // Null for a score made here.
    const std::shared_ptr<GKPlayer>& player() const { return m_Player; }
    // 1 for the best; 0 for a score made here.
    int32_t rank() const { return m_Rank; }

    typedef std::vector<std::shared_ptr<GKScore>> List;
    static void reportScores(const List& scores, std::function<void(const GKError* error)> handler);

private:
    friend class GKLeaderboard;

    std::string m_LeaderboardIdentifier;
    int64_t m_Value = 0;
    int64_t m_Date = 0;
    std::string m_FormattedValue;
    std::shared_ptr<GKPlayer> m_Player;
    int32_t m_Rank = 0;
};
