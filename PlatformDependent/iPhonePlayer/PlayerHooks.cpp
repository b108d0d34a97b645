/*
 * Owns the single flags and hooks objects; a reset assigns in place, so references stay valid.
 */
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"

namespace
{
PlayerFrameFlags s_Flags;
PlayerHooks s_Hooks;
} // namespace

PlayerFrameFlags& GetPlayerFrameFlags()
{
    return s_Flags;
}

PlayerHooks& GetPlayerHooks()
{
    return s_Hooks;
}

void ResetPlayerHooks()
{
    s_Flags = PlayerFrameFlags();
    s_Hooks = PlayerHooks();
}
