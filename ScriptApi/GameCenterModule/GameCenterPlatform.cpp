/*
 * Carries script requests to the engine's Game Center back end and brings its answers back to
 * script callbacks. A request first checks the cached local player and then resolves and calls an
 * internal call, handing over the callback as a plain object. For descriptions, friends and users
 * the answer arrives in steps: a Clear method sizes the static cache, the Set methods fill its
 * slots, and a Trigger method runs the callback. Sign-in and achievement reset instead keep their
 * callback in a static field, because their internal calls take no argument. The class definition
 * at the end registers the fields and methods with the script runtime.
 */
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"

namespace TevraEngine::SocialPlatforms::GameCenter
{
namespace
{
// Joins the class prefix and the method part as adjacent string literals, so "GetAuthenticated()"
// becomes the full name ending in GameCenterPlatform::GetAuthenticated(). The parameter types in
// these strings are script types and have to agree with the function pointer type beside them.
#define GC_SIGNATURE(method) "TevraEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" method
InternalCall<void (*)()> s_Authenticate(GC_SIGNATURE("Authenticate()"));
InternalCall<InternalBool (*)()> s_GetAuthenticated(GC_SIGNATURE("GetAuthenticated()"));
InternalCall<osk::String* (*)()> s_UserName(GC_SIGNATURE("Internal_UserName()"));
InternalCall<osk::String* (*)()> s_UserID(GC_SIGNATURE("Internal_UserID()"));
InternalCall<InternalBool (*)()> s_GetIsUnderage(GC_SIGNATURE("GetIsUnderage()"));
InternalCall<osk::Object* (*)()> s_GetUserImage(GC_SIGNATURE("GetUserImage()"));
InternalCall<void (*)(osk::Object*)> s_LoadFriends(GC_SIGNATURE("LoadFriends(System.Object)"));
InternalCall<void (*)(osk::Object*)>
    s_LoadAchievementDescriptions(GC_SIGNATURE("InternalLoadAchievementDescriptions(System.Object)"));
InternalCall<void (*)(osk::Object*)> s_LoadAchievements(GC_SIGNATURE("InternalLoadAchievements(System.Object)"));
InternalCall<void (*)(osk::String*, double, osk::Object*)>
    s_ReportProgress(GC_SIGNATURE("InternalReportProgress(System.String,System.Double,System.Object)"));
InternalCall<void (*)(int64_t, osk::String*, osk::Object*)>
    s_ReportScore(GC_SIGNATURE("InternalReportScore(System.Int64,System.String,System.Object)"));
InternalCall<void (*)(osk::String*, osk::Object*)>
    s_LoadScores(GC_SIGNATURE("InternalLoadScores(System.String,System.Object)"));
InternalCall<void (*)(osk::Array*, osk::Object*)>
    s_LoadUsers(GC_SIGNATURE("Internal_LoadUsers(System.String[],System.Object)"));
InternalCall<void (*)()> s_ShowAchievementsUI(GC_SIGNATURE("Internal_ShowAchievementsUI()"));
InternalCall<void (*)()> s_ShowLeaderboardUI(GC_SIGNATURE("Internal_ShowLeaderboardUI()"));
InternalCall<void (*)()> s_ResetAllAchievements(GC_SIGNATURE("ResetAllAchievements()"));
InternalCall<void (*)(InternalBool)>
    s_ShowDefaultAchievementBanner(GC_SIGNATURE("ShowDefaultAchievementBanner(System.Boolean)"));
InternalCall<void (*)(osk::String*, int32_t)>
    s_ShowSpecificLeaderboardUI(GC_SIGNATURE("ShowSpecificLeaderboardUI(System.String,System.Int32)"));
#undef GC_SIGNATURE

// Runs an Action<bool>. A null callback is ignored, so callers can pass on what the script gave
// them without a check.
void InvokeWithBool(osk::Object* callback, bool value)
{
    if (callback == nullptr)
        return;
    // A bool argument is passed by its address, whereas an object argument is passed as the
    // reference itself.
    void* args[] = {&value};
    osk::InvokeDelegate(static_cast<osk::Delegate*>(callback), args, nullptr);
}

void InvokeWithArray(osk::Object* callback, osk::Array* array)
{
    if (callback == nullptr)
        return;
    // The array is a reference, so it goes in directly and not by address.
    void* args[] = {array};
    osk::InvokeDelegate(static_cast<osk::Delegate*>(callback), args, nullptr);
}

osk::Array* EmptyArray(osk::Class* elementClass)
{
    return osk::NewArray(elementClass, 0);
}

// The raising form of the index check, for callers that treat a bad index as an error. InRange is
// the form for callers that log and carry on.
void CheckIndex(osk::Array* array, int32_t index)
{
    if (array == nullptr)
        osk::RaiseNullReferenceException();
    if (index < 0 || static_cast<uintptr_t>(index) >= array->length)
        osk::RaiseIndexOutOfRangeException();
}

bool InRange(osk::Array* array, int32_t index)
{
    // The null test has to come first, since the last term reads the length.
    return array != nullptr && index >= 0 && static_cast<uintptr_t>(index) < array->length;
}
} // namespace

// Apart from these initial nulls, the static references are written through osk::StoreReference
// and not by plain assignment. New code that sets one should do the same.
osk::Delegate* GameCenterPlatform::s_PendingAuthentication = nullptr;
osk::Array* GameCenterPlatform::s_AchievementDescriptions = nullptr;
osk::Array* GameCenterPlatform::s_Friends = nullptr;
osk::Array* GameCenterPlatform::s_Users = nullptr;
osk::Delegate* GameCenterPlatform::s_PendingReset = nullptr;
LocalPlayer* GameCenterPlatform::s_LocalPlayer = nullptr;
osk::ListObject* GameCenterPlatform::s_Leaderboards = nullptr;

namespace
{
// Gives the list class for GcLeaderboard elements. Both the creation of the list and the field's
// registration use it, so the object and its declared type agree.
osk::Class* LeaderboardListClass()
{
    return osk::GetListClass(GcLeaderboard::GetClass());
}
} // namespace

GameCenterPlatform* GameCenterPlatform::New()
{
    // Allocation and construction are separate steps here, so the constructor has to be called
    // explicitly.
    auto* platform = static_cast<GameCenterPlatform*>(osk::AllocateObject(GetClass()));
    platform->Ctor();
    return platform;
}

void GameCenterPlatform::Ctor()
{
    // The caches start as empty arrays (once: they are shared by every instance).
    if (s_AchievementDescriptions == nullptr)
        osk::StoreReference(&s_AchievementDescriptions, EmptyArray(AchievementDescriptionRecord::GetClass()));
    // Each cache is tested separately, so a later instance keeps the friends, users and requests
    // already gathered.
    if (s_Friends == nullptr)
        osk::StoreReference(&s_Friends, EmptyArray(PlayerProfile::GetClass()));
    if (s_Users == nullptr)
        osk::StoreReference(&s_Users, EmptyArray(PlayerProfile::GetClass()));
    if (s_Leaderboards == nullptr)
        osk::StoreReference(&s_Leaderboards, osk::NewList(LeaderboardListClass()));
}

// Returns the one shared local player, creating it on first use, and brings it up to date when the
// back end has signed in but the object still carries the default ID.
LocalPlayer* GameCenterPlatform::GetLocalPlayer()
{
    if (s_LocalPlayer == nullptr)
    {
        auto* player = static_cast<LocalPlayer*>(osk::AllocateObject(LocalPlayer::GetClass()));
        player->Ctor();
        // Stored before the check below, because PopulateLocalUser works on the static field and
        // raises when it is null.
        osk::StoreReference(&s_LocalPlayer, player);
    }
    // The ID comparison keeps the refresh from running on every call: once playerID differs from
    // kDefaultPlayerID, the cached values are returned as they are.
    if (s_GetAuthenticated.Resolve()() != 0 && osk::ToUtf8(s_LocalPlayer->playerID) == kDefaultPlayerID)
        PopulateLocalUser();
    return s_LocalPlayer;
}

ILocalPlayer* GameCenterPlatform::get_localUser()
{
    // Only the pointer type changes; the caller gets the same shared object.
    return reinterpret_cast<ILocalPlayer*>(GetLocalPlayer());
}

bool GameCenterPlatform::RequireAuthentication()
{
    // The flag comes from the cached player, but GetLocalPlayer may refresh that player first, so
    // a sign-in the back end has already finished can be noticed here.
    if (GetLocalPlayer()->authenticated)
        return true;
    TevraEngine::Debug::Log(osk::NewString("Game Center: the local player is not authenticated"));
    return false;
}

// Adapts an Action<bool> to the two-argument form that the pending sign-in uses. The forwarder
// object holds the script's callback and is the target of the new delegate.
void GameCenterPlatform::AuthenticateWithCallback(osk::Object* user, osk::Object* callback)
{
    auto* forwarder = static_cast<AuthenticationForwarder*>(osk::AllocateObject(AuthenticationForwarder::GetClass()));
    forwarder->callback = callback;
    osk::Delegate* wrapped = osk::NewDelegate(osk::Corlib().multicastDelegate, forwarder,
                                              osk::detail::g_DeclaredMethod<&AuthenticationForwarder::Forward>);
    // The wrapper is passed on even when the callback is null; Forward then finds nothing to call.
    AuthenticateWithErrorCallback(user, wrapped);
}

// Starts the sign-in and ignores the user argument. A further request made before the answer
// replaces the stored callback.
void GameCenterPlatform::AuthenticateWithErrorCallback(osk::Object*, osk::Object* callback)
{
    // Stored before the internal call, so that the callback is already in place however soon the
    // back end answers.
    osk::StoreReference(&s_PendingAuthentication, static_cast<osk::Delegate*>(callback));
    s_Authenticate.Resolve()();
}

void GameCenterPlatform::ReportProgress(osk::String* id, double progress, osk::Object* callback)
{
    // With no signed-in player the callback runs inside this call, before it returns. Otherwise
    // the callback object goes to the back end, which hands it back to a wrapper.
    if (RequireAuthentication())
        s_ReportProgress.Resolve()(id, progress, callback);
    else
        InvokeWithBool(callback, false);
}

void GameCenterPlatform::ReportScore(int64_t score, osk::String* board, osk::Object* callback)
{
    if (RequireAuthentication())
        s_ReportScore.Resolve()(score, board, callback);
    else
        InvokeWithBool(callback, false);
}

void GameCenterPlatform::LoadAchievements(osk::Object* callback)
{
    // The refusal is an empty array and not null, so a callback that loops over the result needs
    // no special case.
    if (RequireAuthentication())
        s_LoadAchievements.Resolve()(callback);
    else
        InvokeWithArray(callback, EmptyArray(AchievementRecord::GetClass()));
}

void GameCenterPlatform::LoadAchievementDescriptions(osk::Object* callback)
{
    if (RequireAuthentication())
        s_LoadAchievementDescriptions.Resolve()(callback);
    else
        InvokeWithArray(callback, EmptyArray(AchievementDescriptionRecord::GetClass()));
}

// The callback receives only a bool, because the friends themselves are put on the local player by
// TriggerFriendsCallbackWrapper. The user argument is ignored.
void GameCenterPlatform::LoadFriends(osk::Object*, osk::Object* callback)
{
    if (RequireAuthentication())
        s_LoadFriends.Resolve()(callback);
    else
        InvokeWithBool(callback, false);
}

void GameCenterPlatform::LoadScores(osk::String* board, osk::Object* callback)
{
    if (RequireAuthentication())
        s_LoadScores.Resolve()(board, callback);
    else
        InvokeWithArray(callback, EmptyArray(ScoreRecord::GetClass()));
}

// Starts a score request for a leaderboard query. It wraps the query's record in a GcLeaderboard,
// remembers that object so that IsLeaderboardLoading can find it, and then passes the query's
// settings to it.
void GameCenterPlatform::LoadLeaderboardScores(ILeaderboardQuery* query, osk::Object* callback)
{
    if (!RequireAuthentication())
    {
        InvokeWithBool(callback, false);
        return;
    }
    auto* record = static_cast<LeaderboardRecord*>(osk::CastClass(query, LeaderboardRecord::GetClass()));
    // Stops a null query before the record and the query are used below.
    if (record == nullptr)
        osk::RaiseNullReferenceException();
    GcLeaderboard* leaderboard = GcLeaderboard::New(record);
    if (s_Leaderboards == nullptr)
        osk::StoreReference(&s_Leaderboards, osk::NewList(LeaderboardListClass()));
    // The list takes the address of the element, which here is itself a reference. Adding it
    // before the request starts means the leaderboard can be found as soon as loading begins.
    osk::ListAdd(s_Leaderboards, &leaderboard);
    osk::String* identifier = osk::CallVirtual<&ILeaderboardQuery::get_id>(query);
    const ScoreRange range = osk::CallVirtual<&ILeaderboardQuery::get_range>(query);
    const int32_t playerScope = osk::CallVirtual<&ILeaderboardQuery::get_playerScope>(query);
    const int32_t timeScope = osk::CallVirtual<&ILeaderboardQuery::get_timeScope>(query);
    osk::Array* filter = record->get_playerIDs();
    // An empty player filter is turned into null, so LoadScores sees one form for "no players
    // named". A filter with one ID is passed unchanged.
    if (filter != nullptr && filter->length == 0)
        filter = nullptr;
    // The range is split into its two numbers: a range with from 1 and count 10 arrives as 1, 10.
    leaderboard->LoadScores(identifier, range.from, range.count, filter, playerScope, timeScope, callback);
}

bool GameCenterPlatform::IsLeaderboardLoading(ILeaderboardQuery* query)
{
    if (!RequireAuthentication())
        return false;
    // The cast comes before the list is looked at, so a query of the wrong class raises even when
    // nothing has been requested.
    auto* record = static_cast<LeaderboardRecord*>(osk::CastClass(query, LeaderboardRecord::GetClass()));
    if (s_Leaderboards == nullptr)
        return false;
    // Bounded by the list's size and not by the length of items, since the backing array of a list
    // can have spare slots.
    for (int32_t i = 0; i < s_Leaderboards->size; ++i)
    {
        GcLeaderboard* leaderboard = osk::ArrayElements<GcLeaderboard*>(s_Leaderboards->items)[i];
        if (leaderboard != nullptr && leaderboard->IsFor(record))
            return leaderboard->IsLoading();
    }
    return false;
}

void GameCenterPlatform::LoadUsers(osk::Array* playerIDs, osk::Object* callback)
{
    // The ID array is handed over as it is; the profiles come back through ClearUsers, SetUser and
    // TriggerUsersCallbackWrapper.
    if (RequireAuthentication())
        s_LoadUsers.Resolve()(playerIDs, callback);
    else
        InvokeWithArray(callback, EmptyArray(PlayerProfile::GetClass()));
}

void GameCenterPlatform::ShowAchievementsUI()
{
    // There is no callback to answer, so without a signed-in player the only effect is the log
    // line from RequireAuthentication.
    if (RequireAuthentication())
        s_ShowAchievementsUI.Resolve()();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (RequireAuthentication())
        s_ShowLeaderboardUI.Resolve()();
}

void GameCenterPlatform::GetLoading(osk::Object*, osk::Object*) {}

void GameCenterPlatform::ShowLeaderboardUIFor(osk::String* board, int32_t timeScope)
{
    // Goes straight to the back end, without the sign-in check that the view with no arguments
    // makes.
    s_ShowSpecificLeaderboardUI.Resolve()(board, timeScope);
}

void GameCenterPlatform::ResetAllAchievements(osk::Object* callback)
{
    // The internal call takes no callback, so it is kept here for TriggerResetAchievementCallback.
    // It is stored first for the same reason as in the sign-in.
    osk::StoreReference(&s_PendingReset, static_cast<osk::Delegate*>(callback));
    s_ResetAllAchievements.Resolve()();
}

void GameCenterPlatform::EnableDefaultAchievementBanner(bool value)
{
    s_ShowDefaultAchievementBanner.Resolve()(ToInternalBool(value));
}

LeaderboardRecord* GameCenterPlatform::NewLeaderboard()
{
    return LeaderboardRecord::New();
}

AchievementRecord* GameCenterPlatform::NewAchievement()
{
    auto* record = static_cast<AchievementRecord*>(osk::AllocateObject(AchievementRecord::GetClass()));
    record->Ctor();
    return record;
}

// Receives the end of a sign-in attempt. The local player is updated even when no callback is
// waiting.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, osk::String* error)
{
    // Done before the callback runs, so that a script reading the local user inside it sees the
    // new state.
    PopulateLocalUser();
    if (s_PendingAuthentication == nullptr)
        return;
    // Kept in a local so that the test after the call can tell this delegate from one stored while
    // it ran.
    osk::Delegate* pending = s_PendingAuthentication;
    // Only 1 is success; 0 or 2 gives false.
    bool success = result == 1;
    // The bool goes in by address and the error string as a reference. The order is that of
    // Action<bool, string>.
    void* args[] = {&success, error};
    osk::InvokeDelegate(pending, args, nullptr);
    // Cleared afterwards, unless the callback asked again meanwhile.
    if (s_PendingAuthentication == pending)
        osk::StoreReference(&s_PendingAuthentication, static_cast<osk::Delegate*>(nullptr));
}

// Copies the sign-in state, name, ID, age flag and image from the back end to the shared local
// player. That player must already exist, and GetLocalPlayer is what creates it.
void GameCenterPlatform::PopulateLocalUser()
{
    LocalPlayer* player = s_LocalPlayer;
    if (player == nullptr)
        osk::RaiseNullReferenceException();
    player->SetAuthenticated(s_GetAuthenticated.Resolve()() != 0);
    player->SetUserName(s_UserName.Resolve()());
    player->SetUserID(s_UserID.Resolve()());
    player->SetUnderage(s_GetIsUnderage.Resolve()() != 0);
    player->SetImage(static_cast<Texture2D*>(s_GetUserImage.Resolve()()));
}

// Prepares the cache for a given number of descriptions. With 10 slots cached, a size of 10 keeps
// the array along with its old records, which stay until they are overwritten, while a size of 12
// gives a new array of 12 nulls.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    if (s_AchievementDescriptions != nullptr && s_AchievementDescriptions->length == static_cast<uintptr_t>(size))
        return;
    osk::StoreReference(&s_AchievementDescriptions, osk::NewArray(AchievementDescriptionRecord::GetClass(), size));
}

