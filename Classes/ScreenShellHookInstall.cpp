#include "Classes/ScreenShellHookInstall.h"
#include "Classes/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"

namespace
{
bool DisplayRenderingSize(int index, int* width, int* height)
{
    const TevraDisplay* display = TevraGetDisplay(index);
    if (display == nullptr)
        return false;
    *width = display->renderingWidth;
    *height = display->renderingHeight;
    return true;
}
} // namespace

void InstallScreenShellHooks()
{
    ScreenShellHooks hooks;
    hooks.maxFrameRate = &ShellMaxFrameRate;
    hooks.getBrightness = &ShellGetBrightness;
    hooks.setBrightness = &ShellSetBrightness;
    hooks.displayRenderingSize = &DisplayRenderingSize;
    hooks.displaysChanged = &TevraDisplaysChanged;
    SetScreenShellHooks(hooks);
}
