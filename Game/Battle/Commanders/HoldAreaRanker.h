#pragma once
// Game.HoldAreaRanker: ranks a side's own areas first, those with more occupied build sites
// first and then the nearer to the main area; every other area follows, nearer first.
#include <cstdint>
#include "Game/Battle/Commanders/PathAreaRanker.h"

namespace Game
{
struct HoldAreaRanker : PathAreaRanker
{
    OSK_CLASS(PathAreaRanker);

    void Ctor(TeamInfo* rankingSide, osk::ListObject* areas);
    static HoldAreaRanker* New(TeamInfo* rankingSide, osk::ListObject* areas);
    // Override: the hold order; no order without a main area.
    int32_t Compare(ControlArea* a, ControlArea* b);
};
} // namespace Game