// Fills one slot. Unlike the image setter below, it raises on a bad index.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    // Must precede the store, which indexes the raw elements.
    CheckIndex(s_AchievementDescriptions, index);
    osk::ArrayElements<AchievementDescriptionRecord*>(s_AchievementDescriptions)[index] =
        data.ToAchievementDescriptionRecord();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t index)
{
    if (!InRange(s_AchievementDescriptions, index))
    {
        TevraEngine::Debug::Log(osk::NewString("Game Center: an achievement description index is out of range"));
        return;
    }
    AchievementDescriptionRecord* record =
        osk::ArrayElements<AchievementDescriptionRecord*>(s_AchievementDescriptions)[index];
    // A slot of a new array is null until SetAchievementDescription has filled it, so the
    // description has to arrive before its image.
    if (record == nullptr)
        osk::RaiseNullReferenceException();
    record->SetImage(texture);
}

// Last step of the description answer. An empty result is logged, but the callback still runs.
void GameCenterPlatform::TriggerAchievementDescriptionCallback(osk::Object* callback)
{
    if (callback == nullptr || s_AchievementDescriptions == nullptr)
        return;
    if (s_AchievementDescriptions->length == 0)
        TevraEngine::Debug::Log(osk::NewString("Game Center: no achievement descriptions were returned"));
    // The script gets the cached array itself and not a copy.
    InvokeWithArray(callback, s_AchievementDescriptions);
}

