#pragma once
// The player settings: the project-wide manager (context slot 0) that says how the player
// presents itself: product identity, default screen size and orientation, allowed
// auto-rotations, rendering and display options, the iOS audio configuration, the splash
// screen, the cursor, colour space and gamuts, stack-trace modes per log type and
// virtual-reality options. Many fields of other platforms are only carried through the stored
// form. Loaded once at start-up from the global managers file and read-only afterwards.
//
//   const PlayerSettings* settings = GetPlayerSettings();   // null before the managers load
//   if (settings != nullptr && settings->GetAutoRotationAllowed(kPortrait)) ...
//   int width = settings->defaultScreenWidth;
//
// Stored form: version 18; 111 fields whose order, types and alignment are the file format
// (see the transfer function). Data that lacks fields leaves them at their defaults; fields
// that older data stores under a former name ("iPhoneBundleVersion", "defaultWebScreenWidth",
// ...) are read from it. Fields are public: consumers read them directly.
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/SplashScreenSettings.h"
#include "Runtime/Utilities/GUID.h"

class Texture2D;

// Index of m_SupportedAspectRatios' flags.
enum AspectRatio : int32_t
{
    kAspectOthers = 0,
    kAspect4by3 = 1,
    kAspect5by4 = 2,
    kAspect16by10 = 3,
    kAspect16by9 = 4,
    kAspectRatioCount = 5,
};

// Which screen aspect ratios the standalone player offers; stored as "AspectRatios": "4:3",
// "5:4", "16:10", "16:9", "Others", then aligned.
struct AspectRatios
{
    bool m_Ratios[kAspectRatioCount] = {true, true, true, true, true};

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Screen orientations, in the order of the auto-rotation flags.
enum ScreenOrientationSetting : int32_t
{
    kPortrait = 0,
    kPortraitUpsideDown = 1,
    kLandscapeRight = 2,
    kLandscapeLeft = 3,
    kAutoRotation = 4,
};

// How the depth of rendering surfaces uses memoryless storage.
enum FramebufferDepthMemorylessMode : int32_t
{
    kFramebufferDepthMemorylessNever = 0,
    kFramebufferDepthMemorylessAlways = 1,
    kFramebufferDepthMemorylessAutomatic = 2,
};

// Enumerations of other platforms' options, held as their stored int.
enum FullscreenMode : int32_t
{
};
enum MetroInputSource : int32_t
{
};

// Virtual-reality device options, carried through the stored form. Each device record is
// stored under the type name its GetTypeString gives; the two "Google" records differ.
struct VRDeviceNone
{
    static const char* GetTypeString() { return "DeviceNone"; }
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

struct VRCardboardSettings
{
    int32_t depthFormat = 0;
    bool enableTransitionView = false;

