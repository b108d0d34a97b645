#pragma once
// Player lists for scripts: the local player's friends, and other players by identifier. A list
// reaches GameCenterPlatform as a batch: a clear call with the number of players, a set call per
// player with its index (its profile's image a blank 76 x 76 texture), an image call per player as
// its photo arrives (the blank image again when it has none), and then the end of the batch,
// queued once every photo load finished.
#include <string>
#include <vector>
#include "Modules/GameCenter/GameCenterCallbacks.h"

// Ends with "TriggerFriendsCallbackWrapper"(callback, 1), also when Game Center answered an error.
void GameCenterLoadFriends(GcCallbackHold callback);
// Ends with "TriggerUsersCallbackWrapper"(callback); players Game Center does not know are left out,
// and each profile says whether the player is a friend of the local player. No players, or an
// error, is an empty batch.
void GameCenterLoadUsers(std::vector<std::string> playerIDs, GcCallbackHold callback);
