#pragma once
// The social layer's records: player profiles (and the local player), achievements, achievement
// descriptions and scores, as the Game Center platform hands them to scripts. Dates are whole
// seconds since 1970-01-01 00:00:00 (the stand-in's class library has no date type).
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/GameCenterModule/SocialInterfaces.h"

namespace TevraEngine::SocialPlatforms
{
// The identifier of a profile that no player has filled in yet.
inline constexpr const char* kDefaultPlayerID = "0";
// The identifier (and title) of a leaderboard record nobody has set.
inline constexpr const char* kDefaultLeaderboardID = "unknown";

struct PlayerProfile : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::String> alias;
    osk::Ref<osk::String> playerID;
    bool isFriend;
    int32_t state;
    osk::Ref<Texture2D> image;

    // Default alias and identifier, not a friend, state 3, no image.
    void Ctor();
    void CtorWith(osk::String* aliasValue, osk::String* id, bool friendFlag, int32_t stateValue, Texture2D* picture);
    static PlayerProfile* New(osk::String* aliasValue, osk::String* id, bool friendFlag, int32_t stateValue,
                              Texture2D* picture);
    osk::String* get_userName();
    osk::String* get_id();
    bool get_isFriend();
    int32_t get_state();
    void SetUserName(osk::String* value);
    void SetUserID(osk::String* value);
    void SetImage(Texture2D* value);
    osk::String* ToString();
};

struct LocalPlayer : PlayerProfile
{
    OSK_CLASS(PlayerProfile);

    osk::Ref<osk::Array> friends; // PlayerProfile[]
    bool authenticated;
    bool isUnderage;

    void Ctor();
    // Forwards to the active platform with this player.
    void Authenticate(osk::Object* callback);
    bool get_authenticated();
    void SetFriends(osk::Array* value);
    void SetAuthenticated(bool value);
    void SetUnderage(bool value);
};

struct AchievementRecord : osk::Object
{
    OSK_CLASS(osk::Object);

    bool completed;
    bool hidden;
    int64_t lastReportedDate;
    osk::Ref<osk::String> identifier;
    double percentComplete;

    void Ctor();
    void CtorWith(osk::String* id, double percent, bool completedFlag, bool hiddenFlag, int64_t date);
    static AchievementRecord* New(osk::String* id, double percent, bool completedFlag, bool hiddenFlag, int64_t date);
    osk::String* get_id();
    void set_id(osk::String* value);
    double get_percentCompleted();
    void set_percentCompleted(double value);
    bool get_completed();
    bool get_hidden();
    int64_t get_lastReportedDate();
    osk::String* ToString();
};

struct AchievementDescriptionRecord : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::String> title;
    osk::Ref<Texture2D> image;
    osk::Ref<osk::String> achievedDescription;
    osk::Ref<osk::String> unachievedDescription;
    bool hidden;
    int32_t maximumPoints;
    osk::Ref<osk::String> identifier;

    static AchievementDescriptionRecord* New(osk::String* id, osk::String* titleText, Texture2D* picture,
                                             osk::String* achieved, osk::String* unachieved, bool hiddenFlag,
                                             int32_t points);
    osk::String* get_id();
    void SetImage(Texture2D* value);
};

struct ScoreRecord : osk::Object
{
    OSK_CLASS(osk::Object);

    int64_t date;
    osk::Ref<osk::String> formattedValue;
    osk::Ref<osk::String> playerID;
    int32_t rank;
    osk::Ref<osk::String> leaderboardIdentifier;
    int64_t value;

    // A score to report: no text yet, the default player, now (local time), rank -1.
    void Ctor(osk::String* board, int64_t scoreValue);
    void CtorWith(osk::String* board, int64_t scoreValue, osk::String* player, int64_t when, osk::String* formatted,
                  int32_t rankValue);
    static ScoreRecord* New(osk::String* board, int64_t scoreValue);
    static ScoreRecord* New(osk::String* board, int64_t scoreValue, osk::String* player, int64_t when,
                            osk::String* formatted, int32_t rankValue);
    osk::String* get_leaderboardID();
    void set_leaderboardID(osk::String* board);
    int64_t get_value();
    void set_value(int64_t scoreValue);
    osk::String* ToString();
};

} // namespace TevraEngine::SocialPlatforms
