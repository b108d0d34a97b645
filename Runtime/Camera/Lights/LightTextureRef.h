#pragma once
// A light texture (cookie, attenuation, shadow map) by device ID and dimension, light enough for
// render-loop headers.
#include <cstdint>

typedef uint32_t TextureID;

// ID 0 is none; the dimension is a TextureDimension value (0: none).
struct LightTextureRef
{
    TextureID id = 0;
    int32_t dimension = 0;
};
