#pragma once
// The records the analytics service reads from its remote configuration. Absent keys leave
// members as they were, so defaults survive a partial document.
//
//   AnalyticsCoreConfig::ConfigValue connect;   // the "connect" entry: switches, endpoints, timing
//   JSONRead reader(text);
//   reader.Transfer(connect, "connect");
//
// The core's "connect" record and the service's own "analytics" record are both typed
// "ConfigValue" in JSON; they live in AnalyticsCoreConfig and AnalyticsServiceConfig.
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Core/CoreString.h"

class JSONRead;

// The setup of one continuous event.
struct EventDataConfig
{
    core::string collectorName;
    core::string histogramThresholds;
    float interval = 0.0f;
    float period = 0.0f;
    bool custom = false;

    static const char* GetTypeString() { return "EventDataConfig"; }
    void Transfer(JSONRead& transfer);
};

// The limits of one event type.
struct LimitEventConfig
{
    bool enabled = true;
    uint32_t limits = 100; // the longest type name, in bytes
    uint32_t maxEventPerHour = 100;
    uint32_t maxNumOfItems = 10;
    uint32_t maxTotalItemsSize = 500;
    EventDataConfig continuousEventConfig;

    static const char* GetTypeString() { return "LimitEventConfig"; }
    void Transfer(JSONRead& transfer);
};

// Event name to limits. Read from an object (name: limits), from an array of
// {"first": name, "second": limits} pairs (the first pair of a name wins) or from null (empty);
// any other kind logs "Unexpected node type." and keeps the map.
struct NamedLimitEventConfig
{
    std::map<core::string, LimitEventConfig> entries;

    static const char* GetTypeString() { return "NamedLimitEventConfig"; }
    void Transfer(JSONRead& transfer);
};

// Among the first min(limit, size) entries of source, the non-zero ones replace destination;
// false, with destination unchanged, when there is none.
bool CopyNonZeroEntries(const std::vector<int32_t>& source, size_t limit, std::vector<int32_t>& destination);

namespace AnalyticsCoreConfig
{
struct GroupingConfig
{
    uint32_t maxNumInQueue = 300;
    uint32_t maxNumInGroup = 30;
    uint32_t maxKbytesInGroup = 300;
    uint32_t maxTimeoutInSec = 300;
    uint32_t archivedSessionExpiryTimeInSec = 2592000;
    uint32_t maxContinuousRequest = 20;
    uint32_t maxContinuousRequestTimeoutInSec = 60;

    static const char* GetTypeString() { return "GroupingConfig"; }
    void Transfer(JSONRead& transfer);
};

struct SessionConfig
{
    int32_t resumeTimeoutInSec = 1800; // a 0 read keeps the value
    std::vector<int32_t> dispatchRetryInSec = {1, 2, 30, 60, 120, 300};
    GroupingConfig grouping;

    static const char* GetTypeString() { return "SessionConfig"; }
    void Transfer(JSONRead& transfer);
};

struct EventsConfig
{
    NamedLimitEventConfig limits; // kept when "limits" is absent

    static const char* GetTypeString() { return "EventsConfig"; }
    void Transfer(JSONRead& transfer);
};

// The "connect" entry.
struct ConfigValue
{
    bool enabled = true;
    core::string eventsEndPoint;
    core::string eventsNewEndPoint;
    core::string configEndPoint;
    bool limitUserTracking = false;
    bool playerOptedOut = false;
    int32_t protocolVersion = -1; // not given
    std::vector<int32_t> appRunningTimeoutInSec = {60, 120, 120, 300, 600, 900};
    SessionConfig session;
    EventsConfig events;

    static const char* GetTypeString() { return "ConfigValue"; }
    void Transfer(JSONRead& transfer);
    void Reset() { *this = ConfigValue(); }
    // Whether the service may hand events on: enabled, and the player has not opted out.
    bool AllowsSending() const { return enabled && !playerOptedOut; }
};
} // namespace AnalyticsCoreConfig

namespace AnalyticsServiceConfig
{
struct EventsConfig
{
    LimitEventConfig customEvent;
    NamedLimitEventConfig customLimits;
    NamedLimitEventConfig limits;

    static const char* GetTypeString() { return "EventsConfig"; }
    void Transfer(JSONRead& transfer);
    void Reset() { *this = EventsConfig(); }
};

// The "analytics" entry: whether the service collects at all.
struct ConfigValue
{
    bool enabled = true;
    EventsConfig events;

    static const char* GetTypeString() { return "ConfigValue"; }
    void Transfer(JSONRead& transfer);
};
} // namespace AnalyticsServiceConfig
