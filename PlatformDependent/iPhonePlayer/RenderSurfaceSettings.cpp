/*
 * Answers questions about the render surface as plain integers, drawn from the player settings,
 * the quality settings, the device's capabilities and the main screen. The active color gamut is
 * the first supported entry of the player settings' list, remembered with its frame number so that
 * repeated calls within a frame do not search again.
 */
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include <vector>
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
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
    // Clamps to 1 through 4: 0 becomes 1, 2 stays 2 and 8 becomes 4.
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
    // The device's capability comes before the mode, so even the "always" mode gives 0 on a device
    // without memoryless textures.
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
    // The screen is asked only once the device and the system version both qualify.
    if (!GetGfxDeviceSurfaceCaps().hasWideColor || GetOperatingSystemVersionNumber() < 100000)
        return 0;
    return UIScreen::mainScreen()->displayGamut() == UIDisplayGamutP3 ? 1 : 0;
}

int TevraColorGamutSupported(int gamut)
{
    // Needs no display check, which is why sRGB can serve as the fallback elsewhere.
    if (gamut == kColorGamutSRGB)
        return 1;
    if (gamut == kColorGamutDisplayP3)
        return TevraDisplayHasWideGamut();
    return 0;
}

namespace
{
// Only its emptiness and first entry matter; the search for a supported gamut walks the settings'
// own list.
std::vector<int32_t> s_CachedColorGamuts;
int s_CachedColorGamut = kColorGamutSRGB;
int s_ColorGamutFrame = -1;
} // namespace

void RefreshColorGamutCache()
{
    const PlayerSettings* settings = GetPlayerSettings();
    s_CachedColorGamuts.clear();
    if (settings != nullptr)
        s_CachedColorGamuts.assign(settings->m_ColorGamuts.begin(), settings->m_ColorGamuts.end());
    // The first entry is taken without a support check.
    s_CachedColorGamut = s_CachedColorGamuts.empty() ? kColorGamutSRGB : s_CachedColorGamuts.front();
}

int FindFirstSupportedColorGamut()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return kColorGamutSRGB;
    // List order is preference order: with {3, 0} a wide-gamut display gets 3 and others get 0,
    // while {0, 3} gives 0 everywhere.
    for (int32_t gamut : settings->m_ColorGamuts)
    {
        if (TevraColorGamutSupported(gamut))
            return gamut;
    }
    return kColorGamutSRGB;
}

int GetActiveColorGamut()
{
    if (s_CachedColorGamuts.empty())
        RefreshColorGamutCache();
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the frame is -1, which equals the initial s_ColorGamutFrame, so until
    // a search has been recorded the cached first entry is returned as it is.
    const int frame = time != nullptr ? time->GetFrameCount() : -1;
    if (frame == s_ColorGamutFrame)
        return s_CachedColorGamut;
    s_CachedColorGamut = FindFirstSupportedColorGamut();
    s_ColorGamutFrame = frame;
    return s_CachedColorGamut;
}

void ResetColorGamutCache()
{
    // Emptying the list makes the next GetActiveColorGamut read the settings again, and frame -1
    // makes it search again once a time manager counts frames.
    s_CachedColorGamuts.clear();
    s_CachedColorGamut = kColorGamutSRGB;
    s_ColorGamutFrame = -1;
}
