/*
 * Carries script requests to GameKit and brings the answers back as named script callbacks. A
 * request passes its callback hold into a completion lambda, which keeps it until GameKit answers
 * and then queues or invokes the matching wrapper. Achievement progress is checked against a cache
 * of what the player already has, filled by a load or by the first report, and shared under one
 * lock with the banner switch. The local player's state is read from GameKit at each call, while
 * the photo is kept as a script texture. ResetGameCenterBackEnd drops the cache, the switch, the
 * photo and the callbacks.
 */
#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterImages.h"
#include <map>
#include <memory>
#include <mutex>
#include "Modules/GameCenter/GameCenterPlayers.h"
#include "Modules/GameCenter/GameCenterScriptValues.h"
#include "Modules/GameCenter/GameCenterSystemLog.h"
#include "Platform/GameKit/GKAchievement.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKScore.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Keyed by achievement identifier. The entries share ownership with the loaded list, so progress
// set through the cache changes the same achievement object.
typedef std::map<std::string, std::shared_ptr<GKAchievement>> AchievementCache;

// The mutex is recursive because GameCenterReportProgress holds it while calling
// ReportProgressWithCache, which locks it again; a plain mutex would deadlock there.
struct BackEndState
{
    // Completions may come on any thread: the cache and the switch are read and changed under it.
    std::recursive_mutex mutex;
    // Null and empty differ: null makes the next report load first, while an empty cache means a
    // load succeeded and found nothing.
    std::unique_ptr<AchievementCache> cache; // none before the first successful load
    bool showCompletionBanner = false;
};

// Built on first use, which the language makes safe when several threads arrive together.
BackEndState& State()
{
    static BackEndState s_State;
    return s_State;
}

// GcAchievementData, in the layout the script value type shares with this code.
struct GcAchievementDataLayout
{
    osk::String* identifier;
    double percentComplete;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
    // Fills the last 4 bytes: with 64-bit pointers the size is 8 + 8 + 4 * 4 = 32.
    int32_t padding;
};
static_assert(sizeof(GcAchievementDataLayout) == 32, "GcAchievementData is 32 bytes");

// Builds one element for each achievement, writing straight into the array's memory. If the array
// cannot be made, the loop is skipped and null is returned. Entries must not be null, as each is
// dereferenced.
ScriptingArrayPtr NewAchievementDataArray(const GKAchievement::List& achievements)
{
    ScriptingArrayPtr array =
        NewGameCenterDataArray(GetGameCenterScriptingClasses().gcAchievementData, "GcAchievementData",
                               sizeof(GcAchievementDataLayout), achievements.size());
    for (size_t i = 0; array != nullptr && i < achievements.size(); ++i)
    {
        const GKAchievement& achievement = *achievements[i];
        auto* data =
            static_cast<GcAchievementDataLayout*>(GetGameCenterDataElement(array, sizeof(GcAchievementDataLayout), i));
        data->identifier = NewGameCenterScriptString(achievement.identifier());
        data->percentComplete = achievement.percentComplete();
        // The flags are four bytes wide in the shared layout, so they are stored as 1 or 0 and not
        // as a C++ bool.
        data->completed = achievement.isCompleted() ? 1 : 0;
        data->hidden = achievement.isHidden() ? 1 : 0;
        data->lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate());
    }
    return array;
}

// Skips null entries. If an identifier occurs twice, the later achievement replaces the earlier
// one.
AchievementCache MakeCache(const GKAchievement::List& achievements)
{
    AchievementCache cache;
    for (const auto& achievement : achievements)
        if (achievement)
            cache[achievement->identifier()] = achievement;
    return cache;
}

// Shared by the paths of a progress report that end here, so a refused, failed or successful
// report reaches the script through the same wrapper.
void QueueProgressAnswer(const GcCallbackHold& callback, bool reported)
{
    QueueGameCenterCallback("ProgressCallbackWrapper", callback, {GcArgument::Bool(reported)});
}

// Reports over the cache, which exists.
void ReportProgressWithCache(const std::string& identifier, double progress, GcCallbackHold callback)
{
    // Holds its own reference, so the achievement lives on after the locked block even if the
    // cache is reset meanwhile.
    std::shared_ptr<GKAchievement> achievement;
    {
        BackEndState& state = State();
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        auto found = state.cache->find(identifier);
        if (found != state.cache->end())
        {
            achievement = found->second;
            // Game Center keeps the highest progress: anything not above it is not sent.
            if (achievement->percentComplete() >= 100.0 || progress <= achievement->percentComplete())
            {
                // Answered with false and without asking GameKit. With 50 held, a report of 50 or
                // 40 ends here and 60 goes on; with 100 held, every report ends here.
                QueueProgressAnswer(callback, false);
                return;
            }
            achievement->setShowsCompletionBanner(state.showCompletionBanner);
            achievement->setPercentComplete(progress);
        }
        else
        {
            // An identifier not in the cache has nothing to compare with, so its first report is
            // sent whatever the progress, even 0.
            achievement = std::make_shared<GKAchievement>(identifier);
            achievement->setPercentComplete(progress);
            achievement->setShowsCompletionBanner(state.showCompletionBanner);
            (*state.cache)[identifier] = achievement;
        }
    }
    GKAchievement::reportAchievements({achievement}, [callback](const GKError* error)
                                      { QueueProgressAnswer(callback, error == nullptr); });
}
} // namespace

