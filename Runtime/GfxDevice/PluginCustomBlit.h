#pragma once
// What a native plug-in's custom blit carries: its command and parameter words, the source
// texture and the destination surface (a depth render texture's depth surface, else its colour
// surface), and the command's flags.
#include <cstdint>

class RenderSurfaceBase;

struct PluginCustomBlitParams
{
    uint32_t command = 0;
    uint32_t sourceTexture = 0;
    RenderSurfaceBase* destination = nullptr;
    uint32_t commandParam = 0;
    uint32_t commandFlags = 0;
};

typedef void (*PluginCustomBlitCallback)(const PluginCustomBlitParams& parameters);
