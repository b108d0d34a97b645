/*
 * Fills the graphics, screen and language fields of a device info event. The overload without
 * capabilities gathers them and the context from the running device and passes them to the one
 * that does the packing, which therefore works on whatever values it is given. Support tests are
 * packed into bit masks whose positions are fixed by the shifts, so moving a bit changes the
 * meaning of the reported number.
 */
#include "Modules/TevraAnalytics/AnalyticsDeviceGraphics.h"
#include <cstdio>
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/SystemLanguage.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Two bits: 3 when the condition holds, else 1.
uint32_t DeviceGraphicsPair(bool condition)
{
    // The low bit is set either way, so a failed test still leaves a mark: shifted by 4, the pair
    // gives 0x30 or 0x10.
    return condition ? 3u : 1u;
}

uint32_t DeviceGraphicsBit(bool condition, int bit)
{
    return condition ? 1u << bit : 0u;
}

bool DeviceGraphicsSamples(const GraphicsCaps& caps, uint32_t format)
{
    // Fallbacks are ruled out, so a format that would be replaced by another one counts as
    // unsupported.
    return caps.IsFormatSupported(static_cast<GraphicsFormat>(format), kUsageSample, GraphicsCaps::kFallbackNotAllowed);
}

bool DeviceGraphicsRenders(const GraphicsCaps& caps, uint32_t format)
{
    return caps.IsFormatSupported(static_cast<GraphicsFormat>(format), kUsageRender, GraphicsCaps::kFallbackNotAllowed);
}

// The shader capability level of the feature bits: 50 with tessellation, 45 with compute
// shaders, 35 with texture arrays, else 30.
uint32_t DeviceGraphicsShaderLevel(uint32_t flags)
{
    const uint32_t tessellation = kShaderCapsTessellationHull | kShaderCapsTessellationDomain;
    // Level 50 needs both tessellation bits and compute. Hull and compute without domain give 45;
    // tessellation without compute falls through to 35 or 30. The highest level must be tested
    // first.
    if ((flags & tessellation) == tessellation && (flags & kShaderCapsCompute) != 0)
        return 50;
    if ((flags & kShaderCapsCompute) != 0)
        return 45;
    if ((flags & kShaderCaps2DArrays) != 0)
        return 35;
    return 30;
}

core::string DeviceScreenSize(int width, int height)
{
    char text[48];
    // Two 32-bit numbers take at most 23 characters with the separator, so the text fits the
    // buffer: 1170 and 2532 give "1170 x 2532".
    snprintf(text, sizeof(text), "%u x %u", static_cast<unsigned>(width), static_cast<unsigned>(height));
    return core::string(text);
}
} // namespace

