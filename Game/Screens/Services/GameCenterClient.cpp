/*
 * Signs the player in to Game Center and sends incremental progress worked out from a cached copy
 * of the achievements. Creating the shared instance starts the sign-in; a successful answer loads
 * the achievements into the cache, and a successful report or reset loads them again. An addition
 * looks up the cached percent and sends the sum through a ProgressReport, whose answer comes back
 * to the client that sent it. Nothing is queued: a report made while signed out is logged and
 * dropped.
 */
#include "Game/Screens/Services/GameCenterClient.h"
#include <string>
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

void Log(const std::string& text)
{
    TevraEngine::Debug::Log(osk::NewString(text));
}

// Asks the platform on each call instead of remembering the sign-in answer, so a later sign-out is
// noticed. A missing local player counts as signed out.
bool LocalUserAuthenticated()
{
    social::ILocalPlayer* player = social::SocialFacade::get_LocalPlayer();
    return player != nullptr && osk::CallVirtual<&social::ILocalPlayer::get_authenticated>(player);
}
} // namespace

GameCenterClient* GameCenterClient::s_Instance = nullptr;

GameCenterClient* GameCenterClient::Instance()
{
    if (s_Instance == nullptr)
    {
        // The instance is stored before sign-in starts, so a call of Instance made during sign-in
        // finds this object and does not create a second one.
        osk::StoreReference(&s_Instance, static_cast<GameCenterClient*>(osk::AllocateObject(GetClass())));
        s_Instance->Authenticate();
    }
    return s_Instance;
}

void GameCenterClient::Authenticate()
{
    if (LocalUserAuthenticated())
        return;
    social::ILocalPlayer* player = social::SocialFacade::get_LocalPlayer();
    osk::CallVirtual<&social::ILocalPlayer::Authenticate>(player, Callback<&GameCenterClient::OnAuthenticated>(this));
}

bool GameCenterClient::IsAuthenticated()
{
    if (LocalUserAuthenticated())
        return true;
    Log("GameCenterClient: not signed in to Game Center");
    return false;
}

void GameCenterClient::ShowAchievements()
{
    if (IsAuthenticated())
        social::SocialFacade::ShowAchievementsUI();
}

void GameCenterClient::ShowLeaderboards()
{
    if (IsAuthenticated())
        social::SocialFacade::ShowLeaderboardUI();
}

osk::Array* GameCenterClient::GetCache()
{
    return cache;
}

void GameCenterClient::SetCache(osk::Array* value)
{
    cache = value;
}

void GameCenterClient::LoadAchievements()
{
    social::SocialFacade::LoadAchievements(Callback<&GameCenterClient::OnAchievementsLoaded>(this));
}

// A linear search over the cache. Null covers both an empty cache and an identifier that is not in
// it, and null entries in the array are skipped.
social::IAchievementRecord* GameCenterClient::FindAchievement(osk::String* identifier)
{
    osk::Array* cached = cache;
    if (cached == nullptr)
        return nullptr;
    for (uintptr_t i = 0; i < cached->length; ++i)
    {
        social::IAchievementRecord* achievement = osk::ArrayElements<social::IAchievementRecord*>(cached)[i];
        if (achievement != nullptr &&
            osk::StringEquals(osk::CallVirtual<&social::IAchievementRecord::get_id>(achievement), identifier))
            return achievement;
    }
    return nullptr;
}

// Answers from the cache alone, so false can also mean that the achievements have not been loaded
// yet.
bool GameCenterClient::IsCompleted(osk::String* identifier)
{
    osk::Array* cached = cache;
    if (cached == nullptr)
        return false;
    for (uintptr_t i = 0; i < cached->length; ++i)
    {
        social::IAchievementRecord* achievement = osk::ArrayElements<social::IAchievementRecord*>(cached)[i];
        if (achievement != nullptr &&
            osk::StringEquals(osk::CallVirtual<&social::IAchievementRecord::get_id>(achievement), identifier) &&
            osk::CallVirtual<&social::IAchievementRecord::get_completed>(achievement))
            return true;
    }
    return false;
}

