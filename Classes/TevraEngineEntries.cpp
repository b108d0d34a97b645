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
    PrintFirstSceneReport();
}

const TevraEngineEntries kEntries = {
    &TevraLaunchNoGraphics, &TevraLaunchGraphics, &LoadFirstSceneAndReport,
    &TevraIsPaused,         &TevraPause,          &TevraPrepareToPause,
    &TevraPrepareToResume,  &TevraSetFocus,       &TevraLowMemory,
    &TevraCleanup,          &TevraFrame,          &GetUseCustomAppBackgroundBehavior,
};
} // namespace

const TevraEngineEntries& GetTevraEngineEntries()
{
    return kEntries;
}
