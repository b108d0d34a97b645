#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Scripting/CoreScriptMethods.h"

using namespace settings_transfer;

namespace
{
    const char* const kClassName = "PlayerSettings";

    const int32_t kMinTargetPixelDensity = 30;
    const int32_t kMaxTargetPixelDensity = 1000;
    const uint32_t kMaxPresentImmediateThreshold = 100;

    // A top-level field, found under a former name in older type-tree data.
    template<class TransferFunction, class T>
    void Field(TransferFunction& transfer, T& data, const char* name)
    {
        TransferRenamable(transfer, data, kClassName, name);
    }

    void InitializePlayerSettingsClass()
    {
        RegisterRenamedField(kClassName, "defaultWebScreenWidth", "defaultScreenWidthWeb");
        RegisterRenamedField(kClassName, "defaultWebScreenHeight", "defaultScreenHeightWeb");
        RegisterRenamedField(kClassName, "iPhoneBundleVersion", "bundleVersion");
        RegisterRenamedField(kClassName, "enableHWStatistics", "submitAnalytics");
        RegisterRenamedField(kClassName, "Override IPod Music", "muteOtherAudioSources");
        RegisterRenamedField(kClassName, "singlePassStereoRendering", "m_StereoRenderingPath");
    }

    // Graphics exist now: the project's cursor can be shown.
    void PostInitializePlayerSettingsClass()
    {
        if (const PlayerSettings* settings = GetPlayerSettings())
            settings->ApplyDefaultCursor();
    }
}

// --- Nested stored forms ---

template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Ratios[kAspect4by3], "4:3");
    transfer.Transfer(m_Ratios[kAspect5by4], "5:4");
    transfer.Transfer(m_Ratios[kAspect16by10], "16:10");
    transfer.Transfer(m_Ratios[kAspect16by9], "16:9");
    transfer.Transfer(m_Ratios[kAspectOthers], "Others");
    transfer.Align();
}

template<class TransferFunction>
void VRCardboardSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
}

template<class TransferFunction>
void VRDaydreamSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
    transfer.Transfer(enableVideoLayer, "enableVideoLayer");
    transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
    transfer.Align();
    transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
    transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
}

template<class TransferFunction>
void VRHoloLensSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
}

template<class TransferFunction>
void VRLuminSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(frameTiming, "frameTiming");
    transfer.Transfer(enableGLCache, "enableGLCache");
    transfer.Align();
    transfer.Transfer(glCacheMaxBlobSize, "glCacheMaxBlobSize");
    transfer.Transfer(glCacheMaxFileSize, "glCacheMaxFileSize");
    transfer.Align();
}

template<class TransferFunction>
void VROculusSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Transfer(lowOverheadMode, "lowOverheadMode");
    transfer.Transfer(protectedContext, "protectedContext");
    transfer.Transfer(v2Signing, "v2Signing");
    transfer.Align();
}

template<class TransferFunction>
void VRSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(none, "none");
    transfer.Align();
    transfer.Transfer(cardboard, "cardboard");
    transfer.Align();
    transfer.Transfer(daydream, "daydream");
    transfer.Align();
    transfer.Transfer(hololens, "hololens");
    transfer.Align();
    transfer.Transfer(lumin, "lumin");
    transfer.Align();
    transfer.Transfer(oculus, "oculus");
    transfer.Align();
    transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
    transfer.Align();
}

// --- PlayerSettings ---

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), cloudProjectId(kMemString), projectName(kMemString), organizationId(kMemString),
      companyName(kMemString), productName(kMemString), m_SplashScreenSettings(this), m_StackTraceTypes(kMemDynamicArray),
      macAppStoreCategory(kMemString), m_DeepLinkURL(kMemString), bundleVersion(kMemString), preloadedAssets(kMemDynamicArray),
      m_ColorGamuts(kMemDynamicArray)
{
    Reset();
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::Reset()
{
    Super::Reset();

    AndroidProfiler = false;
    AndroidFilterTouchesWhenObscured = false;
    AndroidEnableSustainedPerformanceMode = false;
    defaultScreenOrientation = kAutoRotation;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = nullptr;
    cursorHotspot = Vector2f(0.0f, 0.0f);
    m_SplashScreenSettings.Reset();
    m_HolographicTrackingLossScreen = nullptr;
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    // Modes already there are kept; only the entries added now become ScriptOnly.
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kStackTraceLogTypeScriptOnly);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    displayResolutionDialog = 0;
    iosUseCustomAppBackgroundBehavior = false;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = false;
    disableDepthAndStencilBuffers = false;
    androidStartInFullscreen = true;
    androidRenderOutsideSafeArea = true;
    androidUseSwappy = false;
    androidBlitType = 0;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    useFlipModelSwapchain = true;
    resizableWindow = false;
    macAppStoreCategory.assign("public.app-category.games");
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    fullscreenMode = static_cast<FullscreenMode>(1);
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneManagedLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    switchQueueCommandMemory = 1048576;
    switchQueueControlMemory = 16384;
    switchQueueComputeMemory = 262144;
    switchNVNShaderPoolsGranularity = 33554432;
    switchNVNDefaultPoolsGranularity = 16777216;
    switchNVNOtherPoolsGranularity = 16777216;
    vulkanEnableSetSRGBWrite = false;
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion.assign("1.0");
    preloadedAssets.clear_dealloc();
    metroInputSource = static_cast<MetroInputSource>(0);
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = true;
    xboxOneEnable7thCore = true;
    vrSettings = VRSettings();
    isWsaHolographicRemotingEnabled = false;
    protectGraphicsMemory = false;
    enableFrameTimingStats = false;
    useHDRDisplay = false;
    m_ColorGamuts.clear_dealloc();
    m_ColorGamuts.push_back(0);
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    framebufferDepthMemorylessMode = kFramebufferDepthMemorylessNever;
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    legacyClampBlendShapeWeights = false;
}

