#include "Modules/GameCenter/GameCenterScores.h"
#include <memory>
#include "Modules/GameCenter/GameCenterLeaderboardHandle.h"
#include "Modules/GameCenter/GameCenterScriptValues.h"
#include "Modules/GameCenter/GameCenterSystemLog.h"
#include "Platform/GameKit/GKLeaderboard.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// GcScoreData, in the layout the script value type shares with this code.
struct GcScoreDataLayout
{
    osk::String* leaderboardIdentifier;
    int64_t value;
    int32_t date;
    int32_t padding0;
    osk::String* formattedValue;
    osk::String* playerID;
    int32_t rank;
    int32_t padding1;
};
static_assert(sizeof(GcScoreDataLayout) == 48, "GcScoreData is 48 bytes");

void FillScoreData(const GKScore& score, GcScoreDataLayout& data)
{
    data = GcScoreDataLayout{};
    data.leaderboardIdentifier = NewGameCenterScriptString(score.leaderboardIdentifier());
    data.value = score.value();
    // Whole seconds since 1970 in 32 bits, as the script value type has them.
    data.date = static_cast<int32_t>(score.date());
    data.formattedValue = NewGameCenterScriptString(score.formattedValue());
    data.playerID = score.player() ? NewGameCenterScriptString(score.player()->playerID()) : nullptr;
    data.rank = score.rank();
}

// A GcScoreData array of the scores; null when the script classes do not have the layout.
ScriptingArrayPtr NewScoreDataArray(const GKScore::List& scores)
{
    ScriptingArrayPtr array = NewGameCenterDataArray(GetGameCenterScriptingClasses().gcScoreData, "GcScoreData",
                                                     sizeof(GcScoreDataLayout), scores.size());
    for (size_t i = 0; array != nullptr && i < scores.size(); ++i)
        FillScoreData(*scores[i],
                      *static_cast<GcScoreDataLayout*>(GetGameCenterDataElement(array, sizeof(GcScoreDataLayout), i)));
    return array;
}

void LogScores(const GKScore::List& scores)
{
    for (size_t i = 0; i < scores.size(); ++i)
        GameCenterSystemLog("Nr " + std::to_string(i) + ": " +
                            (scores[i]->player() ? scores[i]->player()->playerID() : std::string()) + " - " +
                            scores[i]->formattedValue() + " - " + std::to_string(scores[i]->date()));
}

// An instance method of the script GcLeaderboard, found by name on its class.
void CallGcLeaderboard(ScriptingObjectPtr gcLeaderboard, const char* methodName, ScriptingArguments& arguments)
{
    ScriptingInvocation invocation(gcLeaderboard, methodName);
    static_cast<ScriptingArguments&>(invocation) = arguments;
    invocation.CheckAndInvoke();
}

void LoadLeaderboardScores(const std::shared_ptr<GKLeaderboard>& leaderboard, GcCallbackHold gcLeaderboard,
                           GcCallbackHold callback)
{
    leaderboard->loadScoresWithCompletionHandler(
        [leaderboard, gcLeaderboard, callback](const GKScore::List& scores, const GKError* error)
        {
            if (error != nullptr)
            {
                GameCenterSystemLog("Failed to load scores " + GameCenterErrorText(error));
                QueueGameCenterCallback("LeaderboardCallbackWrapper", callback, {GcArgument::Bool(false)});
                return;
            }
            LogScores(scores);
            {
                ScriptingThreadAttachScope attach(Scripting::GetDomain());
                ScriptingObjectPtr target = gcLeaderboard->Resolve();
                ScriptingArguments setScores;
                setScores.AddArray(NewScoreDataArray(scores));
                CallGcLeaderboard(target, "SetScores", setScores);
                if (std::shared_ptr<GKScore> local = leaderboard->localPlayerScore())
                {
                    GcScoreDataLayout data;
                    FillScoreData(*local, data);
                    ScriptingArguments setLocal;
                    setLocal.AddStruct(&data);
                    CallGcLeaderboard(target, "SetLocalScore", setLocal);
                }
                ScriptingArguments setMaxRange;
                // The unsigned range in its 32 bits.
                setMaxRange.AddInt(static_cast<int32_t>(leaderboard->maxRange()));
                CallGcLeaderboard(target, "SetMaxRange", setMaxRange);
                ScriptingArguments setTitle;
                setTitle.AddString(ScriptingStringPtr(NewGameCenterScriptString(leaderboard->title())));
                CallGcLeaderboard(target, "SetTitle", setTitle);
            }
            QueueGameCenterCallback("LeaderboardCallbackWrapper", callback, {GcArgument::Bool(true)});
        });
}

void StartLeaderboard(const std::shared_ptr<GcLeaderboardSlot>& slot, std::shared_ptr<GKLeaderboard> leaderboard,
                      const GcLeaderboardQuery& query, GcCallbackHold gcLeaderboard, GcCallbackHold callback)
{
    leaderboard->setIdentifier(query.identifier);
    leaderboard->setTimeScope(query.timeScope);
    leaderboard->setPlayerScope(query.playerScope);
    leaderboard->setRange(query.from, query.count);
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->leaderboard = leaderboard;
    }
    LoadLeaderboardScores(leaderboard, std::move(gcLeaderboard), std::move(callback));
}
} // namespace

void GameCenterLoadScores(const std::string& leaderboard, GcCallbackHold callback)
{
    auto board = std::make_shared<GKLeaderboard>();
    board->setIdentifier(leaderboard);
    board->setTimeScope(GKLeaderboard::GKLeaderboardTimeScopeAllTime);
    board->setRange(1, 1);
    board->loadScoresWithCompletionHandler(
        [callback](const GKScore::List& scores, const GKError* error)
        {
            ScriptingThreadAttachScope attach(Scripting::GetDomain());
            if (error != nullptr)
                GameCenterSystemLog("Failed to load scores " + GameCenterErrorText(error));
            else
                LogScores(scores);
            ScriptingArguments arguments;
            arguments.AddObject(callback ? callback->Resolve() : ScriptingObjectPtr(nullptr));
            arguments.AddArray(NewScoreDataArray(error != nullptr ? GKScore::List() : scores));
            InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", arguments);
        });
}

void GameCenterLoadLeaderboard(GcLeaderboardHandle& handle, const GcLeaderboardQuery& query, GcCallbackHold callback)
{
    // The load keeps its own holds: disposing the handle meanwhile does not stop its results.
    std::shared_ptr<GcLeaderboardSlot> slot = handle.slot;
    GcCallbackHold gcLeaderboard = handle.gcLeaderboard;
    if (!query.playerIDs)
    {
        StartLeaderboard(slot, std::make_shared<GKLeaderboard>(), query, std::move(gcLeaderboard), std::move(callback));
        return;
    }
    GKPlayer::loadPlayersForIdentifiers(
        *query.playerIDs,
        [slot, query, gcLeaderboard, callback](const GKPlayer::List& players, const GKError* error)
        {
            if (error != nullptr)
            {
                GameCenterSystemLog("Failed to init leaderboard with player ids " + GameCenterErrorText(error));
                StartLeaderboard(slot, std::make_shared<GKLeaderboard>(), query, gcLeaderboard, callback);
                return;
            }
            StartLeaderboard(slot, std::make_shared<GKLeaderboard>(players), query, gcLeaderboard, callback);
        });
}

bool GameCenterLeaderboardLoading(const GcLeaderboardHandle& handle)
{
    std::lock_guard<std::mutex> lock(handle.slot->mutex);
    return handle.slot->leaderboard && handle.slot->leaderboard->isLoading();
}
