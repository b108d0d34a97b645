/*
 * Answers two display queries for script code, one with constants and one through the shell's
 * hook.
 */
#include "Runtime/Export/Graphics/DisplayBindings.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"

int32_t Display_RelativeMouseAtImpl(int32_t, int32_t, int32_t* resultX, int32_t* resultY)
{
    *resultX = 0;
    *resultY = 0;
    return 0;
}

void Display_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    // Locals take the hook's results, so nothing it writes before failing reaches the caller's
    // outputs.
    int systemWidth = 0;
    int systemHeight = 0;
    if (!ShellHookSystemExtents(nativeDisplay, systemWidth, systemHeight))
        return;
    *width = systemWidth;
    *height = systemHeight;
}