void PlayerSettings::ResetFromContext()
{
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_ActiveColorSpace = m_ActiveColorSpace > 0 ? 1 : 0;
    if (targetPixelDensity > kMaxTargetPixelDensity)
        targetPixelDensity = kMaxTargetPixelDensity;
    if (targetPixelDensity < kMinTargetPixelDensity)
        targetPixelDensity = kMinTargetPixelDensity;
    if (m_StackTraceTypes.size() != static_cast<size_t>(kStackTraceTypeCount))
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kStackTraceLogTypeScriptOnly);
    if (xboxOnePresentImmediateThreshold > kMaxPresentImmediateThreshold)
        xboxOnePresentImmediateThreshold = kMaxPresentImmediateThreshold;
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Modes 1 to 3 are the loads from file; objects made from code or woken by activation do
    // not touch the cursor.
    const int32_t awakeMode = static_cast<int32_t>(mode);
    if (awakeMode >= 1 && awakeMode <= 3 && IsGfxDevice())
        ApplyDefaultCursor();

    // An object loaded without CheckConsistency may hold fewer than six modes: the missing ones
    // count as ScriptOnly, as CheckConsistency would make them.
    for (int type = 0; type < kStackTraceTypeCount; ++type)
    {
        const int32_t stored = static_cast<size_t>(type) < m_StackTraceTypes.size() ? m_StackTraceTypes[static_cast<size_t>(type)]
                                                                                      : static_cast<int32_t>(kStackTraceLogTypeScriptOnly);
        SetDefaultStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(stored));
    }
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case kPortrait: return allowedAutorotateToPortrait;
        case kPortraitUpsideDown: return allowedAutorotateToPortraitUpsideDown;
        case kLandscapeRight: return allowedAutorotateToLandscapeRight;
        case kLandscapeLeft: return allowedAutorotateToLandscapeLeft;
        default: break;
    }
    TEVRA_LOG_ERROR("orientation out of range");
    return false;
}

void PlayerSettings::SetDeepLinkURL(const core::string& url)
{
    m_DeepLinkURL.assign(url);
    if (GetManagerFromContext(ManagerContext::kManagedCodeManager) != nullptr)
        InvokeDeepLinkActivated(m_DeepLinkURL);
}

