#pragma once
// One lightmap of the lightmap settings as rendering binds it: colour, direction and shadow-mask
// texture (0: none). Real-time entries use the first two as lightmap and directionality.
#include <cstdint>

// As the texture settings name it; kept here so that rendering headers need not see them.
typedef uint32_t TextureID;

struct LightmapTextureEntry
{
    TextureID color = 0;
    TextureID direction = 0;
    TextureID shadowMask = 0;
};
