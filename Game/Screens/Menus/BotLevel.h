#pragma once
// Game.BotLevel: one level of the computer opponent (0..7), the range its value is drawn from
// when the battle starts, and the names it is shown under.
#include <cstdint>
#include "Game/Battle/Commanders/FloatRange.h"

namespace Game
{
struct BotLevel : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t number;
    osk::Ref<FloatRange> valueRange;
    osk::Ref<osk::Array> names; // string[]

    // One of the names at random; null when there are none.
    osk::String* GetRandomName();
    float GetRandomValue();
};
} // namespace Game
