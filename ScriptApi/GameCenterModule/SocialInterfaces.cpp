/*
 * Registers the social layer's four interfaces with the script runtime as abstract methods without
 * bodies. LocalPlayer, AchievementRecord and LeaderboardRecord implement three of them and
 * register the matching methods as virtual, so a name or parameter changed here must change there
 * too.
 */
#include "ScriptApi/GameCenterModule/SocialInterfaces.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"

namespace TevraEngine::SocialPlatforms
{
OSK_DEFINE_CLASS(ILocalPlayer, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.Interface();
    OSK_ABSTRACT(Authenticate, "callback");
    OSK_ABSTRACT(get_authenticated);
}

OSK_DEFINE_CLASS(ISocialService, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.Interface();
    OSK_ABSTRACT(get_localUser);
    OSK_ABSTRACT(ReportProgress, "achievementID", "progress", "callback");
    OSK_ABSTRACT(LoadAchievements, "callback");
    OSK_ABSTRACT(ReportScore, "score", "board", "callback");
    OSK_ABSTRACT(ShowAchievementsUI);
    OSK_ABSTRACT(ShowLeaderboardUI);
    // Scripts see this one as Authenticate, while C++ callers such as LocalPlayer::Authenticate
    // use the member name.
    d.AbstractMethod<&ISocialService::AuthenticateWithCallback>("Authenticate", "user", "callback");
    // Its own name: both take (player, delegate), which the runtime's overloads cannot tell apart.
    OSK_ABSTRACT(AuthenticateWithErrorCallback, "user", "callback");
    OSK_ABSTRACT(GetLoading, "user", "board");
}

OSK_DEFINE_CLASS(IAchievementRecord, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.Interface();
    OSK_ABSTRACT(get_id);
    OSK_ABSTRACT(get_percentCompleted);
    OSK_ABSTRACT(get_completed);
}

OSK_DEFINE_CLASS(ILeaderboardQuery, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.Interface();
    // The player filter is not part of the query interface; LeaderboardRecord adds get_playerIDs
    // on its own.
    OSK_ABSTRACT(get_id);
    OSK_ABSTRACT(get_playerScope);
    OSK_ABSTRACT(get_range);
    OSK_ABSTRACT(get_timeScope);
}
} // namespace TevraEngine::SocialPlatforms
