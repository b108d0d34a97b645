#pragma once
// Game.GroupSizeComparer: orders battle groups by their number of members, larger first.
#include <cstdint>
#include "Game/Battle/Commanders/BattleGroup.h"

namespace Game
{
struct GroupSizeComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    // 1 when a has fewer members than b, -1 when more, 0 when as many.
    int32_t Compare(BattleGroup* a, BattleGroup* b);
};
} // namespace Game
