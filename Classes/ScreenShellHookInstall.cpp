/*
 * Fills the table of callbacks through which the engine's screen code reaches the shell's display
 * data. The three local adapters first check that a display or the display manager exists, and
 * answer false or zero when it does not. InstallScreenShellHooks builds the table afresh on each
 * call and hands it over in one step.
 */
#include "Classes/ScreenShellHookInstall.h"
#include "Classes/DisplayList.h"
#include "Classes/TevraAppController.h"
#include "Classes/Tevra/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
bool DisplayRenderingSize(int index, int* width, int* height)
{
    const TevraDisplay* display = TevraGetDisplay(index);
    // On false the outputs are left unwritten, so the caller must test the result first.
    if (display == nullptr)
        return false;
    *width = display->renderingWidth;
    *height = display->renderingHeight;
    return true;
}

bool SystemExtents(void* nativeDisplay, int* width, int* height)
{
    if (!DisplayManager::HasInstance())
        return false;
    DisplayManager* manager = DisplayManager::Instance();
    // Held until the return, so the lookup, the null checks and both reads happen under one lock.
    auto lock = manager->lockDisplays();
    const DisplayConnection* connection = manager->display(static_cast<UIScreen*>(nativeDisplay));
    if (connection == nullptr || connection->surface() == nullptr)
        return false;
    *width = static_cast<int>(connection->surface()->systemWidth);
    *height = static_cast<int>(connection->surface()->systemHeight);
    return true;
}
// Without asking for the display manager, which would make a new one once it is gone.
unsigned DisplayCount()
{
    return DisplayManager::HasInstance() ? ShellDisplayCount() : 0u;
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
    hooks.systemExtents = &SystemExtents;
    hooks.displayCount = &DisplayCount;
    SetScreenShellHooks(hooks);
}
