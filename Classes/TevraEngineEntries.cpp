// The engine entries the application controller drives in the player.
#include <cstdlib>
#include "Classes/FirstSceneReport.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/ShellOptions.h"
#include "Classes/TevraAppController.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"

namespace
{
// The scene list arrives with the early managers: a scene the shell was asked to start with
// and the bundle does not list ends the launch as a bad option does, with status 2.
void LaunchNoGraphicsOnTheShellsScene(const char* bundlePath)
{
    TevraLaunchNoGraphics(bundlePath);
    if (ShellSceneIsInBundle())
        return;
    TevraCleanup();
    exit(2);
}

void LoadFirstSceneAndReport()
{
    TevraLoadFirstScene();
    if (TevraIsFirstSceneLoaded())
        PrintFirstSceneReport();
}

// Under the start-up splash the first scene becomes active in a later frame.
void FrameAndReport()
{
    const bool loaded = TevraIsFirstSceneLoaded();
    TevraFrame();
    if (!loaded && TevraIsFirstSceneLoaded())
        PrintFirstSceneReport();
}

const TevraEngineEntries kEntries = {
    &LaunchNoGraphicsOnTheShellsScene, &TevraLaunchGraphics, &LoadFirstSceneAndReport,
    &TevraIsPaused,         &TevraPause,          &TevraPrepareToPause,
    &TevraPrepareToResume,  &TevraSetFocus,       &TevraLowMemory,
    &TevraCleanup,          &FrameAndReport,      &GetUseCustomAppBackgroundBehavior,
    &TevraPollDevices,
};
} // namespace

const TevraEngineEntries& GetTevraEngineEntries()
{
    return kEntries;
}
