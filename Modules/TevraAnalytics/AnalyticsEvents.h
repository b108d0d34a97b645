#pragma once
// Analytics event records: a named object that writes its members into a JSON writer. The
// service stamps "ts" and "t_since_start" and turns each into one line of compact JSON.
//
//   TevraEngine::Analytics::BaseAnalyticsEventWithParam event("appStart", 0);
//   event.GetParams().Transfer(value, "param");          // parameters before the build
//   core::string json;
//   core::string type = BuildEventJson(event, json, 1, "analytics");   // "analytics.appStart.v1"
#include <cstdint>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/CoreString.h"

namespace TevraEngine::Analytics
{
enum AnalyticsEventFlags : int32_t
{
    kAnalyticsEventCloseContainer = 1,
    kAnalyticsEventSaveAtOnce = 2,
    kAnalyticsEventAcceptedWhileStopped = 4,
};

class BaseAnalyticsEvent
{
public:
    BaseAnalyticsEvent(const char* name, int32_t flags) : m_Name(name), m_Flags(flags) {}
    virtual ~BaseAnalyticsEvent() = default;
    BaseAnalyticsEvent(const BaseAnalyticsEvent&) = delete;
    BaseAnalyticsEvent& operator=(const BaseAnalyticsEvent&) = delete;

    // "ts", and "t_since_start" when it is not 0.
    virtual void WriteParams(JSONWrite& writer);

    const core::string& GetName() const { return m_Name; }
    int32_t GetFlags() const { return m_Flags; }

    uint64_t m_Ts = 0;         // milliseconds since 1970
    uint64_t m_TSinceStart = 0; // microseconds since start; 0 is not written

protected:
    core::string m_Name;
    int32_t m_Flags;
};

class BaseAnalyticsEventWithParam : public BaseAnalyticsEvent
{
public:
    BaseAnalyticsEventWithParam(const char* name, int32_t flags) : BaseAnalyticsEvent(name, flags) {}
    // Parameters the caller wrote already; the writer is not owned.
    explicit BaseAnalyticsEventWithParam(JSONWrite& external) : BaseAnalyticsEvent("", 0), m_Params(&external) {}

    // The parameters (nested under the group name when there is one), then the base members.
    void WriteParams(JSONWrite& writer) override;
    JSONWrite& GetParams() { return *m_Params; }
    void SetName(const char* name) { m_Name = name; }

protected:
    JSONWrite m_OwnParams;
    JSONWrite* m_Params = &m_OwnParams;
    core::string m_GroupName;
};

// A game's custom event: type "custom", its parameters under "custom_params", its name last.
class UserCustomEvent : public BaseAnalyticsEventWithParam
{
public:
    explicit UserCustomEvent(const char* customName) : BaseAnalyticsEventWithParam("custom", 0), m_CustomName(customName)
    {
        m_GroupName = "custom_params";
    }
    UserCustomEvent(const char* customName, JSONWrite& external)
        : BaseAnalyticsEventWithParam(external), m_CustomName(customName)
    {
        m_Name = "custom";
        m_GroupName = "custom_params";
    }
    void WriteParams(JSONWrite& writer) override;

private:
    core::string m_CustomName;
};

// The hourly limiter's notices.
class EventLimitReachedEvent : public BaseAnalyticsEvent
{
public:
    explicit EventLimitReachedEvent(bool custom = false)
        : BaseAnalyticsEvent(custom ? "customLimitReached" : "eventLimitReached", 0)
    {
    }
    void WriteParams(JSONWrite& writer) override;

    uint32_t m_Limit = 0;
    uint64_t m_TimeRemainingInMsec = 0;
    uint64_t m_LimitReachedInMsec = 0;
    core::string m_LimitedName;
};

class EventLimitResumedEvent : public BaseAnalyticsEvent
{
public:
    explicit EventLimitResumedEvent(bool custom = false)
        : BaseAnalyticsEvent(custom ? "customLimitResumed" : "eventLimitResumed", 0)
    {
    }
    void WriteParams(JSONWrite& writer) override;

    uint32_t m_DroppedEvents = 0;
    core::string m_LimitedName;
};

// One line of compact JSON: version 0 gives {"type": name, members...}; any other version
// {"type": "prefix.name.vN" (or "name.vN" without a prefix), "msg": {members...}}. Returns the type.
core::string BuildEventJson(BaseAnalyticsEvent& event, core::string& out, uint32_t version, const char* prefix);
} // namespace TevraEngine::Analytics
