/*
 * Reports scores into the record for the player who is signed in when the answer runs. All reports
 * of one request are applied in a single record update, so they are saved together or not at all.
 */
#include "Platform/GameKit/GKScore.h"
#include "Platform/GameKit/GameKitState.h"

GKScore::GKScore(std::string leaderboardIdentifier) : m_LeaderboardIdentifier(std::move(leaderboardIdentifier))
{
}

void GKScore::reportScores(const List& scores, std::function<void(const GKError*)> handler)
{
    // Values are copied out here, so changing a score object afterwards does not alter a held
    // report. Null entries are skipped.
    std::vector<std::pair<std::string, int64_t>> reports;
    for (const auto& score : scores)
        if (score)
            reports.emplace_back(score->leaderboardIdentifier(), score->value());
    gamekit::detail::Answer([reports, handler]() {
        GKError error;
        bool ok = !gamekit::detail::RequestRefused(error);
        // One bad identifier fails the whole request before anything is written.
        for (const auto& report : reports)
            if (ok && !GameKitRecord::IsStorableText(report.first))
            {
                error = {GKErrorInvalidParameter, "The leaderboard identifier is not valid."};
                ok = false;
            }
        if (ok)
        {
            const std::string player = gamekit::GetPlayer().playerID;
            const int64_t now = gamekit::detail::Now();
            ok = gamekit::detail::UpdateRecord(
                [&](GameKitRecord& record) {
                    for (const auto& [leaderboard, value] : reports)
                    {
                        // A first report is stored whatever its value. After that only a higher
                        // one replaces it, so an equal score keeps its earlier date and its place
                        // in ties. With a best of 50, reports of 40 and then 70 leave 70.
                        auto [it, added] = record.scores.try_emplace({player, leaderboard}, GameKitScoreEntry{value, now});
                        if (!added && value > it->second.value)
                            it->second = GameKitScoreEntry{value, now};
                    }
                },
                error);
        }
        if (handler)
            handler(ok ? nullptr : &error);
    });
}
