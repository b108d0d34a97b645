#pragma once
// The one process-wide memory manager: maps every label to the allocator that serves it,
// creates the built-in allocators, gives each engine thread its temporary allocator and
// dispatches allocation, reallocation and free by label.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"

class BaseAllocator;
class StackAllocator;
template <class T>
class TLSAllocator;
template <class LLAlloc>
class TevraDefaultAllocator;
struct LowLevelAllocator;

class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kCustomSlotCount = kMemCustomSlotCount,
        kMainThreadTempBlockSize = 0x100000,
    };

    // How InitializeMemory sets up the allocators.
    struct InitOptions
    {
        bool debugAllocator = false; // serve every fixed label from one guard-page allocator
        int debugGuardMode = 2;      // 0 writable guard, 1 read-only guard, 2 no access
    };

    // `arena`/`arenaSize`: where the manager carves its own allocators. The process-wide
    // manager uses a fixed static arena; tests may build private managers in a buffer.
    MemoryManager(void* arena, size_t arenaSize);
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                     int line);
    void Deallocate(void* ptr, MemLabelId label);

    BaseAllocator* GetAllocator(MemLabelId label);
    // GetAllocator for a fixed label (identifier 0 to kMemLabelCount - 1), inline for the entry
    // points.
    BaseAllocator* GetFixedLabelAllocator(int32_t id) const
    {
        return m_DebugAllocatorOnly ? m_Allocators[0] : m_Labels[id].allocator;
    }
    // The default allocator behind a fixed label of identifier 9 or above, while the manager is
    // active; null for a label served by any other allocator. The entry points call it inline.
    TevraDefaultAllocator<LowLevelAllocator>* GetFixedLabelDefaultAllocator(int32_t id) const
    {
        return m_Labels[id].defaultAllocator;
    }
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);
    void FreeWithoutLabel(void* ptr);
    MemLabelId GetSubstituteLabel(MemLabelId label) const;

    // Life cycle. InitializeMemory reads the "debugallocator" switch; the overload with
    // options is what it runs.
    void InitializeMemory();
    void InitializeMemory(const InitOptions& options);
    void ThreadInitialize(size_t tempBlockSize);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
    void ThreadTempAllocMaintenance();
    // Shutdown of the whole manager: what ThreadCleanup does on the main thread at exit.
    void ShutdownAllocators();

    // Registered allocators first, then the custom slots.
    BaseAllocator* GetAllocatorByIndex(int index);
    int GetAllocatorCount() const { return m_NumAllocators; }
    int GetCustomAllocatorCount() const { return m_NumCustomAllocators; }

    // Custom labels: an allocator owned by the caller, looked up by label until removed.
    // Returns a label with identifier -1 when every slot is taken.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(MemLabelId label);

    // Reports exhausted memory with an overview of every allocator; fatal.
    void OutOfMemoryError(size_t size, size_t alignment, MemLabelId label, int line, const char* file);

    bool IsInitialized() const { return m_Initialized; }
    bool IsActive() const { return m_Active; }
    bool IsDebugAllocatorOnly() const { return m_DebugAllocatorOnly; }
    BaseAllocator* GetBootstrapAllocator() const { return m_BootstrapAllocator; }
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }
    int GetPreStartupTempAllocationCount() const { return m_PreStartupTempAllocations.load(std::memory_order_relaxed); }
    // The thread that set the manager up; its temporary memory overflows to "TempJobAlloc".
    bool IsMainThread() const;

    // The size of the arena the process-wide manager carves from.
    static constexpr size_t kStaticArenaSize = 64 * 1024;

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        int32_t substitute;
        // `allocator` as a default allocator, for the labels that have one (see above).
        TevraDefaultAllocator<LowLevelAllocator>* defaultAllocator;
    };

    void* ArenaAllocate(size_t size, size_t alignment);
    template <class T, class... Args>
    T* ArenaNew(Args&&... args);
    void RegisterAllocator(BaseAllocator* allocator);
    void PointFixedLabelsAt(BaseAllocator* allocator);
    void* ReallocateMoving(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                           int line);

    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators;
    bool m_Initialized;
    std::atomic<bool> m_Active;
    bool m_DebugAllocatorOnly;
    TLSAllocator<StackAllocator>* m_TempAllocator;
    BaseAllocator* m_BootstrapAllocator;
    std::atomic<int> m_PreStartupTempAllocations;
    int m_NumCustomAllocators;
    mutable Mutex m_CustomMutex;
    uintptr_t m_CustomSlots[kCustomSlotCount];
    uintptr_t m_CustomFreeHead;
    LabelEntry m_Labels[kMemLabelCount];

    // The fixed arena the manager's own allocators live in.
    uint8_t* m_Arena;
    size_t m_ArenaSize;
    size_t m_ArenaUsed;
    pthread_t m_MainThread;
    bool m_HasMainThread;
};

// The process-wide manager, constructed in its static arena on first use.
MemoryManager& GetMemoryManager();

// First engine step of process start-up: on the main thread, sets up the manager and the
// main thread's 1 MB temporary allocator. Does nothing once done.
void InitializeMemory();

// Process-wide "simulation runs" flag; starts true and the player never clears it. Only tools
// that make objects to write them, not to play them (DataBuilder), clear it for that while.
bool IsSimulationActive();
void SetSimulationActive(bool active);
