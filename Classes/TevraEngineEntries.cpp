// The engine entries the application controller drives in the player.
#include "Classes/FirstSceneReport.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/TevraAppController.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"

namespace
{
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
    &TevraLaunchNoGraphics, &TevraLaunchGraphics, &LoadFirstSceneAndReport,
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
