/*
 * Sends achievement progress and scores to Game Center, or puts them in the offline queue while
 * the player is signed out. Each send gets its own PendingReport, which carries the identifier and
 * value until the answer arrives and then updates the queue. A successful sign-in replays the
 * queue through the same send path, so direct and queued reports are settled alike. A failed
 * progress takes one more step: the achievements are loaded to decide whether it is kept.
 */
#include "Game/Screens/Services/GameCenterService.h"
#include "Game/Screens/Services/OfflineReportQueue.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "ScriptApi/GameCenterModule/SocialFacade.h"

namespace Game
{
namespace social = TevraEngine::SocialPlatforms;
namespace gc = TevraEngine::SocialPlatforms::GameCenter;

namespace
{
template <auto F>
osk::Delegate* Callback(osk::Object* target)
{
    return osk::NewDelegate(osk::Corlib().multicastDelegate, target, osk::detail::g_DeclaredMethod<F>);
}

void Log(const char* text)
{
    TevraEngine::Debug::Log(osk::NewString(text));
}
} // namespace

void GameCenterService::Ctor()
{
    SocialService::Ctor();
    showBanners = false;
}

bool GameCenterService::IsAuthenticated()
{
    social::ILocalPlayer* player = social::SocialFacade::get_LocalPlayer();
    return player != nullptr && osk::CallVirtual<&social::ILocalPlayer::get_authenticated>(player);
}

void GameCenterService::Authenticate()
{
    Login();
}

void GameCenterService::Login()
{
    // Already signed in, no new answer is requested, so this call does not replay the queue; that
    // happens only in OnAuthenticated.
    if (IsAuthenticated())
        return;
    social::ILocalPlayer* player = social::SocialFacade::get_LocalPlayer();
    osk::CallVirtual<&social::ILocalPlayer::Authenticate>(player, Callback<&GameCenterService::OnAuthenticated>(this));
}

void GameCenterService::ShowInterface()
{
    ShowAchievementsView();
}

void GameCenterService::ShowAchievementsView()
{
    if (IsAuthenticated())
        social::SocialFacade::ShowAchievementsUI();
}

void GameCenterService::ShowLeaderboards()
{
    ShowLeaderboardsView();
}

void GameCenterService::ShowLeaderboardsView()
{
    if (IsAuthenticated())
        social::SocialFacade::ShowLeaderboardUI();
}

void GameCenterService::ReportProgress(FloatSetting* setting)
{
    // The stored 0..1 becomes the 0..100 that is both sent and queued: 0.25 is reported as 25.
    // Queued values are therefore already percents and are not scaled again on replay.
    const float percent = setting->Get() * 100.0f;
    if (IsAuthenticated())
        SendProgress(setting->key, static_cast<double>(percent));
    else
        OfflineReportQueue::PutAchievement(setting->key, static_cast<double>(percent));
}

// The stored integer is widened to 64 bits, the width used by the send path and by PendingReport.
void GameCenterService::ReportScore(IntSetting* setting)
{
    const int64_t score = setting->Get();
    if (IsAuthenticated())
        SendScore(setting->key, score);
    else
        OfflineReportQueue::PutScore(setting->key, score);
}

void GameCenterService::ResetAchievements()
{
    // The callback has no target because OnResetDone is static. Signed out, the request is ignored
    // and not queued, unlike reports.
    if (IsAuthenticated())
        gc::GameCenterPlatform::ResetAllAchievements(Callback<&GameCenterService::OnResetDone>(nullptr));
}

void GameCenterService::OnAuthenticated(bool success)
{
    if (!success)
    {
        Log("Game Center: authentication failed");
        return;
    }
    Log("Game Center: authenticated");
    // Set before the queue is replayed, so that achievements completed by the queued reports
    // already follow showBanners.
    gc::GameCenterPlatform::EnableDefaultAchievementBanner(showBanners);
    // Each queued report stays queued until its own answer says it arrived.
    for (const auto& [identifier, percent] : OfflineReportQueue::LoadAchievements())
        SendProgress(osk::NewString(identifier), percent);
    for (const auto& [identifier, score] : OfflineReportQueue::LoadScores())
        SendScore(osk::NewString(identifier), score);
}

// Only logs. The queue is updated by PendingReport::OnReported, which calls this first for
// progress and scores alike.
void GameCenterService::OnReported(bool success)
{
    Log(success ? "Game Center: report sent" : "Game Center: report failed");
}

void GameCenterService::OnResetDone(bool success)
{
    Log(success ? "Game Center: achievements reset" : "Game Center: achievement reset failed");
}

void GameCenterService::SendProgress(osk::String* identifier, double percent)
{
    // A new report for each send: replaying the queue can leave several unanswered at once, and
    // each answer needs its own identifier and value.
    auto* report = static_cast<PendingReport*>(osk::AllocateObject(PendingReport::GetClass()));
    report->identifier = identifier;
    report->isScore = false;
    report->percent = percent;
    social::SocialFacade::ReportProgress(identifier, percent, Callback<&PendingReport::OnReported>(report));
}

void GameCenterService::SendScore(osk::String* identifier, int64_t score)
{
    auto* report = static_cast<PendingReport*>(osk::AllocateObject(PendingReport::GetClass()));
    report->identifier = identifier;
    // Selects the branch taken when the answer arrives. For a score only the score field is
    // meaningful; percent is not set here.
    report->isScore = true;
    report->score = score;
    social::SocialFacade::ReportScore(score, identifier, Callback<&PendingReport::OnReported>(report));
}

void PendingReport::OnReported(bool success)
{
    GameCenterService::OnReported(success);
    // A score is settled by this one answer, with the same identifier and value that were sent.
    // Only a failed progress needs a second question, so the two kinds part here.
    if (isScore)
    {
        if (success)
            OfflineReportQueue::RemoveScore(identifier, score);
        else
            OfflineReportQueue::PutScore(identifier, score);
    }
    else if (success)
        OfflineReportQueue::RemoveAchievement(identifier, percent);
    else
        // Game Center answers a progress that is not above its own with a failure too: what it
        // holds tells a refusal from a report that got lost.
        social::SocialFacade::LoadAchievements(Callback<&PendingReport::OnAchievementsLoaded>(this));
}

// The second step for a failed progress. If 40 was refused and Game Center holds 55, the report is
// dropped; if it holds 30, the report was lost and goes back to the queue for the next sign-in.
void PendingReport::OnAchievementsLoaded(osk::Array* achievements)
{
    if (IsHeldBy(achievements))
    {
        Log("Game Center: progress not above the reported one; dropped");
        OfflineReportQueue::RemoveAchievement(identifier, percent);
    }
    else
        OfflineReportQueue::PutAchievement(identifier, percent);
}

bool PendingReport::IsHeldBy(osk::Array* achievements)
{
    // A null or empty list skips the loop and gives false, so when the load brings nothing the
    // report is kept in the queue.
    for (uint64_t i = 0; achievements != nullptr && i < achievements->length; ++i)
    {
        social::IAchievementRecord* held = osk::ArrayElements<social::IAchievementRecord*>(achievements)[i];
        if (held == nullptr ||
            !osk::StringEquals(osk::CallVirtual<&social::IAchievementRecord::get_id>(held), identifier))
            continue;
        // Completion is enough whatever the percent says. Equality counts as held too: a report of
        // 50 against a held 50 would bring no improvement. A matching record below the report does
        // not end the search.
        if (osk::CallVirtual<&social::IAchievementRecord::get_completed>(held) ||
            osk::CallVirtual<&social::IAchievementRecord::get_percentCompleted>(held) >= percent)
            return true;
    }
    return false;
}

OSK_DEFINE_CLASS(GameCenterService, kGameImageName, kGameNamespace)
{
    OSK_FIELD(showBanners);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsAuthenticated);
    OSK_METHOD(Authenticate, osk::kVirtual);
    OSK_METHOD(Login);
    OSK_METHOD(ShowInterface, osk::kVirtual);
    OSK_METHOD(ShowAchievementsView);
    OSK_METHOD(ShowLeaderboards);
    OSK_METHOD(ShowLeaderboardsView);
    OSK_METHOD(ReportProgress, "setting", osk::kVirtual);
    OSK_METHOD(ReportScore, "setting", osk::kVirtual);
    OSK_METHOD(ResetAchievements, osk::kVirtual);
    OSK_METHOD(OnAuthenticated, "success");
    OSK_METHOD(OnReported, "success");
    OSK_METHOD(OnResetDone, "success");
    OSK_METHOD(SendProgress, "identifier", "percent", osk::kPrivate);
    OSK_METHOD(SendScore, "identifier", "score", osk::kPrivate);
}

OSK_DEFINE_CLASS(PendingReport, kGameImageName, kGameNamespace)
{
    d.Sealed();
    OSK_FIELD(identifier);
    OSK_FIELD(isScore);
    OSK_FIELD(percent);
    OSK_FIELD(score);
    OSK_METHOD(OnReported, "success");
    OSK_METHOD(OnAchievementsLoaded, "achievements");
    OSK_METHOD(IsHeldBy, "achievements", osk::kPrivate);
}
} // namespace Game
