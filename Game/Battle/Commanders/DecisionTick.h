#pragma once
// The tick schedule the bot side's modules decide on: a module acts on the ticks where the tick
// plus its offset is a multiple of its period.
#include <cstdint>

namespace Game
{
// Whether the module decides on this tick: (tick + offset) a multiple of every; never for a
// period that is not positive.
bool IsDecisionTick(int32_t tick, int32_t offset, int32_t every);
} // namespace Game
