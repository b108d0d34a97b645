#pragma once
// Game.OccupancyAreaRanker: ranks a side's own areas by their occupied build sites, most first;
// every other area scores 0. It needs no main area.
#include <cstdint>
#include "Game/Battle/Commanders/ControlAreaRanker.h"

namespace Game
{
struct OccupancyAreaRanker : ControlAreaRanker
{
    OSK_CLASS(ControlAreaRanker);

    void Ctor(TeamInfo* rankingSide);
    static OccupancyAreaRanker* New(TeamInfo* rankingSide);
    // Override: by score, highest first.
    int32_t Compare(ControlArea* a, ControlArea* b);
    // OccupiedSites for an own area, 0 for any other.
    int32_t Score(ControlArea* area);
};
} // namespace Game