bool GameCenterClient::AddProgress(osk::String* identifier, float percent)
{
    // With 40 percent cached, adding 25 sends 65. Without a cached record the given percent is
    // sent as it is.
    if (social::IAchievementRecord* cached = FindAchievement(identifier))
        percent += static_cast<float>(osk::CallVirtual<&social::IAchievementRecord::get_percentCompleted>(cached));
    return ReportProgress(identifier, percent);
}

bool GameCenterClient::ReportProgress(osk::String* identifier, float percent)
{
    if (!LocalUserAuthenticated())
    {
        Log("GameCenterClient: progress is not reported without sign-in");
        return false;
    }
    // An achievement the cache holds as complete is not sent again; the caller sees this as
    // success.
    if (IsCompleted(identifier))
        return true;
    // Each call gets its own report object, because the answer may come after this method has
    // returned and needs somewhere to leave its result and a way back to the client.
    auto* report = static_cast<ProgressReport*>(osk::AllocateObject(ProgressReport::GetClass()));
    report->owner = this;
    report->done = false;
    social::SocialFacade::ReportProgress(identifier, static_cast<double>(percent),
                                         Callback<&ProgressReport::OnReported>(report));
    // Holds the answer only if the callback ran inside the call above. A later success still
    // reloads the cache, but the caller has already been given false.
    return report->done;
}

void GameCenterClient::ResetAchievements()
{
    gc::GameCenterPlatform::ResetAllAchievements(Callback<&GameCenterClient::OnResetDone>(this));
}

void GameCenterClient::OnAuthenticated(bool success)
{
    if (!success)
    {
        Log("GameCenterClient: authentication failed");
        return;
    }
    Log("GameCenterClient: authenticated");
    // Loading waits for a successful sign-in; until its answer arrives the lookups find nothing.
    LoadAchievements();
    gc::GameCenterPlatform::EnableDefaultAchievementBanner(true);
}

void GameCenterClient::OnAchievementsLoaded(osk::Array* achievements)
{
    // Cleared first, so a null or empty answer leaves the cache null and never an empty array, and
    // old records do not survive a load that brought nothing.
    cache = nullptr;
    if (achievements != nullptr && achievements->length > 0)
    {
        Log("GameCenterClient: loaded " + std::to_string(achievements->length) + " achievements");
        cache = achievements;
    }
    else
        Log("GameCenterClient: no achievements loaded");
}

void GameCenterClient::OnResetDone(bool success)
{
    if (!success)
    {
        Log("GameCenterClient: achievement reset failed");
        return;
    }
    // Dropped before the reload is requested: otherwise IsCompleted could go on answering from the
    // records of before the reset and hold back new reports until the load is answered.
    cache = nullptr;
    LoadAchievements();
    Log("GameCenterClient: achievements reset");
}

// Success refreshes the client's cache, so that later additions build on the percent Game Center
// now holds. A failure leaves the cache as it was.
void ProgressReport::OnReported(bool success)
{
    done = success;
    if (success)
    {
        owner->LoadAchievements();
        Log("GameCenterClient: progress reported");
    }
    else
        Log("GameCenterClient: progress report failed");
}

OSK_DEFINE_CLASS(GameCenterClient, kGameImageName, kGameNamespace)
{
    d.Sealed();
    OSK_FIELD(cache);
    OSK_FIELD(s_Instance, osk::kPrivate);
    OSK_METHOD(Instance);
    OSK_METHOD(Authenticate);
    OSK_METHOD(IsAuthenticated);
    OSK_METHOD(ShowAchievements);
    OSK_METHOD(ShowLeaderboards);
    OSK_METHOD(GetCache);
    OSK_METHOD(SetCache, "value");
    OSK_METHOD(LoadAchievements);
    OSK_METHOD(FindAchievement, "identifier");
    OSK_METHOD(IsCompleted, "identifier");
    OSK_METHOD(AddProgress, "identifier", "percent");
    OSK_METHOD(ReportProgress, "identifier", "percent");
    OSK_METHOD(ResetAchievements);
    OSK_METHOD(OnAuthenticated, "success");
    OSK_METHOD(OnAchievementsLoaded, "achievements");
    OSK_METHOD(OnResetDone, "success");
}

OSK_DEFINE_CLASS(ProgressReport, kGameImageName, kGameNamespace)
{
    d.Sealed();
    OSK_FIELD(owner);
    OSK_FIELD(done);
    OSK_METHOD(OnReported, "success");
}
} // namespace Game
