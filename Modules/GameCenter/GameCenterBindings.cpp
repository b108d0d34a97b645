/*
 * Carries calls from the script classes into the Game Center back end. Script strings and arrays
 * are copied into C++ texts, a callback object is wrapped in a hold, and the plain values go to
 * GcLocalUser, a GameCenter function or the leaderboard load. Results for a callback come back
 * through GameCenterCallbacks.h, not through the return value. A leaderboard load also returns a
 * handle, which the script passes back to ask about the load and to dispose of it.
 * RegisterGameCenterBindings ties the script method names to these functions.
 */
#include "Modules/GameCenter/GameCenterBindings.h"
#include <optional>
#include <vector>
#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterLeaderboardHandle.h"
#include "Modules/GameCenter/GameCenterPlayers.h"
#include "Modules/GameCenter/GameCenterScriptValues.h"
#include "Modules/GameCenter/GameCenterScores.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// A null script string gives the empty text.
std::string Utf8(osk::String* text)
{
    // The copy goes through c_str(), so it ends at the first zero character; afterwards it no
    // longer depends on the script string.
    return text != nullptr ? std::string(Scripting::ScriptingStringToCoreString(ScriptingStringPtr(text)).c_str())
                           : std::string();
}

// A script string array as texts (a null element gives the empty text); none for a null array.
std::optional<std::vector<std::string>> Utf8Array(osk::Array* array)
{
    // Null and empty stay apart: null gives no value, length 0 an empty list. The leaderboard
    // query keeps the difference, Internal_LoadUsers drops it.
    if (array == nullptr)
        return std::nullopt;
    std::vector<std::string> texts;
    const uint32_t length = Scripting::GetArrayLength(ScriptingArrayPtr(array));
    texts.reserve(length);
    // The elements are references to strings, hence the pointer-sized element and the read through
    // osk::String**. An array of "a" and null gives "a" and "", so the positions still match.
    for (uint32_t i = 0; i < length; ++i)
        texts.push_back(Utf8(*static_cast<osk::String**>(
            Scripting::GetArrayElementPtr(ScriptingArrayPtr(array), static_cast<int32_t>(i), sizeof(osk::String*)))));
    return texts;
}

void GameCenterPlatform_CUSTOM_Authenticate()
{
    GcLocalUser::Get().Authenticate();
}

ScriptingBool GameCenterPlatform_CUSTOM_GetAuthenticated()
{
    return GcLocalUser::Get().GetAuthenticated() ? 1 : 0;
}

osk::String* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return NewGameCenterScriptString(GcLocalUser::Get().GetUserName());
}

osk::String* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return NewGameCenterScriptString(GcLocalUser::Get().GetUserID());
}

ScriptingBool GameCenterPlatform_CUSTOM_GetIsUnderage()
{
    return GcLocalUser::Get().GetIsUnderage() ? 1 : 0;
}

osk::Object* GameCenterPlatform_CUSTOM_GetUserImage()
{
    return GcLocalUser::Get().GetUserImage().Get();
}

