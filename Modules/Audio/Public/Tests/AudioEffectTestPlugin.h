#pragma once
// A native plug-in for the effect tests, registered like a library's record: a gain (parameter 0),
// a spatializer (flag 0x2) and a side-chain effect that notes the first side-chain sample it sees.
#include <cstdint>

struct AudioEffectTestPlugin
{
    // How many of the three definitions the plug-in lists (the last ones are left out).
    static int32_t s_Listed;
    static bool s_FailCreate;
    static float s_SideChainSeen;
    static int32_t s_Releases;

    // Registers the plug-in (once per process) and resets the switches.
    static void Install();
};
