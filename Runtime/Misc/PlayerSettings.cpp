/*
 * Holds the project-wide player settings: gives them defaults, reads and writes them, forces
 * loaded values into range and passes some on to the engine. Construction runs Reset, Transfer
 * then moves the fields by name and in a fixed order, CheckConsistency repairs what a file may
 * have held, and AwakeFromLoad pushes the cursor and stack trace modes to their global owners.
 * Class registration adds old field names before use and retries the cursor once graphics exist.
 * Other code reaches the object through GetPlayerSettings, which looks it up in the manager
 * context and can return null.
 */
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

using namespace settings_transfer;

namespace
{
// Key under which the renames below are registered. It has to match the class name given to
// IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS, or old fields would not be found for this class.
const char* const kClassName = "PlayerSettings";

// Both limits are inclusive and applied by CheckConsistency, not by Reset or Transfer, so a value
// outside 30 to 1000 can sit in the field until that check runs.
const int32_t kMinTargetPixelDensity = 30;
const int32_t kMaxTargetPixelDensity = 1000;
// Upper limit only: the setting is unsigned, so it cannot fall below zero.
const uint32_t kMaxPresentImmediateThreshold = 100;

// Runs as the class's initialise callback. Each pair is the old stored name followed by the
// current one, and the second must equal the name string used in Transfer, which is not always the
// member's own name.
void InitializePlayerSettingsClass()
{
    // Data stored with "defaultWebScreenWidth" fills the field that Transfer calls
    // "defaultScreenWidthWeb". Dropping a line here makes such data fall back to the default set
    // by Reset, here 960.
    RegisterRenamedField(kClassName, "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField(kClassName, "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedField(kClassName, "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedField(kClassName, "enableHWStatistics", "submitAnalytics");
    RegisterRenamedField(kClassName, "Override IPod Music", "muteOtherAudioSources");
    RegisterRenamedField(kClassName, "singlePassStereoRendering", "m_StereoRenderingPath");
}

// The rendering code's active colour space: the project's, or -1 before the settings load.
int QueryActiveColorSpace()
{
    // The settings are looked up on every query instead of being cached, so the answer follows a
    // manager that is loaded, replaced or removed later.
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}

// The rendering code gets a function pointer rather than a value, so this can be installed before
// any settings object exists; queries answer -1 until then. The unused void* is there to fit the
// callback signature.
void InstallActiveColorSpaceQuery(void*)
{
    SetActiveColorSpaceQuery(&QueryActiveColorSpace);
}

// Counterpart of the install step: clears the pointer so the rendering code no longer calls into
// this file.
void RemoveActiveColorSpaceQuery(void*)
{
    SetActiveColorSpaceQuery(nullptr);
}

// A static object that hands over the install and remove callbacks as a pair. Nothing else in this
// file calls them, so removing it would leave the colour space query unset.
StaticCallbackNode s_ActiveColorSpaceQueryNode(&InstallActiveColorSpaceQuery, &RemoveActiveColorSpaceQuery);

// Graphics exist now: the project's cursor can be shown.
void PostInitializePlayerSettingsClass()
{
    // Covers settings that were loaded before the graphics device existed: AwakeFromLoad skips the
    // cursor in that case, and this second attempt applies it. With no settings loaded yet there
    // is nothing to do, and their own load applies the cursor.
    if (const PlayerSettings* settings = GetPlayerSettings())
        settings->ApplyDefaultCursor();
}
} // namespace

// --- Nested stored forms ---

template <class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    // The array is stored as separately named fields, not as an array, so the order of the enum
    // can change without altering the stored names. A new ratio needs its own line and name here.
    transfer.Transfer(m_Ratios[kAspect4by3], "4:3");
    transfer.Transfer(m_Ratios[kAspect5by4], "5:4");
    transfer.Transfer(m_Ratios[kAspect16by10], "16:10");
    transfer.Transfer(m_Ratios[kAspect16by9], "16:9");
    transfer.Transfer(m_Ratios[kAspectOthers], "Others");
    // Pads after the run of small values so that whatever the owner stores next starts on an
    // aligned offset.
    transfer.Align();
}

// Ends on a flag without aligning. VRSettings aligns straight after this block, so another user of
// this struct has to do the same.
template <class TransferFunction>
void VRCardboardSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
}

// The three flags are packed together and padded once, before the head tracking values. A flag
// added after the Align would push those values off their aligned offset.
template <class TransferFunction>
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

// As with the cardboard block, the trailing flag is left unpadded and the Align in VRSettings
// closes it.
template <class TransferFunction>
void VRHoloLensSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
}

// The flag enableGLCache is padded before the two cache sizes; the last Align adds nothing when
// the sizes already end on an aligned offset.
template <class TransferFunction>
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

// Five flags share one packed run with a single Align at the end. Aligning between them would
// change the stored layout.
template <class TransferFunction>
void VROculusSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Transfer(lowOverheadMode, "lowOverheadMode");
    transfer.Transfer(protectedContext, "protectedContext");
    transfer.Transfer(v2Signing, "v2Signing");
    transfer.Align();
}

