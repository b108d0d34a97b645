/*
 * Builds the device description and the version notice, and writes their members into a JSON
 * writer. The description is made in two stages: its constructor takes the identity texts and
 * hashes them at once, and CollectDeviceInfo later fills in the machine, sensor, screen and
 * graphics fields. WriteParams does not look at m_Collected, so an event written before collection
 * goes out with its defaults, such as "UNKNOWN" for the processor. The sensor queries are shared
 * by the whole process and have to be installed before collection for their bits to appear.
 */
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include <atomic>
#include <sys/utsname.h>
// The hash functions inline here, as everywhere else in the engine.
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/TevraAnalytics/AnalyticsDeviceGraphics.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Platform/UIKit/UIView.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
// The seed is part of the hash's value: with another one, unchanged texts would no longer match a
// hash kept from an earlier launch.
constexpr uint32_t kDeviceInfoHashSeed = 0x8f37154b;

// The position is the index, so inserting or removing an entry renames all the languages after it.
// "en" is 10; plain "zh" is 6, apart from "zh-hans" at 40 and "zh-hant" at 41.
const char* const kDeviceInfoLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is", "id",
    "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hans",
    "zh-hant"};

// Null until SetAnalyticsSensorQueries stores a function, so a collection before that finds no
// sensor here.
std::atomic<TevraEngine::Analytics::AnalyticsSensorQuery> s_DeviceInfoAccelerometerQuery{nullptr};
std::atomic<TevraEngine::Analytics::AnalyticsSensorQuery> s_DeviceInfoGyroscopeQuery{nullptr};
std::atomic<TevraEngine::Analytics::AnalyticsSensorQuery> s_DeviceInfoDeviceMotionQuery{nullptr};

// The sensor bit when the query is installed and answers yes.
uint32_t DeviceInfoSensorBit(const std::atomic<TevraEngine::Analytics::AnalyticsSensorQuery>& query, int bit)
{
    // One load into a local: the null test and the call then use the same pointer, even if another
    // thread replaces the query between them. The acquire pairs with the release in
    // SetAnalyticsSensorQueries.
    const TevraEngine::Analytics::AnalyticsSensorQuery installed = query.load(std::memory_order_acquire);
    return installed != nullptr && installed() ? 1u << bit : 0u;
}

// An empty text leaves its key out of the object.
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
    // The VR fields are still empty here and add nothing to the hash. Once they are filled,
    // ComputeDeviceInfoHash has to run again for m_DeviceInfoHash to cover them.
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
    // The quotient is the entry count, 42, and follows the table when it grows. The index is
    // unsigned, so a negative number converted to it is far past the end and gives the empty text.
    // The result is a literal, which the caller must not free.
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
    // The player's device queries; the processor architecture is the system's own name for it.
    const char* model = QueryModelIdentifier();
    // A null answer is stored as an empty text, so the string is never assigned from a null
    // pointer.
    event.m_Model = model != nullptr ? model : "";
    const char* deviceName = QueryDeviceName();
    event.m_DeviceName = deviceName != nullptr ? deviceName : "";
    struct utsname system;
    // The buffer is read only after uname succeeded, because it is not initialised before. On a
    // failure or an empty name m_Cpu keeps the value it had.
    if (uname(&system) == 0 && system.machine[0] != 0)
        event.m_Cpu = system.machine;
    const int processors = QueryCpuCount();
    // Without the test a negative answer would wrap in the conversion: -1 would become 4294967295
    // processors. It is reported as 0 instead, and the memory below is treated the same way.
    event.m_CpuCount = processors > 0 ? static_cast<uint32_t>(processors) : 0;
    const int memory = QueryPhysicalMemoryMiB();
    event.m_Ram = memory > 0 ? static_cast<uint32_t>(memory) : 0;
    // Bits 1, 2 and 7 are always set; 6 and 11, 30 and 31 of the flags likewise.
    event.m_Sensors |= (1u << 1) | (1u << 2) | (1u << 7);
    // When all three queries answer yes, this adds 1 + 32 + 64 = 97 to the fixed 2 + 4 + 128 =
    // 134, so sensors that started at 0 reach 231. Bits are only ever added here: collecting again
    // does not clear one whose query now answers no.
    event.m_Sensors |= DeviceInfoSensorBit(s_DeviceInfoAccelerometerQuery, 0) |
                       DeviceInfoSensorBit(s_DeviceInfoGyroscopeQuery, 5) |
                       DeviceInfoSensorBit(s_DeviceInfoDeviceMotionQuery, 6);
    const UIView* mainView = GetTouchInput().GetMainView();
    // Without a main view bit 4 is not set, which reads the same as a view with multiple touch
    // off.
    if (mainView != nullptr && mainView->isMultipleTouchEnabled())
        event.m_Sensors |= 1u << 4;
    // 0x840 is bits 6 and 11, so flags that started at 0 are now 0xC0000840. The shifts use
    // unsigned ones because bit 31 is the sign bit of an int.
    event.m_Flags |= 0x840u | (1u << 30) | (1u << 31);
    CollectDeviceScreenInfo(event);
    CollectDeviceGraphicsInfo(event);
    // Set last, so true means that every step above has run; single fields may still hold their
    // defaults.
    event.m_Collected = true;
}

