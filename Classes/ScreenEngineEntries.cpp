#include "Classes/ScreenEngineEntries.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// A display that goes away takes its buffers with it: the cameras rendering into them go back to
// the back buffer, once the OpenGL ES work that may still use the buffers has finished.
void DetachCamerasFromBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (IsGfxDevice())
    {
        const int renderer = GetGfxDevice().GetRenderer();
        if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
            GetGfxDevice().FinishRendering();
    }
    Camera::DetachFromDisplayBuffers(color, depth);
}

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
    &DetachCamerasFromBuffers,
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