// Shared by the friends and users caches. It only returns the array, so the caller has to store
// the result.
osk::Array* GameCenterPlatform::ResizeProfileArray(osk::Array* profiles, int32_t size)
{
    if (profiles != nullptr && profiles->length == static_cast<uintptr_t>(size))
        return profiles;
    return osk::NewArray(PlayerProfile::GetClass(), size);
}

// Shared by the friend and user images. The two failures differ: a bad index is logged and
// skipped, while a valid slot with no profile in it raises.
void GameCenterPlatform::SafeSetUserImage(osk::Array* profiles, Texture2D* texture, int32_t index)
{
    if (!InRange(profiles, index))
    {
        TevraEngine::Debug::Log(osk::NewString("Game Center: a player image index is out of range"));
        TevraEngine::Debug::Log(osk::NewString("Game Center: the player image is not stored"));
        return;
    }
    PlayerProfile* profile = osk::ArrayElements<PlayerProfile*>(profiles)[index];
    if (profile == nullptr)
        osk::RaiseNullReferenceException();
    profile->SetImage(texture);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    // When the size is unchanged, the same array is stored again with its old profiles still in
    // it.
    osk::StoreReference(&s_Friends, ResizeProfileArray(s_Friends, size));
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    // Inherits the rules of StoreInProfileArray: a null cache raises, and a bad index is only
    // logged.
    data.StoreInProfileArray(s_Friends, index);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t index)
{
    SafeSetUserImage(s_Friends, texture, index);
}

