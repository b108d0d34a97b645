#pragma once
// Turns the continuous-event part of the remote configuration into running continuous events,
// feeds them, advances them once per analytics tick and sends each finished period through the
// analytics service. Samples come from profiler markers: an event whose collector name is a
// marker's name is timed by that marker (durations queued on the marker's thread, handed over
// on the next main-thread tick, to the event named like the marker).
//
//   ContinuousEvent::Manager manager(service);
//   manager.ApplyEventConfigs(config.events.limits.entries);
//   manager.Update(deltaSeconds); // every analytics tick
//   manager.Clear();              // when analytics stops
#include <cstdint>
#include <map>
#include <vector>
#include "Modules/TevraAnalytics/ContinuousEventData.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class ProfilerMarker;
struct LimitEventConfig;

namespace TevraEngine::Analytics
{
class AnalyticsCoreStats;
}

namespace TevraEngine::Analytics::ContinuousEvent
{
class Manager : public IEventDataDispatcher
{
public:
    explicit Manager(AnalyticsCoreStats& service);
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void ApplyEventConfigs(const std::map<core::string, LimitEventConfig>& configs);
    // The event data configured under the name, or null.
    EventData* ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config);
    void Update(float deltaSeconds);
    void MarkStarted() { m_Started = true; }
    void ResetAll();
    void EmitAll();
    void Clear();
    void DispatchEventData(EventData& data) override;

    EventData* FindEvent(const core::string& eventName) const;
    static void OnMarkerEvent(const ProfilerMarker* marker, uint32_t eventType, uint32_t metadataCount,
                              const void* metadata, void* userData);

private:
    struct MarkerTiming
    {
        Manager* manager = nullptr;
        ProfilerMarker* marker = nullptr;
        EventData* eventData = nullptr;
        uint64_t startTick = 0;
        double pendingNs = 0.0;
    };

    AnalyticsCoreStats& m_Service;
    bool m_Started = false;
    std::map<core::string, EventData*> m_Active;
    Mutex m_Mutex; // marker timings, pending samples and marker registrations
    std::map<core::string, MarkerTiming> m_Markers;
    std::vector<MarkerTiming*> m_PendingSamples;
};
} // namespace TevraEngine::Analytics::ContinuousEvent