GcLocalUser& GcLocalUser::Get()
{
    static GcLocalUser s_User;
    return s_User;
}

bool GcLocalUser::IsAvailable() const
{
    return GKLocalPlayer::localPlayer() != nullptr;
}

// Answers with a number, 1 for signed in and 0 for not, and a text that is null on success.
// Without a local player, or with one already signed in, the script is called before this returns.
// Otherwise the handler queues the answer when GameKit calls it.
void GcLocalUser::Authenticate()
{
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    if (player == nullptr)
    {
        ScriptingArguments arguments;
        arguments.AddInt(0);
        arguments.AddString("GameCenter is not supported");
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    if (player->isAuthenticated())
    {
        ScriptingArguments arguments;
        arguments.AddInt(1);
        arguments.AddString(ScriptingStringPtr(nullptr));
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    player->setAuthenticateHandler(
        [](bool hasViewController, const GKError* error)
        {
            // The stand-in has no sign-in screen to present: it always answers without one.
            (void)hasViewController;
            // The player's own state decides, not the error argument: a signed-in player counts as
            // success.
            GKLocalPlayer* local = GKLocalPlayer::localPlayer();
            if (local != nullptr && local->isAuthenticated())
            {
                // Signed in once the player's photo is there.
                GcLocalUser::Get().LoadUserImage(
                    []()
                    {
                        QueueGameCenterCallback("AuthenticateCallbackWrapper", nullptr,
                                                {GcArgument::Int(1), GcArgument::String(std::nullopt)});
                    });
                return;
            }
            // Not signed in: the script gets the error's text, or a null text if GameKit gave no
            // error.
            QueueGameCenterCallback(
                "AuthenticateCallbackWrapper", nullptr,
                {GcArgument::Int(0),
                 GcArgument::String(error != nullptr ? std::optional<std::string>(error->localizedDescription)
                                                     : std::nullopt)});
        });
}

// Runs done on every path: at once without a player, otherwise after the photo request has been
// answered, with or without an error. Authenticate relies on this, as its success answer is sent
// from done.
void GcLocalUser::LoadUserImage(std::function<void()> done)
{
    GKLocalPlayer* local = GKLocalPlayer::localPlayer();
    if (local == nullptr)
    {
        done();
        return;
    }
    local->loadPhotoForSize(0,
                            [this, done](const std::vector<uint8_t>* png, const GKError* error)
                            {
                                {
                                    // The completion may arrive on a thread the script runtime
                                    // does not know, so the thread is attached before a texture
                                    // and a handle are made. The inner block ends the attachment
                                    // before done runs.
                                    ScriptingThreadAttachScope attach(Scripting::GetDomain());
                                    m_Image.ReleaseAndClear();
                                    // The strong handle keeps the texture from being collected
                                    // while no script refers to it.
                                    m_Image.AcquireStrong(PlayerPhotoToTexture(png, error));
                                }
                                done();
                            });
}

// The stored photo is given out only while the player is signed in, so one left from before a
// sign-out is not shown. Otherwise a blank image stands in, and the result needs no null check for
// a missing photo.
ScriptingObjectPtr GcLocalUser::GetUserImage()
{
    if (GetAuthenticated() && m_Image.HasTarget())
        return m_Image.Resolve();
    return NewBlankPlayerImage();
}

void GcLocalUser::ClearUserImage()
{
    m_Image.ReleaseAndClear();
}

bool GcLocalUser::GetAuthenticated() const
{
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    return player != nullptr && player->isAuthenticated();
}

// Falls back to an empty string without a local player, as GetUserID does, so a caller need not
// ask IsAvailable first.
std::string GcLocalUser::GetUserName() const
{
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    return player != nullptr ? player->alias() : std::string();
}

std::string GcLocalUser::GetUserID() const
{
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    return player != nullptr ? player->playerID() : std::string();
}

bool GcLocalUser::GetIsUnderage() const
{
    GKLocalPlayer* player = GKLocalPlayer::localPlayer();
    return player != nullptr && player->isUnderage();
}

void GcLocalUser::LoadFriends(GcCallbackHold callback)
{
    GameCenterLoadFriends(std::move(callback));
}

// Each successful load replaces the cache. A failed one leaves the cache as it was and still
// answers, with an empty array, so the script is not left waiting.
void GameCenterLoadAchievements(GcCallbackHold callback)
{
    GKAchievement::loadAchievements(
        [callback](const GKAchievement::List& achievements, const GKError* error)
        {
            // Script objects are created and the script is invoked right here, not through the
            // queue, so this thread must be attached for the whole completion.
            ScriptingThreadAttachScope attach(Scripting::GetDomain());
            GKAchievement::List delivered;
            if (error != nullptr)
                GameCenterSystemLog("Failed to load achievements " + GameCenterErrorText(error));
            else
            {
                delivered = achievements;
                {
                    // The lock covers just the swap of the cache; logging and the call into script
                    // run without it, so script code cannot hold up other threads waiting for the
                    // cache.
                    std::lock_guard<std::recursive_mutex> lock(State().mutex);
                    State().cache = std::make_unique<AchievementCache>(MakeCache(achievements));
                }
                for (size_t i = 0; i < achievements.size(); ++i)
                    GameCenterSystemLog("Nr " + std::to_string(i) + ": " + achievements[i]->identifier() + " - " +
                                        std::to_string(achievements[i]->isCompleted() ? 1 : 0) + " - " +
                                        std::to_string(achievements[i]->lastReportedDate()));
            }
            ScriptingArguments arguments;
            // The hold may be empty; the wrapper then receives a null callback object together
            // with the array.
            arguments.AddObject(callback ? callback->Resolve() : ScriptingObjectPtr(nullptr));
            arguments.AddArray(NewAchievementDataArray(delivered));
            InvokeGameCenterCallback("AchievementCallbackWrapper", arguments);
        });
}

void GameCenterLoadAchievementDescriptions(GcCallbackHold callback)
{
    // The stand-in describes no achievements: the flow ends with an empty list.
    ScriptingArguments clear;
    // The script's list is cleared immediately, while the trigger below goes through the queue.
    clear.AddInt(0);
    InvokeGameCenterCallback("ClearAchievementDescriptions", clear);
    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", std::move(callback), {});
}

// With a cache the report goes straight on; without one it waits for a load and continues in that
// completion.
void GameCenterReportProgress(const std::string& identifier, double progress, GcCallbackHold callback)
{
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        if (State().cache)
        {
            // Called under the lock, so the cache seen by the check above cannot be reset before
            // it is used.
            ReportProgressWithCache(identifier, progress, std::move(callback));
            return;
        }
    }
    // The first report loads the player's achievements to know what Game Center holds.
    GKAchievement::loadAchievements(
        [identifier, progress, callback](const GKAchievement::List& achievements, const GKError* error)
        {
            if (error != nullptr)
            {
                // The cache stays null after a failed load, so the next report tries to load
                // again.
                QueueProgressAnswer(callback, false);
                return;
            }
            {
                std::lock_guard<std::recursive_mutex> lock(State().mutex);
                // Looks again, because another load may have filled the cache while this one was
                // under way. Replacing it would discard progress already recorded: if a report had
                // raised an entry to 60, the older list could bring back 40.
                if (!State().cache)
                    State().cache = std::make_unique<AchievementCache>(MakeCache(achievements));
            }
            ReportProgressWithCache(identifier, progress, callback);
        });
}

// The value is set before the score is handed over, and the script receives true when GameKit
// reports no error.
void GameCenterReportScore(int64_t score, const std::string& leaderboard, GcCallbackHold callback)
{
    auto report = std::make_shared<GKScore>(leaderboard);
    report->setValue(score);
    GKScore::reportScores(
        {report}, [callback](const GKError* error)
        { QueueGameCenterCallback("ScoreCallbackWrapper", callback, {GcArgument::Bool(error == nullptr)}); });
}

// Takes no callback of its own: the answer goes to a fixed wrapper with an empty hold.
void GameCenterResetAllAchievements()
{
    GKAchievement::resetAchievements(
        [](const GKError* error)
        { QueueGameCenterCallback("TriggerResetAchievementCallback", nullptr, {GcArgument::Bool(error == nullptr)}); });
}

// Read when a report is prepared, so a change affects later reports and not those already sent.
void GameCenterShowDefaultAchievementBanner(bool show)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().showCompletionBanner = show;
}

bool GameCenterGetShowDefaultAchievementBanner()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().showCompletionBanner;
}

void GameCenterShowAchievementsUI()
{
    GKGameCenterViewController controller;
    controller.setViewState(GKGameCenterViewController::GKGameCenterViewControllerStateAchievements);
    controller.present();
}

// A null identifier opens the leaderboards without choosing one, and timeScope is then ignored.
void GameCenterShowLeaderboardUI(const std::string* identifier, int32_t timeScope)
{
    GKGameCenterViewController controller;
    controller.setViewState(GKGameCenterViewController::GKGameCenterViewControllerStateLeaderboards);
    if (identifier != nullptr)
    {
        controller.setLeaderboardIdentifier(*identifier);
        controller.setLeaderboardTimeScope(timeScope);
    }
    controller.present();
}

// Afterwards the next progress report has to load the achievements again. The lock is released
// before the photo and the callbacks are cleared, as it guards just the cache and the switch.
void ResetGameCenterBackEnd()
{
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        State().cache.reset();
        State().showCompletionBanner = false;
    }
    GcLocalUser::Get().ClearUserImage();
    ClearGameCenterCallbacks();
}
