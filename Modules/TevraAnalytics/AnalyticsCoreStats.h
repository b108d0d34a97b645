#pragma once
// The analytics service's event path: every event's type name is formed, checked against the
// registry and its hourly counter, stamped with both clocks, rendered as one JSON line and
// handed on. Until a dispatcher takes them, handed-on events wait in the pending list.
//
//   AnalyticsCoreStats service;
//   service.SetServiceEnabled("deviceStats", true);
//   service.RegisterEvent("levelDone", 50, 5, "tevra.game", 1, "");
//   service.SendCustomEvent("levelDone", &params);
//
// Events arrive from the main thread, the job queue and the dispatcher's worker: the registry,
// the counters and the pending list are guarded by mutexes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Modules/TevraAnalytics/AnalyticsPersistentValues.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class JSONWrite;

namespace TevraEngine::Analytics
{
class BaseAnalyticsEvent;
class DeviceInfoEvent;

// One submitted event, reference counted.
struct DispatchEventData
{
    core::string typeName;
    core::string eventJson;
    core::string dispatcherText;
    uint32_t flags = 0;
    void* dispatcherLink = nullptr;
    int32_t formatMarker = 0;
    std::atomic<int32_t> references{1};

    static DispatchEventData* Create();
    static void Retain(DispatchEventData* data);
    static void Release(DispatchEventData* data);
};

enum AnalyticsLimitResult : int32_t
{
    kAnalyticsLimitOK = 0,
    kAnalyticsLimitNotRegistered = 2, // or disabled
    kAnalyticsLimitTooManyItems = 3,
    kAnalyticsLimitTooLong = 4, // the name, or the events per hour asked for
    kAnalyticsLimitReached = 5,
    kAnalyticsLimitInvalidRegistration = 6,
};

// Milliseconds since 1970, fixed against the start-up clock at the first call: later changes of
// the wall clock do not move it.
uint64_t GetTimestampMs();

class AnalyticsCoreStats
{
public:
    AnalyticsCoreStats();
    virtual ~AnalyticsCoreStats();
    AnalyticsCoreStats(const AnalyticsCoreStats&) = delete;
    AnalyticsCoreStats& operator=(const AnalyticsCoreStats&) = delete;

    // "%s.%s.v%u" of prefix (or "analytics" when empty), name and version.
    static core::string MakeEventTypeName(const core::string& name, uint32_t version, const core::string& prefix);
    // The inverse: "prefix.name.vN"; fewer than two parts make the whole text the name and keep
    // prefix and version.
    static void ParseEventTypeName(const core::string& typeName, core::string& prefix, core::string& name,
                                   uint32_t& version);

    // True when the registry checks refused the event; otherwise whether it was handed on.
    bool SendEventEx(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool dispatchNow,
                     bool skipChecks);
    // Refused (false) unless the service and the configuration are enabled.
    bool SendEvent(BaseAnalyticsEvent& event, bool dispatchNow);
    bool SendEventNow(BaseAnalyticsEvent& event) { return SendEvent(event, true); }
    // params may be null (no parameters); an empty prefix is the default one.
    bool SendCustomEventWithParams(const char* name, JSONWrite* params, uint32_t version, const char* prefix);
    bool SendCustomEvent(const char* name, JSONWrite* params) { return SendCustomEventWithParams(name, params, 1, ""); }
    bool SendApiUsageEvent(const char* apiName);
    bool RegisterEvent(const char* name, uint32_t maxEventPerHour, uint32_t maxItems, const char* vendorKey,
                       uint32_t version, const char* prefix);
    int32_t RegisterEventLimits(const core::string& typeName, uint32_t maxEventPerHour, uint32_t maxItems,
                                const char* vendorKey);
    // Creates or updates the entry (10000 an hour, 1000 items) and returns a copy of it.
    LimitEventConfig RegisterContinuousEventName(const core::string& typeName, bool enabled);
    int32_t CheckEventLimits(const core::string& typeName, bool autoRegister);

    // The version of the service's own events (1 until a configuration gives its protocol version).
    void SetDefaultEventVersion(uint32_t version) { m_DefaultVersion.store(version, std::memory_order_release); }
    uint32_t GetDefaultEventVersion() const { return m_DefaultVersion.load(std::memory_order_acquire); }
    // The enabled services, by name ("deviceStats", "analytics"): events go out while any is.
    // Enabling a name twice or disabling an absent one changes nothing.
    void SetServiceEnabled(const char* name, bool enabled);
    bool IsServiceEnabled() const;
    // The "connect" configuration; written when a configuration applies.
    AnalyticsCoreConfig::ConfigValue& GetConfig() { return m_Config; }
    // The start-up clock in milliseconds that the hourly windows count in (tests move it).
    void SetStartupClock(std::function<uint64_t()> clock) { m_StartupClock = std::move(clock); }

    // The JSON lines waiting for a dispatcher, oldest first.
    std::vector<core::string> GetPendingEventJson();
    size_t GetPendingCount();

    PersistentValues& GetPersistentValues() { return m_Values; }
    // Whether application versions count as changes (the project's setting).
    void SetAppVersionTracked(bool tracked) { m_AppVersionTracked = tracked; }
    // Sends "deviceInfo" (and "appUpdate" before it on an updated installed device) when the
    // device description differs from the stored one; stores the new hash and versions.
    void SendDeviceInfoIfChanged(bool installed, DeviceInfoEvent& event);

protected:
    // Takes the record (one reference) when the service is running; false leaves it pending.
    virtual bool DispatchEvent(DispatchEventData*) { return false; }
    // The pending records, oldest first, with their references; the list is emptied.
    std::vector<DispatchEventData*> TakePendingEvents();

private:
    struct HourlyCounter
    {
        uint32_t count = 0;
        uint32_t dropped = 0;
        uint64_t windowStart = 0;
    };
    // What the hourly window asks to send once the lock is released.
    struct LimitNotice
    {
        enum Kind
        {
            kNone,
            kReached,
            kResumed
        } kind = kNone;
        uint32_t value = 0; // the limit, or the dropped count
        uint64_t age = 0;
    };
    bool CountEventInHourWindow(HourlyCounter& counter, uint32_t maxEventPerHour, LimitNotice& notice);
    void SendLimitNotice(const LimitNotice& notice, const core::string& typeName);
    bool HandOverEvent(DispatchEventData* record, bool dispatchNow);
    bool IsSendingAllowed() const { return m_Config.AllowsSending(); }

    mutable Mutex m_ServicesMutex;
    std::set<core::string> m_EnabledServices;
    std::atomic<uint32_t> m_DefaultVersion{1};
    AnalyticsCoreConfig::ConfigValue m_Config;
    Mutex m_LimitsMutex; // the registry and the counters
    std::map<core::string, LimitEventConfig> m_Registry;
    std::map<core::string, HourlyCounter> m_Counters;
    Mutex m_PendingMutex;
    std::vector<DispatchEventData*> m_Pending;
    std::function<uint64_t()> m_StartupClock;
    PersistentValues m_Values;
    bool m_AppVersionTracked = true;
    // The last device description compared.
    core::string m_LastOsVersion;
    core::string m_LastAppVersion;
    core::string m_LastEngineVersion;
    bool m_LastDebugBuild = false;
};
} // namespace TevraEngine::Analytics
