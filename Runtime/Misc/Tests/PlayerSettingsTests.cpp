/*
 * Checks PlayerSettings from stored bytes to side effects: its defaults, the type tree and plain
 * stream it writes, reading older or partial data, and the cursor, stack-trace and deep-link state
 * it pushes out. Tables of stored names paired with accessors drive the field checks;
 * FillEveryField moves an object off its defaults and ExpectSameFields compares two objects after
 * a round trip. Objects come from the fixture's Construct, which leaves constructor defaults, or
 * CreateReset, which also runs Reset, and the fixture destroys them. Several tests write
 * process-wide state (cursor, graphics device, manager slots, script invokers, log settings), so
 * each such change has to be undone before the objects it refers to die.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/Cursor.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
// Pairs a stored name with access to one member, so a single loop can fill, compare or read a
// whole family of fields of type T. The two names need not match: "Prepare IOS For Recording"
// reaches prepareIOSForRecording.
template <class T>
struct FieldRef
{
    // Serves as the key in generated type trees and as the label in failure messages; for the
    // string table FillEveryField also uses it as the value.
    const char* storedName;
    // A function rather than a pointer to member, because some entries reach into
    // m_SplashScreenSettings, which a single pointer to member cannot express. It returns a
    // reference so that tests can write through it as well as read.
    T& (*get)(PlayerSettings&);
};

// Builds one table entry from a lambda without captures, which converts to the plain function
// pointer in FieldRef. The "-> auto&" is needed: with plain deduction the lambda would return a
// copy and no longer convert. The member's type must equal the table's T exactly, so enum members
// such as fullscreenMode cannot be listed and are handled by hand in the fill, compare and name
// tests.
#define PS_FIELD(storedName, member) \
    { \
        storedName, [](PlayerSettings & s) -> auto& \
        { \
            return s.member; \
        } \
    }

// The scalar fields by stored name: the name-to-member mapping that type-tree data relies on.
const FieldRef<bool> kBoolFields[] = {
    PS_FIELD("AndroidProfiler", AndroidProfiler),
    PS_FIELD("AndroidFilterTouchesWhenObscured", AndroidFilterTouchesWhenObscured),
    PS_FIELD("AndroidEnableSustainedPerformanceMode", AndroidEnableSustainedPerformanceMode),
    PS_FIELD("useOnDemandResources", useOnDemandResources),
    PS_FIELD("m_ShowTevraSplashScreen", m_SplashScreenSettings.m_ShowTevraSplashScreen),
    PS_FIELD("m_ShowTevraSplashLogo", m_SplashScreenSettings.m_ShowTevraSplashLogo),
    PS_FIELD("m_MTRendering", m_MTRendering),
    PS_FIELD("iosUseCustomAppBackgroundBehavior", iosUseCustomAppBackgroundBehavior),
    PS_FIELD("iosAllowHTTPDownload", iosAllowHTTPDownload),
    PS_FIELD("allowedAutorotateToPortrait", allowedAutorotateToPortrait),
    PS_FIELD("allowedAutorotateToPortraitUpsideDown", allowedAutorotateToPortraitUpsideDown),
    PS_FIELD("allowedAutorotateToLandscapeRight", allowedAutorotateToLandscapeRight),
    PS_FIELD("allowedAutorotateToLandscapeLeft", allowedAutorotateToLandscapeLeft),
    PS_FIELD("useOSAutorotation", useOSAutorotation),
    PS_FIELD("use32BitDisplayBuffer", use32BitDisplayBuffer),
    PS_FIELD("preserveFramebufferAlpha", preserveFramebufferAlpha),
    PS_FIELD("disableDepthAndStencilBuffers", disableDepthAndStencilBuffers),
    PS_FIELD("androidStartInFullscreen", androidStartInFullscreen),
    PS_FIELD("androidRenderOutsideSafeArea", androidRenderOutsideSafeArea),
    PS_FIELD("androidUseSwappy", androidUseSwappy),
    PS_FIELD("defaultIsNativeResolution", defaultIsNativeResolution),
    PS_FIELD("macRetinaSupport", macRetinaSupport),
    PS_FIELD("runInBackground", runInBackground),
    PS_FIELD("captureSingleScreen", captureSingleScreen),
    PS_FIELD("muteOtherAudioSources", muteOtherAudioSources),
    PS_FIELD("Prepare IOS For Recording", prepareIOSForRecording),
    PS_FIELD("Force IOS Speakers When Recording", forceIOSSpeakersWhenRecording),
    PS_FIELD("hideHomeButton", hideHomeButton),
    PS_FIELD("submitAnalytics", submitAnalytics),
    PS_FIELD("usePlayerLog", usePlayerLog),
    PS_FIELD("bakeCollisionMeshes", bakeCollisionMeshes),
    PS_FIELD("forceSingleInstance", forceSingleInstance),
    PS_FIELD("useFlipModelSwapchain", useFlipModelSwapchain),
    PS_FIELD("resizableWindow", resizableWindow),
    PS_FIELD("gpuSkinning", gpuSkinning),
    PS_FIELD("graphicsJobs", graphicsJobs),
    PS_FIELD("xboxPIXTextureCapture", xboxPIXTextureCapture),
    PS_FIELD("xboxEnableAvatar", xboxEnableAvatar),
    PS_FIELD("xboxEnableKinect", xboxEnableKinect),
    PS_FIELD("xboxEnableKinectAutoTracking", xboxEnableKinectAutoTracking),
    PS_FIELD("xboxEnableFitness", xboxEnableFitness),
    PS_FIELD("visibleInBackground", visibleInBackground),
    PS_FIELD("allowFullscreenSwitch", allowFullscreenSwitch),
    PS_FIELD("xboxEnableHeadOrientation", xboxEnableHeadOrientation),
    PS_FIELD("xboxEnableGuest", xboxEnableGuest),
    PS_FIELD("xboxEnablePIXSampling", xboxEnablePIXSampling),
    PS_FIELD("metalFramebufferOnly", metalFramebufferOnly),
    PS_FIELD("xboxOneDisableEsram", xboxOneDisableEsram),
    PS_FIELD("vulkanEnableSetSRGBWrite", vulkanEnableSetSRGBWrite),
    PS_FIELD("wsaTransparentSwapchain", wsaTransparentSwapchain),
    PS_FIELD("m_HolographicPauseOnTrackingLoss", m_HolographicPauseOnTrackingLoss),
    PS_FIELD("xboxOneDisableKinectGpuReservation", xboxOneDisableKinectGpuReservation),
    PS_FIELD("xboxOneEnable7thCore", xboxOneEnable7thCore),
    PS_FIELD("isWsaHolographicRemotingEnabled", isWsaHolographicRemotingEnabled),
    PS_FIELD("protectGraphicsMemory", protectGraphicsMemory),
    PS_FIELD("enableFrameTimingStats", enableFrameTimingStats),
    PS_FIELD("useHDRDisplay", useHDRDisplay),
    PS_FIELD("cloudEnabled", cloudEnabled),
    PS_FIELD("enableNativePlatformBackendsForNewInputSystem", enableNativePlatformBackendsForNewInputSystem),
    PS_FIELD("disableOldInputManagerSupport", disableOldInputManagerSupport),
    PS_FIELD("legacyClampBlendShapeWeights", legacyClampBlendShapeWeights),
};

// The order here decides the values FillEveryField hands out: the first entry gets 1000, the
// seventh, defaultScreenWidth, gets 1006, and the last of the 32 gets 1031. An int field added to
// the class belongs here too, or the round-trip tests will not look at it.
const FieldRef<int32_t> kIntFields[] = {
    PS_FIELD("defaultScreenOrientation", defaultScreenOrientation),
    PS_FIELD("targetDevice", targetDevice),
    PS_FIELD("accelerometerFrequency", accelerometerFrequency),
    PS_FIELD("m_SplashScreenAnimation", m_SplashScreenSettings.m_SplashScreenAnimation),
    PS_FIELD("m_SplashScreenLogoStyle", m_SplashScreenSettings.m_SplashScreenLogoStyle),
    PS_FIELD("m_SplashScreenDrawMode", m_SplashScreenSettings.m_SplashScreenDrawMode),
    PS_FIELD("defaultScreenWidth", defaultScreenWidth),
    PS_FIELD("defaultScreenHeight", defaultScreenHeight),
    PS_FIELD("defaultScreenWidthWeb", defaultScreenWidthWeb),
    PS_FIELD("defaultScreenHeightWeb", defaultScreenHeightWeb),
    PS_FIELD("m_StereoRenderingPath", m_StereoRenderingPath),
    PS_FIELD("m_ActiveColorSpace", m_ActiveColorSpace),
    PS_FIELD("iosShowActivityIndicatorOnLoading", iosShowActivityIndicatorOnLoading),
    PS_FIELD("androidShowActivityIndicatorOnLoading", androidShowActivityIndicatorOnLoading),
    PS_FIELD("displayResolutionDialog", displayResolutionDialog),
    PS_FIELD("androidBlitType", androidBlitType),
    PS_FIELD("deferSystemGesturesMode", deferSystemGesturesMode),
    PS_FIELD("graphicsJobMode", graphicsJobMode),
    PS_FIELD("xboxOneResolution", xboxOneResolution),
    PS_FIELD("xboxOneSResolution", xboxOneSResolution),
    PS_FIELD("xboxOneXResolution", xboxOneXResolution),
    PS_FIELD("xboxOneManagedLoggingLevel", xboxOneManagedLoggingLevel),
    PS_FIELD("xboxOneLoggingLevel", xboxOneLoggingLevel),
    PS_FIELD("switchQueueCommandMemory", switchQueueCommandMemory),
    PS_FIELD("switchQueueControlMemory", switchQueueControlMemory),
    PS_FIELD("switchQueueComputeMemory", switchQueueComputeMemory),
    PS_FIELD("switchNVNShaderPoolsGranularity", switchNVNShaderPoolsGranularity),
    PS_FIELD("switchNVNDefaultPoolsGranularity", switchNVNDefaultPoolsGranularity),
    PS_FIELD("switchNVNOtherPoolsGranularity", switchNVNOtherPoolsGranularity),
    PS_FIELD("targetPixelDensity", targetPixelDensity),
    PS_FIELD("resolutionScalingMode", resolutionScalingMode),
    PS_FIELD("androidSupportedAspectRatio", androidSupportedAspectRatio),
};

// Kept apart from the signed table because the accessor's return type must match exactly.
// FillEveryField continues its numbering here with 1032 and 1033.
const FieldRef<uint32_t> kUIntFields[] = {
    PS_FIELD("xboxSpeechDB", xboxSpeechDB),
    PS_FIELD("xboxOnePresentImmediateThreshold", xboxOnePresentImmediateThreshold),
};

// Filled with 1034.25 to 1039.25. These are exactly representable as float, so the comparisons can
// use plain equality.
const FieldRef<float> kFloatFields[] = {
    PS_FIELD("m_SplashScreenOverlayOpacity", m_SplashScreenSettings.m_SplashScreenOverlayOpacity),
    PS_FIELD("m_SplashScreenBackgroundAnimationZoom", m_SplashScreenSettings.m_SplashScreenBackgroundAnimationZoom),
    PS_FIELD("m_SplashScreenLogoAnimationZoom", m_SplashScreenSettings.m_SplashScreenLogoAnimationZoom),
    PS_FIELD("m_SplashScreenBackgroundLandscapeAspect", m_SplashScreenSettings.m_SplashScreenBackgroundLandscapeAspect),
    PS_FIELD("m_SplashScreenBackgroundPortraitAspect", m_SplashScreenSettings.m_SplashScreenBackgroundPortraitAspect),
    PS_FIELD("androidMaxAspectRatio", androidMaxAspectRatio),
};

// The filled value of each entry is its own stored name, so a mix-up between two strings shows in
// the failure text as the wrong name. The reset test relies on this when it expects companyName to
// still read "companyName".
const FieldRef<core::string> kStringFields[] = {
    PS_FIELD("companyName", companyName),
    PS_FIELD("productName", productName),
    PS_FIELD("macAppStoreCategory", macAppStoreCategory),
    PS_FIELD("bundleVersion", bundleVersion),
    PS_FIELD("cloudProjectId", cloudProjectId),
    PS_FIELD("projectName", projectName),
    PS_FIELD("organizationId", organizationId),
};
#undef PS_FIELD

// One expected direct child of the type-tree root. Position in the table matters as much as
// content, since the plain stream carries no names and is read purely in order.
struct StoredField
{
    // Compared as text with the name in the tree, so spaces and capitals count.
    const char* name;
    // The type name the tree shows, not the C++ type: enum fields appear as "int", and lists of
    // any element type as "vector".
    const char* type;
    // Whether the node carries kMetaAlignAfter, meaning padding to a four-byte boundary follows
    // the field. The three leading Android flags take bytes 16 to 18, and the mark on the third
    // moves the next int to byte 20. After a field that already ends on a boundary the mark adds
    // no bytes but is still part of the expected tree.
    bool alignAfter;
};

// The stored form, field by field: the file format.
const StoredField kStoredForm[] = {
    {"productGUID", "GUID", false},
    {"AndroidProfiler", "bool", false},
    {"AndroidFilterTouchesWhenObscured", "bool", false},
    {"AndroidEnableSustainedPerformanceMode", "bool", true},
    {"defaultScreenOrientation", "int", false},
    {"targetDevice", "int", false},
    {"useOnDemandResources", "bool", true},
    {"accelerometerFrequency", "int", true},
    {"companyName", "string", false},
    {"productName", "string", false},
    {"defaultCursor", "PPtr<Texture2D>", false},
    {"cursorHotspot", "Vector2f", false},
    {"m_SplashScreenBackgroundColor", "ColorRGBA", false},
    {"m_ShowTevraSplashScreen", "bool", false},
    {"m_ShowTevraSplashLogo", "bool", true},
    {"m_SplashScreenOverlayOpacity", "float", false},
    {"m_SplashScreenAnimation", "int", false},
    {"m_SplashScreenLogoStyle", "int", false},
    {"m_SplashScreenDrawMode", "int", true},
    {"m_SplashScreenBackgroundAnimationZoom", "float", false},
    {"m_SplashScreenLogoAnimationZoom", "float", false},
    {"m_SplashScreenBackgroundLandscapeAspect", "float", false},
    {"m_SplashScreenBackgroundPortraitAspect", "float", false},
    {"m_SplashScreenBackgroundLandscapeUvs", "Rectf", false},
    {"m_SplashScreenBackgroundPortraitUvs", "Rectf", false},
    {"m_SplashScreenLogos", "vector", true},
    {"m_SplashScreenBackgroundLandscape", "PPtr<Texture2D>", false},
    {"m_SplashScreenBackgroundPortrait", "PPtr<Texture2D>", false},
    {"m_VirtualRealitySplashScreen", "PPtr<Texture2D>", false},
    {"m_HolographicTrackingLossScreen", "PPtr<Texture2D>", false},
    {"defaultScreenWidth", "int", false},
    {"defaultScreenHeight", "int", false},
    {"defaultScreenWidthWeb", "int", false},
    {"defaultScreenHeightWeb", "int", false},
    {"m_StereoRenderingPath", "int", false},
    {"m_ActiveColorSpace", "int", false},
    {"m_MTRendering", "bool", true},
    {"m_StackTraceTypes", "vector", true},
    {"iosShowActivityIndicatorOnLoading", "int", false},
    {"androidShowActivityIndicatorOnLoading", "int", false},
    {"displayResolutionDialog", "int", false},
    {"iosUseCustomAppBackgroundBehavior", "bool", false},
    {"iosAllowHTTPDownload", "bool", false},
    {"allowedAutorotateToPortrait", "bool", false},
    {"allowedAutorotateToPortraitUpsideDown", "bool", false},
    {"allowedAutorotateToLandscapeRight", "bool", false},
    {"allowedAutorotateToLandscapeLeft", "bool", false},
    {"useOSAutorotation", "bool", false},
    {"use32BitDisplayBuffer", "bool", false},
    {"preserveFramebufferAlpha", "bool", false},
    {"disableDepthAndStencilBuffers", "bool", false},
    {"androidStartInFullscreen", "bool", false},
    {"androidRenderOutsideSafeArea", "bool", false},
    {"androidUseSwappy", "bool", true},
    {"androidBlitType", "int", true},
    {"defaultIsNativeResolution", "bool", false},
    {"macRetinaSupport", "bool", false},
    {"runInBackground", "bool", false},
    {"captureSingleScreen", "bool", false},
    {"muteOtherAudioSources", "bool", false},
    {"Prepare IOS For Recording", "bool", false},
    {"Force IOS Speakers When Recording", "bool", true},
    {"deferSystemGesturesMode", "int", false},
    {"hideHomeButton", "bool", false},
    {"submitAnalytics", "bool", false},
    {"usePlayerLog", "bool", false},
    {"bakeCollisionMeshes", "bool", false},
    {"forceSingleInstance", "bool", false},
    {"useFlipModelSwapchain", "bool", false},
    {"resizableWindow", "bool", true},
    {"macAppStoreCategory", "string", false},
    {"gpuSkinning", "bool", false},
    {"graphicsJobs", "bool", false},
    {"xboxPIXTextureCapture", "bool", false},
    {"xboxEnableAvatar", "bool", false},
    {"xboxEnableKinect", "bool", false},
    {"xboxEnableKinectAutoTracking", "bool", false},
    {"xboxEnableFitness", "bool", false},
    {"visibleInBackground", "bool", false},
    {"allowFullscreenSwitch", "bool", true},
    {"graphicsJobMode", "int", false},
    {"fullscreenMode", "int", true},
    {"xboxSpeechDB", "unsigned int", false},
    {"xboxEnableHeadOrientation", "bool", true},
    {"xboxEnableGuest", "bool", true},
    {"xboxEnablePIXSampling", "bool", true},
    {"metalFramebufferOnly", "bool", true},
    {"xboxOneResolution", "int", false},
    {"xboxOneSResolution", "int", false},
    {"xboxOneXResolution", "int", false},
    {"xboxOneManagedLoggingLevel", "int", false},
    {"xboxOneLoggingLevel", "int", false},
    {"xboxOneDisableEsram", "bool", true},
    {"xboxOnePresentImmediateThreshold", "unsigned int", false},
    {"switchQueueCommandMemory", "int", false},
    {"switchQueueControlMemory", "int", false},
    {"switchQueueComputeMemory", "int", false},
    {"switchNVNShaderPoolsGranularity", "int", false},
    {"switchNVNDefaultPoolsGranularity", "int", false},
    {"switchNVNOtherPoolsGranularity", "int", true},
    {"vulkanEnableSetSRGBWrite", "bool", true},
    {"m_SupportedAspectRatios", "AspectRatios", false},
    {"bundleVersion", "string", false},
    {"preloadedAssets", "vector", true},
    {"metroInputSource", "int", false},
    {"wsaTransparentSwapchain", "bool", true},
    {"m_HolographicPauseOnTrackingLoss", "bool", false},
    {"xboxOneDisableKinectGpuReservation", "bool", false},
    {"xboxOneEnable7thCore", "bool", true},
    {"vrSettings", "VRSettings", true},
    {"isWsaHolographicRemotingEnabled", "bool", true},
    {"protectGraphicsMemory", "bool", false},
    {"enableFrameTimingStats", "bool", true},
    {"useHDRDisplay", "bool", true},
    {"m_ColorGamuts", "vector", true},
    {"targetPixelDensity", "int", false},
    {"resolutionScalingMode", "int", false},
    {"androidSupportedAspectRatio", "int", false},
    {"androidMaxAspectRatio", "float", true},
    {"cloudProjectId", "string", false},
    {"framebufferDepthMemorylessMode", "int", false},
    {"projectName", "string", false},
    {"organizationId", "string", false},
    {"cloudEnabled", "bool", false},
    {"enableNativePlatformBackendsForNewInputSystem", "bool", false},
    {"disableOldInputManagerSupport", "bool", false},
    {"legacyClampBlendShapeWeights", "bool", false},
};
// Ties the length of the table to a count written by hand, so a row dropped or doubled by accident
// stops the build. The splash screen's fields sit directly among the root's children rather than
// under a node of their own, which is why both numbers are added. Adding a stored field means a
// new row and a new sum.
static_assert(sizeof(kStoredForm) / sizeof(kStoredForm[0]) == 110 + 17,
              "110 fields of the class and 17 of the splash screen");

// Changes every field away from its default, each scalar to a value of its own.
void FillEveryField(PlayerSettings& s)
{
    // One counter runs through the int, unsigned and float tables, so no two numeric scalars share
    // a value and two swapped fields cannot compare equal by chance.
    int32_t next = 1000;
    // Inverts the current value instead of writing true, because the defaults are mixed:
    // m_MTRendering starts true and AndroidProfiler false. The object therefore has to hold its
    // defaults on entry; a second call on the same object would flip the flags back.
    for (const FieldRef<bool>& field : kBoolFields)
        field.get(s) = !field.get(s);
    // Many of these values lie outside what CheckConsistency accepts: m_ActiveColorSpace becomes
    // 1011 and targetPixelDensity 1029, which it would cut to 1 and 1000. A test that compares
    // filled objects must not run CheckConsistency between the fill and the comparison.
    for (const FieldRef<int32_t>& field : kIntFields)
        field.get(s) = next++;
    // Carries on where the ints stopped, so the first unsigned field gets 1032.
    for (const FieldRef<uint32_t>& field : kUIntFields)
        field.get(s) = static_cast<uint32_t>(next++);
    // The added quarter makes a detour through an integer visible, since 1034.25 would come back
    // as 1034.
    for (const FieldRef<float>& field : kFloatFields)
        field.get(s) = static_cast<float>(next++) + 0.25f;
    // Uses the stored name as the text, which makes each string different without a second list to
    // maintain.
    for (const FieldRef<core::string>& field : kStringFields)
        field.get(s).assign(field.storedName);
    // From here on come the members the tables cannot hold. Four different words let a swapped or
    // skipped part of the GUID show up; the reset test expects this same GUID afterwards.
    s.productGUID = GUID(1, 2, 3, 4);
    // The references made in this function use IDs that differ from one another, so the remapping
    // test can tell from the recorded numbers alone which field was visited when.
    s.defaultCursor = PPtr<Texture2D>::FromInstanceID(-40);
    s.cursorHotspot = Vector2f(3.5f, 7.25f);
    s.m_HolographicTrackingLossScreen = PPtr<Texture2D>::FromInstanceID(-42);
    // The list already holds its six default modes, so it is emptied first; appending straight
    // away would leave twelve entries.
    s.m_StackTraceTypes.clear();
    for (int32_t mode : {2, 0, 1, 2, 0, 1})
        s.m_StackTraceTypes.push_back(mode);
    // The enum members are cast from plain numbers that differ from their defaults of 1 for the
    // window mode and 0 for the input source.
    s.fullscreenMode = static_cast<FullscreenMode>(3);
    s.metroInputSource = static_cast<MetroInputSource>(2);
    s.framebufferDepthMemorylessMode = kFramebufferDepthMemorylessAutomatic;
    // All ratio flags start true, so clearing two of them is enough to move the set off its
    // defaults while the rest still show that true is carried over.
    s.m_SupportedAspectRatios.m_Ratios[kAspectOthers] = false;
    s.m_SupportedAspectRatios.m_Ratios[kAspect16by10] = false;
    // Two entries rather than one, so that the order of the list is checked as well as its
    // content. The list is empty by default and needs no clearing.
    s.preloadedAssets.push_back(PPtr<Object>::FromInstanceID(-44));
    s.preloadedAssets.push_back(PPtr<Object>::FromInstanceID(-46));
    // The default list holds the single entry 0. Clearing it first leaves exactly 3 and 1, in
    // descending order, so a reader that sorted them would be noticed.
    s.m_ColorGamuts.clear();
    s.m_ColorGamuts.push_back(3);
    s.m_ColorGamuts.push_back(1);
    // The numbers below run from 2 to 10 without repeating across the devices, so a value that
    // lands in another device's field is seen. The flags that start true, such as
    // depthBufferSharingEnabled and dashSupport, are set to false, and the others to true.
    VRSettings& vr = s.vrSettings;
    vr.cardboard.depthFormat = 2;
    vr.cardboard.enableTransitionView = true;
    vr.daydream.depthFormat = 3;
    vr.daydream.useSustainedPerformanceMode = true;
    vr.daydream.enableVideoLayer = true;
    vr.daydream.useProtectedVideoMemory = true;
    vr.daydream.minimumSupportedHeadTracking = 4;
    vr.daydream.maximumSupportedHeadTracking = 5;
    vr.hololens.depthFormat = 6;
    vr.hololens.depthBufferSharingEnabled = false;
    vr.lumin.depthFormat = 7;
    vr.lumin.frameTiming = 8;
    vr.lumin.enableGLCache = true;
    vr.lumin.glCacheMaxBlobSize = 9;
    vr.lumin.glCacheMaxFileSize = 10;
    vr.oculus.sharedDepthBuffer = false;
    vr.oculus.dashSupport = false;
    vr.oculus.lowOverheadMode = true;
    vr.oculus.protectedContext = true;
    vr.oculus.v2Signing = true;
    vr.enable360StereoCapture = true;
    // Its bools, ints and floats were already filled through the tables; what remains are the
    // colour, rectangles, logo list and references.
    SplashScreenSettings& splash = s.m_SplashScreenSettings;
    splash.m_SplashScreenBackgroundColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 0.75f);
    // Eight different edge values across the two rectangles, so neither a swap of the rectangles
    // nor of components inside one goes unnoticed. Fractions such as 0.1 are not exact in binary,
    // but a round trip copies the same bits and equality still holds.
    splash.m_SplashScreenBackgroundLandscapeUvs = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
    splash.m_SplashScreenBackgroundPortraitUvs = Rectf(0.5f, 0.6f, 0.7f, 0.8f);
    // A logo is a reference plus a duration, and both halves are given values to check the element
    // layout.
    splash.m_SplashScreenLogos.push_back(SplashScreenLogo{PPtr<Sprite>::FromInstanceID(-50), 2.5f});
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>::FromInstanceID(-52);
    splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>::FromInstanceID(-54);
    splash.m_VirtualRealitySplashScreen = PPtr<Texture2D>::FromInstanceID(-56);
}

// Compares the nested headset settings member by member. The members are not in the FieldRef
// tables, so a field added to VRSettings has to be added both here and in FillEveryField. The
// checks are non-fatal: one difference does not hide the others.
void ExpectSameVR(const VRSettings& a, const VRSettings& b)
{
    EXPECT_EQ(a.cardboard.depthFormat, b.cardboard.depthFormat);
    EXPECT_EQ(a.cardboard.enableTransitionView, b.cardboard.enableTransitionView);
    EXPECT_EQ(a.daydream.depthFormat, b.daydream.depthFormat);
    EXPECT_EQ(a.daydream.useSustainedPerformanceMode, b.daydream.useSustainedPerformanceMode);
    EXPECT_EQ(a.daydream.enableVideoLayer, b.daydream.enableVideoLayer);
    EXPECT_EQ(a.daydream.useProtectedVideoMemory, b.daydream.useProtectedVideoMemory);
    EXPECT_EQ(a.daydream.minimumSupportedHeadTracking, b.daydream.minimumSupportedHeadTracking);
    EXPECT_EQ(a.daydream.maximumSupportedHeadTracking, b.daydream.maximumSupportedHeadTracking);
    EXPECT_EQ(a.hololens.depthFormat, b.hololens.depthFormat);
    EXPECT_EQ(a.hololens.depthBufferSharingEnabled, b.hololens.depthBufferSharingEnabled);
    EXPECT_EQ(a.lumin.depthFormat, b.lumin.depthFormat);
    EXPECT_EQ(a.lumin.frameTiming, b.lumin.frameTiming);
    EXPECT_EQ(a.lumin.enableGLCache, b.lumin.enableGLCache);
    EXPECT_EQ(a.lumin.glCacheMaxBlobSize, b.lumin.glCacheMaxBlobSize);
    EXPECT_EQ(a.lumin.glCacheMaxFileSize, b.lumin.glCacheMaxFileSize);
    EXPECT_EQ(a.oculus.sharedDepthBuffer, b.oculus.sharedDepthBuffer);
    EXPECT_EQ(a.oculus.dashSupport, b.oculus.dashSupport);
    EXPECT_EQ(a.oculus.lowOverheadMode, b.oculus.lowOverheadMode);
    EXPECT_EQ(a.oculus.protectedContext, b.oculus.protectedContext);
    EXPECT_EQ(a.oculus.v2Signing, b.oculus.v2Signing);
    EXPECT_EQ(a.enable360StereoCapture, b.enable360StereoCapture);
}

// Compares two settings objects through the same tables FillEveryField uses, then the members
// outside them. The parameters are not const only because the accessors take a mutable
// PlayerSettings; nothing is written. A difference is reported under the field's stored name.
void ExpectSameFields(PlayerSettings& a, PlayerSettings& b)
{
    for (const FieldRef<bool>& field : kBoolFields)
        EXPECT_EQ(field.get(a), field.get(b)) << field.storedName;
    for (const FieldRef<int32_t>& field : kIntFields)
        EXPECT_EQ(field.get(a), field.get(b)) << field.storedName;
    for (const FieldRef<uint32_t>& field : kUIntFields)
        EXPECT_EQ(field.get(a), field.get(b)) << field.storedName;
    for (const FieldRef<float>& field : kFloatFields)
        EXPECT_EQ(field.get(a), field.get(b)) << field.storedName;
    // Converted to std::string first, so the comparison covers the full stored length and a
    // failure prints readable text.
    for (const FieldRef<core::string>& field : kStringFields)
        EXPECT_EQ(Str(field.get(a)), Str(field.get(b))) << field.storedName;
    EXPECT_TRUE(a.productGUID == b.productGUID);
    EXPECT_EQ(a.defaultCursor.GetInstanceID(), b.defaultCursor.GetInstanceID());
    EXPECT_EQ(a.cursorHotspot, b.cursorHotspot);
    EXPECT_EQ(a.m_HolographicTrackingLossScreen.GetInstanceID(), b.m_HolographicTrackingLossScreen.GetInstanceID());
    // Copying both lists into std::vector compares length and content in one check and prints both
    // lists on failure.
    EXPECT_EQ(std::vector<int32_t>(a.m_StackTraceTypes.begin(), a.m_StackTraceTypes.end()),
              std::vector<int32_t>(b.m_StackTraceTypes.begin(), b.m_StackTraceTypes.end()));
    EXPECT_EQ(a.fullscreenMode, b.fullscreenMode);
    EXPECT_EQ(a.metroInputSource, b.metroInputSource);
    EXPECT_EQ(a.framebufferDepthMemorylessMode, b.framebufferDepthMemorylessMode);
    for (int ratio = 0; ratio < kAspectRatioCount; ++ratio)
        EXPECT_EQ(a.m_SupportedAspectRatios.m_Ratios[ratio], b.m_SupportedAspectRatios.m_Ratios[ratio]) << ratio;
    // A fatal check, because the loop below indexes both lists by the size of the first. It
    // returns from this function only, so the calling test carries on, and the members further
    // down go unchecked in that case.
    ASSERT_EQ(a.preloadedAssets.size(), b.preloadedAssets.size());
    for (size_t i = 0; i < a.preloadedAssets.size(); ++i)
        EXPECT_EQ(a.preloadedAssets[i].GetInstanceID(), b.preloadedAssets[i].GetInstanceID());
    EXPECT_EQ(std::vector<int32_t>(a.m_ColorGamuts.begin(), a.m_ColorGamuts.end()),
              std::vector<int32_t>(b.m_ColorGamuts.begin(), b.m_ColorGamuts.end()));
    // Both sides are compared even where they only hold defaults, so the function also suits
    // objects that were never filled.
    ExpectSameVR(a.vrSettings, b.vrSettings);
    const SplashScreenSettings& sa = a.m_SplashScreenSettings;
    const SplashScreenSettings& sb = b.m_SplashScreenSettings;
    EXPECT_EQ(sa.m_SplashScreenBackgroundColor, sb.m_SplashScreenBackgroundColor);
    EXPECT_EQ(sa.m_SplashScreenBackgroundLandscapeUvs, sb.m_SplashScreenBackgroundLandscapeUvs);
    EXPECT_EQ(sa.m_SplashScreenBackgroundPortraitUvs, sb.m_SplashScreenBackgroundPortraitUvs);
    // Same guard as for the preloaded assets: the loop reads both lists with one index.
    ASSERT_EQ(sa.m_SplashScreenLogos.size(), sb.m_SplashScreenLogos.size());
    for (size_t i = 0; i < sa.m_SplashScreenLogos.size(); ++i)
    {
        EXPECT_EQ(sa.m_SplashScreenLogos[i].logo.GetInstanceID(), sb.m_SplashScreenLogos[i].logo.GetInstanceID());
        EXPECT_EQ(sa.m_SplashScreenLogos[i].duration, sb.m_SplashScreenLogos[i].duration);
    }
    // The two backgrounds are read through getters that yield the instance ID, as the remapping
    // test shows by comparing them directly with numbers.
    EXPECT_EQ(sa.GetBackgroundLandscape(), sb.GetBackgroundLandscape());
    EXPECT_EQ(sa.GetBackgroundPortrait(), sb.GetBackgroundPortrait());
    EXPECT_EQ(sa.m_VirtualRealitySplashScreen.GetInstanceID(), sb.m_VirtualRealitySplashScreen.GetInstanceID());
}

// The log's stack-trace settings, restored after tests that apply stored modes.
struct StackTraceSnapshot
{
    // Takes its record as soon as it is built. As a member of the fixture that happens before
    // SetUp and the test body, so it holds what was in force before the test touched the log
    // settings.
    StackTraceSnapshot()
    {
        // Both values are needed: the requested one tells whether somebody fixed the mode
        // explicitly, the effective one what the log uses in the end.
        for (int type = 0; type < kLogTypeCount; ++type)
        {
            requested[type] = GetRequestedStackTraceLogType(static_cast<LogType>(type));
            effective[type] = GetStackTraceLogType(static_cast<LogType>(type));
        }
    }
    // Runs when the fixture is destroyed, after TearDown. The order matters: the reset first drops
    // requests the test made, such as the one for Log, and then the recorded state is put back
    // type by type.
    ~StackTraceSnapshot()
    {
        ResetStackTraceLogTypes();
        for (int type = 0; type < kLogTypeCount; ++type)
        {
            // Only types that had an explicit request get one again. Requesting the effective mode
            // for the rest would pin them, and a later AwakeFromLoad could not apply its stored
            // mode to them.
            if (requested[type] != kStackTraceLogTypeNotSet)
                SetStackTraceLogType(static_cast<LogType>(type), requested[type]);
            // Restores the mode as a default, the weaker kind of setting, for all types, including
            // those without a request.
            SetDefaultStackTraceLogType(static_cast<LogType>(type), effective[type]);
        }
    }
    // Holds kStackTraceLogTypeNotSet for a type nobody fixed, which the destructor uses as the
    // sign to skip it.
    StackTraceLogType requested[kLogTypeCount];
    StackTraceLogType effective[kLogTypeCount];
};

// Aspect-ratio flags stored in another order than the class writes: the reader goes by name.
struct StoredRatios
{
    // The three false flags differ from the class's defaults, which are all true, so they can only
    // have come from the stored data.
    bool others = false, ratio16by9 = true, ratio16by10 = false, ratio5by4 = true, ratio4by3 = false;
    // The type name the generated node gets; it is the one kStoredForm lists for
    // m_SupportedAspectRatios.
    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Begins with "Others", which the class writes last. The names, not the member names of
        // this struct, are what connects the data to the class.
        transfer.Transfer(others, "Others");
        transfer.Transfer(ratio16by9, "16:9");
        transfer.Transfer(ratio16by10, "16:10");
        transfer.Transfer(ratio5by4, "5:4");
        transfer.Transfer(ratio4by3, "4:3");
        // Pads the five flag bytes to eight, in the same place the class does it: after the last
        // flag.
        transfer.Align();
    }
};

// Stored data holding a field under its current and its former name.
struct BothNames
{
    // Stored ahead of the current name on purpose: a reader that took the first match in the
    // stream would end up with "old".
    core::string oldVersion{"old"};
    core::string newVersion{"new"};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(oldVersion, "iPhoneBundleVersion");
        transfer.Transfer(newVersion, "bundleVersion");
    }
};

// Stored data holding two fields only.
struct Sparse
{
    // Differs from the default width of 1024, so the test can tell a read value from an untouched
    // one.
    int32_t width = 640;
    core::string product{"Mechs"};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "defaultScreenWidth");
        transfer.Transfer(product, "productName");
    }
};

// Gives each test an untouched cursor state and no graphics device, and cleans both up again. The
// manager slots are not reset here: a test that puts its settings into the context has to take
// them out itself, or the slot would keep pointing to an object TearDown destroys.
class PlayerSettingsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The cursor state is shared by the whole process, so a change left by an earlier test
        // would make "nothing was applied" checks fail.
        GetCursorState() = CursorState();
        // Without a device AwakeFromLoad leaves the cursor alone; tests that want it applied on
        // load install the fake device first.
        SetGfxDevice(nullptr);
    }
    void TearDown() override
    {
        GetCursorState() = CursorState();
        // The slot may still point into m_FakeDeviceStorage, which goes away with the fixture. It
        // is emptied before the base class destroys the objects, so nothing running then finds the
        // fake device.
        SetGfxDevice(nullptr);
        SettingsTest::TearDown();
    }

    // A graphics device for the cursor rules; never used as one.
    GfxDevice* FakeDevice() { return reinterpret_cast<GfxDevice*>(&m_FakeDeviceStorage); }

    // An object the default cursor can name.
    Object* MakeTexture() { return CreateReset<PlayerSettings>(); }

    // Declared as a member so that its constructor and destructor enclose SetUp, the test body and
    // TearDown.
    StackTraceSnapshot m_StackTraces;
    // Supplies nothing but a non-null, suitably aligned address. No GfxDevice is ever constructed
    // in it, so code that calls into the device must not run while it is installed.
    alignas(16) char m_FakeDeviceStorage[16] = {};
};
} // namespace

TEST_F(PlayerSettingsTest, RegistrationAndSlot)
{
    // The numeric ID and the class name identify the class to the rest of the engine, so they are
    // spelled out here as literals rather than taken from the class.
    const TypeRecord* type = TypeOf<PlayerSettings>();
    EXPECT_EQ(129, type->persistentTypeID);
    EXPECT_STREQ("PlayerSettings", type->className);
    EXPECT_TRUE(type->IsDerivedFrom(TypeOf<GlobalGameManager>()));
    EXPECT_FALSE(type->isAbstract);

    // Holds only if earlier tests emptied the slot behind them.
    EXPECT_EQ(nullptr, GetPlayerSettings());
    PlayerSettings* settings = CreateReset<PlayerSettings>();
    EXPECT_STREQ("PlayerSettings", settings->GetName());
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, settings));
    EXPECT_EQ(settings, GetPlayerSettings());
    // Emptying the slot is both a check and a duty: the object is destroyed in TearDown and the
    // context must not keep its address.
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, nullptr));
    EXPECT_EQ(nullptr, GetPlayerSettings());
}

TEST_F(PlayerSettingsTest, TheActiveColorSpaceIsTheProjectsOnceTheSettingsExist)
{
    ASSERT_EQ(nullptr, GetPlayerSettings());
    // With no settings in the slot there is no project value to return, and -1 stands apart from 0
    // for gamma and 1 for linear.
    EXPECT_EQ(-1, GetActiveColorSpace()) << "before the settings load";
    PlayerSettings* settings = CreateReset<PlayerSettings>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, settings));
    EXPECT_EQ(0, GetActiveColorSpace()) << "gamma by default";
    // Written straight into the member, with no call to announce it. The next query must see 1,
    // which rules out a cached copy of the colour space.
    settings->m_ActiveColorSpace = 1;
    EXPECT_EQ(1, GetActiveColorSpace()) << "linear, read when asked";
    // Once the slot is empty the answer falls back to -1, although the settings object still
    // exists and still holds 1.
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, nullptr));
    EXPECT_EQ(-1, GetActiveColorSpace()) << "after the settings went";
}

TEST_F(PlayerSettingsTest, ConstructionGivesTheDefaults)
{
    // Constructed only, as loading does: every stored field already has its default.
    PlayerSettings& s = *Construct<PlayerSettings>();
    // What is checked from here on is also what a reader leaves behind for a field absent from the
    // stored data, so changing a default changes how partial files load.
    EXPECT_FALSE(s.productGUID.IsValid());
    EXPECT_FALSE(s.AndroidProfiler);
    EXPECT_EQ(4, s.defaultScreenOrientation);
    EXPECT_EQ(2, s.targetDevice);
    EXPECT_EQ(60, s.accelerometerFrequency);
    EXPECT_EQ("", Str(s.companyName));
    EXPECT_EQ("", Str(s.productName));
    EXPECT_EQ(0, s.defaultCursor.GetInstanceID());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), s.cursorHotspot);
    EXPECT_EQ(0, s.m_HolographicTrackingLossScreen.GetInstanceID());
    EXPECT_EQ(1024, s.defaultScreenWidth);
    EXPECT_EQ(768, s.defaultScreenHeight);
    EXPECT_EQ(960, s.defaultScreenWidthWeb);
    EXPECT_EQ(600, s.defaultScreenHeightWeb);
    EXPECT_EQ(0, s.m_StereoRenderingPath);
    EXPECT_EQ(0, s.m_ActiveColorSpace);
    EXPECT_TRUE(s.m_MTRendering);
    // One mode for each log type, each 1, which AwakeFromLoad turns into ScriptOnly.
    // CheckConsistency and Reset fill short lists with the same value.
    EXPECT_EQ(std::vector<int32_t>(6, 1), std::vector<int32_t>(s.m_StackTraceTypes.begin(), s.m_StackTraceTypes.end()));
    EXPECT_EQ(-1, s.iosShowActivityIndicatorOnLoading);
    EXPECT_EQ(-1, s.androidShowActivityIndicatorOnLoading);
    EXPECT_TRUE(s.iosAllowHTTPDownload);
    EXPECT_TRUE(s.allowedAutorotateToPortrait && s.allowedAutorotateToPortraitUpsideDown &&
                s.allowedAutorotateToLandscapeRight && s.allowedAutorotateToLandscapeLeft);
    EXPECT_TRUE(s.useOSAutorotation);
    EXPECT_TRUE(s.use32BitDisplayBuffer);
    EXPECT_FALSE(s.preserveFramebufferAlpha);
    EXPECT_FALSE(s.disableDepthAndStencilBuffers);
    EXPECT_TRUE(s.androidStartInFullscreen);
    EXPECT_TRUE(s.androidRenderOutsideSafeArea);
    EXPECT_FALSE(s.androidUseSwappy);
    EXPECT_TRUE(s.defaultIsNativeResolution);
    EXPECT_TRUE(s.macRetinaSupport);
    EXPECT_FALSE(s.muteOtherAudioSources || s.prepareIOSForRecording || s.forceIOSSpeakersWhenRecording);
    EXPECT_TRUE(s.submitAnalytics);
    EXPECT_TRUE(s.usePlayerLog);
    EXPECT_TRUE(s.useFlipModelSwapchain);
    EXPECT_EQ("public.app-category.games", Str(s.macAppStoreCategory));
    EXPECT_TRUE(s.visibleInBackground);
    EXPECT_TRUE(s.allowFullscreenSwitch);
    // Cast to a number because the stored form is an int; the number is what files contain.
    EXPECT_EQ(1, static_cast<int32_t>(s.fullscreenMode));
    EXPECT_EQ(3, s.xboxOneXResolution);
    EXPECT_EQ(1, s.xboxOneLoggingLevel);
    EXPECT_EQ(1048576, s.switchQueueCommandMemory);
    EXPECT_EQ(16384, s.switchQueueControlMemory);
    EXPECT_EQ(262144, s.switchQueueComputeMemory);
    EXPECT_EQ(33554432, s.switchNVNShaderPoolsGranularity);
    EXPECT_EQ(16777216, s.switchNVNDefaultPoolsGranularity);
    EXPECT_EQ(16777216, s.switchNVNOtherPoolsGranularity);
    for (int ratio = 0; ratio < kAspectRatioCount; ++ratio)
        EXPECT_TRUE(s.m_SupportedAspectRatios.m_Ratios[ratio]) << ratio;
    EXPECT_EQ("1.0", Str(s.bundleVersion));
    EXPECT_TRUE(s.preloadedAssets.empty());
    EXPECT_EQ(0, static_cast<int32_t>(s.metroInputSource));
    EXPECT_TRUE(s.m_HolographicPauseOnTrackingLoss);
    EXPECT_TRUE(s.xboxOneDisableKinectGpuReservation);
    EXPECT_TRUE(s.xboxOneEnable7thCore);
    EXPECT_EQ(1, s.vrSettings.hololens.depthFormat);
    EXPECT_TRUE(s.vrSettings.hololens.depthBufferSharingEnabled);
    EXPECT_EQ(1, s.vrSettings.daydream.maximumSupportedHeadTracking);
    EXPECT_EQ(2, s.vrSettings.lumin.frameTiming);
    EXPECT_EQ(524288u, s.vrSettings.lumin.glCacheMaxBlobSize);
    EXPECT_EQ(8388608u, s.vrSettings.lumin.glCacheMaxFileSize);
    EXPECT_TRUE(s.vrSettings.oculus.sharedDepthBuffer && s.vrSettings.oculus.dashSupport);
    EXPECT_FALSE(s.vrSettings.oculus.lowOverheadMode || s.vrSettings.oculus.protectedContext ||
                 s.vrSettings.oculus.v2Signing);
    EXPECT_FALSE(s.vrSettings.enable360StereoCapture);
    // Not empty by default: the list starts with the one entry 0.
    EXPECT_EQ(std::vector<int32_t>(1, 0), std::vector<int32_t>(s.m_ColorGamuts.begin(), s.m_ColorGamuts.end()));
    EXPECT_EQ(0, s.targetPixelDensity);
    EXPECT_EQ(1, s.androidSupportedAspectRatio);
    // The f suffix matters: 2.1 has no exact binary form, and the double 2.1 would not equal the
    // stored float.
    EXPECT_EQ(2.1f, s.androidMaxAspectRatio);
    EXPECT_EQ(kFramebufferDepthMemorylessNever, s.framebufferDepthMemorylessMode);
    EXPECT_FALSE(s.cloudEnabled);
    EXPECT_TRUE(s.m_SplashScreenSettings.GetShowSplashScreen());
    // The splash settings keep a pointer back to the settings that contain them, and construction
    // alone has to set it, since loading does not call Reset.
    EXPECT_EQ(&s, s.m_SplashScreenSettings.GetOwner());
    EXPECT_EQ("", Str(s.GetDeepLinkURL()));
}

TEST_F(PlayerSettingsTest, TypeTreeListsTheStoredFormInOrder)
{
    // The tree is produced by the same transfer code that reads and writes, so this compares the
    // actual layout with the table above.
    TypeTree tree;
    GenerateTree(*CreateReset<PlayerSettings>(), tree);
    ASSERT_FALSE(tree.IsEmpty());
    EXPECT_EQ("Base", Str(core::string(tree.GetFieldName(0))));
    EXPECT_EQ("PlayerSettings", Str(core::string(tree.GetTypeName(0))));
    // Written as a literal instead of kStoredVersion, so raising the version is a deliberate
    // change in two places.
    EXPECT_EQ(18, tree.GetNode(0).m_Version);

    size_t index = 0;
    // Walks only the direct children of the root, and the table index advances together with the
    // sibling. Nested members have a test of their own.
    for (int child = tree.GetFirstChild(0); child != TypeTree::kNone; child = tree.GetNextSibling(child), ++index)
    {
        const TypeTreeNode& node = tree.GetNode(child);
        // Stops before the table is read past its end. With 127 rows the last valid index is 126,
        // and a 128th child fails here under its own name.
        ASSERT_LT(index, sizeof(kStoredForm) / sizeof(kStoredForm[0]))
            << "extra field " << Str(core::string(tree.GetFieldName(child)));
        const StoredField& expected = kStoredForm[index];
        EXPECT_EQ(expected.name, Str(core::string(tree.GetFieldName(child)))) << index;
        EXPECT_EQ(expected.type, Str(core::string(tree.GetTypeName(child)))) << expected.name;
        // The flag is masked out and turned into a bool, so other meta flags on the node do not
        // affect the result.
        EXPECT_EQ(expected.alignAfter, (node.m_MetaFlag & kMetaAlignAfter) != 0) << expected.name;
    }
    // The loop simply ends early if the tree has fewer children than the table, so fields lost
    // from the end are caught only by this count.
    EXPECT_EQ(sizeof(kStoredForm) / sizeof(kStoredForm[0]), index);
}

TEST_F(PlayerSettingsTest, TypeTreeOfTheNestedForms)
{
    TypeTree tree;
    GenerateTree(*CreateReset<PlayerSettings>(), tree);

    // The GUID is stored as four separate words, which the plain stream writes one after the
    // other.
    const int guid = tree.FindChild(0, "productGUID");
    EXPECT_EQ((std::vector<std::string>{"data[0]", "data[1]", "data[2]", "data[3]"}), ChildNames(tree, guid));
    // Four words of four bytes each.
    EXPECT_EQ(16, tree.GetNode(guid).m_ByteSize);
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), ChildNames(tree, tree.FindChild(0, "cursorHotspot")));
    // The reference is a file index plus an object ID inside that file; together they fill the
    // twelve zero bytes the plain-stream test expects for an unset cursor.
    EXPECT_EQ((std::vector<std::string>{"m_FileID", "m_PathID"}), ChildNames(tree, tree.FindChild(0, "defaultCursor")));

    const int ratios = tree.FindChild(0, "m_SupportedAspectRatios");
    EXPECT_EQ((std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}), ChildNames(tree, ratios));
    // The padding belongs to the last flag, not to the surrounding node, which is why kStoredForm
    // lists m_SupportedAspectRatios without alignment.
    EXPECT_TRUE(tree.GetNode(tree.FindChild(ratios, "Others")).m_MetaFlag & kMetaAlignAfter);

    const int vr = tree.FindChild(0, "vrSettings");
    // The order is part of the format. "none" has to be present although it has no members.
    EXPECT_EQ((std::vector<std::string>{"none", "cardboard", "daydream", "hololens", "lumin", "oculus",
                                        "enable360StereoCapture"}),
              ChildNames(tree, vr));
    // Expected layout of one headset node: its field name, its type name and its members in stored
    // order.
    struct Device
    {
        const char* name;
        const char* type;
        std::vector<std::string> fields;
    };
    // Two devices share the type name "Google" but have different members, so the type name alone
    // does not tell which layout a node has. The empty list for "none" demands a node without
    // children.
    const Device devices[] = {
        {"none", "DeviceNone", {}},
        {"cardboard", "Google", {"depthFormat", "enableTransitionView"}},
        {"daydream",
         "Google",
         {"depthFormat", "useSustainedPerformanceMode", "enableVideoLayer", "useProtectedVideoMemory",
          "minimumSupportedHeadTracking", "maximumSupportedHeadTracking"}},
        {"hololens", "HoloLens", {"depthFormat", "depthBufferSharingEnabled"}},
        {"lumin", "Lumin", {"depthFormat", "frameTiming", "enableGLCache", "glCacheMaxBlobSize", "glCacheMaxFileSize"}},
        {"oculus", "Oculus", {"sharedDepthBuffer", "dashSupport", "lowOverheadMode", "protectedContext", "v2Signing"}},
    };
    for (const Device& device : devices)
    {
        const int node = tree.FindChild(vr, device.name);
        // Fatal, because the checks after it use the node as an index into the tree, and kNone is
        // not a valid one.
        ASSERT_NE(TypeTree::kNone, node) << device.name;
        EXPECT_EQ(device.type, Str(core::string(tree.GetTypeName(node))));
        EXPECT_EQ(device.fields, ChildNames(tree, node)) << device.name;
        EXPECT_TRUE(tree.GetNode(node).m_MetaFlag & kMetaAlignAfter) << device.name;
    }
    const int daydream = tree.FindChild(vr, "daydream");
    // Inside daydream the padding follows a run of three flags, so the tracking levels after them
    // start on a four-byte boundary. In lumin a single flag is padded for the same reason before
    // the blob size.
    EXPECT_TRUE(tree.GetNode(tree.FindChild(daydream, "useProtectedVideoMemory")).m_MetaFlag & kMetaAlignAfter);
    const int lumin = tree.FindChild(vr, "lumin");
    EXPECT_TRUE(tree.GetNode(tree.FindChild(lumin, "enableGLCache")).m_MetaFlag & kMetaAlignAfter);
    EXPECT_EQ("unsigned int", Str(core::string(tree.GetTypeName(tree.FindChild(lumin, "glCacheMaxBlobSize")))));

    const int assets = tree.FindChild(0, "preloadedAssets");
    // A list is stored as a node with an "Array" child, whose "data" child describes one element.
    // The lookup goes through both levels to reach the element type.
    const int array = tree.FindChild(assets, "Array");
    ASSERT_NE(TypeTree::kNone, array);
    EXPECT_EQ("PPtr<Object>", Str(core::string(tree.GetTypeName(tree.FindChild(array, "data")))));
    const int modes = tree.FindChild(tree.FindChild(0, "m_StackTraceTypes"), "Array");
    EXPECT_EQ("int", Str(core::string(tree.GetTypeName(tree.FindChild(modes, "data")))));
}

TEST_F(PlayerSettingsTest, PlainStreamStartsWithTheIdentityAndScreenFields)
{
    // Checks the bytes themselves. A round trip cannot notice a layout change made to writer and
    // reader alike, but files already written would no longer load.
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    s.productGUID = GUID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    // Set to true in the middle of three flags, so the expected bytes 0, 1, 0 also settle their
    // order.
    s.AndroidFilterTouchesWhenObscured = true;
    // Four characters long, so the text ends on a boundary and the next length follows without
    // padding.
    s.companyName.assign("Acme");
    const std::vector<uint8_t> bytes = WritePlain(s);
    // The expected start of the stream, 68 bytes in all: 16 for the GUID, 4 for flags and padding,
    // 8 for orientation and device, 4 and 4 for the next two fields, 8 for the company, 4 for an
    // empty product name, 12 for the cursor and 8 for the hotspot. Ints are stored lowest byte
    // first, so 60 appears as 60, 0, 0, 0.
    const uint8_t head[] = {
        0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44, // productGUID
        0,    1,    0,    0,                                                 // three flags, padding
        4,    0,    0,    0,    2,    0,    0,    0,                         // orientation, target device
        0,    0,    0,    0,                                                 // on-demand resources, padding
        60,   0,    0,    0,                                                 // accelerometer frequency
        4,    0,    0,    0,    'A',  'c',  'm',  'e',                       // company name
        0,    0,    0,    0,                                                 // product name
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // default cursor
        0,    0,    0,    0,    0,    0,    0,    0,                         // hotspot
    };
    // Makes sure the stream is longer than the expected head before memcmp and the read behind it
    // touch the bytes.
    ASSERT_GT(bytes.size(), sizeof(head));
    EXPECT_EQ(0, memcmp(head, bytes.data(), sizeof(head)));
    float red = 0.0f;
    // The four bytes after the hotspot are the first component of the splash background colour,
    // the next field in the stored form. They are copied rather than read through a cast, because
    // the byte buffer gives no typed float to point at.
    memcpy(&red, bytes.data() + sizeof(head), sizeof(red));
    EXPECT_EQ(0.13725491f, red);
}

TEST_F(PlayerSettingsTest, PlainRoundTripKeepsEveryField)
{
    PlayerSettings& source = *CreateReset<PlayerSettings>();
    FillEveryField(source);
    // The target holds plain defaults, while the source differs from them in the filled fields, so
    // a field that was not read shows up as a difference.
    PlayerSettings& copy = *Construct<PlayerSettings>();
    // Besides the absence of errors this demands that the reader stopped exactly at the end, so a
    // writer and reader that disagree on the length are caught too.
    EXPECT_TRUE(ReadPlain(copy, WritePlain(source)));
    ExpectSameFields(source, copy);
}

TEST_F(PlayerSettingsTest, TypeTreeRoundTripKeepsEveryField)
{
    PlayerSettings& source = *CreateReset<PlayerSettings>();
    FillEveryField(source);
    PlayerSettings& copy = *Construct<PlayerSettings>();
    // Goes through names instead of positions: the tree generated from the source tells the reader
    // where each field lies. Only errors are checked here; the field comparison shows whether the
    // names led to the right members.
    EXPECT_TRUE(RoundTripWithTree(source, copy));
    ExpectSameFields(source, copy);
}

TEST_F(PlayerSettingsTest, EachStoredNameFillsItsOwnField)
{
    // One stored field at a time, read through the type tree into fresh settings: exactly the
    // field of that name changes.
    for (const FieldRef<bool>& field : kBoolFields)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        // Stores the opposite of the default, the only other value a bool has, so a successful
        // read must change the member.
        OneField<bool> stored{!field.get(s), field.storedName};
        ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
        EXPECT_EQ(stored.value, field.get(s)) << field.storedName;
        size_t changed = 0;
        // A second, untouched object supplies the defaults, since they are true for some flags and
        // false for others and no fixed value could serve as "unchanged".
        PlayerSettings& fresh = *Construct<PlayerSettings>();
        for (const FieldRef<bool>& other : kBoolFields)
            changed += other.get(s) != other.get(fresh) ? 1 : 0;
        // Exactly one flag may differ. A count of zero would mean the name was not found, two or
        // more that a name reaches several members.
        EXPECT_EQ(1u, changed) << field.storedName;
    }
    for (const FieldRef<int32_t>& field : kIntFields)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        // 777 is not the default of any field in the table, so simply counting the members that
        // hold it shows how many were written.
        OneField<int32_t> stored{777, field.storedName};
        ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
        EXPECT_EQ(777, field.get(s)) << field.storedName;
        size_t changed = 0;
        for (const FieldRef<int32_t>& other : kIntFields)
            changed += other.get(s) == 777 ? 1 : 0;
        // Counts over the int table only; a write into a member of another type is not looked for
        // here.
        EXPECT_EQ(1u, changed) << field.storedName;
    }
    for (const FieldRef<uint32_t>& field : kUIntFields)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        // A different number from the int case, stored as unsigned, so the stored type matches the
        // member's type and no conversion takes part.
        OneField<uint32_t> stored{77u, field.storedName};
        ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
        EXPECT_EQ(77u, field.get(s)) << field.storedName;
    }
    for (const FieldRef<float>& field : kFloatFields)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        // Negative and exactly representable, so it can be compared for equality and does not
        // resemble an ordinary zoom, opacity or aspect value.
        OneField<float> stored{-7.5f, field.storedName};
        ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
        EXPECT_EQ(-7.5f, field.get(s)) << field.storedName;
    }
    for (const FieldRef<core::string>& field : kStringFields)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        OneField<core::string> stored{core::string("stored text"), field.storedName};
        ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
        EXPECT_EQ("stored text", Str(field.get(s))) << field.storedName;
    }
    // The enum members cannot be in the FieldRef tables, so a small table of read-only getters
    // covers them. Each casts to int, the type under which the field is stored.
    const struct
    {
        const char* name;
        int32_t (*get)(const PlayerSettings&);
    } enums[] = {
        {"fullscreenMode", [](const PlayerSettings& s) { return static_cast<int32_t>(s.fullscreenMode); }},
        {"metroInputSource", [](const PlayerSettings& s) { return static_cast<int32_t>(s.metroInputSource); }},
        {"framebufferDepthMemorylessMode",
         [](const PlayerSettings& s) { return static_cast<int32_t>(s.framebufferDepthMemorylessMode); }},
    };
    for (const auto& field : enums)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        // The value 2 differs from the default of 1 for the window mode and 0 for the input
        // source.
        OneField<int32_t> stored{2, field.name};
        ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
        EXPECT_EQ(2, field.get(s)) << field.name;
    }
}

TEST_F(PlayerSettingsTest, AspectRatioFlagsAreStoredByName)
{
    // Wraps the ratios in a root that holds only this field, so the reader has to find the nested
    // node first and then each flag inside it.
    OneField<StoredRatios> stored{StoredRatios(), "m_SupportedAspectRatios"};
    // Starts with all ratio flags true; afterwards 5:4 and 16:9 are true and the other three
    // false, as stored.
    PlayerSettings& s = *Construct<PlayerSettings>();
    ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
    EXPECT_FALSE(s.m_SupportedAspectRatios.m_Ratios[kAspectOthers]);
    EXPECT_FALSE(s.m_SupportedAspectRatios.m_Ratios[kAspect4by3]);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_Ratios[kAspect5by4]);
    EXPECT_FALSE(s.m_SupportedAspectRatios.m_Ratios[kAspect16by10]);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_Ratios[kAspect16by9]);
}

TEST_F(PlayerSettingsTest, OlderFieldNamesAreRead)
{
    // One former name, the number stored under it and a getter for the member that should receive
    // it. The getter returns an int so that bool and int members fit in one table.
    struct Case
    {
        const char* oldName;
        int32_t value;
        int32_t (*get)(const PlayerSettings&);
    };
    // Each number differs from the member's default: 800 against 960, 450 against 600, 0 against
    // an analytics flag that starts true, and 1 against the two that start at zero. A name that is
    // not recognised would leave the default and fail.
    const Case cases[] = {
        {"defaultWebScreenWidth", 800, [](const PlayerSettings& s) { return s.defaultScreenWidthWeb; }},
        {"defaultWebScreenHeight", 450, [](const PlayerSettings& s) { return s.defaultScreenHeightWeb; }},
        {"enableHWStatistics", 0, [](const PlayerSettings& s) { return static_cast<int32_t>(s.submitAnalytics); }},
        {"Override IPod Music", 1,
         [](const PlayerSettings& s) { return static_cast<int32_t>(s.muteOtherAudioSources); }},
        {"singlePassStereoRendering", 1, [](const PlayerSettings& s) { return s.m_StereoRenderingPath; }},
    };
    for (const Case& c : cases)
    {
        PlayerSettings& s = *Construct<PlayerSettings>();
        // Stored as int whatever the current type: the reader converts.
        OneField<int32_t> stored{c.value, c.oldName};
        // Version 10 lies below the current one, so the data is read as coming from an older file.
        ASSERT_TRUE(ReadStored(s, stored, 10));
        EXPECT_EQ(c.value, c.get(s)) << c.oldName;
    }

    // A bool stored under the old name of an int field.
    PlayerSettings& stereo = *Construct<PlayerSettings>();
    // Here the name and the type have both changed since: true has to arrive as the int 1 in
    // m_StereoRenderingPath.
    OneField<bool> singlePass{true, "singlePassStereoRendering"};
    ASSERT_TRUE(ReadStored(stereo, singlePass, 10));
    EXPECT_EQ(1, stereo.m_StereoRenderingPath);

    PlayerSettings& version = *Construct<PlayerSettings>();
    // A string cannot share the int table, so this renamed field is checked separately.
    OneField<core::string> bundle{core::string("2.3.4"), "iPhoneBundleVersion"};
    ASSERT_TRUE(ReadStored(version, bundle, 10));
    EXPECT_EQ("2.3.4", Str(version.bundleVersion));
}

TEST_F(PlayerSettingsTest, TheCurrentNameWinsOverAnOlderOne)
{
    PlayerSettings& s = *Construct<PlayerSettings>();
    BothNames stored;
    // Read with the current version, so both names are present in data that counts as up to date,
    // and "bundleVersion" must be preferred.
    ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
    EXPECT_EQ("new", Str(s.bundleVersion));

    // The table the class registered at start-up.
    core::string oldName;
    // The third argument picks one of possibly several former names, starting at 0. This field has
    // one, so asking for number 1 finds nothing.
    ASSERT_TRUE(FindRenamedFieldOldName("PlayerSettings", "bundleVersion", 0, oldName));
    EXPECT_EQ("iPhoneBundleVersion", Str(oldName));
    EXPECT_FALSE(FindRenamedFieldOldName("PlayerSettings", "bundleVersion", 1, oldName));
    // The table is looked up by class as well as by field, so the same field name in another class
    // is not redirected.
    EXPECT_FALSE(FindRenamedFieldOldName("BuildSettings", "bundleVersion", 0, oldName));
}

TEST_F(PlayerSettingsTest, MissingFieldsKeepTheirDefaults)
{
    // Only constructed, so what survives the read are the constructor's defaults, without help
    // from Reset or CheckConsistency.
    PlayerSettings& s = *Construct<PlayerSettings>();
    Sparse stored;
    ASSERT_TRUE(ReadStored(s, stored, PlayerSettings::kStoredVersion));
    EXPECT_EQ(640, s.defaultScreenWidth);
    EXPECT_EQ("Mechs", Str(s.productName));
    EXPECT_EQ(768, s.defaultScreenHeight);
    EXPECT_EQ("1.0", Str(s.bundleVersion));
    // A list absent from the data keeps its default entries; it is not emptied.
    EXPECT_EQ(6u, s.m_StackTraceTypes.size());
    EXPECT_TRUE(s.allowedAutorotateToLandscapeLeft);
    EXPECT_EQ(kSplashScreenDefaultBackgroundColor, s.m_SplashScreenSettings.m_SplashScreenBackgroundColor);
}

TEST_F(PlayerSettingsTest, DamagedStreamsAreRefused)
{
    // Filled so that the values in the damaged stream differ from the defaults, which is what
    // makes "nothing was read" provable further down.
    PlayerSettings& source = *CreateReset<PlayerSettings>();
    FillEveryField(source);
    const std::vector<uint8_t> bytes = WritePlain(source);
    // The cuts hit different spots: an empty stream, the middle of the first GUID word, and byte
    // 40, where the length of the company name has been read but none of its characters are left.
    // The last one drops a single byte, which is the final flag of the stored form.
    for (size_t cut : {size_t(0), size_t(3), size_t(40), bytes.size() / 2, bytes.size() - 1})
    {
        // Collects the messages of this round only, since it is created anew for each cut.
        LogCapture capture;
        PlayerSettings& copy = *Construct<PlayerSettings>();
        const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ReadPlain(copy, truncated)) << cut;
        // Which message appears depends on where the stream ends, so either of the two is
        // accepted.
        EXPECT_TRUE(capture.Text().find("Binary stream") != std::string::npos ||
                    capture.Text().find("[Position out of bounds!]") != std::string::npos)
            << capture.Text();

        // The type-tree reader checks the whole stream first and reads nothing.
        TypeTree tree;
        // The tree describes the complete data. The reader can therefore compare what should be
        // there with the shorter buffer it is given.
        GenerateTree(source, tree);
        PlayerSettings& checked = *Construct<PlayerSettings>();
        SafeBinaryRead reader(tree, truncated.data(), truncated.size());
        checked.VirtualTransfer(reader);
        EXPECT_TRUE(reader.HasError()) << cut;
        // The source stored 1006 for this field, so 1024 shows that the default was left alone,
        // even for cuts that come after the width in the stream.
        EXPECT_EQ(1024, checked.defaultScreenWidth);
        EXPECT_EQ(6u, checked.m_StackTraceTypes.size());
    }
}

TEST_F(PlayerSettingsTest, CheckConsistencyRepairsStoredValues)
{
    // One row holds independent inputs for four repairs, each next to the value expected
    // afterwards.
    struct Case
    {
        int32_t colorSpace, expectedColorSpace;
        int32_t density, expectedDensity;
        uint32_t threshold, expectedThreshold;
        // How many stack-trace modes the list holds before the repair; afterwards it must be six
        // whatever the start.
        size_t modes;
    };
    // The rows show the limits from both sides. Colour space is held within 0 and 1, so 7 becomes
    // 1 and -3 becomes 0. Density stays within 30 and 1000, so 0 and -20 become 30 and 5000
    // becomes 1000. The threshold is capped at 100: 99 and 100 pass, 101 does not, and 0xFFFFFFFF
    // is taken as a large number, not as -1.
    const Case cases[] = {
        {7, 1, 0, 30, 500, 100, 3},    {-3, 0, 5000, 1000, 100, 100, 8},     {0, 0, 30, 30, 0, 0, 6},
        {1, 1, 1000, 1000, 99, 99, 0}, {1, 1, -20, 30, 0xFFFFFFFFu, 100, 1}, {0, 0, 400, 400, 101, 100, 6},
    };
    for (const Case& c : cases)
    {
        PlayerSettings& s = *CreateReset<PlayerSettings>();
        s.m_ActiveColorSpace = c.colorSpace;
        s.targetPixelDensity = c.density;
        s.xboxOnePresentImmediateThreshold = c.threshold;
        s.m_StackTraceTypes.clear();
        // Alternates 0 and 2, neither of which is the filler 1, so kept and added entries can be
        // told apart.
        for (size_t i = 0; i < c.modes; ++i)
            s.m_StackTraceTypes.push_back(i % 2 == 0 ? 0 : 2);
        s.CheckConsistency();
        EXPECT_EQ(c.expectedColorSpace, s.m_ActiveColorSpace) << c.colorSpace;
        // The getter has to report the repaired value, not the one that was set.
        EXPECT_EQ(c.expectedColorSpace, s.GetDesiredColorSpace());
        EXPECT_EQ(c.expectedDensity, s.targetPixelDensity) << c.density;
        EXPECT_EQ(c.expectedThreshold, s.xboxOnePresentImmediateThreshold) << c.threshold;
        ASSERT_EQ(6u, s.m_StackTraceTypes.size());
        // Entries that existed keep their value and the rest are 1. Three modes 0, 2, 0 become 0,
        // 2, 0, 1, 1, 1, while a list of eight loses its last two.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(i < c.modes ? (i % 2 == 0 ? 0 : 2) : 1, s.m_StackTraceTypes[i])
                << c.modes << " modes, entry " << i;
    }
}

TEST_F(PlayerSettingsTest, ResetKeepsIdentityAndExistingStackTraceModes)
{
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    // Everything is moved off its default first, so each check below tells whether Reset restored
    // a member or spared it.
    FillEveryField(s);
    s.m_StackTraceTypes.clear();
    for (int32_t mode : {0, 2, 3})
        s.m_StackTraceTypes.push_back(mode);
    // Only the missing modes are added: 0, 2, 3 stay as they are and three entries of 1 follow.
    s.Reset();
    EXPECT_EQ(std::vector<int32_t>({0, 2, 3, 1, 1, 1}),
              std::vector<int32_t>(s.m_StackTraceTypes.begin(), s.m_StackTraceTypes.end()));
    // The names, the project identifiers and the GUID survive. The texts expected here are the
    // stored names that FillEveryField wrote into them.
    EXPECT_EQ("companyName", Str(s.companyName));
    EXPECT_EQ("productName", Str(s.productName));
    EXPECT_EQ("cloudProjectId", Str(s.cloudProjectId));
    EXPECT_EQ("projectName", Str(s.projectName));
    EXPECT_EQ("organizationId", Str(s.organizationId));
    EXPECT_TRUE(s.productGUID == GUID(1, 2, 3, 4));
    // The version is not part of the identity and returns to its default, as do the store category
    // and the colour gamuts.
    EXPECT_EQ("1.0", Str(s.bundleVersion));
    EXPECT_EQ("public.app-category.games", Str(s.macAppStoreCategory));
    EXPECT_EQ(std::vector<int32_t>(1, 0), std::vector<int32_t>(s.m_ColorGamuts.begin(), s.m_ColorGamuts.end()));
    EXPECT_TRUE(s.preloadedAssets.empty());
    // Clearing the list would be enough for the check above; this one also demands that its memory
    // is given back.
    EXPECT_EQ(0u, s.preloadedAssets.capacity());
    EXPECT_EQ(0, s.defaultCursor.GetInstanceID());
    EXPECT_EQ(0, s.m_HolographicTrackingLossScreen.GetInstanceID());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), s.cursorHotspot);
    EXPECT_EQ(1024, s.defaultScreenWidth);
    EXPECT_FALSE(s.cloudEnabled);
    EXPECT_EQ(0, s.vrSettings.cardboard.depthFormat);
    EXPECT_TRUE(s.vrSettings.oculus.sharedDepthBuffer);
    EXPECT_TRUE(s.m_SupportedAspectRatios.m_Ratios[kAspectOthers]);
    EXPECT_TRUE(s.m_SplashScreenSettings.m_SplashScreenLogos.empty());

    // Eight modes are cut to six by Reset as well.
    s.m_StackTraceTypes.resize_initialized(8, 2);
    s.Reset();
    EXPECT_EQ(6u, s.m_StackTraceTypes.size());
}

TEST_F(PlayerSettingsTest, AutoRotationByOrientation)
{
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    // The position in this array is the orientation number GetAutoRotationAllowed takes: 0
    // portrait, 1 upside down, 2 landscape right, 3 landscape left. Reordering it would make the
    // test ask about the wrong flag.
    bool* const flags[] = {&s.allowedAutorotateToPortrait, &s.allowedAutorotateToPortraitUpsideDown,
                           &s.allowedAutorotateToLandscapeRight, &s.allowedAutorotateToLandscapeLeft};
    for (int orientation = 0; orientation < 4; ++orientation)
    {
        for (bool* flag : flags)
            *flag = true;
        *flags[orientation] = false;
        // With one flag off, only the question about that orientation may be answered with false.
        // The sixteen combinations show that each number reads its own flag and no other.
        for (int asked = 0; asked < 4; ++asked)
            EXPECT_EQ(asked != orientation, s.GetAutoRotationAllowed(asked)) << orientation << " " << asked;
    }
    // 4 is the first number past the valid ones, and also the default of defaultScreenOrientation,
    // so that setting cannot be passed on as an argument here. Such input is answered with false
    // and a message instead of reading a member.
    for (int outOfRange : {4, -1, 1000})
    {
        LogCapture capture;
        EXPECT_FALSE(s.GetAutoRotationAllowed(outOfRange));
        // One message for each call, so the count is checked before the text.
        ASSERT_EQ(1u, capture.Prints().size()) << capture.Text();
        EXPECT_TRUE(capture.Contains("orientation out of range"));
    }
}

TEST_F(PlayerSettingsTest, AwakeFromLoadAppliesTheStackTraceModes)
{
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    s.m_StackTraceTypes.clear();
    // The position of a mode is the log type it applies to, in the order of the checks below:
    // error, assert, warning, log, exception, debug. The numbers mean None for 0, ScriptOnly for 1
    // and Full for 2.
    for (int32_t mode : {2, 0, 1, 2, 0, 1})
        s.m_StackTraceTypes.push_back(mode);
    // The command line fixed Log: the stored mode does not replace it.
    SetStackTraceLogType(kLogTypeLog, kStackTraceLogTypeNone);
    // The modes are applied even for a load from code, a load mode that leaves the cursor alone.
    s.AwakeFromLoad(kAwakeFromLoadFromCode);
    EXPECT_EQ(kStackTraceLogTypeFull, GetStackTraceLogType(kLogTypeError));
    EXPECT_EQ(kStackTraceLogTypeNone, GetStackTraceLogType(kLogTypeAssert));
    EXPECT_EQ(kStackTraceLogTypeScriptOnly, GetStackTraceLogType(kLogTypeWarning));
    // The stored mode for Log is 2, which would be Full, so None shows that the explicit request
    // came first.
    EXPECT_EQ(kStackTraceLogTypeNone, GetStackTraceLogType(kLogTypeLog));
    EXPECT_EQ(kStackTraceLogTypeNone, GetStackTraceLogType(kLogTypeException));
    EXPECT_EQ(kStackTraceLogTypeScriptOnly, GetStackTraceLogType(kLogTypeDebug));

    // Loaded without CheckConsistency: the missing modes count as ScriptOnly, nothing is read
    // past the end.
    s.m_StackTraceTypes.clear();
    // One entry for six log types: only the error type has a stored mode.
    s.m_StackTraceTypes.push_back(2);
    s.AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(kStackTraceLogTypeFull, GetStackTraceLogType(kLogTypeError));
    // Assert was None after the first load. Its change to ScriptOnly shows that a type without an
    // entry is set as well, not left as it was.
    EXPECT_EQ(kStackTraceLogTypeScriptOnly, GetStackTraceLogType(kLogTypeAssert));
    EXPECT_EQ(kStackTraceLogTypeScriptOnly, GetStackTraceLogType(kLogTypeDebug));
}

TEST_F(PlayerSettingsTest, TheDefaultCursorIsAppliedAfterLoadsWithGraphicsOnly)
{
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    // Any registered object will do, since the cursor state keeps only its instance ID. It has to
    // exist, though, because a reference that resolves to nothing is ignored.
    Object* texture = MakeTexture();
    s.defaultCursor = PPtr<Texture2D>::FromInstanceID(texture->GetInstanceID());
    s.cursorHotspot = Vector2f(2.0f, 3.0f);

    struct Case
    {
        AwakeFromLoadMode mode;
        bool device;
        bool applied;
    };
    // The same load from a file appears without and with a device, so the device alone makes the
    // difference. Loads from code, by activation and with the default mode are skipped even with a
    // device, whereas the values 1 and 2 are applied.
    const Case cases[] = {
        {kAwakeFromLoadFromFile, false, false},
        {kAwakeFromLoadFromCode, true, false},
        {kAwakeFromLoadActivation, true, false},
        {kAwakeFromLoadDefault, true, false},
        {static_cast<AwakeFromLoadMode>(1), true, true},
        {static_cast<AwakeFromLoadMode>(2), true, true},
        {kAwakeFromLoadFromFile, true, true},
    };
    for (const Case& c : cases)
    {
        // Cleared in each round; otherwise the result of one applied row would be taken for that
        // of the next.
        GetCursorState() = CursorState();
        SetGfxDevice(c.device ? FakeDevice() : nullptr);
        s.AwakeFromLoad(c.mode);
        const CursorState& cursor = GetCursorState();
        // cursorChanged is the sign that a new cursor was set, so it must stay false when the load
        // is skipped.
        EXPECT_EQ(c.applied, cursor.cursorChanged) << c.mode << " " << c.device;
        EXPECT_EQ(c.applied ? texture->GetInstanceID() : 0, cursor.defaultCursorTexture) << c.mode;
        // The default also becomes the current cursor, and the same goes for the hotspot below.
        EXPECT_EQ(c.applied ? texture->GetInstanceID() : 0, cursor.cursorTexture) << c.mode;
        if (c.applied)
        {
            EXPECT_EQ(Vector2f(2.0f, 3.0f), cursor.defaultCursorHotspot);
            EXPECT_EQ(Vector2f(2.0f, 3.0f), cursor.cursorHotspot);
        }
    }
}

TEST_F(PlayerSettingsTest, ANullOrUnresolvableCursorChangesNothing)
{
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    // A device is installed and the load comes from a file, so both conditions for applying the
    // cursor are met and only the reference can prevent it.
    SetGfxDevice(FakeDevice());
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, &s));
    // 0 is the null reference; -987654 looks like a proper ID but belongs to no object.
    for (int32_t reference : {0, -987654})
    {
        s.defaultCursor = PPtr<Texture2D>::FromInstanceID(reference);
        s.AwakeFromLoad(kAwakeFromLoadFromFile);
        // What the class's post-initialisation runs; every class's would take the stand-in device
        // for a real one (the render settings make their built-in textures on it).
        s.ApplyDefaultCursor();
        EXPECT_FALSE(GetCursorState().cursorChanged) << reference;
        EXPECT_EQ(0, GetCursorState().defaultCursorTexture) << reference;
    }
    // The slot has to be emptied here, since the settings are destroyed in TearDown.
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
}

TEST_F(PlayerSettingsTest, PostInitialiseAppliesTheCursorOfTheLoadedSettings)
{
    // Without settings in the context the callback does nothing.
    TypeManager::Get().CallPostInitCallbacks();
    EXPECT_FALSE(GetCursorState().cursorChanged);

    // No device is installed at this point. The callback applies the cursor even so, unlike
    // AwakeFromLoad, which skips it without one.
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    Object* texture = MakeTexture();
    s.defaultCursor = PPtr<Texture2D>::FromInstanceID(texture->GetInstanceID());
    s.cursorHotspot = Vector2f(8.0f, 1.0f);
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, &s));
    // Runs the callbacks of all registered types, not just this class. The device slot must
    // therefore stay null, because other callbacks would use a fake one as real.
    TypeManager::Get().CallPostInitCallbacks();
    // Emptied before the checks, which read only the cursor state and no longer need the settings.
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_TRUE(GetCursorState().cursorChanged);
    EXPECT_EQ(texture->GetInstanceID(), GetCursorState().defaultCursorTexture);
    EXPECT_EQ(Vector2f(8.0f, 1.0f), GetCursorState().defaultCursorHotspot);
}

TEST_F(PlayerSettingsTest, DeepLinksReachScriptsOnceTheScriptingManagerRuns)
{
    // Static so that the lambda below can use it without a capture; it then lives as long as the
    // process and has to be cleared in case the test runs again.
    static std::vector<std::string> s_Received;
    s_Received.clear();
    // The braces leave the other invokers empty; only the one under test is supplied.
    CoreScriptMethodInvokers invokers = {};
    invokers.deepLinkActivated = [](const core::string& url) { s_Received.push_back(Str(url)); };
    SetCoreScriptMethodInvokers(invokers);

    PlayerSettings& s = *CreateReset<PlayerSettings>();
    // No scripting manager is in its slot yet, so the address is stored for a later query and not
    // sent.
    s.SetDeepLinkURL(core::string("mechs://battle/1"));
    EXPECT_EQ("mechs://battle/1", Str(s.GetDeepLinkURL()));
    EXPECT_TRUE(s_Received.empty());

    // Any object stands in for the scripting manager here.
    ManagerContext& context = GetManagerContext();
    // The slot is written directly and its old content kept, because the object placed there is
    // not a real scripting manager and must not remain for other code to use.
    Object* const previous = context.m_Managers[ManagerContext::kManagedCodeManager];
    context.m_Managers[ManagerContext::kManagedCodeManager] = MakeTexture();
    s.SetDeepLinkURL(core::string("mechs://hangar"));
    context.m_Managers[ManagerContext::kManagedCodeManager] = previous;
    // The invokers are global too, so the one installed above is removed again.
    SetCoreScriptMethodInvokers(CoreScriptMethodInvokers{});

    EXPECT_EQ("mechs://hangar", Str(s.GetDeepLinkURL()));
    // Only the second address arrived. The first is not sent later, once the manager runs, so a
    // script has to ask for it through the stored value.
    EXPECT_EQ(std::vector<std::string>{"mechs://hangar"}, s_Received);
}

TEST_F(PlayerSettingsTest, RemappingVisitsTheReferencesInOrder)
{
    PlayerSettings& s = *CreateReset<PlayerSettings>();
    FillEveryField(s);
    // A second logo shows that the visitor walks through the whole list and in its order.
    s.m_SplashScreenSettings.m_SplashScreenLogos.push_back(SplashScreenLogo{PPtr<Sprite>::FromInstanceID(-51), 1.0f});

    RecordingFunctor functor;
    // Added to each ID it is asked about, so -40 becomes -1040 and the old value can still be read
    // from the new one.
    functor.offset = -1000;
    // With false the visitor reports the references but does not store the answers, which the
    // unchanged cursor below confirms.
    PPtrRemapTransfer collect(&functor, false);
    s.VirtualTransfer(collect);
    // The order is that of the stored form: cursor, the two logos, the two backgrounds, the
    // virtual reality screen, the tracking-loss screen and the preloaded assets. Moving a
    // reference in the stored form changes this list.
    EXPECT_EQ(std::vector<int32_t>({-40, -50, -51, -52, -54, -56, -42, -44, -46}), functor.seen);
    EXPECT_EQ(-40, s.defaultCursor.GetInstanceID());

    // With true the answers are written back, so the same walk now replaces each reference with
    // its shifted ID.
    PPtrRemapTransfer remap(&functor, true);
    s.VirtualTransfer(remap);
    EXPECT_EQ(-1040, s.defaultCursor.GetInstanceID());
    EXPECT_EQ(-1050, s.m_SplashScreenSettings.m_SplashScreenLogos[0].logo.GetInstanceID());
    EXPECT_EQ(-1051, s.m_SplashScreenSettings.m_SplashScreenLogos[1].logo.GetInstanceID());
    EXPECT_EQ(-1052, s.m_SplashScreenSettings.GetBackgroundLandscape());
    EXPECT_EQ(-1054, s.m_SplashScreenSettings.GetBackgroundPortrait());
    EXPECT_EQ(-1056, s.m_SplashScreenSettings.m_VirtualRealitySplashScreen.GetInstanceID());
    EXPECT_EQ(-1042, s.m_HolographicTrackingLossScreen.GetInstanceID());
    EXPECT_EQ(-1044, s.preloadedAssets[0].GetInstanceID());
    EXPECT_EQ(-1046, s.preloadedAssets[1].GetInstanceID());
}

TEST_F(PlayerSettingsTest, TheCursorStateIgnoresANullTexture)
{
    Object* texture = MakeTexture();
    // The first call comes on an empty state, where a null texture must leave no trace, not even
    // its hotspot.
    SetDefaultCursor(nullptr, Vector2f(1.0f, 1.0f));
    EXPECT_FALSE(GetCursorState().cursorChanged);
    EXPECT_EQ(0, GetCursorState().cursorTexture);

    SetDefaultCursor(texture, Vector2f(1.0f, 2.0f));
    // Lowered by hand, since the call before raised it; otherwise it could not be seen whether the
    // null call raised it again.
    GetCursorState().cursorChanged = false;
    SetDefaultCursor(nullptr, Vector2f(5.0f, 5.0f));
    EXPECT_FALSE(GetCursorState().cursorChanged);
    // A null texture does not remove the cursor: the texture and hotspot of the earlier call stay
    // in place.
    EXPECT_EQ(texture->GetInstanceID(), GetCursorState().defaultCursorTexture);
    EXPECT_EQ(Vector2f(1.0f, 2.0f), GetCursorState().defaultCursorHotspot);
}

TEST_F(PlayerSettingsTest, ADeepLinkWithoutAnInstalledInvokerIsOnlyStored)
{
    // Clears the invokers explicitly, so the result does not depend on which tests ran before.
    SetCoreScriptMethodInvokers(CoreScriptMethodInvokers{});
    // The return value says whether a script was reached; without an invoker the call ends with
    // false.
    EXPECT_FALSE(InvokeDeepLinkActivated(core::string("mechs://nowhere")));

    PlayerSettings& s = *CreateReset<PlayerSettings>();
    ManagerContext& context = GetManagerContext();
    Object* const previous = context.m_Managers[ManagerContext::kManagedCodeManager];
    // A scripting manager is now present, so the setter gets as far as the invoker call, which has
    // nothing installed. The address must still be stored.
    context.m_Managers[ManagerContext::kManagedCodeManager] = MakeTexture();
    s.SetDeepLinkURL(core::string("mechs://stored"));
    context.m_Managers[ManagerContext::kManagedCodeManager] = previous;
    EXPECT_EQ("mechs://stored", Str(s.GetDeepLinkURL()));
}
