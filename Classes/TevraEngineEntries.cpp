// The engine entries the application controller drives in the player.
#include "Classes/FirstSceneReport.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/TevraAppController.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"

namespace
{
void LoadFirstSceneAndReport()
{
    TevraLoadFirstScene();
    PrintFirstSceneReport();
}

// Pause keeps the preferences stored; the player state's pause and focus handling and the
// low-memory callbacks come with the player loop.
void Pause(bool)
{
    PlayerPrefs::Sync();
}

void Nothing() {}
void NoFocusChange(bool) {}

const TevraEngineEntries kEntries = {
    &TevraLaunchNoGraphics,
    &TevraLaunchGraphics,
    &LoadFirstSceneAndReport,
    &TevraIsPaused,
    &Pause,
    &Nothing,
    &Nothing,
    &NoFocusChange,
    &Nothing,
    &TevraCleanup,
    &TevraFrame,
    &GetUseCustomAppBackgroundBehavior,
};
} // namespace

const TevraEngineEntries& GetTevraEngineEntries()
{
    return kEntries;
}
