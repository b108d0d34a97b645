#pragma once
// One lightmap of the lightmap settings as rendering binds it: colour, direction and shadow-mask
// texture (0: none). Real-time entries use the first two as lightmap and directionality.
#include "Runtime/Graphics/TextureSettings.h"

struct LightmapTextureEntry
{
    TextureID color = 0;
    TextureID direction = 0;
    TextureID shadowMask = 0;
};
