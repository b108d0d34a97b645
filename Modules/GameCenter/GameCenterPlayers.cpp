#include "Modules/GameCenter/GameCenterPlayers.h"
#include "Modules/GameCenter/GameCenterImages.h"
#include "Modules/GameCenter/GameCenterScriptValues.h"
#include <atomic>
#include <functional>
#include <set>
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// GcUserProfileData, in the layout the script value type shares with this code.
struct GcUserProfileDataLayout
{
    osk::String* userName;
    osk::String* userID;
    int32_t isFriend;
    int32_t padding;
    osk::Object* image;
};
static_assert(sizeof(GcUserProfileDataLayout) == 32, "GcUserProfileData is 32 bytes");

// Clears the script list, sets each player in order with a blank image, then loads each player's
// photo and hands it on as it arrives; the end of the batch runs once every photo load finished.
// Each batch counts its own photos, so batches running at once do not end each other.
void ProcessPlayers(const GKPlayer::List& players, bool friends,
                    const std::function<int32_t(const GKPlayer&)>& isFriend, const std::function<void()>& end)
{
    {
        ScriptingThreadAttachScope attach(Scripting::GetDomain());
        ScriptingArguments clear;
        clear.AddInt(static_cast<int32_t>(players.size()));
        InvokeGameCenterCallback(friends ? "ClearFriends" : "ClearUsers", clear);
        for (size_t i = 0; i < players.size(); ++i)
        {
            const GKPlayer& player = *players[i];
            GcUserProfileDataLayout profile{NewGameCenterScriptString(player.alias()),
                                            NewGameCenterScriptString(player.playerID()), isFriend(player), 0,
                                            NewBlankPlayerImage().Get()};
            ScriptingArguments set;
            set.AddStruct(&profile);
            set.AddInt(static_cast<int32_t>(i));
            InvokeGameCenterCallback(friends ? "SetFriends" : "SetUser", set);
        }
    }
    if (players.empty())
    {
        end();
        return;
    }
    const auto remaining = std::make_shared<std::atomic<size_t>>(players.size());
    for (size_t i = 0; i < players.size(); ++i)
        players[i]->loadPhotoForSize(0,
                                     [i, friends, remaining, end](const std::vector<uint8_t>* png, const GKError* error)
                                     {
                                         {
                                             ScriptingThreadAttachScope attach(Scripting::GetDomain());
                                             ScriptingArguments image;
                                             image.AddObject(PlayerPhotoToTexture(png, error));
                                             image.AddInt(static_cast<int32_t>(i));
                                             InvokeGameCenterCallback(friends ? "SetFriendImage" : "SetUserImage",
                                                                      image);
                                         }
                                         if (remaining->fetch_sub(1) == 1)
                                             end();
                                     });
}
} // namespace

void GameCenterLoadFriends(GcCallbackHold callback)
{
    const auto end = [callback]()
    { QueueGameCenterCallback("TriggerFriendsCallbackWrapper", callback, {GcArgument::Int(1)}); };
    GKLocalPlayer* local = GKLocalPlayer::localPlayer();
    if (local == nullptr)
    {
        ProcessPlayers(
            {}, true, [](const GKPlayer&) { return 1; }, end);
        return;
    }
    // The error is not looked at: a missing list is an empty one.
    local->loadFriendPlayers(
        [end](const GKPlayer::List& friends, const GKError*)
        {
            ProcessPlayers(
                friends, true, [](const GKPlayer&) { return 1; }, end);
        });
}

void GameCenterLoadUsers(std::vector<std::string> playerIDs, GcCallbackHold callback)
{
    const auto end = [callback]() { QueueGameCenterCallback("TriggerUsersCallbackWrapper", callback, {}); };
    // No players (none asked for, none known, or an error) is an empty batch: the callback gets an
    // empty list, not the players of an earlier load.
    const auto noPlayers = [end]()
    {
        ProcessPlayers(
            {}, false, [](const GKPlayer&) { return 0; }, end);
    };
    if (playerIDs.empty())
    {
        noPlayers();
        return;
    }
    GKPlayer::loadPlayersForIdentifiers(
        playerIDs,
        [end, noPlayers](const GKPlayer::List& players, const GKError* error)
        {
            if (error != nullptr || players.empty())
            {
                noPlayers();
                return;
            }
            GKLocalPlayer* local = GKLocalPlayer::localPlayer();
            const auto process = [players, end](const GKPlayer::List& friends)
            {
                std::set<std::string> friendIDs;
                for (const auto& player : friends)
                    if (player)
                        friendIDs.insert(player->playerID());
                ProcessPlayers(
                    players, false,
                    [&friendIDs](const GKPlayer& player)
                    { return !player.playerID().empty() && friendIDs.count(player.playerID()) != 0 ? 1 : 0; },
                    end);
            };
            if (local == nullptr)
                process({});
            else
                local->loadFriendPlayers([process](const GKPlayer::List& friends, const GKError*)
                                         { process(friends); });
        });
}
