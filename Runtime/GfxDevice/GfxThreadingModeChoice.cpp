/*
 * Decides how the graphics device is threaded, in two steps. Boot switches, the kind of session
 * and the processor count first give direct, non-threaded client or threaded; the graphics jobs
 * modes are not produced there and have to come in from the caller. The second step takes a mode
 * and a renderer and passes the mode through several corrections in turn.
 */
#include "Runtime/GfxDevice/GfxThreadingModeChoice.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// A flag switch: on without a value or with a true text, else off.
bool Flag(const BootConfigData& options, const char* name)
{
    return options.HasKey(name) && ParseBootConfigValue(options.GetValue(name), false);
}

bool IsNativeJobsRenderer(int renderer)
{
    return renderer == kGfxRendererPS4 || renderer == kGfxRendererD3D12 || renderer == kGfxRendererVulkan ||
           renderer == kGfxRendererSwitch || renderer == kGfxRendererXboxOneD3D12;
}

bool IsDrivenRenderer(int renderer)
{
    switch (renderer)
    {
        case kGfxRendererD3D11:
        case kGfxRendererNull:
        case kGfxRendererOpenGLES20:
        case kGfxRendererOpenGLES3x:
        case kGfxRendererPS4:
        case kGfxRendererXboxOne:
        case kGfxRendererMetal:
        case kGfxRendererOpenGLCore:
        case kGfxRendererD3D12:
        case kGfxRendererVulkan:
        case kGfxRendererSwitch:
        case kGfxRendererXboxOneD3D12: return true;
        default: return false;
    }
}
} // namespace

// The force switches come before the session test, so "force-gfx-mt" gives a threaded device even
// in a run that is not interactive. "gfx-disable-mt-rendering" counts only in interactive runs.
int ChooseGfxThreadingMode(const BootConfigData& options, bool interactive, int processorCount)
{
    if (Flag(options, "force-gfx-direct"))
        return kGfxThreadingModeDirect;
    if (Flag(options, "force-gfx-st"))
        return kGfxThreadingModeNonThreadedClient;
    if (Flag(options, "force-gfx-mt"))
        return kGfxThreadingModeThreaded;
    if (!interactive)
        return kGfxThreadingModeNonThreadedClient;
    if (Flag(options, "gfx-disable-mt-rendering"))
        return kGfxThreadingModeDirect;
    return processorCount > 1 ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
}

int ChooseGfxThreadingMode()
{
    return ChooseGfxThreadingMode(BootConfig::GetBootConfigData(), IsInteractiveSession(), GetProcessorCount());
}

int AdjustGfxThreadingMode(int mode, int renderer)
{
    if (mode == kGfxThreadingModeThreadedLegacyJobs && renderer == kGfxRendererSwitch)
    {
        ConsolePrintf("Your project uses PlayerSettings.graphicsJobMode=GraphicsJobsMode.Legacy(1).\n");
        ConsolePrintf("Legacy Graphics Jobs are not supported on %s. Reverting to Native Graphics Jobs instead.\n",
                      GetGfxDeviceTypeName(renderer));
        mode = kGfxThreadingModeThreadedNativeJobs;
    }
    // Modes 3 to 5 all become 2 here; 0 to 2 pass unchanged.
    if ((renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x) &&
        mode >= kGfxThreadingModeThreadedLegacyJobs && mode <= kGfxThreadingModeDirectNativeJobs)
        mode = kGfxThreadingModeThreaded;
    // Native jobs fall back to legacy ones: mode 4 on Direct3D 11 becomes 3, while on Vulkan it
    // stays 4. The mode set for the Switch above also stays, since that renderer is in the native
    // list.
    if (mode == kGfxThreadingModeThreadedNativeJobs && !IsNativeJobsRenderer(renderer))
        mode = kGfxThreadingModeThreadedLegacyJobs;
    // Comes last so that it overrides whatever the steps above chose.
    if (!IsDrivenRenderer(renderer))
        mode = kGfxThreadingModeDirect;
    return mode;
}
