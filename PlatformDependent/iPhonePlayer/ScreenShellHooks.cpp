/*
 * Holds one copy of the shell's function table and forwards the engine's calls to it. The pointer
 * is tested on every call, so a null member gives its default whether or not a table was ever
 * installed.
 */
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Platform/UIKit/UIScreen.h"

namespace
{
ScreenShellHooks s_Hooks;
} // namespace

void SetScreenShellHooks(const ScreenShellHooks& hooks)
{
    // The whole table is replaced, so a member left null in the new one returns to its default
    // even if it was set before.
    s_Hooks = hooks;
}

int ShellHookMaxFrameRate()
{
    if (s_Hooks.maxFrameRate != nullptr)
        return s_Hooks.maxFrameRate();
    return UIScreen::mainScreen()->maximumFramesPerSecond();
}

float ShellHookGetBrightness()
{
    return s_Hooks.getBrightness != nullptr ? s_Hooks.getBrightness() : 1.0f;
}

void ShellHookSetBrightness(float brightness)
{
    if (s_Hooks.setBrightness != nullptr)
        s_Hooks.setBrightness(brightness);
}

bool ShellHookDisplayRenderingSize(int displayIndex, int& width, int& height)
{
    // Zeroed before the hook is looked at, so without one the caller reads 0 by 0.
    width = height = 0;
    if (s_Hooks.displayRenderingSize == nullptr)
        return false;
    return s_Hooks.displayRenderingSize(displayIndex, &width, &height);
}

void ShellHookDisplaysChanged()
{
    if (s_Hooks.displaysChanged != nullptr)
        s_Hooks.displaysChanged();
}

bool ShellHookSystemExtents(void* nativeDisplay, int& width, int& height)
{
    if (nativeDisplay == nullptr || s_Hooks.systemExtents == nullptr)
        return false;
    return s_Hooks.systemExtents(nativeDisplay, &width, &height);
}

unsigned ShellHookDisplayCount()
{
    return s_Hooks.displayCount != nullptr ? s_Hooks.displayCount() : 1u;
}