void PlayerSettings::ApplyDefaultCursor() const
{
    const int32_t instanceID = defaultCursor.GetInstanceID();
    if (instanceID == 0)
        return;
    // The cursor state records the texture by instance ID; whoever draws it checks its class.
    Object* texture = PPtrToObject(instanceID);
    if (texture != nullptr)
        SetDefaultCursor(texture, cursorHotspot);
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SetStoredVersion(transfer, kStoredVersion);

    TransferWrapped<StoredGUID>(transfer, productGUID, "productGUID");
    Field(transfer, AndroidProfiler, "AndroidProfiler");
    Field(transfer, AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    Field(transfer, AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    transfer.Align();
    Field(transfer, defaultScreenOrientation, "defaultScreenOrientation");
    Field(transfer, targetDevice, "targetDevice");
    Field(transfer, useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    Field(transfer, accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    Field(transfer, companyName, "companyName");
    Field(transfer, productName, "productName");
    TransferReference(transfer, defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    m_SplashScreenSettings.Transfer(transfer);
    TransferReference(transfer, m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    Field(transfer, defaultScreenWidth, "defaultScreenWidth");
    Field(transfer, defaultScreenHeight, "defaultScreenHeight");
    Field(transfer, defaultScreenWidthWeb, "defaultScreenWidthWeb");
    Field(transfer, defaultScreenHeightWeb, "defaultScreenHeightWeb");
    Field(transfer, m_StereoRenderingPath, "m_StereoRenderingPath");
    Field(transfer, m_ActiveColorSpace, "m_ActiveColorSpace");
    Field(transfer, m_MTRendering, "m_MTRendering");
    transfer.Align();
    Field(transfer, m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Align();
    Field(transfer, iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    Field(transfer, androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    Field(transfer, displayResolutionDialog, "displayResolutionDialog");
    Field(transfer, iosUseCustomAppBackgroundBehavior, "iosUseCustomAppBackgroundBehavior");
    Field(transfer, iosAllowHTTPDownload, "iosAllowHTTPDownload");
    Field(transfer, allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    Field(transfer, allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    Field(transfer, allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    Field(transfer, allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    Field(transfer, useOSAutorotation, "useOSAutorotation");
    Field(transfer, use32BitDisplayBuffer, "use32BitDisplayBuffer");
    Field(transfer, preserveFramebufferAlpha, "preserveFramebufferAlpha");
    Field(transfer, disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    Field(transfer, androidStartInFullscreen, "androidStartInFullscreen");
    Field(transfer, androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea");
    Field(transfer, androidUseSwappy, "androidUseSwappy");
    transfer.Align();
    Field(transfer, androidBlitType, "androidBlitType");
    transfer.Align();
    Field(transfer, defaultIsNativeResolution, "defaultIsNativeResolution");
    Field(transfer, macRetinaSupport, "macRetinaSupport");
    Field(transfer, runInBackground, "runInBackground");
    Field(transfer, captureSingleScreen, "captureSingleScreen");
    Field(transfer, muteOtherAudioSources, "muteOtherAudioSources");
    Field(transfer, prepareIOSForRecording, "Prepare IOS For Recording");
    Field(transfer, forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    Field(transfer, deferSystemGesturesMode, "deferSystemGesturesMode");
    Field(transfer, hideHomeButton, "hideHomeButton");
    Field(transfer, submitAnalytics, "submitAnalytics");
    Field(transfer, usePlayerLog, "usePlayerLog");
    Field(transfer, bakeCollisionMeshes, "bakeCollisionMeshes");
    Field(transfer, forceSingleInstance, "forceSingleInstance");
    Field(transfer, useFlipModelSwapchain, "useFlipModelSwapchain");
    Field(transfer, resizableWindow, "resizableWindow");
    transfer.Align();
    Field(transfer, macAppStoreCategory, "macAppStoreCategory");
    Field(transfer, gpuSkinning, "gpuSkinning");
    Field(transfer, graphicsJobs, "graphicsJobs");
    Field(transfer, xboxPIXTextureCapture, "xboxPIXTextureCapture");
    Field(transfer, xboxEnableAvatar, "xboxEnableAvatar");
    Field(transfer, xboxEnableKinect, "xboxEnableKinect");
    Field(transfer, xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    Field(transfer, xboxEnableFitness, "xboxEnableFitness");
    Field(transfer, visibleInBackground, "visibleInBackground");
    Field(transfer, allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    Field(transfer, graphicsJobMode, "graphicsJobMode");
    TransferEnum(transfer, fullscreenMode, "fullscreenMode");
    transfer.Align();
    Field(transfer, xboxSpeechDB, "xboxSpeechDB");
    Field(transfer, xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    Field(transfer, xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    Field(transfer, xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    Field(transfer, metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Align();
    Field(transfer, xboxOneResolution, "xboxOneResolution");
    Field(transfer, xboxOneSResolution, "xboxOneSResolution");
    Field(transfer, xboxOneXResolution, "xboxOneXResolution");
    Field(transfer, xboxOneManagedLoggingLevel, "xboxOneManagedLoggingLevel");
    Field(transfer, xboxOneLoggingLevel, "xboxOneLoggingLevel");
    Field(transfer, xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    Field(transfer, xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    Field(transfer, switchQueueCommandMemory, "switchQueueCommandMemory");
    Field(transfer, switchQueueControlMemory, "switchQueueControlMemory");
    Field(transfer, switchQueueComputeMemory, "switchQueueComputeMemory");
    Field(transfer, switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity");
    Field(transfer, switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity");
    Field(transfer, switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity");
    transfer.Align();
    Field(transfer, vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Align();
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    Field(transfer, bundleVersion, "bundleVersion");
    Field(transfer, preloadedAssets, "preloadedAssets");
    transfer.Align();
    TransferEnum(transfer, metroInputSource, "metroInputSource");
    Field(transfer, wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    Field(transfer, m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    Field(transfer, xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    Field(transfer, xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    Field(transfer, isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Align();
    Field(transfer, protectGraphicsMemory, "protectGraphicsMemory");
    Field(transfer, enableFrameTimingStats, "enableFrameTimingStats");
    transfer.Align();
    Field(transfer, useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    Field(transfer, m_ColorGamuts, "m_ColorGamuts");
    transfer.Align();
    Field(transfer, targetPixelDensity, "targetPixelDensity");
    Field(transfer, resolutionScalingMode, "resolutionScalingMode");
    Field(transfer, androidSupportedAspectRatio, "androidSupportedAspectRatio");
    Field(transfer, androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    Field(transfer, cloudProjectId, "cloudProjectId");
    TransferEnum(transfer, framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode");
    Field(transfer, projectName, "projectName");
    Field(transfer, organizationId, "organizationId");
    Field(transfer, cloudEnabled, "cloudEnabled");
    Field(transfer, enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    Field(transfer, disableOldInputManagerSupport, "disableOldInputManagerSupport");
    Field(transfer, legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(PlayerSettings, 129, kTypeNoFlags, &InitializePlayerSettingsClass, &PostInitializePlayerSettingsClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings* GetPlayerSettings()
{
    return DynamicObjectCast<PlayerSettings>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}
