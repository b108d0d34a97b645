#pragma once
// The registry of profiler markers and the hub through which listeners observe them: it gives
// every marker its identifier, finds markers by name, tells listeners about every category and
// marker, attaches per-marker event callbacks, keeps frame callbacks, and runs Recorders that
// add up the time spent inside one marker.
//
// It exists from an early start-up callback (order -200) to the matching shutdown callback;
// markers registered before it exists are picked up when it is created.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/Thread.h"

// A listener that adds up the time spent inside one marker. It is itself a callback record on
// the marker's chain. Created and freed by the profiler manager.
struct alignas(64) Recorder : ProfilerMarkerCallback
{
    bool enabled;
    Thread::ThreadID threadFilter; // only this thread's events count; 0: every thread
    uint32_t depth;                // begin events not yet matched by an end
    ReadWriteSpinLock runningLock; // guards depth, running time and running count
    int64_t runningTime;           // high-precision ticks: end times minus begin times
    uint64_t runningCount;         // begin events since the last publication
    ReadWriteSpinLock publishedLock;
    int64_t publishedTime;
    uint64_t publishedCount;
    ProfilerMarker* marker;
    uint64_t referenceCount;
};

struct RecorderState
{
    bool enabled;
    uint32_t depth;
    int64_t runningTime;
    uint64_t runningCount;
    int64_t publishedTime;
    uint64_t publishedCount;
    uint64_t referenceCount;
};

class ProfilerManager
{
public:
    typedef void (*CategoryCallback)(uint16_t category, void* userData);
    typedef void (*MarkerCreatedCallback)(const ProfilerMarker* marker, void* userData);
    typedef void (*FrameCallback)(void* userData);

    explicit ProfilerManager(MemLabelId label);
    // Frees every recorder (unchaining those still on a marker first) and the name map.
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    // Gives the marker its identifier; returns the marker that now carries it (an earlier marker
    // of the same name and category, or this one, which listeners are then told about).
    ProfilerMarker* RegisterMarker(ProfilerMarker* marker);
    ProfilerMarker* FindMarker(const core::string& name);
    ProfilerMarker* FindMarker(const char* name);
    uint32_t GetMarkerCount();
    ProfilerMarker* GetMarker(uint32_t index);

    // Appends the pair, then calls every registered category callback for each category.
    void RegisterCategoryCallback(CategoryCallback function, void* userData);
    void UnregisterCategoryCallback(CategoryCallback function, void* userData);
    // Appends the pair, then calls every registered creation callback for each known marker.
    void RegisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData);
    void UnregisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData);
    void RegisterFrameCallback(FrameCallback function, void* userData);
    void UnregisterFrameCallback(FrameCallback function, void* userData);
    // For the native plug-in interface; no engine code fires frame callbacks.
    void InvokeFrameCallbacks();

    void AddMarkerCallback(ProfilerMarkerCallback* record, ProfilerMarker* marker);
    void RemoveMarkerCallback(ProfilerMarkerCallback* record, ProfilerMarker* marker);

    // A disabled recorder on the marker, with one reference.
    Recorder* CreateRecorder(ProfilerMarker* marker);
    void SetRecorderEnabled(Recorder* recorder, bool enabled);
    void SetRecorderThreadFilter(Recorder* recorder, Thread::ThreadID thread);
    void RetainRecorder(Recorder* recorder);
    // Drops a reference; the last one disables and unchains the recorder (it is freed with the
    // manager).
    void ReleaseRecorder(Recorder* recorder);
    // Publishes the running values as of `ticks`: samples still open are cut there and go on
    // from there.
    static void PublishRecorder(Recorder* recorder, uint64_t ticks);
    static void GetRecorderPublished(Recorder* recorder, int64_t& time, uint64_t& count);
    static RecorderState GetRecorderState(Recorder* recorder);

    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Creation (idempotent) and destruction of the process-wide manager.
    static void Create();
    static void Destroy();

private:
    template <typename F>
    struct CallbackList
    {
        struct Entry
        {
            F function;
            void* userData;
        };
        Mutex mutex;
        dynamic_array<Entry> entries;
        explicit CallbackList(MemLabelId label) : entries(label) {}
        void Remove(F function, void* userData);
    };

    struct NameHash
    {
        uint32_t operator()(const core::string& name) const;
    };
    typedef core::hash_map<core::string, ProfilerMarker*, NameHash> NameMap;

    static constexpr uint32_t kMarkerBlockSize = 1024;

    void AppendMarker(ProfilerMarker* marker);
    void RegisterStaticMarkers();
    static void RecorderEvent(const ProfilerMarker* marker, uint32_t eventType, uint32_t metadataCount,
                              const void* metadata, void* userData);
    void FreeRecorder(Recorder* recorder);

    int32_t m_LastMarkerId;
    ReadWriteLock m_MarkerLock;
    NameMap m_NameMap;
    dynamic_array<dynamic_array<ProfilerMarker*>*> m_MarkerBlocks;
    uint32_t m_MarkerCount;
    CallbackList<CategoryCallback> m_CategoryCallbacks;
    CallbackList<MarkerCreatedCallback> m_MarkerCreatedCallbacks;
    CallbackList<FrameCallback> m_FrameCallbacks;
    ReadWriteSpinLock m_ChainLock;
    Mutex m_RecorderMutex;
    dynamic_array<Recorder*> m_Recorders;
    // Recorders whose last user let go; emitters may still be inside their event function, so
    // they are freed with the manager.
    Mutex m_ReleasedRecorderMutex;
    dynamic_array<Recorder*> m_ReleasedRecorders;
    MemLabelId m_Label;
};

// The manager, or null before it is created and after it is destroyed.
ProfilerManager* GetProfilerManager();
