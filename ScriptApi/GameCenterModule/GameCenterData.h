#pragma once
// The value types in which the Game Center back end hands its results to scripts, laid out as
// the back end fills them (64-bit references, natural alignment), and their conversions into the
// social records.
#include <cstdint>
#include "ScriptApi/GameCenterModule/SocialRecords.h"

namespace TevraEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    OSK_STRUCT;
    osk::Ref<osk::String> userName;
    osk::Ref<osk::String> userID;
    int32_t isFriend; // a friend only for 1
    osk::Ref<Texture2D> image;

    PlayerProfile* ToPlayerProfile() const;
    // An index outside the array is logged and nothing is stored; a null array raises.
    void StoreInProfileArray(osk::Array* profiles, int32_t index) const;
};

struct GcAchievementData
{
    OSK_STRUCT;
    osk::Ref<osk::String> identifier;
    double percentComplete;
    int32_t completed; // any non-zero value is true
    int32_t hidden;
    int32_t lastReportedDate; // whole seconds since 1970

    AchievementRecord* ToAchievementRecord() const;
};

struct GcAchievementDescriptionData
{
    OSK_STRUCT;
    osk::Ref<osk::String> identifier;
    osk::Ref<osk::String> title;
    osk::Ref<Texture2D> m_Image;
    osk::Ref<osk::String> achievedDescription;
    osk::Ref<osk::String> unachievedDescription;
    int32_t hidden;
    int32_t points;

    AchievementDescriptionRecord* ToAchievementDescriptionRecord() const;
};

struct GcScoreData
{
    OSK_STRUCT;
    osk::Ref<osk::String> category;
    int64_t value;
    int32_t date;
    osk::Ref<osk::String> formattedValue;
    osk::Ref<osk::String> playerID;
    int32_t rank;

    ScoreRecord* ToScoreRecord() const;
    // A new ScoreRecord[] of the GcScoreData[] converted in order (empty for null).
    static osk::Array* ToScoreRecords(osk::Array* data);
};

static_assert(sizeof(GcUserProfileData) == 32 && sizeof(GcAchievementData) == 32 &&
                  sizeof(GcAchievementDescriptionData) == 48 && sizeof(GcScoreData) == 48,
              "the layouts the back end fills");
} // namespace TevraEngine::SocialPlatforms::GameCenter
