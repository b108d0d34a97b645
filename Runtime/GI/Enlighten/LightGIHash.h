#pragma once
// A light's 128-bit hash as far as real-time GI sees it: type, placement, reach, cone, final
// colour, bounce intensity, shadow type, colour temperature and the project's light flags; two
// lights of equal hash light the GI systems alike.
#include <cstdint>
#include "Runtime/Utilities/Hash128.h"

class SharedLightData;

Hash128 GetLightGIHash(const SharedLightData& light);
// The hash of values quantised to thousandths (truncated ⌊v × 1000 + 0.5⌋ as 32-bit integers).
Hash128 GetQuantisedGIHash(const float* values, int count);
