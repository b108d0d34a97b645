#pragma once
// The internal calls of the script classes GameCenterPlatform and GcLeaderboard
// ("TevraEngine.SocialPlatforms.GameCenter.<class>::<method>"): their arguments converted and
// handed to the back end (GameCenter.h).
void RegisterGameCenterBindings();
