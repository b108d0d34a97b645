/*
 * Loads, reports and resets the current player's achievements in a record keyed by player and
 * identifier. Each request passes its work to gamekit::detail::Answer, and that work checks for
 * refusal before touching the record. The player is looked up inside the work, not when the
 * request is made. A handler gets a null error on success.
 */
#include "Platform/GameKit/GKAchievement.h"
#include <algorithm>
#include <cmath>
#include "Platform/GameKit/GameKitState.h"

GKAchievement::GKAchievement(std::string identifier) : m_Identifier(std::move(identifier))
{
}

void GKAchievement::loadAchievements(std::function<void(const List&, const GKError*)> handler)
{
    gamekit::detail::Answer([handler]() {
        GKError error;
        if (gamekit::detail::RequestRefused(error))
        {
            // The error is a local, so its pointer is good only during the handler's call.
            if (handler)
                handler(List(), &error);
            return;
        }
        const std::string player = gamekit::GetPlayer().playerID;
        List achievements;
        for (const auto& [key, entry] : gamekit::GetRecord().achievements)
        {
            if (key.first != player)
                continue;
            auto achievement = std::make_shared<GKAchievement>(key.second);
            achievement->m_PercentComplete = entry.percentComplete;
            achievement->m_LastReportedDate = entry.lastReportedDate;
            achievements.push_back(std::move(achievement));
        }
        if (handler)
            handler(achievements, nullptr);
    });
}

void GKAchievement::reportAchievements(const List& achievements, std::function<void(const GKError*)> handler)
{
    // The values as they are now: the caller may change the objects before the answer.
    std::vector<std::pair<std::string, double>> reports;
    for (const auto& achievement : achievements)
        if (achievement)
            reports.emplace_back(achievement->identifier(), achievement->percentComplete());
    gamekit::detail::Answer([reports, handler]() {
        GKError error;
        bool ok = !gamekit::detail::RequestRefused(error);
        // Checks the whole batch before any change: one bad identifier or non-finite percentage
        // rejects every report in it.
        for (const auto& report : reports)
            if (ok && (!GameKitRecord::IsStorableText(report.first) || !std::isfinite(report.second)))
            {
                error = {GKErrorInvalidParameter, "The achievement identifier or progress is not valid."};
                ok = false;
            }
        if (ok)
        {
            const std::string player = gamekit::GetPlayer().playerID;
            const int64_t now = gamekit::detail::Now();
            ok = gamekit::detail::UpdateRecord(
                [&](GameKitRecord& record) {
                    for (const auto& [identifier, percent] : reports)
                    {
                        GameKitAchievementEntry& entry = record.achievements[{player, identifier}];
                        // Progress never falls: with 60 stored, a report of 40 leaves 60, and one
                        // of 150 stores 100. If an identifier appears twice in a batch, the higher
                        // value stays.
                        entry.percentComplete = std::max(entry.percentComplete, std::clamp(percent, 0.0, 100.0));
                        // Set even when the report did not raise the progress.
                        entry.lastReportedDate = now;
                    }
                },
                error);
        }
        if (handler)
            handler(ok ? nullptr : &error);
    });
}

void GKAchievement::resetAchievements(std::function<void(const GKError*)> handler)
{
    gamekit::detail::Answer([handler]() {
        GKError error;
        bool ok = !gamekit::detail::RequestRefused(error);
        if (ok)
        {
            const std::string player = gamekit::GetPlayer().playerID;
            ok = gamekit::detail::UpdateRecord(
                [&](GameKitRecord& record) {
                    for (auto it = record.achievements.begin(); it != record.achievements.end();)
                        it = it->first.first == player ? record.achievements.erase(it) : std::next(it);
                },
                error);
        }
        if (handler)
            handler(ok ? nullptr : &error);
    });
}
