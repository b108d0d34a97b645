#include "Classes/ScreenEngineEntries.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
const ShellScreenEntries kEngineEntries = {
    &TevraSetScreenSizeAndOrientation,
    &TevraSetSafeArea,
    &TevraSetCutouts,
    &TevraRequestedOrientation,
    &TevraIsAutorotationAllowed,
    &IsOrientationRequestPending,
    &IsAutorotationRequested,
    &HasAutorotationMaskChanged,
    &ClearOrientationRequest,
    &TevraRequestedRenderingSize,
    &TevraContentScaleForScreen,
    &TevraDisplaySurfaceChanged,
    &TevraApplyPendingScreenRequests,
    &TevraLaunchStoryboardName,
    &TevraRequestedSampleCount,
    &TevraLinearColorSpaceActive,
    &TevraWideColorActive,
    &TevraMemorylessDepthWanted,
    &TevraDepthStencilDisabledSetting,
    &TevraMetalFramebufferOnlySetting,
    // No cameras exist yet to detach from a display's buffers.
    [](RenderSurfaceBase*, RenderSurfaceBase*) {},
};

const ShellScreenEntries* s_Entries = &kEngineEntries;
} // namespace

const ShellScreenEntries& GetShellScreenEntries()
{
    return *s_Entries;
}

void SetShellScreenEntries(const ShellScreenEntries* entries)
{
    s_Entries = entries != nullptr ? entries : &kEngineEntries;
}