void SetAnalyticsSensorQueries(const AnalyticsSensorQueries& queries)
{
    // The three are stored one after another, not as a set, so a collection on another thread may
    // see some old and some new queries. A null member removes the query installed before.
    s_DeviceInfoAccelerometerQuery.store(queries.accelerometer, std::memory_order_release);
    s_DeviceInfoGyroscopeQuery.store(queries.gyroscope, std::memory_order_release);
    s_DeviceInfoDeviceMotionQuery.store(queries.deviceMotion, std::memory_order_release);
}

void DeviceInfoEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteParams(writer);
    // The identifier decides between two forms of the event. The return below also skips the hash
    // and whatever was collected.
    if (!m_AdsId.empty())
    {
        writer.Transfer(m_AdsId, "adsid");
        writer.Transfer(m_AdsTracking, "ads_tracking");
        return;
    }
    writer.Transfer(m_OsVersion, "os_ver");
    writer.Transfer(m_AppVersion, "app_ver");
    writer.Transfer(m_DebugBuild, "debug_build");
    DeviceInfoWriteIfSet(writer, m_VrDeviceName, "vr_device_name");
    DeviceInfoWriteIfSet(writer, m_VrDeviceModel, "vr_device_model");
    if (!m_VrDevices.empty())
        writer.Transfer(m_VrDevices, "vr_devices");
    if (!m_BuildTags.empty())
        writer.Transfer(m_BuildTags, "build_tags");
    // Written only when true, so the key's absence means no plug-in was loaded.
    if (m_ArPluginLoaded)
        writer.Transfer(m_ArPluginLoaded, "ar_plugin_loaded");
    // From here on the members are written even when 0 or empty, except "ui_scale" and
    // "win8_ui_scaling".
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
    // 0 is the initial value and stands for no scale, so the exact comparison is enough.
    if (m_UiScale != 0.0f)
        writer.Transfer(m_UiScale, "ui_scale");
    if (m_Win8UiScaling)
        writer.Transfer(m_Win8UiScaling, "win8_ui_scaling");
    writer.Transfer(m_GfxDeviceId, "gfx_device_id");
    writer.Transfer(m_GfxDeviceVendorId, "gfx_device_vendor_id");
    writer.Transfer(m_GfxName, "gfx_name");
    writer.Transfer(m_GfxVendor, "gfx_vendor");
    writer.Transfer(m_GfxVersion, "gfx_ver");
    writer.Transfer(m_GfxDriver, "gfx_driver");
    writer.Transfer(m_GfxShader, "gfx_shader");
    writer.Transfer(m_GfxApi, "gfx_api");
    writer.Transfer(m_GfxTex, "gfx_tex");
    writer.Transfer(m_GfxRt, "gfx_rt");
    writer.Transfer(m_GfxFlags, "gfx_flags");
    writer.Transfer(m_MaxTextureSize, "max_texture_size");
    writer.Transfer(m_CopyTextureSupport, "copy_texture_support");
    writer.Transfer(m_MaxCubemapSize, "max_cubemap_size");
    writer.Transfer(m_RenderTargetCount, "render_target_count");
}

void AppVersionEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteParams(writer);
    // The engine version has the key "tevra_ver" here, while the persistent values store theirs
    // under "engine_ver".
    DeviceInfoWriteIfSet(writer, m_EngineVersion, "tevra_ver");
    DeviceInfoWriteIfSet(writer, m_AppVersion, "app_ver");
}
} // namespace TevraEngine::Analytics
