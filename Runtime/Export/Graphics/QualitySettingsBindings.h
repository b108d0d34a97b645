#pragma once
// Internal-call bodies of TevraEngine.QualitySettings.
#include <cstdint>

// The project's colour space: 0 gamma, 1 linear (gamma before the player settings load).
int32_t QualitySettings_get_activeColorSpace();
// Selects the quality level (clamped to the project's levels), records it in the player
// preferences under "TevraGraphicsQuality" and applies it (expensive changes only when asked).
// Nothing happens before the quality settings load.
void QualitySettings_SetQualityLevel(int32_t index, int32_t applyExpensiveChanges);
