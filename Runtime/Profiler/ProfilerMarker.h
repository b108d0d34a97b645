#pragma once
// Instrumentation markers: a static object naming a piece of work, in one profiler category,
// that emits a begin and an end event around each execution of it.
//
//     static ProfilerMarker s_SortMarker(kProfilerCategoryRender, "SortedHashArray.sort");
//     {
//         ProfilerMarkerScope scope(s_SortMarker);
//         ... the work ...
//     }
//
// While nobody listens a marker costs a load and a branch: events go only to the callback
// records chained on the marker, and the profiler manager chains them on behalf of listeners.
#include <cstdint>
#include "Runtime/Profiler/ProfilerCategories.h"

class ProfilerMarker;

enum ProfilerMarkerEventType : uint32_t
{
    kProfilerMarkerEventBegin = 0,
    kProfilerMarkerEventEnd = 1,
};

enum ProfilerMarkerFlags : uint16_t
{
    kProfilerMarkerFlagNone = 0,
    kProfilerMarkerFlagDefault = 8,
};

constexpr uint32_t kInvalidProfilerMarkerId = 0xFFFFFFFFu;

typedef void (*ProfilerMarkerEventFunc)(const ProfilerMarker* marker, uint32_t eventType, uint32_t metadataCount,
                                        const void* metadata, void* userData);

// A listener's record on a marker's chain, owned by whoever attached it. It must stay valid
// while any thread may still be calling it.
struct ProfilerMarkerCallback
{
    ProfilerMarkerEventFunc function;
    void* userData;
    ProfilerMarkerCallback* next;
};

class ProfilerMarker
{
public:
    // Registration by a static initialiser: links the marker into the global list of static
    // markers (once, however often it registers) and, when the profiler manager exists,
    // registers it there. Static storage only: a marker is never destroyed.
    ProfilerMarker(uint16_t category, const char* name, uint16_t flags = kProfilerMarkerFlagDefault);
    static void Register(ProfilerMarker* marker, uint16_t category, const char* name, uint16_t flags);
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    void Begin() const
    {
        if (__atomic_load_n(&m_Callbacks, __ATOMIC_ACQUIRE) != nullptr)
            Emit(kProfilerMarkerEventBegin, 0, nullptr);
    }
    void End() const
    {
        if (__atomic_load_n(&m_Callbacks, __ATOMIC_ACQUIRE) != nullptr)
            Emit(kProfilerMarkerEventEnd, 0, nullptr);
    }
    // Calls every record of the chain, the most recently attached first.
    void Emit(uint32_t eventType, uint32_t metadataCount, const void* metadata) const;

    uint32_t GetId() const { return __atomic_load_n(&m_Id, __ATOMIC_ACQUIRE); }
    uint16_t GetFlags() const { return m_Flags; }
    uint16_t GetCategory() const { return m_Category; }
    const char* GetName() const { return m_Name; }
    const void* GetMetadata() const { return m_Metadata; }
    ProfilerMarker* GetNext() const { return m_Next; }
    bool HasCallbacks() const { return __atomic_load_n(&m_Callbacks, __ATOMIC_ACQUIRE) != nullptr; }

private:
    friend class ProfilerManager;

    ProfilerMarkerCallback* m_Callbacks;
    uint32_t m_Id;
    uint16_t m_Flags;
    uint16_t m_Category;
    const char* m_Name;
    void* m_Metadata;
    ProfilerMarker* m_Next;
};

// Begin on construction, End on destruction, on the same thread.
class ProfilerMarkerScope
{
public:
    explicit ProfilerMarkerScope(const ProfilerMarker& marker) : m_Marker(marker) { m_Marker.Begin(); }
    ~ProfilerMarkerScope() { m_Marker.End(); }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    const ProfilerMarker& m_Marker;
};

// The newest static marker; the list runs from the last registered to the first.
ProfilerMarker* GetStaticMarkerList();
