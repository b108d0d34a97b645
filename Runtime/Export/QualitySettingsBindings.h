#pragma once
// Internal-call bodies of TevraEngine.QualitySettings.
#include <cstdint>

// The project's colour space: 0 gamma, 1 linear (gamma before the player settings load).
int32_t QualitySettings_get_activeColorSpace();
