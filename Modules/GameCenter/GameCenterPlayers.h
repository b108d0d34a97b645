#pragma once
// Player lists for scripts: the local player's friends, and other players by identifier. A list
// reaches GameCenterPlatform as a batch: a clear call with the number of players, a set call per
// player with its index, and then the end of the batch, queued. The stand-in's players have no
// photos, so a batch sends no image calls and its profiles carry no image: it ends as soon as its
// players are set.
#include <string>
#include <vector>
#include "Modules/GameCenter/GameCenterCallbacks.h"

// Ends with "TriggerFriendsCallbackWrapper"(callback, 1), also when Game Center answered an error.
void GameCenterLoadFriends(GcCallbackHold callback);
// Ends with "TriggerUsersCallbackWrapper"(callback); players Game Center does not know are left out,
// and each profile says whether the player is a friend of the local player. No players, or an
// error, is an empty batch.
void GameCenterLoadUsers(std::vector<std::string> playerIDs, GcCallbackHold callback);
