#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
constexpr int kColorGamutSRGB = 0;
constexpr int kColorGamutDisplayP3 = 3;
} // namespace

int TevraDepthStencilDisabledSetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->disableDepthAndStencilBuffers ? 1 : 0;
}

int TevraPreserveAlphaSetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->preserveFramebufferAlpha ? 1 : 0;
}

int TevraMetalFramebufferOnlySetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->metalFramebufferOnly ? 1 : 0;
}

int TevraRequestedSampleCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 1;
    if (samples < 2)
        return 1;
    return samples > 4 ? 4 : samples;
}

int TevraLinearColorSpaceActive()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetDesiredColorSpace() == 1 ? 1 : 0;
}

int TevraWideColorActive()
{
    return GetActiveColorGamut() == kColorGamutDisplayP3 ? 1 : 0;
}

int TevraMemorylessDepthWanted()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr || !GetGfxDeviceSurfaceCaps().hasMemorylessRenderTextures)
        return 0;
    const int mode = settings->framebufferDepthMemorylessMode;
    return mode == kFramebufferDepthMemorylessAlways ||
                   (mode == kFramebufferDepthMemorylessAutomatic && GetMemorylessAutoFlag())
               ? 1
               : 0;
}

int TevraDisplayHasWideGamut()
{
    if (!GetGfxDeviceSurfaceCaps().hasWideColor || GetOperatingSystemVersionNumber() < 100000)
        return 0;
    return UIScreen::mainScreen()->displayGamut() == UIDisplayGamutP3 ? 1 : 0;
}

int TevraColorGamutSupported(int gamut)
{
    if (gamut == kColorGamutSRGB)
        return 1;
    if (gamut == kColorGamutDisplayP3)
        return TevraDisplayHasWideGamut();
    return 0;
}

int GetActiveColorGamut()
{
    // Read afresh each time: the list is short, and a changed setting or display is seen at once.
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return kColorGamutSRGB;
    for (int32_t gamut : settings->m_ColorGamuts)
    {
        if (TevraColorGamutSupported(gamut))
            return gamut;
    }
    return kColorGamutSRGB;
}
