/*
 * Prints the stored statistics and settings as two long lines, each repeated in full when anything
 * in it changes. From the second frame on, Update rebuilds both texts from the game's services and
 * passes each to Tell with its own memory, lastStatistics or lastSettings. Since whole lines are
 * compared, one changed value reprints its neighbours too.
 */
#include "Game/Tests/PlayerScripts/MenuProbe.h"
#include <cstdio>
#include <string>
#include "Game/Screens/Services/GameCenterService.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Services/OfflineReportQueue.h"
#include "Game/Screens/Services/SettingsService.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

struct MenuProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    osk::Ref<osk::String> lastStatistics;
    osk::Ref<osk::String> lastSettings;

    void Update();
    void Tell(osk::Ref<osk::String>& last, const std::string& line);
};

namespace
{
std::string Statistics()
{
    using Game::GameStatistics;
    return "statistics: matches " + std::to_string(GameStatistics::GetMatchesPlayed()) + ", last " +
           (GameStatistics::WasLastMatchWon() ? "won" : "not won") + ", streak " +
           std::to_string(GameStatistics::GetWinStreak()) + ", rating " + std::to_string(GameStatistics::GetRating()) +
           ", rank " + std::to_string(GameStatistics::GetRank()) + ", introduction " +
           (GameStatistics::IsIntroductionDone() ? "done" : "not done");
}

// Gives a fixed sentence when the service does not exist, so its later appearance shows up as a
// changed line.
std::string Settings()
{
    Game::SettingsService* service = Game::SettingsService::Instance();
    if (service == nullptr)
        return "no settings service";
    std::string line = "settings:";
    // A null array is skipped like an empty one, and so are null scores below.
    for (uint64_t i = 0; service->achievements != nullptr && i < service->achievements->length; ++i)
    {
        Game::FloatSetting* setting = osk::ArrayElements<Game::FloatSetting*>(service->achievements)[i];
        char value[32];
        // %g drops trailing zeros: 50 prints as "50" and 0.5 as "0.5".
        std::snprintf(value, sizeof value, "%g", static_cast<double>(setting->Get()));
        line += " " + osk::ToUtf8(setting->key) + " " + value + ";";
    }
    for (uint64_t i = 0; service->scores != nullptr && i < service->scores->length; ++i)
    {
        Game::IntSetting* setting = osk::ArrayElements<Game::IntSetting*>(service->scores)[i];
        line += " " + osk::ToUtf8(setting->key) + " " + std::to_string(setting->Get()) + ";";
    }
    // The queue is loaded anew on each call, so the counts follow reports being added or removed.
    line += std::string(" Game Center ") + (Game::GameCenterService::IsAuthenticated() ? "signed in" : "not signed in") +
            ", waiting " + std::to_string(Game::OfflineReportQueue::LoadAchievements().size()) + " achievements, " +
            std::to_string(Game::OfflineReportQueue::LoadScores().size()) + " scores";
    return line;
}
} // namespace

// Takes the memory by reference and replaces it, so one method serves both lines. A null memory
// counts as different, which makes the first call print.
void MenuProbe::Tell(osk::Ref<osk::String>& last, const std::string& line)
{
    if (last != nullptr && osk::ToUtf8(last) == line)
        return;
    last = osk::NewString(line);
    std::printf("MenuProbe %s\n", line.c_str());
    std::fflush(stdout);
}

void MenuProbe::Update()
{
    // The first call raises frames to 1 and returns; the second reaches 2 and reports.
    if (++frames < 2)
        return;
    Tell(lastStatistics, Statistics());
    Tell(lastSettings, Settings());
}

OSK_DEFINE_CLASS(MenuProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(lastStatistics, osk::kNotSerialized);
    OSK_FIELD(lastSettings, osk::kNotSerialized);
    OSK_MESSAGE(Update);
}
