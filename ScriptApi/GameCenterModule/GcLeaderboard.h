#pragma once
// TevraEngine.SocialPlatforms.GameCenter.GcLeaderboard: one native leaderboard request and the
// leaderboard record it fills. The back end calls SetScores, SetLocalScore, SetMaxRange and
// SetTitle on it by name when the request has answered.
#include <cstdint>
#include "ScriptApi/GameCenterModule/GameCenterData.h"
#include "ScriptApi/GameCenterModule/LeaderboardRecord.h"

namespace TevraEngine::SocialPlatforms::GameCenter
{
struct GcLeaderboard : osk::Object
{
    OSK_CLASS(osk::Object);

    intptr_t m_NativeLeaderboard; // the native request; 0 when none
    osk::Ref<LeaderboardRecord> m_GenericLeaderboard;

    void Ctor(LeaderboardRecord* record);
    static GcLeaderboard* New(LeaderboardRecord* record);
    bool IsFor(LeaderboardRecord* record);
    // playerIDs null for every player.
    void LoadScores(osk::String* identifier, int32_t from, int32_t count, osk::Array* playerIDs, int32_t playerScope,
                    int32_t timeScope, osk::Object* callback);
    bool IsLoading();
    void Dispose();
    // Disposes; runs on the collector's finaliser thread.
    static void Finalize(osk::Object* self);

    // Called by the back end by name; each does nothing without a record.
    void SetScores(osk::Array* data); // GcScoreData[]
    void SetLocalScore(GcScoreData data);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(osk::String* title);
};
} // namespace TevraEngine::SocialPlatforms::GameCenter
