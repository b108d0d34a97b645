#pragma once
// Lets native plug-ins observe the profiler: categories and markers as they appear, begin and
// end events of chosen markers, and frames. Two interface tables are filed in the plug-in
// interface registry; the second adds two entries to the first.
//
//   auto* profiler = static_cast<ProfilerCallbacksPluginInterface*>(FindPluginInterface(kProfilerCallbacksPluginInterfaceGUID));
//   profiler->AddMarkerEventCallback(marker, &OnMarkerEvent, state);   // 0, or -1 on failure
//   profiler->RemoveMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr); // from every marker
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

// What a category-created callback is told about a category.
struct PluginProfilerCategoryDesc
{
    uint16_t id;
    uint16_t flags; // always 0
    uint32_t color; // 0xRRGGBBAA
    const char* name;
};

typedef void (*PluginProfilerCategoryCallback)(const PluginProfilerCategoryDesc* category, void* userData);
typedef void (*PluginProfilerMarkerCreatedCallback)(const ProfilerMarker* marker, void* userData);
typedef void (*PluginProfilerFrameCallback)(void* userData);
typedef void (*PluginProfilerThreadCallback)(const void* thread, void* userData);

// The entries' order is fixed: plug-ins index the table. Each returns 0, or -1 on failure.
struct ProfilerCallbacksPluginInterface
{
    int32_t (*AddCategoryCreatedCallback)(PluginProfilerCategoryCallback callback, void* userData);
    int32_t (*RemoveCategoryCreatedCallback)(PluginProfilerCategoryCallback callback, void* userData);
    int32_t (*AddMarkerCreatedCallback)(PluginProfilerMarkerCreatedCallback callback, void* userData);
    int32_t (*RemoveMarkerCreatedCallback)(PluginProfilerMarkerCreatedCallback callback, void* userData);
    int32_t (*AddMarkerEventCallback)(ProfilerMarker* marker, ProfilerMarkerEventFunc callback, void* userData);
    int32_t (*RemoveMarkerEventCallback)(ProfilerMarker* marker, ProfilerMarkerEventFunc callback, void* userData);
    int32_t (*AddFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int32_t (*RemoveFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int32_t (*AddThreadCreatedCallback)(PluginProfilerThreadCallback callback, void* userData);
    int32_t (*RemoveThreadCreatedCallback)(PluginProfilerThreadCallback callback, void* userData);
};

struct ProfilerCallbacksPluginInterface2 : ProfilerCallbacksPluginInterface
{
    int32_t (*Reserved1)();
    int32_t (*Reserved2)();
};

inline constexpr PluginInterfaceGUID kProfilerCallbacksPluginInterfaceGUID{0x572FDB38CE3C4B1FULL, 0xA6071A9A7C4F52D8ULL};
inline constexpr PluginInterfaceGUID kProfilerCallbacksPluginInterface2GUID{0x5DEB59E88F2D4571ULL, 0x81E8583069A5E33CULL};

// The connection between plug-ins' callbacks and the profiler. Any thread may call it. Every
// operation but the thread ones fails while the profiler does not exist.
class PluginProfilerCallbacks
{
public:
    enum
    {
        kSlotCount = 4, // category-created and marker-created callbacks each
    };

    explicit PluginProfilerCallbacks(MemLabelId label);
    // Unchains every marker event record still registered and frees every record.
    ~PluginProfilerCallbacks();
    PluginProfilerCallbacks(const PluginProfilerCallbacks&) = delete;
    PluginProfilerCallbacks& operator=(const PluginProfilerCallbacks&) = delete;

    int32_t AddCategoryCreatedCallback(PluginProfilerCategoryCallback callback, void* userData);
    int32_t RemoveCategoryCreatedCallback(PluginProfilerCategoryCallback callback, void* userData);
    int32_t AddMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData);
    // Succeeds whether or not the pair was registered.
    int32_t RemoveMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData);
    int32_t AddMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerEventFunc callback, void* userData);
    // A null marker: the callback's registrations on every marker; a given marker: its first
    // match only. Null user data matches any. The records are freed at the end of the frame
    // after this one, when the profiler's threads can no longer be inside them.
    int32_t RemoveMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerEventFunc callback, void* userData);

    // Frees the records unregistered in the frame before this one; run at the end of each frame.
    void EndFrame();
    size_t GetPendingFreeCount();

private:
    struct Slot
    {
        void* callback = nullptr; // null: free
        void* userData = nullptr;
        PluginProfilerCallbacks* owner = nullptr;
    };
    struct MarkerRegistration
    {
        ProfilerMarker* marker;
        ProfilerMarkerCallback* record;
    };

    static void CategoryTrampoline(uint16_t category, void* slot);
    static void MarkerTrampoline(const ProfilerMarker* marker, void* slot);
    static void FrameCallback(void* self);
    static Slot ReadSlot(ReadWriteSpinLock& lock, const Slot& slot);
    // The first free slot, filled; null when all are taken.
    static Slot* TakeSlot(ReadWriteSpinLock& lock, Slot* slots, void* callback, void* userData);
    // The slot holding the pair, emptied; null when none does.
    static Slot* ClearSlot(ReadWriteSpinLock& lock, Slot* slots, void* callback, void* userData);
    void FreeRecord(ProfilerMarkerCallback* record);

    MemLabelId m_Label;
    ReadWriteSpinLock m_CategoryLock;
    Slot m_CategorySlots[kSlotCount];
    // Fixed slots rather than a packed list: each slot's address is its trampoline's user data,
    // which must not move while the profiler holds it.
    ReadWriteSpinLock m_MarkerCreatedLock;
    Slot m_MarkerCreatedSlots[kSlotCount];
    ReadWriteLock m_EventLock;
    dynamic_array<MarkerRegistration> m_EventRegistrations;
    Mutex m_FreeMutex;
    dynamic_array<ProfilerMarkerCallback*> m_PendingFree[2];
    int m_CurrentFreeList = 0;
    bool m_FrameCallbackRegistered = false;
};

// The process's instance (created with the registry, which files both tables).
PluginProfilerCallbacks& GetPluginProfilerCallbacks();
ProfilerCallbacksPluginInterface* GetProfilerCallbacksPluginInterface();
ProfilerCallbacksPluginInterface2* GetProfilerCallbacksPluginInterface2();
