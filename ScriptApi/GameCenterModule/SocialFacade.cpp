/*
 * Forwards static script calls to a single platform object made on demand. Each SocialFacade call
 * except get_Platform goes through Active, which asks PlatformHolder for the object and raises a
 * script exception if there is none; the call is then dispatched virtually on ISocialService. No
 * setup call is needed, since whichever call comes first creates the platform.
 */
#include "ScriptApi/GameCenterModule/SocialFacade.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

namespace TevraEngine::SocialPlatforms
{
ISocialService* PlatformHolder::s_Instance = nullptr;

ISocialService* PlatformHolder::get_Instance()
{
    // s_Instance is a raw static pointer, not an osk::Ref, so the write goes through
    // osk::StoreReference.
    if (s_Instance == nullptr)
        osk::StoreReference(&s_Instance, CreatePlatform());
    return s_Instance;
}

ISocialService* PlatformHolder::CreatePlatform()
{
    // The cast changes only the pointer's type; callers reach the platform's own methods through
    // osk::CallVirtual.
    return reinterpret_cast<ISocialService*>(GameCenter::GameCenterPlatform::New());
}

OSK_DEFINE_CLASS(PlatformHolder, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.StaticClass();
    OSK_FIELD(s_Instance, osk::kPrivate);
    OSK_METHOD(get_Instance);
    OSK_METHOD(CreatePlatform, osk::kPrivate);
}

namespace
{
// Turns a null platform into a null reference exception before any dispatch. get_Platform skips
// this check and passes a null on to its caller.
ISocialService* Active()
{
    ISocialService* platform = PlatformHolder::get_Instance();
    if (platform == nullptr)
        osk::RaiseNullReferenceException();
    return platform;
}
} // namespace

ISocialService* SocialFacade::get_Platform()
{
    return PlatformHolder::get_Instance();
}

ILocalPlayer* SocialFacade::get_LocalPlayer()
{
    return osk::CallVirtual<&ISocialService::get_localUser>(Active());
}

void SocialFacade::ReportProgress(osk::String* achievementID, double progress, osk::Object* callback)
{
    osk::CallVirtual<&ISocialService::ReportProgress>(Active(), achievementID, progress, callback);
}

void SocialFacade::LoadAchievements(osk::Object* callback)
{
    osk::CallVirtual<&ISocialService::LoadAchievements>(Active(), callback);
}

void SocialFacade::ReportScore(int64_t score, osk::String* board, osk::Object* callback)
{
    osk::CallVirtual<&ISocialService::ReportScore>(Active(), score, board, callback);
}

void SocialFacade::ShowAchievementsUI()
{
    osk::CallVirtual<&ISocialService::ShowAchievementsUI>(Active());
}

void SocialFacade::ShowLeaderboardUI()
{
    osk::CallVirtual<&ISocialService::ShowLeaderboardUI>(Active());
}

OSK_DEFINE_CLASS(SocialFacade, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.StaticClass();
    OSK_METHOD(get_Platform);
    OSK_METHOD(get_LocalPlayer);
    OSK_METHOD(ReportProgress, "achievementID", "progress", "callback");
    OSK_METHOD(LoadAchievements, "callback");
    OSK_METHOD(ReportScore, "score", "board", "callback");
    OSK_METHOD(ShowAchievementsUI);
    OSK_METHOD(ShowLeaderboardUI);
}
} // namespace TevraEngine::SocialPlatforms
