#pragma once
// A native plug-in for the effect tests, registered like a library's record: a gain (parameter 0),
// a spatializer (flag 0x2), a side-chain effect that notes the first side-chain sample it sees,
// and an ambisonic decoder (flag 0x4) with the gain's parameter.
#include <cstdint>

struct AudioEffectTestPlugin
{
    // How many of the four definitions the plug-in lists (the last ones are left out).
    static int32_t s_Listed;
    // Not negative: the spatializer's distance-attenuation callback answers this gain.
    static float s_SpatializerAttenuation;
    static bool s_FailCreate;
    static float s_SideChainSeen;
    static int32_t s_Releases;

    // Registers the plug-in (once per process) and resets the switches.
    static void Install();
};
