/*
 * Turns analytics events into JSON records and hands them to a dispatcher or queues them. The
 * public send calls meet in SendEventEx, which forms the type name, has CheckEventLimits count it
 * against an hourly window, stamps and renders the event and passes the record to HandOverEvent.
 * The type name, such as "analytics.levelDone.v1", keys the registry, the configured limits and
 * the counters, so registering and sending must agree on prefix, name and version. A record is
 * created with one reference, which moves with it to the dispatcher, the pending list or its
 * release.
 */
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include "Modules/TevraAnalytics/AnalyticsEvents.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kAnalyticsDefaultPrefix = "analytics";
constexpr uint64_t kAnalyticsHourMs = 3600000;
// Also the ceiling that RegisterEventLimits accepts and the allowance of continuous events, so
// changing it moves all three.
constexpr uint32_t kAnalyticsAutoRegisteredPerHour = 10000;
constexpr uint32_t kAnalyticsAutoRegisteredItems = 1000;

uint64_t AnalyticsStartupMilliseconds()
{
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

LimitEventConfig AnalyticsAutoRegisteredLimits()
{
    // The name length limit stays at the record's default of 100, so an auto-registered type name
    // of 101 bytes is refused.
    LimitEventConfig limits;
    limits.enabled = true;
    limits.maxEventPerHour = kAnalyticsAutoRegisteredPerHour;
    limits.maxNumOfItems = kAnalyticsAutoRegisteredItems;
    return limits;
}
} // namespace

namespace TevraEngine::Analytics
{
DispatchEventData* DispatchEventData::Create()
{
    return TEVRA_NEW(DispatchEventData, kMemCloudService)();
}

void DispatchEventData::Retain(DispatchEventData* data)
{
    // Relaxed order is enough because the caller must already hold a reference. Unlike Release,
    // this does not accept null.
    data->references.fetch_add(1, std::memory_order_relaxed);
}

void DispatchEventData::Release(DispatchEventData* data)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder. The
    // acquire-release order makes the other holders' writes visible before the delete.
    if (data != nullptr && data->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(data, kMemCloudService);
}

uint64_t GetTimestampMs()
{
    // Both bases are taken once, at the first call. If that comes at start-up time 5000 and wall
    // time W, a call at 7500 returns W + 2500. SetStartupClock has no effect here.
    static const uint64_t s_StartupMs = AnalyticsStartupMilliseconds();
    static const uint64_t s_WallMs = []
    {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    }();
    return AnalyticsStartupMilliseconds() - s_StartupMs + s_WallMs;
}

AnalyticsCoreStats::AnalyticsCoreStats() : m_StartupClock(&AnalyticsStartupMilliseconds) {}

AnalyticsCoreStats::~AnalyticsCoreStats()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (DispatchEventData* record : m_Pending)
        DispatchEventData::Release(record);
    m_Pending.clear();
}

core::string AnalyticsCoreStats::MakeEventTypeName(const core::string& name, uint32_t version,
                                                  const core::string& prefix)
{
    return FormatString("%s.%s.v%u", prefix.empty() ? kAnalyticsDefaultPrefix : prefix.c_str(), name.c_str(), version);
}

// "analytics.levelDone.v12" gives prefix "analytics", name "levelDone" and version 12. With two
// parts the version keeps what the caller passed in.
void AnalyticsCoreStats::ParseEventTypeName(const core::string& typeName, core::string& prefix, core::string& name,
                                            uint32_t& version)
{
    std::vector<core::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t dot = typeName.find('.', start);
        parts.push_back(typeName.substr(start, dot == core::string::npos ? core::string::npos : dot - start));
        if (dot == core::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() < 2)
    {
        name = typeName;
        return;
    }
    prefix = parts[0];
    name = parts[1];
    if (parts.size() < 3)
        return;
    core::string digits;
    for (char c : parts[2])
        if (c != 'v')
            digits += c;
    size_t at = 0;
    while (at < digits.size() && digits[at] == ' ')
        ++at;
    uint64_t value = 0;
    // Reading stops at the first non-digit, and no digits give 0. Clamping at each step keeps the
    // next multiplication within 64 bits: "4294967296" yields 4294967295.
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9'; ++at)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(digits[at] - '0'), UINT32_MAX);
    version = static_cast<uint32_t>(value);
}

