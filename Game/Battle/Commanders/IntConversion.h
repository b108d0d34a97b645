#pragma once
// Float-to-int conversions of the game, safe for every input: a non-finite value gives 0 and a
// value beyond the int range the nearest int, where a plain conversion would be undefined.
#include <cstdint>

namespace Game
{
// Toward zero, as a cast.
int32_t TruncateToInt(float value);
// To the nearest int, halves to the even neighbour (the engine's RoundToInt).
int32_t RoundToIntSafe(float value);
} // namespace Game
