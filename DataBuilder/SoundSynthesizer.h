#pragma once
// Renders a sound description into 16-bit samples: every layer and every composed note mixed at
// its place, scaled by the description's level and clipped to the 16-bit range. The same
// description always renders the same samples.
#include <cstdint>
#include <vector>
#include "DataBuilder/SoundDescription.h"

// round(length x rate) mono samples.
std::vector<int16_t> RenderSoundDescription(const SoundDescription& description);
