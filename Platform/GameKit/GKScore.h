#pragma once
// A score for a leaderboard. Reporting records it for the signed-in player when it beats the
// player's best on that leaderboard (higher is better); the best is what the record keeps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GameKit/GKError.h"

class GKScore
{
public:
    explicit GKScore(std::string leaderboardIdentifier);

    const std::string& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    int64_t value() const { return m_Value; }
    void setValue(int64_t value) { m_Value = value; }

    typedef std::vector<std::shared_ptr<GKScore>> List;
    static void reportScores(const List& scores, std::function<void(const GKError* error)> handler);

private:
    std::string m_LeaderboardIdentifier;
    int64_t m_Value = 0;
};