namespace TevraEngine::Analytics
{
core::string RemoveDriverFromGraphicsVersion(const core::string& version, const core::string& driver)
{
    core::string result = version;
    // An empty driver is treated as not found, because searching for empty text would match at
    // position 0.
    const size_t position = driver.empty() ? core::string::npos : result.find(driver);
    // The character before the driver goes with it: in "OpenGL ES 3.2 V@415" the driver "V@415" is
    // at 14, so 6 characters from 13 are erased, leaving "OpenGL ES 3.2". A match at 0 or 1 is
    // kept, as nothing would remain in front of it.
    if (position != core::string::npos && position >= 2)
        result.erase(position - 1, driver.size() + 1);
    return result;
}

void CollectDeviceGraphicsInfo(DeviceInfoEvent& event, const GraphicsCaps& caps, const DeviceGraphicsContext& context)
{
    // Fractions of a megabyte are cut off, and a value that is not positive is reported as 0.
    event.m_Vram = caps.videoMemoryMB > 0.0f ? static_cast<uint32_t>(caps.videoMemoryMB) : 0;
    // Adds to the flags already in the event, whereas the other fields here are overwritten.
    event.m_Flags |= DeviceGraphicsBit(caps.hasSparseTextures, 24) | DeviceGraphicsBit(caps.hasDynamicResolution, 25);
    event.m_GfxDeviceId = caps.deviceId;
    event.m_GfxDeviceVendorId = caps.vendorId;
    event.m_GfxName = caps.rendererName;
    event.m_GfxVendor = caps.vendorName;
    event.m_GfxVersion = RemoveDriverFromGraphicsVersion(caps.apiVersionText, caps.driverVersionText);
    event.m_GfxDriver = caps.driverVersionText;
    event.m_GfxShader = DeviceGraphicsShaderLevel(caps.shaderCapsFlags);
    event.m_GfxApi = context.renderer > 0 ? static_cast<uint32_t>(context.renderer) : 0;

    // Fills bits 0 to 9 without overlap: 1023 when every format can be sampled, 17 when none can,
    // from the low bits of the two pairs.
    uint32_t tex = DeviceGraphicsPair(DeviceGraphicsSamples(caps, 101));
    tex |= DeviceGraphicsBit(DeviceGraphicsSamples(caps, 113), 2) | DeviceGraphicsBit(DeviceGraphicsSamples(caps, 118), 3);
    tex |= DeviceGraphicsPair(DeviceGraphicsSamples(caps, 124)) << 4;
    tex |= DeviceGraphicsBit(DeviceGraphicsSamples(caps, 136), 6) | DeviceGraphicsBit(DeviceGraphicsSamples(caps, 52), 7) |
           DeviceGraphicsBit(DeviceGraphicsSamples(caps, 48), 8) | DeviceGraphicsBit(DeviceGraphicsSamples(caps, 49), 9);
    event.m_GfxTex = tex;

    uint32_t rt = DeviceGraphicsPair(DeviceGraphicsRenders(caps, 142));
    rt |= DeviceGraphicsBit(DeviceGraphicsRenders(caps, 143), 2) | DeviceGraphicsBit(DeviceGraphicsRenders(caps, 48), 3) |
          DeviceGraphicsBit(DeviceGraphicsRenders(caps, 52), 4) | DeviceGraphicsBit(DeviceGraphicsRenders(caps, 75), 5) |
          DeviceGraphicsBit(DeviceGraphicsRenders(caps, 49), 6) | DeviceGraphicsBit(DeviceGraphicsRenders(caps, 46), 7);
    rt |= DeviceGraphicsBit(caps.hasRenderToDepthTexture, 8);
    event.m_GfxRt = rt;

    // Pairs take two positions, here 0, 4, 11, 14 and 18, so a new single bit must avoid the
    // position after each as well.
    uint32_t flags = DeviceGraphicsPair(caps.npotSupport == 2);
    flags |= DeviceGraphicsBit((caps.shaderCapsFlags & (1u << 14)) != 0, 2);
    flags |= DeviceGraphicsBit(context.instancing, 3);
    flags |= DeviceGraphicsPair(caps.hasNativeDepthTexture) << 4;
    flags |= DeviceGraphicsBit(caps.hasNativeShadowMaps, 6) | DeviceGraphicsBit(caps.hasSRGBReadWrite, 7) |
             DeviceGraphicsBit(caps.hasMultiSample, 8) | DeviceGraphicsBit(caps.has3DTextures, 9) |
             DeviceGraphicsBit(caps.has2DArrayTextures, 10) | DeviceGraphicsBit(caps.hasStorageBuffers, 13);
    flags |= DeviceGraphicsPair(caps.hasAnisoFilter) << 11;
    flags |= DeviceGraphicsPair(context.threadingMode == 2) << 14;
    flags |= DeviceGraphicsBit((caps.shaderCapsFlags & (1u << 10)) != 0, 16) |
             DeviceGraphicsBit((caps.shaderCapsFlags & (1u << 13)) != 0, 17);
    flags |= DeviceGraphicsPair(caps.hasDeferredShadingPath) << 18;
    flags |= DeviceGraphicsBit(caps.maxRandomWriteTargets > 0, 20) | DeviceGraphicsBit(!caps.textureOriginBottom, 21);
    flags |= DeviceGraphicsBit(caps.hasShadowSamplers && context.shadowsEnabled, 22);
    event.m_GfxFlags = flags;

    event.m_MaxTextureSize = caps.maxTextureSize;
    event.m_CopyTextureSupport = caps.copyTextureSupport > 0 ? static_cast<uint32_t>(caps.copyTextureSupport) : 0;
    event.m_MaxCubemapSize = caps.maxCubemapSize;
    event.m_RenderTargetCount = caps.maxRenderTargets;
}

void CollectDeviceGraphicsInfo(DeviceInfoEvent& event)
{
    // Without a device the event's graphics fields stay as they were, and the device is not asked
    // for anything.
    if (!IsGfxDevice())
        return;
    DeviceGraphicsContext context;
    context.renderer = GetGfxDevice().GetRenderer();
    context.threadingMode = GetGfxThreadingMode();
    context.instancing = IsInstancingSupported();
    context.shadowsEnabled = AreShadowsEnabled(GetShadowSupport(), false);
    CollectDeviceGraphicsInfo(event, GetGraphicsCaps(), context);
}

void CollectDeviceScreenInfo(DeviceInfoEvent& event)
{
    // Set before the screen manager is looked up, so the language is reported even when there is
    // no screen.
    event.m_Lang = GetAnalyticsLanguageCode(static_cast<uint32_t>(GetSystemLanguage()));
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    const ScreenResolution current = screen->GetCurrentResolution();
    event.m_Screen = DeviceScreenSize(current.width, current.height);
    event.m_AppResolution = DeviceScreenSize(screen->GetWidth(), screen->GetHeight());
    const float dpi = screen->GetDPI();
    // The density is cut to a whole number, 326.7 to 326; zero or less gives 0.
    event.m_Dpi = dpi > 0.0f ? static_cast<uint32_t>(dpi) : 0;
}
} // namespace TevraEngine::Analytics
