#pragma once
// Game.AttackAreaRanker: ranks a side's own areas first (more occupied build sites first, then
// nearer to the main area), then enemy areas (more build sites first, then nearer), then neutral
// areas, nearer first.
#include <cstdint>
#include "Game/Battle/Commanders/PathAreaRanker.h"

namespace Game
{
struct AttackAreaRanker : PathAreaRanker
{
    OSK_CLASS(PathAreaRanker);

    void Ctor(TeamInfo* rankingSide, osk::ListObject* areas);
    static AttackAreaRanker* New(TeamInfo* rankingSide, osk::ListObject* areas);
    // Override: the attack order; no order without a main area.
    int32_t Compare(ControlArea* a, ControlArea* b);
};
} // namespace Game
