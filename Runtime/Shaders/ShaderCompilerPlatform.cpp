/*
 * A fixed switch turns a renderer ID into a platform number; IDs 2 and 18 share one case, so a
 * result of 4 does not identify the renderer.
 */
#include "Runtime/Shaders/ShaderCompilerPlatform.h"

int GetShaderCompilerPlatform(int renderer)
{
    switch (renderer)
    {
        case 2:
        case 18: return 4;
        case 8: return 5;
        case 11: return 9;
        case 13: return 11;
        case 14: return 12;
        case 16: return 14;
        case 17: return 15;
        case 21: return 18;
        case 22: return 19;
        case 23: return 20;
        default: return kShaderCompilerPlatformNone;
    }
}