int32_t AnalyticsCoreStats::CheckEventLimits(const core::string& typeName, bool autoRegister)
{
    LimitNotice notice;
    int32_t result = kAnalyticsLimitOK;
    {
        Mutex::AutoLock lock(m_LimitsMutex);
        std::map<core::string, LimitEventConfig>::iterator registered = m_Registry.find(typeName);
        if (registered == m_Registry.end())
        {
            // This looks at the registry alone: a name that has just a configuration entry still
            // counts as not registered.
            if (!autoRegister)
                return kAnalyticsLimitNotRegistered;
            registered = m_Registry.emplace(typeName, AnalyticsAutoRegisteredLimits()).first;
        }
        // A configuration entry for the name overrides the registry's.
        const std::map<core::string, LimitEventConfig>& configured = m_Config.events.limits.entries;
        std::map<core::string, LimitEventConfig>::const_iterator fromConfig = configured.find(typeName);
        // One record applies as a whole and fields are not merged: with 20 an hour configured and
        // 50 registered, 20 holds.
        const LimitEventConfig& limits = fromConfig != configured.end() ? fromConfig->second : registered->second;
        HourlyCounter& counter = m_Counters[typeName];
        if (!limits.enabled)
            return kAnalyticsLimitNotRegistered;
        if (typeName.size() > limits.limits)
            return kAnalyticsLimitTooLong;
        if (!CountEventInHourWindow(counter, limits.maxEventPerHour, notice))
            result = kAnalyticsLimitReached;
    }
    // The notice goes through the same path, which takes the lock again.
    SendLimitNotice(notice, typeName);
    return result;
}

// The window opens with an event, not on the clock hour. With a limit of 100, events 1 to 100
// pass, the 101st is dropped and asks for a reached notice, and later ones just raise the dropped
// count. The first event at least 3600000 ms after the opening starts a new window and, if 7 were
// dropped, asks for a resumed notice with 7. The caller must hold m_LimitsMutex.
bool AnalyticsCoreStats::CountEventInHourWindow(HourlyCounter& counter, uint32_t maxEventPerHour, LimitNotice& notice)
{
    const uint64_t now = m_StartupClock();
    const uint64_t age = now - counter.windowStart;
    // A count of 0 marks an unused counter, since a windowStart of 0 is itself a possible time.
    if (counter.count == 0 || age >= kAnalyticsHourMs)
    {
        if (counter.dropped != 0)
        {
            notice.kind = LimitNotice::kResumed;
            notice.value = counter.dropped;
        }
        counter.dropped = 0;
        counter.windowStart = now;
        counter.count = 1;
        return true;
    }
    if (static_cast<uint64_t>(counter.count) + 1 <= maxEventPerHour)
    {
        ++counter.count;
        return true;
    }
    if (counter.dropped == 0)
    {
        notice.kind = LimitNotice::kReached;
        notice.value = maxEventPerHour;
        notice.age = age;
    }
    // Raised before the notice is sent: if the notice's own type is at its limit, the nested check
    // finds a non-zero count and asks for no further notice, which ends the recursion.
    ++counter.dropped;
    return false;
}

// Notices are counted under their own type names, and they go out before the event that set them
// off is rendered.
void AnalyticsCoreStats::SendLimitNotice(const LimitNotice& notice, const core::string& typeName)
{
    if (notice.kind == LimitNotice::kReached)
    {
        EventLimitReachedEvent event;
        event.m_Limit = notice.value;
        // Cannot wrap below zero, because a reached notice is filled in while age is under an
        // hour: at 600000 ms, 3000000 ms remain.
        event.m_TimeRemainingInMsec = kAnalyticsHourMs - notice.age;
        event.m_LimitReachedInMsec = notice.age;
        event.m_LimitedName = typeName;
        SendEventEx(event, kAnalyticsDefaultPrefix, GetDefaultEventVersion(), false, false);
    }
    else if (notice.kind == LimitNotice::kResumed)
    {
        EventLimitResumedEvent event;
        event.m_DroppedEvents = notice.value;
        event.m_LimitedName = typeName;
        SendEventEx(event, kAnalyticsDefaultPrefix, GetDefaultEventVersion(), false, false);
    }
}

void AnalyticsCoreStats::SetServiceEnabled(const char* name, bool enabled)
{
    Mutex::AutoLock lock(m_ServicesMutex);
    if (enabled)
        m_EnabledServices.insert(name);
    else
        m_EnabledServices.erase(name);
}

