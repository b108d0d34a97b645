#pragma once
// The device description the analytics service sends when it changed since the last launch
// ("deviceInfo"), and the version notice of an update ("appUpdate"). The description's hash
// covers the system and application versions, the engine version, the debug flag and the VR
// device; the rest is collected only when the event is going to be sent.
#include <cstdint>
#include <vector>
#include "Modules/TevraAnalytics/AnalyticsEvents.h"

namespace TevraEngine::Analytics
{
class DeviceInfoEvent : public BaseAnalyticsEvent
{
public:
    // The fields the hash covers; the hash is taken here.
    DeviceInfoEvent(const char* osVersion, const char* appVersion, const char* engineVersion, bool debugBuild);
    void WriteParams(JSONWrite& writer) override;

    core::string m_OsVersion;
    core::string m_AppVersion;
    core::string m_EngineVersion;
    bool m_DebugBuild = false;
    core::string m_VrDeviceName;
    core::string m_VrDeviceModel;
    std::vector<core::string> m_VrDevices;
    std::vector<core::string> m_BuildTags;
    bool m_ArPluginLoaded = false;
    // The advertising identifier variant: with an identifier the event carries only it and the
    // tracking setting after the base fields.
    core::string m_AdsId;
    bool m_AdsTracking = false;
    uint32_t m_DeviceInfoHash = 0;
    // Collected before sending.
    core::string m_Model;
    core::string m_DeviceName;
    core::string m_Cpu = "UNKNOWN";
    uint32_t m_CpuCount = 0;
    uint32_t m_CpuFreq = 0;
    uint32_t m_Ram = 0;
    uint32_t m_Vram = 0;
    core::string m_Screen;
    core::string m_AppResolution;
    uint32_t m_Dpi = 0;
    core::string m_Lang;
    uint32_t m_Sensors = 0;
    uint32_t m_Flags = 0;
    core::string m_AppName;
    core::string m_AppInstallMode;
    core::string m_AppInstallStore;
    core::string m_AppBuildVersion;
    float m_UiScale = 0.0f;
    bool m_Win8UiScaling = false;
    int32_t m_GfxDeviceId = 0;
    int32_t m_GfxDeviceVendorId = 0;
    core::string m_GfxName;
    core::string m_GfxVendor;
    core::string m_GfxVersion;
    core::string m_GfxDriver;
    uint32_t m_GfxShader = 0;
    uint32_t m_GfxApi = 0;
    uint32_t m_GfxTex = 0;
    uint32_t m_GfxRt = 0;
    uint32_t m_GfxFlags = 0;
    int32_t m_MaxTextureSize = 0;
    uint32_t m_CopyTextureSupport = 0;
    int32_t m_MaxCubemapSize = 0;
    int32_t m_RenderTargetCount = 0;
    bool m_Collected = false;
};

// XXH32 (seed 0x8f37154b) of os, app and engine versions, the debug flag as a digit and the VR
// device's name and model, concatenated.
uint32_t ComputeDeviceInfoHash(const DeviceInfoEvent& event);
// Fills what the hash does not cover from the machine, the graphics device, the screen and the
// system language.
void CollectDeviceInfo(DeviceInfoEvent& event);
// The platform's sensor queries, which the application shell installs (it sits above the
// modules): accelerometer (bit 0 of "sensors"), gyroscope (bit 5) and device motion (bit 6). A
// query not installed reports no sensor. Bit 4 is the main view's multiple-touch setting.
typedef bool (*AnalyticsSensorQuery)();
struct AnalyticsSensorQueries
{
    AnalyticsSensorQuery accelerometer = nullptr;
    AnalyticsSensorQuery gyroscope = nullptr;
    AnalyticsSensorQuery deviceMotion = nullptr;
};
void SetAnalyticsSensorQueries(const AnalyticsSensorQueries& queries);
// The system language code of an index (0 "af" to 41 "zh-hant"); empty past 41.
const char* GetAnalyticsLanguageCode(uint32_t index);
// The install mode's name (1 "store" to 5 "editor"); empty for any other number.
const char* GetAnalyticsInstallModeName(int32_t mode);

// "appUpdate" or "appInstall": each version only when given.
class AppVersionEvent : public BaseAnalyticsEvent
{
public:
    AppVersionEvent(const char* name, const char* engineVersion, const char* appVersion)
        : BaseAnalyticsEvent(name, kAnalyticsEventSaveAtOnce), m_EngineVersion(engineVersion), m_AppVersion(appVersion)
    {
    }
    void WriteParams(JSONWrite& writer) override;

    core::string m_EngineVersion;
    core::string m_AppVersion;
};
} // namespace TevraEngine::Analytics