void GameCenterPlatform_CUSTOM_LoadFriends(osk::Object* callback)
{
    // The hold keeps the callback object alive after this call has returned to the script, until
    // the result is delivered.
    GcLocalUser::Get().LoadFriends(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_InternalLoadAchievementDescriptions(osk::Object* callback)
{
    GameCenterLoadAchievementDescriptions(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_InternalLoadAchievements(osk::Object* callback)
{
    GameCenterLoadAchievements(HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_InternalReportProgress(osk::String* identifier, double progress, osk::Object* callback)
{
    GameCenterReportProgress(Utf8(identifier), progress, HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_InternalReportScore(int64_t score, osk::String* leaderboard, osk::Object* callback)
{
    GameCenterReportScore(score, Utf8(leaderboard), HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_InternalLoadScores(osk::String* leaderboard, osk::Object* callback)
{
    GameCenterLoadScores(Utf8(leaderboard), HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(osk::Array* playerIDs, osk::Object* callback)
{
    // A null array counts as an empty one: GameCenterLoadUsers then handles an empty batch, and
    // the callback still gets its call.
    GameCenterLoadUsers(Utf8Array(playerIDs).value_or(std::vector<std::string>()), HoldGameCenterCallback(callback));
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GameCenterShowLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_CUSTOM_ResetAllAchievements()
{
    GameCenterResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_ShowDefaultAchievementBanner(ScriptingBool value)
{
    GameCenterShowDefaultAchievementBanner(value != 0);
}

void GameCenterPlatform_CUSTOM_ShowSpecificLeaderboardUI(osk::String* leaderboard, int32_t timeScope)
{
    const std::string identifier = Utf8(leaderboard);
    // The pointer is never null here, so a null script string arrives as an empty identifier,
    // unlike the null that Internal_ShowLeaderboardUI passes.
    GameCenterShowLeaderboardUI(&identifier, timeScope);
}
void* GcLeaderboard_CUSTOM_GcLeaderboard_LoadScores(osk::Object* self, osk::String* leaderboard, int32_t from,
                                                    int32_t count, osk::Array* playerIDs, int32_t playerScope,
                                                    int32_t timeScope, osk::Object* callback)
{
    // Made before the load starts, because the load works on it: its slot receives the platform
    // leaderboard, and its hold keeps self alive for the scores.
    GcLeaderboardHandle* handle = NewGcLeaderboardHandle(self);
    GcLeaderboardQuery query;
    query.identifier = Utf8(leaderboard);
    query.from = from;
    query.count = count;
    query.playerIDs = Utf8Array(playerIDs);
    query.playerScope = playerScope;
    query.timeScope = timeScope;
    GameCenterLoadLeaderboard(*handle, query, HoldGameCenterCallback(callback));
    // The table of live handles still owns it; the address stays valid until GcLeaderboard_Dispose
    // is called with it.
    return handle;
}

ScriptingBool GcLeaderboard_CUSTOM_GcLeaderboard_Loading(void* address)
{
    const GcLeaderboardHandle* handle = FindGcLeaderboardHandle(reinterpret_cast<intptr_t>(address));
    // An unknown or disposed handle reads as not loading.
    return handle != nullptr && GameCenterLeaderboardLoading(*handle) ? 1 : 0;
}

void GcLeaderboard_CUSTOM_GcLeaderboard_Dispose(void* address)
{
    DisposeGcLeaderboardHandle(reinterpret_cast<intptr_t>(address));
}
} // namespace

void RegisterGameCenterBindings()
{
// The script name and the C++ function come from the same word: GC_CALL(LoadFriends) pairs
// "GameCenterPlatform::LoadFriends" with GameCenterPlatform_CUSTOM_LoadFriends. Renaming one side
// alone breaks the pairing.
#define GC_CALL(method) \
    MakeInternalCallEntry("TevraEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #method, \
                          &GameCenterPlatform_CUSTOM_##method)
// Here the method name itself starts with the class name, so GcLeaderboard_Loading is registered
// as "GcLeaderboard::GcLeaderboard_Loading".
#define LEADERBOARD_CALL(method) \
    MakeInternalCallEntry("TevraEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #method, \
                          &GcLeaderboard_CUSTOM_##method)
    const InternalCallEntry bindings[] = {
        GC_CALL(Authenticate),
        GC_CALL(GetAuthenticated),
        GC_CALL(Internal_UserName),
        GC_CALL(Internal_UserID),
        GC_CALL(GetIsUnderage),
        GC_CALL(GetUserImage),
        GC_CALL(LoadFriends),
        GC_CALL(InternalLoadAchievementDescriptions),
        GC_CALL(InternalLoadAchievements),
        GC_CALL(InternalReportProgress),
        GC_CALL(InternalReportScore),
        GC_CALL(InternalLoadScores),
        GC_CALL(Internal_LoadUsers),
        GC_CALL(Internal_ShowAchievementsUI),
        GC_CALL(Internal_ShowLeaderboardUI),
        GC_CALL(ResetAllAchievements),
        GC_CALL(ShowDefaultAchievementBanner),
        GC_CALL(ShowSpecificLeaderboardUI),
        LEADERBOARD_CALL(GcLeaderboard_LoadScores),
        LEADERBOARD_CALL(GcLeaderboard_Loading),
        LEADERBOARD_CALL(GcLeaderboard_Dispose),
    };
#undef LEADERBOARD_CALL
#undef GC_CALL
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
