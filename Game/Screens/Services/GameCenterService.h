#pragma once
// Game.GameCenterService: the social service over Game Center. Signed in, it reports a setting's
// stored value under the setting's key; signed out, it keeps the report in the offline queue,
// which is sent when sign-in succeeds. A queued report leaves the queue only once Game Center
// has answered it with success; a report that fails (queued or not) is queued again for the
// next sign-in, unless Game Center already holds at least that progress: it refuses a progress
// that is no improvement, and such a report is dropped rather than re-queued for ever.
#include <cstdint>
#include "Game/Screens/Services/SocialService.h"

namespace Game
{
struct GameCenterService : SocialService
{
    OSK_CLASS(SocialService);

    bool showBanners;

    void Ctor();
    static bool IsAuthenticated();
    void Authenticate();
    void Login();
    void ShowInterface();
    void ShowAchievementsView();
    void ShowLeaderboards();
    void ShowLeaderboardsView();
    void ReportProgress(FloatSetting* setting);
    void ReportScore(IntSetting* setting);
    void ResetAchievements();
    void OnAuthenticated(bool success);
    static void OnReported(bool success);
    static void OnResetDone(bool success);

    // Sends one report now (signed in), answered through a PendingReport.
    static void SendProgress(osk::String* identifier, double percent);
    static void SendScore(osk::String* identifier, int64_t score);
};

// Game.PendingReport: one report on its way to Game Center, which keeps the queue right when its
// answer comes: removed from the queue on success, queued again on failure.
struct PendingReport : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::String> identifier;
    bool isScore;
    double percent;
    int64_t score;

    void OnReported(bool success);
    // After a refused progress: what Game Center holds decides whether the report is kept.
    void OnAchievementsLoaded(osk::Array* achievements);
    // Whether the loaded achievements hold this report's progress or more (or its completion).
    bool IsHeldBy(osk::Array* achievements);
};
} // namespace Game
