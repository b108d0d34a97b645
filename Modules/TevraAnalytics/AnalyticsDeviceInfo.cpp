#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include <atomic>
#include <sys/utsname.h>
#include <unistd.h>
// The hash functions inline here, as everywhere else in the engine.
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
constexpr uint32_t kDeviceInfoHashSeed = 0x8f37154b;

const char* const kDeviceInfoLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is", "id",
    "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans",
    "zh-hant"};

std::atomic<TevraEngine::Analytics::AnalyticsSensorQuery> s_DeviceInfoGyroscopeQuery{nullptr};

void DeviceInfoWriteIfSet(JSONWrite& writer, core::string& text, const char* name)
{
    if (!text.empty())
        writer.Transfer(text, name);
}
} // namespace

namespace TevraEngine::Analytics
{
DeviceInfoEvent::DeviceInfoEvent(const char* osVersion, const char* appVersion, const char* engineVersion,
                                 bool debugBuild)
    : BaseAnalyticsEvent("deviceInfo", kAnalyticsEventSaveAtOnce), m_OsVersion(osVersion), m_AppVersion(appVersion),
      m_EngineVersion(engineVersion), m_DebugBuild(debugBuild)
{
    m_DeviceInfoHash = ComputeDeviceInfoHash(*this);
}

uint32_t ComputeDeviceInfoHash(const DeviceInfoEvent& event)
{
    const core::string text = event.m_OsVersion + event.m_AppVersion + event.m_EngineVersion +
                              (event.m_DebugBuild ? "1" : "0") + event.m_VrDeviceName + event.m_VrDeviceModel;
    return XXH32(text.data(), text.size(), kDeviceInfoHashSeed);
}

const char* GetAnalyticsLanguageCode(uint32_t index)
{
    return index < sizeof(kDeviceInfoLanguageCodes) / sizeof(kDeviceInfoLanguageCodes[0]) ? kDeviceInfoLanguageCodes[index]
                                                                                        : "";
}

const char* GetAnalyticsInstallModeName(int32_t mode)
{
    switch (mode)
    {
        case 1: return "store";
        case 2: return "dev_release";
        case 3: return "adhoc";
        case 4: return "enterprise";
        case 5: return "editor";
        default: return "";
    }
}

void CollectDeviceInfo(DeviceInfoEvent& event)
{
    struct utsname system;
    if (uname(&system) == 0)
    {
        event.m_Model = system.machine;
        event.m_DeviceName = system.nodename;
        event.m_Cpu = system.machine;
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    event.m_CpuCount = processors > 0 ? static_cast<uint32_t>(processors) : 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        event.m_Ram = static_cast<uint32_t>(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) >> 20);
    // Bits 1, 2 and 7 are always set; 6 and 11, 30 and 31 of the flags likewise.
    event.m_Sensors |= (1u << 1) | (1u << 2) | (1u << 7);
    const AnalyticsSensorQuery gyroscope = s_DeviceInfoGyroscopeQuery.load(std::memory_order_acquire);
    if (gyroscope != nullptr && gyroscope())
        event.m_Sensors |= 1u << 5;
    event.m_Flags |= 0x840u | (1u << 30) | (1u << 31);
    event.m_Collected = true;
}

void SetAnalyticsGyroscopeQuery(AnalyticsSensorQuery query)
{
    s_DeviceInfoGyroscopeQuery.store(query, std::memory_order_release);
}

void DeviceInfoEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteParams(writer);
    writer.Transfer(m_OsVersion, "os_ver");
    writer.Transfer(m_AppVersion, "app_ver");
    writer.Transfer(m_DebugBuild, "debug_build");
    DeviceInfoWriteIfSet(writer, m_VrDeviceName, "vr_device_name");
    DeviceInfoWriteIfSet(writer, m_VrDeviceModel, "vr_device_model");
    if (!m_VrDevices.empty())
        writer.Transfer(m_VrDevices, "vr_devices");
    if (!m_BuildTags.empty())
        writer.Transfer(m_BuildTags, "build_tags");
    if (m_ArPluginLoaded)
        writer.Transfer(m_ArPluginLoaded, "ar_plugin_loaded");
    writer.Transfer(m_DeviceInfoHash, "device_info_hash");
    writer.Transfer(m_Model, "model");
    writer.Transfer(m_DeviceName, "device_name");
    writer.Transfer(m_Cpu, "cpu");
    writer.Transfer(m_CpuCount, "cpu_count");
    writer.Transfer(m_CpuFreq, "cpu_freq");
    writer.Transfer(m_Ram, "ram");
    writer.Transfer(m_Vram, "vram");
    writer.Transfer(m_Screen, "screen");
    writer.Transfer(m_AppResolution, "app_resolution");
    writer.Transfer(m_Dpi, "dpi");
    writer.Transfer(m_Lang, "lang");
    writer.Transfer(m_Sensors, "sensors");
    writer.Transfer(m_Flags, "flags");
    writer.Transfer(m_AppName, "app_name");
    writer.Transfer(m_AppInstallMode, "app_install_mode");
    writer.Transfer(m_AppInstallStore, "app_install_store");
    writer.Transfer(m_AppBuildVersion, "app_build_ver");
}

void AppVersionEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteParams(writer);
    DeviceInfoWriteIfSet(writer, m_EngineVersion, "tevra_ver");
    DeviceInfoWriteIfSet(writer, m_AppVersion, "app_ver");
}
} // namespace TevraEngine::Analytics
