#pragma once
// Internal-call bodies of TevraEngine.Random: draws from the engine's one global generator
// (GetGlobalRandom), advancing it by the number of steps each draw takes. Main thread only.
#include <cstdint>

float Random_Range(float min, float max);
int32_t Random_RandomRangeInt(int32_t min, int32_t max);
float Random_get_value();
void Random_get_insideUnitSphere_Injected(void* result);
// The result is a Vector2: two floats.
void Random_GetRandomUnitCircle(void* result);
// Seeds the generator: the same seed gives the same draws after it.
void Random_InitState(int32_t seed);
