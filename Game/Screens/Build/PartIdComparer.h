#pragma once
// Game.PartIdComparer: orders mech parts by their catalogue id, ascending.
#include <cstdint>
#include "Game/Units/Mechs/MechPart.h"

namespace Game
{
struct PartIdComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    // -1 when a's id is smaller, 0 when equal, 1 otherwise.
    int32_t Compare(MechPart* a, MechPart* b);
};
} // namespace Game
