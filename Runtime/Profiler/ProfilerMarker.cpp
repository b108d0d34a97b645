/*
 * Fills in markers, links them into one global list and delivers their events to the records
 * chained on them. Registration guards the list with a spin lock and afterwards hands the marker
 * to the profiler manager if one exists. Emission takes no lock and follows the chain with acquire
 * loads.
 */
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
// Both are constant-initialised, so markers may register from any static initialiser.
ProfilerMarker* s_StaticMarkers = nullptr;
SpinLock s_StaticMarkersLock;
} // namespace

ProfilerMarker::ProfilerMarker(uint16_t category, const char* name, uint16_t flags)
{
    Register(this, category, name, flags);
}

void ProfilerMarker::Register(ProfilerMarker* marker, uint16_t category, const char* name, uint16_t flags)
{
    __atomic_store_n(&marker->m_Callbacks, static_cast<ProfilerMarkerCallback*>(nullptr), __ATOMIC_RELEASE);
    marker->m_Id = kInvalidProfilerMarkerId;
    marker->m_Flags = flags;
    marker->m_Category = category;
    // A null name is stored as an empty string, so GetName never returns null for a registered
    // marker.
    marker->m_Name = name != nullptr ? name : "";
    marker->m_Metadata = nullptr;
    {
        // A marker registered again keeps its place: linking it twice would close the list
        // into a loop.
        SpinLock::AutoLock lock(s_StaticMarkersLock);
        bool linked = false;
        for (ProfilerMarker* entry = s_StaticMarkers; entry != nullptr && !linked; entry = entry->m_Next)
            linked = entry == marker;
        if (!linked)
        {
            marker->m_Next = s_StaticMarkers;
            s_StaticMarkers = marker;
        }
    }
    // Runs after the list lock is released, so the manager's work is not done under a spin lock.
    // Without a manager the marker keeps the invalid identifier set above.
    if (ProfilerManager* manager = GetProfilerManager())
        manager->RegisterMarker(marker);
}

void ProfilerMarker::Emit(uint32_t eventType, uint32_t metadataCount, const void* metadata) const
{
    ProfilerMarkerCallback* record = __atomic_load_n(&m_Callbacks, __ATOMIC_ACQUIRE);
    while (record != nullptr)
    {
        record->function(this, eventType, metadataCount, metadata, record->userData);
        record = __atomic_load_n(&record->next, __ATOMIC_ACQUIRE);
    }
}

ProfilerMarker* GetStaticMarkerList()
{
    SpinLock::AutoLock lock(s_StaticMarkersLock);
    return s_StaticMarkers;
}
