#pragma once
// The environment the real-time GI kit lights a scene from: six cube faces of R x R linear RGBA
// texels (four floats each, face after face) taken from the render settings' ambient source, and
// a 128-bit hash of that source, so that the runtime re-sends the environment only when it
// changed.
#include <cstdint>
#include "Runtime/Utilities/Hash128.h"

class RenderSettings;

// Fills 6 x resolution x resolution texels; false (output untouched) without output or render
// settings, and for the skybox source, which needs the skybox drawn.
bool ProcessSkybox(const RenderSettings* settings, int32_t resolution, float* output);
// The hash of the ambient source; the skybox source hashes as the flat one until its material
// hash exists.
Hash128 GetEnvironmentHash(const RenderSettings* settings);
