#pragma once
// Game.MapRateComparer: orders maps by their stored rate, the least recently played first.
#include <cstdint>
#include "Game/Screens/Menus/MapEntry.h"

namespace Game
{
struct MapRateComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    // -1 when the first rate is lower, 1 when higher, 0 when equal.
    int32_t Compare(MapEntry* a, MapEntry* b);
};
} // namespace Game
