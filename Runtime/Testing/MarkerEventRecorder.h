#pragma once
// What tests read of a profiler marker: the static marker of a name, and a callback record that
// keeps the event types the marker emits while it is attached.
//
//   MarkerEventRecorder record;
//   GetProfilerManager()->AddMarkerCallback(&record, FindStaticMarker("ScriptAsset.Renew"));
//   ... the work ...
//   GetProfilerManager()->RemoveMarkerCallback(&record, FindStaticMarker("ScriptAsset.Renew"));
//   EXPECT_EQ(record.events, (std::vector<uint32_t>{kProfilerMarkerEventBegin, kProfilerMarkerEventEnd}));
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Profiler/ProfilerMarker.h"

struct MarkerEventRecorder : ProfilerMarkerCallback
{
    MarkerEventRecorder()
    {
        function = &Record;
        userData = this;
        next = nullptr;
    }
    std::vector<uint32_t> events;

private:
    static void Record(const ProfilerMarker*, uint32_t eventType, uint32_t, const void*, void* self)
    {
        static_cast<MarkerEventRecorder*>(self)->events.push_back(eventType);
    }
};

// The static marker of that name; null when none is registered.
inline ProfilerMarker* FindStaticMarker(const char* name)
{
    for (ProfilerMarker* marker = GetStaticMarkerList(); marker != nullptr; marker = marker->GetNext())
    {
        if (std::strcmp(marker->GetName(), name) == 0)
            return marker;
    }
    return nullptr;
}
