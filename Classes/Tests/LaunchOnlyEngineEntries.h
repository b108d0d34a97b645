#pragma once
// Engine entries for shell tests that run the controller without the engine: the launch only
// applies the launch orientation, nothing is paused, and every other entry does nothing except
// the frame, which a test may give.
#include "Classes/TevraAppController.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"

namespace shell_test
{
inline void LaunchOrientationOnly(const char*)
{
    ApplyLaunchOrientation();
}
inline void Nothing() {}
inline void NoPause(bool) {}
inline void NoFocus(bool) {}
inline bool No()
{
    return false;
}

inline TevraEngineEntries LaunchOnlyEngineEntries(void (*frame)() = &Nothing)
{
    return TevraEngineEntries{
        &LaunchOrientationOnly,
        &Nothing,
        &Nothing,
        &No,
        &NoPause,
        &Nothing,
        &Nothing,
        &NoFocus,
        &Nothing,
        &Nothing,
        frame,
        &No,
    };
}
} // namespace shell_test