    static const char* GetTypeString() { return "Google"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct VRDaydreamSettings
{
    int32_t depthFormat = 0;
    bool useSustainedPerformanceMode = false;
    bool enableVideoLayer = false;
    bool useProtectedVideoMemory = false;
    int32_t minimumSupportedHeadTracking = 0;
    int32_t maximumSupportedHeadTracking = 1;

    static const char* GetTypeString() { return "Google"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct VRHoloLensSettings
{
    int32_t depthFormat = 1;
    bool depthBufferSharingEnabled = true;

    static const char* GetTypeString() { return "HoloLens"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct VROculusSettings
{
    bool sharedDepthBuffer = true;
    bool dashSupport = true;
    bool lowOverheadMode = false;
    bool protectedContext = false;
    bool v2Signing = false;

    static const char* GetTypeString() { return "Oculus"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct VRLuminSettings
{
    int32_t depthFormat = 0;
    int32_t frameTiming = 2;
    bool enableGLCache = false;
    uint32_t glCacheMaxBlobSize = 524288;
    uint32_t glCacheMaxFileSize = 8388608;

    static const char* GetTypeString() { return "Lumin"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Stored as "VRSettings": none, cardboard, daydream, hololens, lumin, oculus,
// enable360StereoCapture, each aligned after.
struct VRSettings
{
    VRDeviceNone none;
    VRCardboardSettings cardboard;
    VRDaydreamSettings daydream;
    VRHoloLensSettings hololens;
    bool enable360StereoCapture = false;
    VROculusSettings oculus;
    VRLuminSettings lumin;

    static const char* GetTypeString() { return "VRSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)

    static constexpr int16_t kStoredVersion = 18;
    static constexpr int kStackTraceTypeCount = 6;

    // Empty texts and arrays, zero GUID, null references, then the defaults of Reset, so that
    // data read through a type tree that lacks fields leaves them at their defaults.
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Stored data: orientation 4, screen 1024 x 768, all auto-rotations allowed, six stack-trace
    // modes of 1, one colour gamut 0, version "1.0" and so on. The identity texts (company,
    // product, cloud project, project, organisation) and productGUID are kept; stack-trace
    // modes already present are kept, missing ones become 1.
    void Reset() override;
    void ResetFromContext() override;
    // Repairs stored values silently: colour space to 0 or 1, targetPixelDensity into
    // 30..1000, exactly six stack-trace modes (missing ones 1), xboxOnePresentImmediateThreshold
    // at most 100.
    void CheckConsistency() override;
    // Hands the stack-trace modes to the log (a mode fixed on the command line wins); after a
    // load from file (modes 1 to 3) with a graphics device, applies the default cursor.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Orientations 0..3 (ScreenOrientationSetting): whether the player may rotate to it. Other
    // values log "orientation out of range" and answer false.
    bool GetAutoRotationAllowed(int orientation) const;
    // 0 gamma, 1 linear.
    int GetDesiredColorSpace() const { return m_ActiveColorSpace; }

    // Records the URL the application was last activated with and, once the scripting host
    // runs (context slot 5), tells the scripts through "InvokeDeepLinkActivated".
    void SetDeepLinkURL(const core::string& url);
    const core::string& GetDeepLinkURL() const { return m_DeepLinkURL; }

    // Hands the texture of defaultCursor (when it resolves) and cursorHotspot to the player's
    // cursor as the default cursor; nothing when the reference is null or does not resolve.
    void ApplyDefaultCursor() const;

    SplashScreenSettings& GetSplashScreenSettings() { return m_SplashScreenSettings; }
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_SplashScreenSettings; }

    // --- Stored fields, in memory order (the stored order differs) ---
    GUID productGUID;
    core::string cloudProjectId;
    bool cloudEnabled;
    core::string projectName;
    core::string organizationId;
    core::string companyName;
    core::string productName;
    SplashScreenSettings m_SplashScreenSettings;
    PPtr<Texture2D> m_HolographicTrackingLossScreen;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    bool AndroidProfiler;
    int32_t defaultScreenOrientation; // ScreenOrientationSetting
    int32_t targetDevice;
    bool AndroidFilterTouchesWhenObscured;
    bool AndroidEnableSustainedPerformanceMode;
    bool useOnDemandResources;
    int32_t accelerometerFrequency;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t displayResolutionDialog;
    AspectRatios m_SupportedAspectRatios;
    int32_t m_StereoRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    dynamic_array<int32_t> m_StackTraceTypes; // one StackTraceLogType per LogType
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidBlitType;
    bool iosUseCustomAppBackgroundBehavior;
    bool iosAllowHTTPDownload;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool disableDepthAndStencilBuffers;
    bool preserveFramebufferAlpha;
    bool defaultIsNativeResolution;
    bool macRetinaSupport;
    bool runInBackground;
    bool captureSingleScreen;
    bool muteOtherAudioSources;
    bool prepareIOSForRecording;        // stored as "Prepare IOS For Recording"
    bool forceIOSSpeakersWhenRecording; // stored as "Force IOS Speakers When Recording"
    bool hideHomeButton;
    int32_t deferSystemGesturesMode;
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool visibleInBackground;
    bool allowFullscreenSwitch;
    FullscreenMode fullscreenMode;
    bool forceSingleInstance;
    bool useFlipModelSwapchain;
    bool resizableWindow;
    bool gpuSkinning;
    bool graphicsJobs;
    int32_t graphicsJobMode;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    uint32_t xboxSpeechDB;
    bool metalFramebufferOnly;
    bool vulkanEnableSetSRGBWrite;
    core::string macAppStoreCategory;
    int32_t xboxOneResolution;
    int32_t xboxOneSResolution;
    int32_t xboxOneXResolution;
    int32_t xboxOneManagedLoggingLevel;
    int32_t xboxOneLoggingLevel;
    bool xboxOneDisableEsram;
    uint32_t xboxOnePresentImmediateThreshold;
    int32_t switchQueueCommandMemory;
    int32_t switchQueueControlMemory;
    int32_t switchQueueComputeMemory;
    int32_t switchNVNShaderPoolsGranularity;
    int32_t switchNVNDefaultPoolsGranularity;
    int32_t switchNVNOtherPoolsGranularity;

private:
    core::string m_DeepLinkURL; // runtime only, never stored

public:
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    MetroInputSource metroInputSource;
    bool wsaTransparentSwapchain;
    bool m_HolographicPauseOnTrackingLoss;
    bool xboxOneDisableKinectGpuReservation;
    bool xboxOneEnable7thCore;
    VRSettings vrSettings;
    bool isWsaHolographicRemotingEnabled;
    bool protectGraphicsMemory;
    bool enableFrameTimingStats;
    bool useHDRDisplay;
    dynamic_array<int32_t> m_ColorGamuts; // in order of preference
    bool enableNativePlatformBackendsForNewInputSystem;
    bool disableOldInputManagerSupport;
    int32_t targetPixelDensity;
    int32_t resolutionScalingMode;
    int32_t androidSupportedAspectRatio;
    float androidMaxAspectRatio;
    bool androidStartInFullscreen;
    bool androidRenderOutsideSafeArea;
    bool androidUseSwappy;
    FramebufferDepthMemorylessMode framebufferDepthMemorylessMode;
    bool legacyClampBlendShapeWeights;
};

// The manager in context slot 0, or null until the global managers are loaded.
PlayerSettings* GetPlayerSettings();
