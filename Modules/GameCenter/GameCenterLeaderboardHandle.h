#pragma once
// The load handle a script GcLeaderboard holds as a pointer-sized integer: the platform
// leaderboard of its load (once the back end has built it) and a hold on the GcLeaderboard
// object that receives the scores. Scripts pass the handle back; only handles made here and not
// yet disposed are accepted (anything else is logged and refused).
//
// The platform leaderboard is built after the load's player list has come back, so the load
// keeps its own share of where it goes: a handle disposed meanwhile is not written to.
#include <cstdint>
#include <memory>
#include <mutex>
#include "Modules/GameCenter/GameCenterCallbacks.h"

class GKLeaderboard;

struct GcLeaderboardSlot
{
    std::mutex mutex;
    std::shared_ptr<GKLeaderboard> leaderboard; // null until built
};

struct GcLeaderboardHandle
{
    std::shared_ptr<GcLeaderboardSlot> slot = std::make_shared<GcLeaderboardSlot>();
    GcCallbackHold gcLeaderboard;
};

GcLeaderboardHandle* NewGcLeaderboardHandle(ScriptingObjectPtr gcLeaderboard);
// The live handle of that address, or null (0 quietly; any other unknown address with an error).
GcLeaderboardHandle* FindGcLeaderboardHandle(intptr_t address);
// Frees a live handle; 0 is ignored, an unknown address is logged and left alone.
void DisposeGcLeaderboardHandle(intptr_t address);
size_t GetLiveGcLeaderboardHandleCount();
