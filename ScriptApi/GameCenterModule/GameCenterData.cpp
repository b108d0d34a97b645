/*
 * Converts the value structs that the Game Center back end fills into the social record objects
 * that scripts see. Each conversion passes the struct's fields to the New method of the matching
 * record class, turning integer flags into bools on the way. Profiles are placed one at a time
 * into an array the caller supplies, while scores are converted a whole array at a time. The class
 * definitions at the end register each struct's fields with the script runtime.
 */
#include "ScriptApi/GameCenterModule/GameCenterData.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"

namespace TevraEngine::SocialPlatforms::GameCenter
{
PlayerProfile* GcUserProfileData::ToPlayerProfile() const
{
    // Only 1 counts as a friend, so 0 and 2 both give false, unlike the flags of the achievement
    // structs. The constant 3 is the same for every profile.
    return PlayerProfile::New(userName, userID, isFriend == 1, 3, image);
}

void GcUserProfileData::StoreInProfileArray(osk::Array* profiles, int32_t index) const
{
    // Checked first because the range test below reads the array's length.
    if (profiles == nullptr)
        osk::RaiseNullReferenceException();
    if (index < 0 || static_cast<uintptr_t>(index) >= profiles->length)
    {
        TevraEngine::Debug::Log(osk::NewString("Game Center: a player profile index is outside the profile list"));
        return;
    }
    // The profile is created only once the index has passed, so a rejected index allocates
    // nothing.
    osk::ArrayElements<PlayerProfile*>(profiles)[index] = ToPlayerProfile();
}

AchievementRecord* GcAchievementData::ToAchievementRecord() const
{
    return AchievementRecord::New(identifier, percentComplete, completed != 0, hidden != 0, lastReportedDate);
}

AchievementDescriptionRecord* GcAchievementDescriptionData::ToAchievementDescriptionRecord() const
{
    return AchievementDescriptionRecord::New(identifier, title, m_Image, achievedDescription, unachievedDescription,
                                             hidden != 0, points);
}

ScoreRecord* GcScoreData::ToScoreRecord() const
{
    // The player comes before the date here, the reverse of the struct's field order.
    return ScoreRecord::New(category, value, playerID, date, formattedValue, rank);
}

osk::Array* GcScoreData::ToScoreRecords(osk::Array* data)
{
    const int64_t count = data != nullptr ? static_cast<int64_t>(data->length) : 0;
    osk::Array* records = osk::NewArray(ScoreRecord::GetClass(), count);
    // The source array holds the structs themselves, while the result holds references to new
    // records, so the two need different element types.
    for (int64_t i = 0; i < count; ++i)
        osk::ArrayElements<ScoreRecord*>(records)[i] = osk::ArrayElements<GcScoreData>(data)[i].ToScoreRecord();
    return records;
}

OSK_DEFINE_CLASS(GcUserProfileData, kGameCenterModuleImageName, kGameCenterNamespace)
{
    d.Sealed();
    OSK_FIELD(userName);
    OSK_FIELD(userID);
    OSK_FIELD(isFriend);
    OSK_FIELD(image);
}

OSK_DEFINE_CLASS(GcAchievementData, kGameCenterModuleImageName, kGameCenterNamespace)
{
    d.Sealed();
    OSK_FIELD(identifier);
    OSK_FIELD(percentComplete);
    OSK_FIELD(completed);
    OSK_FIELD(hidden);
    OSK_FIELD(lastReportedDate);
}

OSK_DEFINE_CLASS(GcAchievementDescriptionData, kGameCenterModuleImageName, kGameCenterNamespace)
{
    d.Sealed();
    OSK_FIELD(identifier);
    OSK_FIELD(title);
    OSK_FIELD(m_Image);
    OSK_FIELD(achievedDescription);
    OSK_FIELD(unachievedDescription);
    OSK_FIELD(hidden);
    OSK_FIELD(points);
}

OSK_DEFINE_CLASS(GcScoreData, kGameCenterModuleImageName, kGameCenterNamespace)
{
    d.Sealed();
    OSK_FIELD(category);
    OSK_FIELD(value);
    OSK_FIELD(date);
    OSK_FIELD(formattedValue);
    OSK_FIELD(playerID);
    OSK_FIELD(rank);
}
} // namespace TevraEngine::SocialPlatforms::GameCenter
