#pragma once
// Game.OfflineReportQueue: the reports made while the player is not signed in to Game Center,
// kept in two player preferences (achievement progress in percent, leaderboard scores) until a
// signed-in report of them is answered. Within a queue each identifier occurs once; a newer
// report for it replaces the value in place, keeping the order of first queueing.
//
// Stored text: records "identifier&value" separated by ';'. Reading keeps only the pieces that
// split into exactly two fields; everything else is skipped. Numbers use one invariant form
// (shortest round-trip text, '.' as decimal point), so a queue written on one device reads back
// on any other. Identifiers holding ';' or '&' cannot be stored and are refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct OfflineReportQueue : osk::Object
{
    OSK_CLASS(osk::Object);

    typedef std::vector<std::pair<std::string, double>> AchievementMap;
    typedef std::vector<std::pair<std::string, int64_t>> ScoreMap;

    static AchievementMap LoadAchievements();
    static AchievementMap ParseAchievements(std::string_view text);
    static std::string FormatAchievements(const AchievementMap& map);
    // False (and logged) when the identifier cannot be stored.
    static bool PutAchievement(osk::String* identifier, double percent);
    static void ClearAchievements();
    // Removes one record, only while it still holds that value (a newer report stays).
    static void RemoveAchievement(osk::String* identifier, double percent);

    static ScoreMap LoadScores();
    static ScoreMap ParseScores(std::string_view text);
    static std::string FormatScores(const ScoreMap& map);
    static bool PutScore(osk::String* identifier, int64_t score);
    static void ClearScores();
    static void RemoveScore(osk::String* identifier, int64_t score);

    // Whether the text can be stored as an identifier: not empty, no ';' and no '&'.
    static bool IsStorableIdentifier(std::string_view identifier);
};
} // namespace Game
