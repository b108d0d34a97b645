/*
 * Holds a leaderboard query and its answer in one script object. The constructor gives every field
 * a value, so a fresh record can be queried or printed at once. Callers then adjust the query
 * through the set_ methods, and GcLeaderboard writes the answer through SetScores,
 * SetLocalPlayerScore, SetMaxRange and SetTitle, each of which replaces the old value unchecked.
 */
#include "ScriptApi/GameCenterModule/LeaderboardRecord.h"
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"

namespace TevraEngine::SocialPlatforms
{
namespace
{
// A null array counts as 0, so ToString still works after SetScores(nullptr).
std::string Length(const osk::Array* array)
{
    return std::to_string(array != nullptr ? array->length : 0);
}
} // namespace

void LeaderboardRecord::Ctor()
{
    identifier = osk::NewString(kDefaultLeaderboardID);
    title = osk::NewString(kDefaultLeaderboardID);
    range.Ctor(1, 10);
    playerScope = 0;
    timeScope = 2;
    loading = false;
    localPlayerScore = ScoreRecord::New(osk::NewString(kDefaultLeaderboardID), 0);
    maxRange = 0;
    scores = osk::NewArray(ScoreRecord::GetClass(), 0);
    playerIDs = osk::NewArray(osk::Corlib().string, 0);
}

LeaderboardRecord* LeaderboardRecord::New()
{
    auto* record = static_cast<LeaderboardRecord*>(osk::AllocateObject(GetClass()));
    record->Ctor();
    return record;
}

osk::String* LeaderboardRecord::get_id()
{
    return identifier;
}

void LeaderboardRecord::set_id(osk::String* value)
{
    identifier = value;
}

int32_t LeaderboardRecord::get_playerScope()
{
    return playerScope;
}

void LeaderboardRecord::set_playerScope(int32_t value)
{
    playerScope = value;
}

// Returned by value: changing the copy leaves the query as it was, so a new range must go back
// through set_range.
ScoreRange LeaderboardRecord::get_range()
{
    return range;
}

void LeaderboardRecord::set_range(ScoreRange value)
{
    range = value;
}

int32_t LeaderboardRecord::get_timeScope()
{
    return timeScope;
}

void LeaderboardRecord::set_timeScope(int32_t value)
{
    timeScope = value;
}

// Hands out the record's own array, so writing to its elements changes the query's filter.
osk::Array* LeaderboardRecord::get_playerIDs()
{
    return playerIDs;
}

void LeaderboardRecord::SetLocalPlayerScore(ScoreRecord* score)
{
    localPlayerScore = score;
}

void LeaderboardRecord::SetMaxRange(uint32_t value)
{
    maxRange = value;
}

void LeaderboardRecord::SetScores(osk::Array* value)
{
    scores = value;
}

void LeaderboardRecord::SetTitle(osk::String* value)
{
    title = value;
}

osk::String* LeaderboardRecord::ToString()
{
    // Range prints the first place and the count, not the last place: places 11 to 20 appear as
    // [11,10]. Scores and UserFilter print array lengths, so a new record ends with Scores: '0'
    // UserScope: '0' TimeScope: '2' UserFilter: '0'.
    return osk::NewString("ID: '" + osk::ToUtf8(identifier) + "' Title: '" + osk::ToUtf8(title) + "' Loading: '" +
                          (loading ? "True" : "False") + "' Range: [" + std::to_string(range.from) + "," +
                          std::to_string(range.count) + "] MaxRange: '" + std::to_string(maxRange) + "' Scores: '" +
                          Length(scores) + "' UserScope: '" + std::to_string(playerScope) + "' TimeScope: '" +
                          std::to_string(timeScope) + "' UserFilter: '" + Length(playerIDs) + "'");
}

OSK_DEFINE_CLASS(LeaderboardRecord, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    // The four getters of the interface are registered as virtual below so that calls through
    // ILeaderboardQuery reach them; the setters and get_playerIDs are not part of it.
    d.Implements<ILeaderboardQuery>();
    OSK_FIELD(loading, osk::kPrivate);
    OSK_FIELD(localPlayerScore, osk::kPrivate);
    OSK_FIELD(maxRange, osk::kPrivate);
    OSK_FIELD(scores, osk::kPrivate);
    OSK_FIELD(title, osk::kPrivate);
    OSK_FIELD(playerIDs, osk::kPrivate);
    OSK_FIELD(identifier, osk::kPrivate);
    OSK_FIELD(playerScope, osk::kPrivate);
    OSK_FIELD(range, osk::kPrivate);
    OSK_FIELD(timeScope, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(get_id, osk::kVirtual);
    OSK_METHOD(set_id, "value");
    OSK_METHOD(get_playerScope, osk::kVirtual);
    OSK_METHOD(set_playerScope, "value");
    OSK_METHOD(get_range, osk::kVirtual);
    OSK_METHOD(set_range, "value");
    OSK_METHOD(get_timeScope, osk::kVirtual);
    OSK_METHOD(set_timeScope, "value");
    OSK_METHOD(get_playerIDs);
    OSK_METHOD(SetLocalPlayerScore, "score");
    OSK_METHOD(SetMaxRange, "maxRange");
    OSK_METHOD(SetScores, "scores");
    OSK_METHOD(SetTitle, "title");
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine::SocialPlatforms
