/*
 * Fills the capability tables for a Metal device from its name, system version, feature sets and
 * the player settings. Four feature-set answers drive the limits and flags that vary by GPU, while
 * many other values are fixed. Order matters: the format caps are set before
 * InitializeDefaultFormats, the LDR default is written after it, and flags that build on other
 * fields follow those fields. An environment variable read at the end can override command buffer
 * splitting.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceCaps.h"
#include <cstdlib>
#include <strings.h>
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFeatureSet.h"
#include "Platform/Metal/MTLProtocols.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalFormatCaps.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Tries the part at each position of the name, ignoring case. Near the end the comparison stops at
// the terminator, so it never reads past the string; the name must not be null.
bool NameContains(const char* name, const char* part)
{
    const size_t length = strlen(part);
    for (const char* at = name; *at != '\0'; ++at)
        if (strncasecmp(at, part, length) == 0)
            return true;
    return false;
}

// Only the first gamut in the list counts; missing settings or an empty list give false.
bool WantsWideColor()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && !settings->m_ColorGamuts.empty() && settings->m_ColorGamuts[0] == 3;
}
} // namespace

void InitializeGraphicsCapsMetal(GraphicsCaps& caps, MTLDevice* device)
{
    if (device == nullptr)
        return;
    const char* name = device->name();
    const int os = device->profile().osVersion;
    ConsolePrintf("Initializing Metal device caps: %s\n", name);
    // The local names do not follow the family numbers: f5 answers for family 1 v3, f1 for family
    // 2 v1, and f4 and f7 for family 3 v1 and v2.
    const bool f5 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily1_v3);
    const bool f1 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1);
    const bool f4 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v1);
    const bool f7 = device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v2);
    GraphicsCapsMetal& metal = caps.metalCaps;
    metal.isIntel = NameContains(name, "intel");
    metal.isNVIDIA = NameContains(name, "nvidia");

    caps.rendererName = name;
    caps.vendorName = "Apple";
    caps.driverLibraryText = "Metal";
    caps.apiVersionText = caps.driverLibraryText;
    caps.driverVersionText = caps.driverLibraryText;
    caps.vendorId = 0;
    caps.deviceId = 0;
    caps.isMobileClassApi = true;
    caps.shaderCapsFlags = 0x10CFEB;
    caps.activeTier = 1;
    caps.videoMemoryMB = static_cast<float>(GetGraphicsMemoryEstimateMB());
    caps.reversedDepth = true;
    caps.maxAnisotropy = 16;
    caps.maxTextureUnits = 31;
    caps.maxConstantBufferSize = 65536;
    // Only a device with "intel" in its name and a version of 101303 or lower goes without 32-bit
    // indices.
    caps.has32BitIndexBuffer = !metal.isIntel || os > 101303;
    // The lower limit applies only when f5 holds without f4; a device with neither gets 16384, the
    // same as one with f4.
    const int textureLimit = f4 ? 16384 : f5 ? 8192 : 16384;
    caps.maxTextureSize = caps.maxCubemapSize = caps.maxRenderTextureSize = textureLimit;
    caps.maxTextureArraySlices = 2048;
    caps.maxRenderTargets = f1 ? 8 : 4;
    // A device with both f1 and f7 goes from 0x10CFEB to 0x10CFFB here and to 0x13CFFB further
    // down.
    if (f1)
        caps.shaderCapsFlags |= 0x10;
    caps.maxRandomWriteTargets = 8;
    caps.hasAnisoFilter = caps.hasMipMaxLevel = caps.hasMultiSample = caps.hasSeparateMRTBlend = true;
    caps.hasGpuTimerQueries = false;
    caps.hasWideColorFormats = f7;
    caps.wantsWideColor = WantsWideColor();
    caps.hasNativeRenderPass = true;
    // Readbacks complete with their command buffers, so GI albedo need not wait for them.
    caps.hasGIGPUAlbedo = true;

    MetalFormatCapsQueries queries;
    queries.sampleCount2 = device->supportsTextureSampleCount(2);
    queries.sampleCount4 = device->supportsTextureSampleCount(4);
    queries.sampleCount8 = device->supportsTextureSampleCount(8);
    queries.gpuFamily2v1 = f1;
    queries.osVersion = os;
    InitMetalFormatCaps(caps, queries);
    caps.InitializeDefaultFormats();

    // Needs both the project's setting and the device's support; with the setting alone the pair
    // stays 59 and 57.
    const bool wide = caps.wantsWideColor && caps.hasWideColorFormats;
    caps.defaultLdrFormatByColorSpace[0] = wide ? 84 : 59;
    caps.defaultLdrFormatByColorSpace[1] = wide ? 83 : 57;
    // Only 1 is linear: without player settings the colour space reads -1, which must not index
    // the pair; such a player renders in gamma space.
    const int colorSpace = GetActiveColorSpace() == 1 ? 1 : 0;
    caps.defaultFormats[kDefaultFormatLDR] = caps.defaultLdrFormatByColorSpace[colorSpace];

    caps.allowsRenderFormatClass29 = true;
    caps.hasMirrorOnceWrap = false;
    caps.has3DTextures = caps.hasCubemapShadowMaps = true;
    caps.npotSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.clearsViewportRegion = false;
    caps.has3DRenderTextures = caps.hasNativeDepthTexture = caps.hasNativeShadowMaps = true;
    // Depth textures are rendered into alone (a camera's depth texture).
    caps.hasRenderToDepthTexture = true;
    caps.isTileBasedGpu = caps.hasHiddenSurfaceRemoval = true;
    caps.hasSetConstantBuffer = true;
    caps.minConstantBufferOffsetAlignment = 16;
    caps.usesGpuFences = true;
    caps.meshBufferFlags = 0xF1;
    const int32_t auxiliary[GraphicsCaps::kAuxiliaryCapsValueCount] = {15, 10, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15, 7};
    for (int i = 0; i < GraphicsCaps::kAuxiliaryCapsValueCount; ++i)
        caps.auxiliaryCapsValues[i] = auxiliary[i];
    caps.copyTextureSupport = 31;
    caps.isOpenGLES2 = false;
    caps.singlePassStereoMode = 1;
    caps.hasDynamicResolution = caps.enlightenUpdateFlag = caps.supportsMipStreaming = true;
    caps.createsTexturesOffRenderThread = true;
    caps.textureUploadFlag = caps.usesModernGLSL = true;
    caps.hasMemorylessTargets = os >= 100000;
    caps.hasMemorylessMultisampleTargets = os >= 100000 && f7;
    if (f7)
        caps.shaderCapsFlags |= 0x30000;

    metal.hasStoreAndResolve = f7;
    metal.hasDeferredStoreActions = f7;
    // True only for a device with neither f7 nor f4, since f7 alone already sets
    // hasStoreAndResolve and so gives false.
    metal.resolveOnTargetSwitch = metal.hasStoreAndResolve ? false : !f4;
    metal.isGpuFamily3 = f4;
    metal.hasIndirectArguments = f4;
    metal.hasComputePipelineDescriptors = true;
    metal.hasTessellation = f7;
    // Decided by whether the protocol declares the selector and not by a version number, so code
    // can test the flag before sending the message.
    metal.hasFunctionLabels = MTLProtocolDeclaresSelector("MTLFunction", "setLabel:");
    metal.hasFences = os >= 100000;
    metal.hasHeaps = f5 && os >= 100000;
    metal.isGpuFamily2 = f1;
    metal.splitCommandBufferCommits = false;
    metal.hasOptimizeForGPUAccess = MTLProtocolDeclaresSelector("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:");
    // On older systems the field is not written and keeps the value it had in caps.
    if (os >= 110000)
        metal.hasDepthClipMode = f1;

    // An unset variable keeps the false from above. atoi gives 0 for text that does not start with
    // a number, so a word such as "yes" also means off, while "1" turns splitting on.
    if (const char* value = getenv(kMetalSplittingVariable))
    {
        metal.splitCommandBufferCommits = atoi(value) != 0;
        ConsolePrintf("Metal command buffer splitting enabled: %d\n", metal.splitCommandBufferCommits ? 1 : 0);
    }
}