bool AnalyticsCoreStats::IsServiceEnabled() const
{
    Mutex::AutoLock lock(m_ServicesMutex);
    return !m_EnabledServices.empty();
}

bool AnalyticsCoreStats::SendEventEx(BaseAnalyticsEvent& event, const char* prefix, uint32_t version,
                                     bool dispatchNow, bool skipChecks)
{
    // Null and empty both select the default, and the check and the rendering use the same prefix.
    const char* renderPrefix = prefix != nullptr && prefix[0] != '\0' ? prefix : kAnalyticsDefaultPrefix;
    if (!skipChecks && CheckEventLimits(MakeEventTypeName(event.GetName(), version, renderPrefix), true) != 0)
        return true;
    DispatchEventData* record = DispatchEventData::Create();
    // Stamped before rendering so that the JSON can carry the values: m_Ts is in milliseconds,
    // m_TSinceStart in microseconds.
    event.m_Ts = GetTimestampMs();
    event.m_TSinceStart = static_cast<uint64_t>(GetTimeSinceStartup() * 1000000.0);
    record->typeName = BuildEventJson(event, record->eventJson, version, renderPrefix);
    record->flags = static_cast<uint32_t>(event.GetFlags());
    // The service's own base version is 0.
    record->formatMarker = version == 0 ? 0 : 2;
    return HandOverEvent(record, dispatchNow);
}

// Takes over the caller's reference on each path: released on refusal, passed on when
// DispatchEvent returns true, otherwise kept by the pending list. The caller must not use the
// record afterwards.
bool AnalyticsCoreStats::HandOverEvent(DispatchEventData* record, bool)
{
    // A disabled configuration and a player who opted out both stop events here.
    if (!IsSendingAllowed() || !IsServiceEnabled())
    {
        DispatchEventData::Release(record);
        return false;
    }
    if (DispatchEvent(record))
        return true;
    // Until the service runs, events wait for the next session start.
    Mutex::AutoLock lock(m_PendingMutex);
    m_Pending.push_back(record);
    return true;
}

std::vector<DispatchEventData*> AnalyticsCoreStats::TakePendingEvents()
{
    Mutex::AutoLock lock(m_PendingMutex);
    std::vector<DispatchEventData*> pending;
    // The swap moves the references out under the lock; the caller then owns them and must release
    // each one.
    pending.swap(m_Pending);
    return pending;
}

bool AnalyticsCoreStats::SendEvent(BaseAnalyticsEvent& event, bool dispatchNow)
{
    // Refusing here keeps a switched-off service from using up the hourly window. The player's
    // opt-out is tested later, in HandOverEvent, so those events are still counted.
    if (!IsServiceEnabled() || !m_Config.enabled)
        return false;
    return SendEventEx(event, kAnalyticsDefaultPrefix, GetDefaultEventVersion(), dispatchNow, false);
}

bool AnalyticsCoreStats::SendCustomEventWithParams(const char* name, JSONWrite* params, uint32_t version,
                                                   const char* prefix)
{
    FAIL_IF_V(name == nullptr, false, "An analytics custom event needs a name");
    if (!IsServiceEnabled() || !m_Config.enabled)
        return false;
    if (params != nullptr)
    {
        BaseAnalyticsEventWithParam event(*params);
        event.SetName(name);
        return SendEventEx(event, prefix, version, false, false);
    }
    BaseAnalyticsEventWithParam event(name, 0);
    return SendEventEx(event, prefix, version, false, false);
}

bool AnalyticsCoreStats::SendApiUsageEvent(const char* apiName)
{
    FAIL_IF_V(apiName == nullptr, false, "An analytics API usage event needs an API name");
    JSONWrite params;
    core::string api(apiName);
    params.Transfer(api, "api_name");
    return SendCustomEvent("apiUsage", &params);
}

bool AnalyticsCoreStats::RegisterEvent(const char* name, uint32_t maxEventPerHour, uint32_t maxItems,
                                       const char* vendorKey, uint32_t version, const char* prefix)
{
    FAIL_IF_V(name == nullptr, false, "An analytics event registration needs a name");
    if (!IsServiceEnabled() || !m_Config.enabled)
        return false;
    // Registering "levelDone" at version 1 does not cover version 2: sending that one
    // auto-registers "analytics.levelDone.v2" with 10000 an hour.
    return RegisterEventLimits(MakeEventTypeName(name, version, prefix != nullptr ? prefix : ""), maxEventPerHour,
                               maxItems, vendorKey) == kAnalyticsLimitOK;
}