// Each device block is followed by an Align, which is what lets some of the nested structs end on
// an unpadded flag. The blocks are stored one after another whatever device is in use, so their
// order is part of the format.
template <class TransferFunction>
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
    : GlobalGameManager(label, mode),
      cloudProjectId(kMemString),
      projectName(kMemString),
      organizationId(kMemString),
      companyName(kMemString),
      productName(kMemString),
      m_SplashScreenSettings(this),
      m_StackTraceTypes(kMemDynamicArray),
      macAppStoreCategory(kMemString),
      m_DeepLinkURL(kMemString),
      bundleVersion(kMemString),
      preloadedAssets(kMemDynamicArray),
      m_ColorGamuts(kMemDynamicArray)
{
    // The initialiser list mostly gives strings and arrays their memory labels; the plain fields
    // get their values from this call. Inside a constructor it runs this class's Reset, not that
    // of a derived class.
    Reset();
}

PlayerSettings::~PlayerSettings() = default;

// Sets the defaults that remain in force for a field the stored data lacks. The company, product,
// project and organisation names, the cloud project ID, the product GUID and the deep link URL are
// not assigned here, so calling Reset on a used object does not clear them in this function.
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
    // Goes with the kAutoRotation default above: GetAutoRotationAllowed answers from these four
    // flags, so a freshly reset object permits all four orientations.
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
    // Assigning a fresh value replaces the whole block, so the defaults of the single ratios come
    // from the AspectRatios type and not from this function.
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion.assign("1.0");
    preloadedAssets.clear_dealloc();
    metroInputSource = static_cast<MetroInputSource>(0);
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = true;
    xboxOneEnable7thCore = true;
    // As with the aspect ratios, the defaults of the device blocks live in their own types. A new
    // VR field needs its default there.
    vrSettings = VRSettings();
    isWsaHolographicRemotingEnabled = false;
    protectGraphicsMemory = false;
    enableFrameTimingStats = false;
    useHDRDisplay = false;
    // Cleared before the push so that repeated resets still leave exactly one entry, the value 0,
    // and do not make the list grow.
    m_ColorGamuts.clear_dealloc();
    m_ColorGamuts.push_back(0);
    // Lies below the minimum that CheckConsistency enforces: a reset object that then goes through
    // the check ends up with 30.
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

// Does nothing, so a caller of this entry leaves all settings as they were; only Reset restores
// defaults.
void PlayerSettings::ResetFromContext() {}

// Brings loaded or edited values into the ranges the rest of the code expects. It corrects
// silently, without logging, and running it twice gives the same result as running it once.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Reduces the stored number to 0 or 1: 3 becomes 1, while 0 and -1 both become 0.
    m_ActiveColorSpace = m_ActiveColorSpace > 0 ? 1 : 0;
    // Clamps from both sides: 5000 becomes 1000, 10 becomes 30, and 30 and 1000 themselves stay.
    if (targetPixelDensity > kMaxTargetPixelDensity)
        targetPixelDensity = kMaxTargetPixelDensity;
    if (targetPixelDensity < kMinTargetPixelDensity)
        targetPixelDensity = kMinTargetPixelDensity;
    // Handles both directions: a short list keeps its modes and gains ScriptOnly entries, and a
    // list that is too long loses those past the last log type.
    if (m_StackTraceTypes.size() != static_cast<size_t>(kStackTraceTypeCount))
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kStackTraceLogTypeScriptOnly);
    if (xboxOnePresentImmediateThreshold > kMaxPresentImmediateThreshold)
        xboxOnePresentImmediateThreshold = kMaxPresentImmediateThreshold;
}

// Publishes loaded values to global state. The cursor depends on the load mode and on graphics,
// but the stack trace modes are set on every call, whatever the mode.
void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Modes 1 to 3 are the loads from file; objects made from code or woken by activation do
    // not touch the cursor.
    const int32_t awakeMode = static_cast<int32_t>(mode);
    // Without a graphics device the cursor is left alone here; the class's post-initialise
    // callback applies it later.
    if (awakeMode >= 1 && awakeMode <= 3 && IsGfxDevice())
        ApplyDefaultCursor();

    // An object loaded without CheckConsistency may hold fewer than six modes: the missing ones
    // count as ScriptOnly, as CheckConsistency would make them.
    for (int type = 0; type < kStackTraceTypeCount; ++type)
    {
        // The size test comes before the read, so a short list is never indexed past its end. With
        // four stored modes and six log types, types 4 and 5 take ScriptOnly. The list itself is
        // not changed.
        const int32_t stored = static_cast<size_t>(type) < m_StackTraceTypes.size()
                                   ? m_StackTraceTypes[static_cast<size_t>(type)]
                                   : static_cast<int32_t>(kStackTraceLogTypeScriptOnly);
        // Each log type is set, including those at their default, so modes left by previously
        // loaded settings are overwritten.
        SetDefaultStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(stored));
    }
}

// Takes a single concrete orientation and returns its flag. The flags are reported as stored,
// without regard to defaultScreenOrientation or useOSAutorotation.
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
    // Reached for a value other than the four cases above. It is treated as a caller's error:
    // logged, and answered with false so that the rotation is refused.
    TEVRA_LOG_ERROR("orientation out of range");
    return false;
}

