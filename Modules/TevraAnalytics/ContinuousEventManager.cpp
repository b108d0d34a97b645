#include "Modules/TevraAnalytics/ContinuousEventManager.h"
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/AnalyticsEvents.h"
#include "Runtime/PluginInterface/PluginProfilerCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Threads/PlatformTime.h"

namespace
{
ProfilerCallbacksPluginInterface* ContinuousManagerProfilerCallbacks()
{
    return static_cast<ProfilerCallbacksPluginInterface*>(FindPluginInterface(kProfilerCallbacksPluginInterfaceGUID));
}
} // namespace

namespace TevraEngine::Analytics::ContinuousEvent
{
Manager::Manager(AnalyticsCoreStats& service) : m_Service(service) {}

Manager::~Manager()
{
    Clear();
}

void Manager::ApplyEventConfigs(const std::map<core::string, LimitEventConfig>& configs)
{
    for (const std::pair<const core::string, LimitEventConfig>& entry : configs)
    {
        const EventDataConfig& config = entry.second.continuousEventConfig;
        if (!config.collectorName.empty() && config.period > 0.0f)
            ConfigureEvent(entry.first, entry.second.enabled, config);
    }
}

EventData* Manager::ConfigureEvent(const core::string& eventName, bool enabled, const EventDataConfig& config)
{
    EventData* data = FindEvent(eventName);
    if (data == nullptr)
    {
        // No script collectors are offered here: a collector is a profiler marker or nothing.
        ProfilerManager* profiler = GetProfilerManager();
        ProfilerMarker* marker = profiler != nullptr ? profiler->FindMarker(config.collectorName) : nullptr;
        if (marker == nullptr)
            return nullptr;
        data = new EventDataT<unsigned long long>(nullptr);
        if (ProfilerCallbacksPluginInterface* callbacks = ContinuousManagerProfilerCallbacks())
        {
            Mutex::AutoLock lock(m_Mutex);
            MarkerTiming& timing = m_Markers[marker->GetName()];
            if (timing.manager == nullptr)
            {
                timing.manager = this;
                timing.marker = marker;
                callbacks->AddMarkerEventCallback(marker, &Manager::OnMarkerEvent, &timing);
            }
        }
        m_Active.emplace(eventName, data);
    }
    data->Configure(eventName, enabled, config);
    m_Service.RegisterContinuousEventName(eventName, enabled);
    return data;
}

EventData* Manager::FindEvent(const core::string& eventName) const
{
    const std::map<core::string, EventData*>::const_iterator found = m_Active.find(eventName);
    return found != m_Active.end() ? found->second : nullptr;
}

void Manager::OnMarkerEvent(const ProfilerMarker*, uint32_t eventType, uint32_t, const void*, void* userData)
{
    MarkerTiming& timing = *static_cast<MarkerTiming*>(userData);
    if (eventType == kProfilerMarkerEventBegin)
    {
        __atomic_store_n(&timing.startTick, GetHighPrecisionTicks(), __ATOMIC_RELEASE);
        return;
    }
    if (eventType != kProfilerMarkerEventEnd)
        return;
    const uint64_t now = GetHighPrecisionTicks();
    Mutex::AutoLock lock(timing.manager->m_Mutex);
    const uint64_t start = __atomic_load_n(&timing.startTick, __ATOMIC_ACQUIRE);
    timing.pendingNs += static_cast<double>(static_cast<uint64_t>(TicksToNanoseconds(now - start) + 0.5));
    timing.manager->m_PendingSamples.push_back(&timing);
}

void Manager::Update(float deltaSeconds)
{
    if (GetProfilerManager() != nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        for (MarkerTiming* timing : m_PendingSamples)
        {
            // Durations reach the event named exactly like the marker.
            if (timing->eventData == nullptr)
                timing->eventData = FindEvent(timing->marker->GetName());
            if (timing->eventData == nullptr)
                continue;
            static_cast<EventDataT<unsigned long long>*>(timing->eventData)
                ->Accumulate(static_cast<unsigned long long>(timing->pendingNs));
            timing->pendingNs = 0.0;
        }
        m_PendingSamples.clear();
    }
    for (const std::pair<const core::string, EventData*>& entry : m_Active)
        entry.second->Update(*this, deltaSeconds);
}

void Manager::ResetAll()
{
    for (const std::pair<const core::string, EventData*>& entry : m_Active)
        entry.second->Reset(true);
}

void Manager::EmitAll()
{
    for (const std::pair<const core::string, EventData*>& entry : m_Active)
        entry.second->Emit(*this);
}

void Manager::Clear()
{
    if (m_Started)
    {
        m_Started = false;
        EmitAll();
    }
    if (ProfilerCallbacksPluginInterface* callbacks = ContinuousManagerProfilerCallbacks())
        callbacks->RemoveMarkerEventCallback(nullptr, &Manager::OnMarkerEvent, nullptr);
    for (const std::pair<const core::string, EventData*>& entry : m_Active)
        entry.second->Release();
    m_Active.clear();
    Mutex::AutoLock lock(m_Mutex);
    m_Markers.clear();
    m_PendingSamples.clear();
}

void Manager::DispatchEventData(EventData& data)
{
    const core::string& fullName = data.GetEventName();
    if (m_Service.CheckEventLimits(fullName, false) != 0)
        return;
    core::string prefix;
    core::string name;
    uint32_t version = 1;
    AnalyticsCoreStats::ParseEventTypeName(fullName, prefix, name, version);
    if (data.IsCustom())
    {
        UserCustomEvent event(name.c_str());
        data.WriteParameters(event.GetParams());
        m_Service.SendEventEx(event, "", 1, false, true);
        return;
    }
    BaseAnalyticsEventWithParam event(name.c_str(), 0);
    data.WriteParameters(event.GetParams());
    m_Service.SendEventEx(event, prefix.c_str(), version, false, true);
}
} // namespace TevraEngine::Analytics::ContinuousEvent
