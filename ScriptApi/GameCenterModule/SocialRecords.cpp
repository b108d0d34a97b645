/*
 * Implements the data objects that pass between scripts and the platform: players, achievements,
 * achievement descriptions and scores. Each New function allocates an object and then fills it
 * explicitly, through Ctor, CtorWith or direct field writes. Getters and setters touch one field
 * each and check nothing. LocalPlayer extends PlayerProfile and is the one type that acts: its
 * Authenticate goes to the platform kept by PlatformHolder. The ToString methods share the small
 * text helpers at the top.
 */
#include "ScriptApi/GameCenterModule/SocialRecords.h"
#include <ctime>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"
#include "ScriptApi/GameCenterModule/SocialFacade.h"

namespace TevraEngine::SocialPlatforms
{
namespace
{
constexpr const char* kDefaultAlias = "Uninitialized";
constexpr const char* kDefaultAchievementID = "unknown";
constexpr const char* kSeparator = " - ";

// A null string prints as empty text, so ToString works on objects whose strings are null.
std::string Text(const osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : std::string();
}

// Capitalised the way C# prints a bool.
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// Now on the device's clock, as seconds since 1970 counted in local time.
int64_t CurrentLocalTime()
{
    const time_t now = time(nullptr);
    struct tm local;
    // Without a usable local time the plain UTC count is returned, as if the offset were 0.
    if (localtime_r(&now, &local) == nullptr)
        return static_cast<int64_t>(now);
    // tm_gmtoff is the offset east of UTC in seconds, daylight saving included. At UTC+2,
    // 1700000000 becomes 1700000000 + 7200 = 1700007200, so the result is a wall-clock reading and
    // not a true Unix time.
    return static_cast<int64_t>(now) + local.tm_gmtoff;
}
} // namespace

// Sets four of the five fields; image stays as allocation left it.
void PlayerProfile::Ctor()
{
    alias = osk::NewString(kDefaultAlias);
    playerID = osk::NewString(kDefaultPlayerID);
    isFriend = false;
    state = 3;
}

// Takes the references as given, null included; a null alias or ID later prints as empty text.
void PlayerProfile::CtorWith(osk::String* aliasValue, osk::String* id, bool friendFlag, int32_t stateValue,
                             Texture2D* picture)
{
    alias = aliasValue;
    playerID = id;
    isFriend = friendFlag;
    state = stateValue;
    image = picture;
}

PlayerProfile* PlayerProfile::New(osk::String* aliasValue, osk::String* id, bool friendFlag, int32_t stateValue,
                                  Texture2D* picture)
{
    auto* profile = static_cast<PlayerProfile*>(osk::AllocateObject(GetClass()));
    profile->CtorWith(aliasValue, id, friendFlag, stateValue, picture);
    return profile;
}

osk::String* PlayerProfile::get_userName()
{
    return alias;
}

osk::String* PlayerProfile::get_id()
{
    return playerID;
}

bool PlayerProfile::get_isFriend()
{
    return isFriend;
}

int32_t PlayerProfile::get_state()
{
    return state;
}

void PlayerProfile::SetUserName(osk::String* value)
{
    alias = value;
}

void PlayerProfile::SetUserID(osk::String* value)
{
    playerID = value;
}

void PlayerProfile::SetImage(Texture2D* value)
{
    image = value;
}

osk::String* PlayerProfile::ToString()
{
    // The ID comes before the alias: ID 7 and alias Fox, a friend in state 1, give 7 - Fox - True
    // - 1. The image is left out.
    return osk::NewString(Text(playerID) + kSeparator + Text(alias) + kSeparator + BoolText(isFriend) + kSeparator +
                          std::to_string(state));
}

OSK_DEFINE_CLASS(PlayerProfile, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    OSK_FIELD(alias, osk::kPrivate);
    OSK_FIELD(playerID, osk::kPrivate);
    OSK_FIELD(isFriend, osk::kPrivate);
    OSK_FIELD(state, osk::kPrivate);
    OSK_FIELD(image, osk::kPrivate);
    // Both constructors share one script name and differ by taking no parameters or five.
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD_NAMED(".ctor", CtorWith, "alias", "playerID", "isFriend", "state", "image");
    OSK_METHOD(get_userName);
    OSK_METHOD(get_id);
    OSK_METHOD(get_isFriend);
    OSK_METHOD(get_state);
    OSK_METHOD(SetUserName, "name");
    OSK_METHOD(SetUserID, "id");
    OSK_METHOD(SetImage, "image");
    OSK_METHOD(ToString, osk::kVirtual);
}

void LocalPlayer::Ctor()
{
    // The qualified name is needed: a bare Ctor() would call this method again without end. It
    // fills the inherited fields before the player's own are set.
    PlayerProfile::Ctor();
    friends = osk::NewArray(PlayerProfile::GetClass(), 0);
    authenticated = false;
    isUnderage = false;
}

// Passes this player to the platform as the user to sign in. Nothing is returned and authenticated
// is not touched here; it changes when SetAuthenticated is called.
void LocalPlayer::Authenticate(osk::Object* callback)
{
    ISocialService* platform = PlatformHolder::get_Instance();
    // The null check is repeated here because this call goes straight to PlatformHolder and not
    // through SocialFacade.
    if (platform == nullptr)
        osk::RaiseNullReferenceException();
    osk::CallVirtual<&ISocialService::AuthenticateWithCallback>(platform, this, callback);
}

bool LocalPlayer::get_authenticated()
{
    return authenticated;
}

void LocalPlayer::SetFriends(osk::Array* value)
{
    friends = value;
}

void LocalPlayer::SetAuthenticated(bool value)
{
    authenticated = value;
}

void LocalPlayer::SetUnderage(bool value)
{
    isUnderage = value;
}

OSK_DEFINE_CLASS(LocalPlayer, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    // Signing in and asking for its result go through ILocalPlayer, so those two methods are
    // virtual; the setters belong to the class and are not on the interface.
    d.Implements<ILocalPlayer>();
    OSK_FIELD(friends, osk::kPrivate);
    OSK_FIELD(authenticated, osk::kPrivate);
    OSK_FIELD(isUnderage, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Authenticate, "callback", osk::kVirtual);
    OSK_METHOD(get_authenticated, osk::kVirtual);
    OSK_METHOD(SetFriends, "friends");
    OSK_METHOD(SetAuthenticated, "value");
    OSK_METHOD(SetUnderage, "value");
}

// Gives a blank record: 0 percent, neither completed nor hidden, date 0. Going through CtorWith
// keeps the assignments in one place for both constructors.
void AchievementRecord::Ctor()
{
    CtorWith(osk::NewString(kDefaultAchievementID), 0.0, false, false, 0);
}

void AchievementRecord::CtorWith(osk::String* id, double percent, bool completedFlag, bool hiddenFlag, int64_t date)
{
    identifier = id;
    percentComplete = percent;
    completed = completedFlag;
    hidden = hiddenFlag;
    lastReportedDate = date;
}

AchievementRecord* AchievementRecord::New(osk::String* id, double percent, bool completedFlag, bool hiddenFlag,
                                          int64_t date)
{
    auto* record = static_cast<AchievementRecord*>(osk::AllocateObject(GetClass()));
    record->CtorWith(id, percent, completedFlag, hiddenFlag, date);
    return record;
}

osk::String* AchievementRecord::get_id()
{
    return identifier;
}

void AchievementRecord::set_id(osk::String* value)
{
    identifier = value;
}

double AchievementRecord::get_percentCompleted()
{
    return percentComplete;
}

// Leaves completed alone: setting 100.0 does not mark the achievement as completed, since that
// flag is stored separately by CtorWith.
void AchievementRecord::set_percentCompleted(double value)
{
    percentComplete = value;
}

bool AchievementRecord::get_completed()
{
    return completed;
}

bool AchievementRecord::get_hidden()
{
    return hidden;
}

int64_t AchievementRecord::get_lastReportedDate()
{
    return lastReportedDate;
}

osk::String* AchievementRecord::ToString()
{
    // std::to_string writes a double with six decimals, so 50.0 prints as 50.000000. A default
    // record gives unknown - 0.000000 - False - False - 0, the last part being the date as a raw
    // number.
    return osk::NewString(Text(identifier) + kSeparator + std::to_string(percentComplete) + kSeparator +
                          BoolText(completed) + kSeparator + BoolText(hidden) + kSeparator +
                          std::to_string(lastReportedDate));
}

OSK_DEFINE_CLASS(AchievementRecord, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.Implements<IAchievementRecord>();
    OSK_FIELD(completed, osk::kPrivate);
    OSK_FIELD(hidden, osk::kPrivate);
    OSK_FIELD(lastReportedDate, osk::kPrivate);
    OSK_FIELD(identifier, osk::kPrivate);
    OSK_FIELD(percentComplete, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD_NAMED(".ctor", CtorWith, "identifier", "percentComplete", "completed", "hidden", "lastReportedDate");
    OSK_METHOD(get_id, osk::kVirtual);
    OSK_METHOD(set_id, "value");
    OSK_METHOD(get_percentCompleted, osk::kVirtual);
    OSK_METHOD(set_percentCompleted, "value");
    OSK_METHOD(get_completed, osk::kVirtual);
    OSK_METHOD(get_hidden);
    OSK_METHOD(get_lastReportedDate);
    OSK_METHOD(ToString, osk::kVirtual);
}

// Writes the fields directly, as this type registers no constructor; a field added to the type
// must be set here as well as registered below.
AchievementDescriptionRecord* AchievementDescriptionRecord::New(osk::String* id, osk::String* titleText,
                                                                Texture2D* picture, osk::String* achieved,
                                                                osk::String* unachieved, bool hiddenFlag,
                                                                int32_t points)
{
    auto* record = static_cast<AchievementDescriptionRecord*>(osk::AllocateObject(GetClass()));
    record->identifier = id;
    record->title = titleText;
    record->image = picture;
    record->achievedDescription = achieved;
    record->unachievedDescription = unachieved;
    record->hidden = hiddenFlag;
    record->maximumPoints = points;
    return record;
}

osk::String* AchievementDescriptionRecord::get_id()
{
    return identifier;
}

// Replaces the picture given to New, so it can also be supplied after the description exists.
void AchievementDescriptionRecord::SetImage(Texture2D* value)
{
    image = value;
}

OSK_DEFINE_CLASS(AchievementDescriptionRecord, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    OSK_FIELD(title, osk::kPrivate);
    OSK_FIELD(image, osk::kPrivate);
    OSK_FIELD(achievedDescription, osk::kPrivate);
    OSK_FIELD(unachievedDescription, osk::kPrivate);
    OSK_FIELD(hidden, osk::kPrivate);
    OSK_FIELD(maximumPoints, osk::kPrivate);
    OSK_FIELD(identifier, osk::kPrivate);
    OSK_METHOD(get_id);
    OSK_METHOD(SetImage, "image");
}

// Fills in what the caller does not give: the default player, the current local time and rank -1,
// which cannot be mistaken for a real place because places count from 1.
void ScoreRecord::Ctor(osk::String* board, int64_t scoreValue)
{
    CtorWith(board, scoreValue, osk::NewString(kDefaultPlayerID), CurrentLocalTime(), osk::NewString(""), -1);
}

void ScoreRecord::CtorWith(osk::String* board, int64_t scoreValue, osk::String* player, int64_t when,
                           osk::String* formatted, int32_t rankValue)
{
    leaderboardIdentifier = board;
    value = scoreValue;
    playerID = player;
    date = when;
    formattedValue = formatted;
    rank = rankValue;
}

ScoreRecord* ScoreRecord::New(osk::String* board, int64_t scoreValue)
{
    auto* record = static_cast<ScoreRecord*>(osk::AllocateObject(GetClass()));
    record->Ctor(board, scoreValue);
    return record;
}

// For a score whose player, date, text and rank are already known; the clock is not read.
ScoreRecord* ScoreRecord::New(osk::String* board, int64_t scoreValue, osk::String* player, int64_t when,
                              osk::String* formatted, int32_t rankValue)
{
    auto* record = static_cast<ScoreRecord*>(osk::AllocateObject(GetClass()));
    record->CtorWith(board, scoreValue, player, when, formatted, rankValue);
    return record;
}

osk::String* ScoreRecord::get_leaderboardID()
{
    return leaderboardIdentifier;
}

void ScoreRecord::set_leaderboardID(osk::String* board)
{
    leaderboardIdentifier = board;
}

int64_t ScoreRecord::get_value()
{
    return value;
}

// Changes the number alone; formattedValue, date and rank stay as they were constructed.
void ScoreRecord::set_value(int64_t scoreValue)
{
    value = scoreValue;
}

osk::String* ScoreRecord::ToString()
{
    // Category is the label for the leaderboard ID, and formattedValue is not printed. A score of
    // 250 made by the two-parameter constructor starts with Rank: '-1' Value: '250'.
    return osk::NewString("Rank: '" + std::to_string(rank) + "' Value: '" + std::to_string(value) + "' Category: '" +
                          Text(leaderboardIdentifier) + "' PlayerID: '" + Text(playerID) + "' Date: '" +
                          std::to_string(date) + "'");
}

OSK_DEFINE_CLASS(ScoreRecord, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    OSK_FIELD(date, osk::kPrivate);
    OSK_FIELD(formattedValue, osk::kPrivate);
    OSK_FIELD(playerID, osk::kPrivate);
    OSK_FIELD(rank, osk::kPrivate);
    OSK_FIELD(leaderboardIdentifier, osk::kPrivate);
    OSK_FIELD(value, osk::kPrivate);
    // The overloads differ by taking two parameters or six. The quoted names are the ones
    // registered for scripts and need not match the C++ ones, such as value for scoreValue.
    OSK_METHOD_NAMED(".ctor", Ctor, "leaderboardID", "value");
    OSK_METHOD_NAMED(".ctor", CtorWith, "leaderboardID", "value", "playerID", "date", "formattedValue", "rank");
    OSK_METHOD(get_leaderboardID);
    OSK_METHOD(set_leaderboardID, "value");
    OSK_METHOD(get_value);
    OSK_METHOD(set_value, "value");
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine::SocialPlatforms