void PlayerSettings::SetDeepLinkURL(const core::string& url)
{
    // Stored before the script call, so a handler that reads the URL back already sees the new
    // one. The field is not part of Transfer and therefore lasts only for the session.
    m_DeepLinkURL.assign(url);
    // Before the managed code manager exists there are no scripts to notify, so the URL is only
    // kept. The event is not raised again from here once scripting starts. Setting the same URL
    // twice raises it twice, as there is no comparison with the old value.
    if (GetManagerFromContext(ManagerContext::kManagedCodeManager) != nullptr)
        InvokeDeepLinkActivated(m_DeepLinkURL);
}

// Shared by AwakeFromLoad and the post-initialise callback. Calling it again with the same
// settings just sets the same cursor again.
void PlayerSettings::ApplyDefaultCursor() const
{
    // An instance ID of 0 means that no cursor is assigned. Returning then leaves the current
    // default cursor in place; it does not clear it.
    const int32_t instanceID = defaultCursor.GetInstanceID();
    if (instanceID == 0)
        return;
    // The cursor state records the texture by instance ID; whoever draws it checks its class.
    Object* texture = PPtrToObject(instanceID);
    // An ID can be set while its object cannot be found, for example when the texture is absent.
    // The cursor is then left as it was.
    if (texture != nullptr)
        SetDefaultCursor(texture, cursorHotspot);
}

// One template serves each transfer direction and format, so reading and writing cannot drift
// apart. In a binary form without names the order of calls and the Align positions are the layout:
// moving a line, or adding a field in the middle, makes existing data read wrongly. Named forms
// match on the string, so changing one calls for a RegisterRenamedField entry.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stored data, and the version is set before this
    // class's own fields are handled.
    Super::Transfer(transfer);
    SetStoredVersion(transfer, kStoredVersion);

    // The GUID goes through the StoredGUID wrapper, so its stored form is that type's and not the
    // member's in-memory layout.
    TransferWrapped<StoredGUID>(transfer, productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Transfer(AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    // Closes the run of flags above. The same pattern repeats throughout: flags are packed side by
    // side, and an Align follows before wider values.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    // Stored as a reference to the texture, not as the texture itself; ApplyDefaultCursor resolves
    // it later.
    TransferReference(transfer, defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    // Called directly instead of through transfer.Transfer with a name, so the splash screen
    // fields are stored at the same level as the settings around them and not in a nested block.
    // Their names must therefore not clash with the names used here.
    m_SplashScreenSettings.Transfer(transfer);
    TransferReference(transfer, m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Align();
    // Stored with whatever length the list has, which is why CheckConsistency and AwakeFromLoad
    // both cope with a length other than the number of log types.
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosUseCustomAppBackgroundBehavior, "iosUseCustomAppBackgroundBehavior");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Transfer(androidStartInFullscreen, "androidStartInFullscreen");
    transfer.Transfer(androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea");
    transfer.Transfer(androidUseSwappy, "androidUseSwappy");
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Align();
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The stored names of this field and the next contain spaces and differ from the members. They
    // are part of the format, so changing them to match the code would lose the stored values.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(useFlipModelSwapchain, "useFlipModelSwapchain");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    // Typed enums go through TransferEnum, while settings held as plain integers, such as
    // graphicsJobMode above, are transferred directly.
    TransferEnum(transfer, fullscreenMode, "fullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    // From here to metalFramebufferOnly each flag is padded on its own instead of sharing a run.
    // Dropping the Aligns in between would move each later field in the stored data.
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneManagedLoggingLevel, "xboxOneManagedLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(switchQueueCommandMemory, "switchQueueCommandMemory");
    transfer.Transfer(switchQueueControlMemory, "switchQueueControlMemory");
    transfer.Transfer(switchQueueComputeMemory, "switchQueueComputeMemory");
    transfer.Transfer(switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity");
    transfer.Transfer(switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity");
    transfer.Transfer(switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity");
    transfer.Align();
    transfer.Transfer(vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Align();
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Align();
    TransferEnum(transfer, metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    // Nested under its own name, in contrast to the splash screen settings, so names such as
    // depthFormat can recur in several device blocks.
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Transfer(enableFrameTimingStats, "enableFrameTimingStats");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Transfer(m_ColorGamuts, "m_ColorGamuts");
    transfer.Align();
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    TransferEnum(transfer, framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
    transfer.Transfer(legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
}

// Ties the class to its callbacks: the first registers the renamed fields, the second applies the
// cursor once graphics exist, and the third is null because this class registers no further
// callback.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(PlayerSettings, kClassIDPlayerSettings, kTypeNoFlags,
                                      &InitializePlayerSettingsClass, &PostInitializePlayerSettingsClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings* GetPlayerSettings()
{
    // The context slot holds a general manager object, so the cast checks its class. Callers have
    // to test for null, as the colour space query and the post-initialise callback do, because
    // either may run before settings are loaded.
    return DynamicObjectCast<PlayerSettings>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}
