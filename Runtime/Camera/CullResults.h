#pragma once
// What one cull of a camera hands to its render: whether the cull ran, the rendering path it
// chose and the replacement shader it culled for. The render waits on nothing yet: culling runs
// on the main thread.
#include <cstdint>

class Shader;

struct CullResults
{
    bool isCulled = false;
    // The camera's actual rendering path when it was culled.
    int32_t renderingPath = 1;
    uint32_t requestFlags = 0;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
};