int32_t AnalyticsCoreStats::RegisterEventLimits(const core::string& typeName, uint32_t maxEventPerHour,
                                                uint32_t maxItems, const char* vendorKey)
{
    // The checks run in order and a failure stores nothing: 10001 events an hour gives
    // kAnalyticsLimitTooLong even when maxItems is too high as well.
    if (maxItems == 0 || maxEventPerHour == 0 || vendorKey == nullptr || strncmp(vendorKey, "tevra.", 6) != 0)
        return kAnalyticsLimitInvalidRegistration;
    if (maxEventPerHour > kAnalyticsAutoRegisteredPerHour)
        return kAnalyticsLimitTooLong;
    if (maxItems > kAnalyticsAutoRegisteredItems)
        return kAnalyticsLimitTooManyItems;
    Mutex::AutoLock lock(m_LimitsMutex);
    // A new entry starts enabled; an existing one keeps its flag, so registering again does not
    // switch a disabled name back on.
    LimitEventConfig& limits = m_Registry[typeName];
    limits.maxEventPerHour = maxEventPerHour;
    limits.maxNumOfItems = maxItems;
    return kAnalyticsLimitOK;
}

LimitEventConfig AnalyticsCoreStats::RegisterContinuousEventName(const core::string& typeName, bool enabled)
{
    Mutex::AutoLock lock(m_LimitsMutex);
    LimitEventConfig& limits = m_Registry[typeName];
    limits.enabled = enabled;
    limits.maxEventPerHour = kAnalyticsAutoRegisteredPerHour;
    limits.maxNumOfItems = kAnalyticsAutoRegisteredItems;
    return limits;
}

std::vector<core::string> AnalyticsCoreStats::GetPendingEventJson()
{
    Mutex::AutoLock lock(m_PendingMutex);
    std::vector<core::string> lines;
    for (const DispatchEventData* record : m_Pending)
        lines.push_back(record->eventJson);
    return lines;
}

size_t AnalyticsCoreStats::GetPendingCount()
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_Pending.size();
}

void AnalyticsCoreStats::SendDeviceInfoIfChanged(bool installed, DeviceInfoEvent& event)
{
    const uint32_t stored = m_Values.appInfoHash;
    // Each last value is stored before the early return, so changes are measured against the
    // previous call, not the previous send.
    const bool osChanged = event.m_OsVersion != m_LastOsVersion;
    m_LastOsVersion = event.m_OsVersion;
    const bool appChanged = m_AppVersionTracked && event.m_AppVersion != m_LastAppVersion;
    m_LastAppVersion = event.m_AppVersion;
    const bool engineChanged = event.m_EngineVersion != m_LastEngineVersion;
    m_LastEngineVersion = event.m_EngineVersion;
    const bool debugChanged = event.m_DebugBuild != m_LastDebugBuild;
    m_LastDebugBuild = event.m_DebugBuild;
    // Sending needs both a field changed since the last call and a hash unlike the stored one. In
    // a new object the last values are empty, so the hash then decides for an unchanged device.
    if ((!osChanged && !appChanged && !engineChanged && !debugChanged) || event.m_DeviceInfoHash == stored)
        return;
    CollectDeviceInfo(event);
    m_Values.appInfoHash = event.m_DeviceInfoHash;

    bool updateSent = false;
    if (installed)
    {
        const bool engineUpdated = m_Values.engineVersion != event.m_EngineVersion;
        const bool appUpdated = m_AppVersionTracked && m_Values.appVersion != event.m_AppVersion;
        if (engineUpdated || appUpdated)
        {
            // An unchanged part is passed as empty text: if just the application went from 2.0 to
            // 2.1, the event gets "" and "2.1".
            AppVersionEvent update("appUpdate", engineUpdated ? event.m_EngineVersion.c_str() : "",
                                   appUpdated ? event.m_AppVersion.c_str() : "");
            SendEvent(update, true);
            updateSent = true;
        }
    }
    SendEvent(event, true);
    // The stored versions are replaced after the comparison above has used them. When installed is
    // false they are recorded without an update event, as the base for later comparisons.
    if (updateSent || !installed)
    {
        m_Values.engineVersion = event.m_EngineVersion;
        m_Values.appVersion = event.m_AppVersion;
    }
}
} // namespace TevraEngine::Analytics
