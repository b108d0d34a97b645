#pragma once
// An achievement of the local player: its identifier and progress in percent. The class requests
// load, report and reset the signed-in player's achievements in the stand-in's record; each
// answers through its completion handler (see GameKitState.h for when). Reported progress never
// goes down: the record keeps the highest percent reported.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GameKit/GKError.h"

class GKAchievement
{
public:
    explicit GKAchievement(std::string identifier);

    const std::string& identifier() const { return m_Identifier; }
    double percentComplete() const { return m_PercentComplete; }
    void setPercentComplete(double percent) { m_PercentComplete = percent; }
    bool showsCompletionBanner() const { return m_ShowsCompletionBanner; }
    void setShowsCompletionBanner(bool shows) { m_ShowsCompletionBanner = shows; }
    bool isCompleted() const { return m_PercentComplete >= 100.0; }
    bool isHidden() const { return false; }
    // Seconds since 1970; 0 before the first report.
    int64_t lastReportedDate() const { return m_LastReportedDate; }

    typedef std::vector<std::shared_ptr<GKAchievement>> List;
    static void loadAchievements(std::function<void(const List& achievements, const GKError* error)> handler);
    // Percents are clamped to 0..100; an identifier that cannot be recorded fails the request.
    static void reportAchievements(const List& achievements, std::function<void(const GKError* error)> handler);
    static void resetAchievements(std::function<void(const GKError* error)> handler);

private:
    std::string m_Identifier;
    double m_PercentComplete = 0.0;
    bool m_ShowsCompletionBanner = false;
    int64_t m_LastReportedDate = 0;
};
