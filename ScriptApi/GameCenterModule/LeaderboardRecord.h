#pragma once
// TevraEngine.SocialPlatforms.LeaderboardRecord: a leaderboard query (which leaderboard, whose
// scores, which places, over what time) and, once the platform has answered it, the scores it
// got, the local player's score, how many scores the leaderboard holds for the query and its
// title.
#include <cstdint>
#include "ScriptApi/GameCenterModule/SocialRecords.h"

namespace TevraEngine::SocialPlatforms
{
struct LeaderboardRecord : osk::Object
{
    OSK_CLASS(osk::Object);

    bool loading;
    osk::Ref<ScoreRecord> localPlayerScore;
    uint32_t maxRange;
    osk::Ref<osk::Array> scores; // ScoreRecord[]
    osk::Ref<osk::String> title;
    osk::Ref<osk::Array> playerIDs; // String[]: only these players' scores when not empty
    osk::Ref<osk::String> identifier;
    int32_t playerScope;
    ScoreRange range;
    int32_t timeScope;

    // The default leaderboard, places 1 to 10 of everyone, all time; nothing loaded.
    void Ctor();
    static LeaderboardRecord* New();

    osk::String* get_id();
    void set_id(osk::String* value);
    int32_t get_playerScope();
    void set_playerScope(int32_t value);
    ScoreRange get_range();
    void set_range(ScoreRange value);
    int32_t get_timeScope();
    void set_timeScope(int32_t value);
    osk::Array* get_playerIDs();
    void SetLocalPlayerScore(ScoreRecord* score);
    void SetMaxRange(uint32_t value);
    void SetScores(osk::Array* value);
    void SetTitle(osk::String* value);
    osk::String* ToString();
};
} // namespace TevraEngine::SocialPlatforms