// Ends the friends answer by giving the cached profiles to the local player and reporting whether
// the result was 1.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(osk::Object* callback, int32_t result)
{
    // Comes before the callback, so that the script finds the new friends on the local player when
    // it is told of them. This happens whatever the result value is.
    if (s_Friends != nullptr)
        GetLocalPlayer()->SetFriends(s_Friends);
    InvokeWithBool(callback, result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    osk::StoreReference(&s_Users, ResizeProfileArray(s_Users, size));
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    data.StoreInProfileArray(s_Users, index);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t index)
{
    SafeSetUserImage(s_Users, texture, index);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper(osk::Object* callback)
{
    // This is the cache itself. A script that keeps the array sees its slots overwritten by a
    // later answer of the same length.
    InvokeWithArray(callback, s_Users);
}

// Converts the achievement structs of one answer into a fresh array of records. No static cache is
// involved.
void GameCenterPlatform::AchievementCallbackWrapper(osk::Object* callback, osk::Array* result)
{
    // Tested before the conversion, so no records are created when nobody is waiting for them.
    if (callback == nullptr)
        return;
    // A null result counts as no achievements: it is logged, and the callback gets an empty array.
    const int64_t count = result != nullptr ? static_cast<int64_t>(result->length) : 0;
    if (count == 0)
        TevraEngine::Debug::Log(osk::NewString("Game Center: no achievements were returned"));
    osk::Array* records = osk::NewArray(AchievementRecord::GetClass(), count);
    for (int64_t i = 0; i < count; ++i)
        osk::ArrayElements<AchievementRecord*>(records)[i] =
            osk::ArrayElements<GcAchievementData>(result)[i].ToAchievementRecord();
    InvokeWithArray(callback, records);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(osk::Object* callback, osk::Array* result)
{
    // InvokeWithArray would ignore a null callback anyway; the test here saves converting the
    // scores.
    if (callback != nullptr)
        InvokeWithArray(callback, GcScoreData::ToScoreRecords(result));
}

void GameCenterPlatform::ProgressCallbackWrapper(osk::Object* callback, bool success)
{
    InvokeWithBool(callback, success);
}

void GameCenterPlatform::ScoreCallbackWrapper(osk::Object* callback, bool success)
{
    InvokeWithBool(callback, success);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(osk::Object* callback, bool success)
{
    InvokeWithBool(callback, success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    // The callback comes from the static field, where ResetAllAchievements put it. It is null if
    // the script gave none, and then nothing runs.
    InvokeWithBool(s_PendingReset, result);
}

// Registers the class with the script runtime. The back end finds its entry points by these names,
// so renaming a method registered here changes what it has to look up.
OSK_DEFINE_CLASS(GameCenterPlatform, kGameCenterModuleImageName, kGameCenterNamespace)
{
    d.Implements<ISocialService>();
    OSK_FIELD(s_PendingAuthentication, osk::kPrivate);
    OSK_FIELD(s_AchievementDescriptions, osk::kPrivate);
    OSK_FIELD(s_Friends, osk::kPrivate);
    OSK_FIELD(s_Users, osk::kPrivate);
    OSK_FIELD(s_PendingReset, osk::kPrivate);
    OSK_FIELD(s_LocalPlayer, osk::kPrivate);
    // The C++ type is the general ListObject, so the element type has to be supplied through
    // LeaderboardListClass.
    OSK_FIELD(s_Leaderboards, osk::kPrivate, osk::TypeIs(&LeaderboardListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(get_localUser, osk::kVirtual);
    // Scripts see this method as Authenticate; the C++ name only sets it apart from the variant
    // that also passes the error.
    OSK_METHOD_NAMED("Authenticate", AuthenticateWithCallback, "user", "callback", osk::kVirtual);
    OSK_METHOD(AuthenticateWithErrorCallback, "user", "callback", osk::kVirtual);
    OSK_METHOD(ReportProgress, "id", "progress", "callback", osk::kVirtual);
    OSK_METHOD(LoadAchievements, "callback", osk::kVirtual);
    OSK_METHOD(ReportScore, "score", "board", "callback", osk::kVirtual);
    OSK_METHOD(ShowAchievementsUI, osk::kVirtual);
    OSK_METHOD(ShowLeaderboardUI, osk::kVirtual);
    OSK_METHOD(GetLoading, "user", "board", osk::kVirtual);
    OSK_METHOD(GetLocalPlayer);
    OSK_METHOD(RequireAuthentication, osk::kPrivate);
    OSK_METHOD(LoadAchievementDescriptions, "callback");
    OSK_METHOD(LoadFriends, "user", "callback");
    OSK_METHOD(LoadScores, "leaderboardID", "callback");
    OSK_METHOD(LoadLeaderboardScores, "board", "callback");
    OSK_METHOD(IsLeaderboardLoading, "board");
    OSK_METHOD(LoadUsers, "userIds", "callback");
    // Gives scripts a second ShowLeaderboardUI that takes a leaderboard and a time scope, next to
    // the one without arguments registered above.
    OSK_METHOD_NAMED("ShowLeaderboardUI", ShowLeaderboardUIFor, "leaderboardID", "timeScope");
    OSK_METHOD(ResetAllAchievements, "callback");
    OSK_METHOD(EnableDefaultAchievementBanner, "value");
    OSK_METHOD(NewAchievement);
    OSK_METHOD(NewLeaderboard);
    // The methods from here on are the back end's entry points and their helpers, and are
    // registered as private.
    OSK_METHOD(AuthenticateCallbackWrapper, "result", "error", osk::kPrivate);
    OSK_METHOD(PopulateLocalUser, osk::kPrivate);
    OSK_METHOD(ClearAchievementDescriptions, "size", osk::kPrivate);
    OSK_METHOD(SetAchievementDescription, "data", "number", osk::kPrivate);
    OSK_METHOD(SetAchievementDescriptionImage, "texture", "number", osk::kPrivate);
    OSK_METHOD(TriggerAchievementDescriptionCallback, "cb", osk::kPrivate);
    OSK_METHOD(ClearFriends, "size", osk::kPrivate);
    OSK_METHOD(SetFriends, "data", "number", osk::kPrivate);
    OSK_METHOD(SetFriendImage, "texture", "number", osk::kPrivate);
    OSK_METHOD(TriggerFriendsCallbackWrapper, "cb", "result", osk::kPrivate);
    OSK_METHOD(ClearUsers, "size", osk::kPrivate);
    OSK_METHOD(SetUser, "data", "number", osk::kPrivate);
    OSK_METHOD(SetUserImage, "texture", "number", osk::kPrivate);
    OSK_METHOD(TriggerUsersCallbackWrapper, "cb", osk::kPrivate);
    OSK_METHOD(AchievementCallbackWrapper, "cb", "result", osk::kPrivate);
    OSK_METHOD(ScoreLoaderCallbackWrapper, "cb", "result", osk::kPrivate);
    OSK_METHOD(ProgressCallbackWrapper, "cb", "success", osk::kPrivate);
    OSK_METHOD(ScoreCallbackWrapper, "cb", "success", osk::kPrivate);
    OSK_METHOD(LeaderboardCallbackWrapper, "cb", "success", osk::kPrivate);
    OSK_METHOD(TriggerResetAchievementCallback, "result", osk::kPrivate);
    OSK_METHOD(SafeSetUserImage, "array", "texture", "number", osk::kPrivate);
    OSK_METHOD(ResizeProfileArray, "array", "size", osk::kPrivate);
}

// Drops the error string and passes on the success flag. A null callback is ignored by
// InvokeWithBool.
void AuthenticationForwarder::Forward(bool success, osk::String*)
{
    InvokeWithBool(callback, success);
}

OSK_DEFINE_CLASS(AuthenticationForwarder, kGameCenterModuleImageName, kGameCenterNamespace)
{
    d.Sealed();
    OSK_FIELD(callback);
    OSK_METHOD(Forward, "success", "error");
}
} // namespace TevraEngine::SocialPlatforms::GameCenter
