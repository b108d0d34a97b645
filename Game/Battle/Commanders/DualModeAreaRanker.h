#pragma once
// Game.DualModeAreaRanker: in mode 1 ranks own areas first (more occupied build sites first,
// then nearer to the main area), then enemy areas holding a structure (nearer first), then the
// other enemy areas, then neutral areas (nearer first); in every other mode the hold order.
#include <cstdint>
#include "Game/Battle/Commanders/PathAreaRanker.h"

namespace Game
{
struct DualModeAreaRanker : PathAreaRanker
{
    OSK_CLASS(PathAreaRanker);

    int32_t mode; // set by the commander

    void Ctor(TeamInfo* rankingSide, osk::ListObject* areas);
    static DualModeAreaRanker* New(TeamInfo* rankingSide, osk::ListObject* areas);
    // Override: by mode; no order without a main area.
    int32_t Compare(ControlArea* a, ControlArea* b);
};
} // namespace Game
