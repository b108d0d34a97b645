#pragma once
// Moves resource data from files to the graphics device without stalling the main thread. A
// producer (texture or mesh loading) queues a command naming a file range and two callbacks; the
// manager reads the range into a shared ring through the asynchronous reader, runs the load
// callback (which may schedule a job, a decompression for instance), and then, inside a bounded
// time slice per frame on the thread that runs the real device, the upload callback that makes
// the GPU resource. When the upload callback reports completion the ring space is released and
// the command's handle reads as done.
//
//   AsyncUploadCallbacks callbacks = {&OnLoaded, &OnUpload, this};
//   m_Handle = GetAsyncUploadManager().QueueUploadCommand(path, offset, size, 0, callbacks);
//   ...
//   if (AsyncUploadManager::IsDone(m_Handle)) ...
//
// The object layer (the preload manager, the awake queue) includes this header before the
// graphics layer is up: it uses only the handle test, which needs no manager, and the two entry
// points below that the graphics layer installs at start-up (SetAsyncUploadManagerHooks).
#include <atomic>
#include "Runtime/Threads/Thread.h"
#include <cstdint>
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/CallbackArray.h"

class AtomicQueue;
class CappedSemaphore;
class ConcurrentFreeList;
class GfxDevice;
class Mutex;
class Object;
class QueueAllocator;
struct AsyncReadCommand;

// What a callback learns about its command's data. Built on the stack for each call.
struct AsyncUploadCallbackData
{
    void* userData;
    void* buffer;         // the read bytes (null without a read)
    uint32_t readSize;
    void* extraBuffer;    // buffer + readSize when extra space was asked for, else null
    uint32_t extraSize;
};

enum AsyncUploadResult : int
{
    kAsyncUploadDone = 0,
    kAsyncUploadCallAgain = 1,        // back of the ready queue; may run again in this slice
    kAsyncUploadCallNextSlice = 2,    // not before the next slice
};

struct AsyncUploadCallbacks
{
    // success: 1 when the read completed (or there was none), 0 when it failed. The returned
    // fence must complete before the upload stage may start (empty: nothing scheduled).
    JobFence (*loadCallback)(int success, const AsyncUploadCallbackData& data);
    // Runs on the thread that owns the real device; returns an AsyncUploadResult.
    int (*uploadCallback)(GfxDevice& device, const AsyncUploadCallbackData& data);
    void* userData;
};

// A record of the manager's command free list; it begins with the free list's link word.
struct AsyncUploadCommand
{
    void* link;
    // 0 for a new record; queueing makes it 1 when 0; completion (success or failure) adds 1. The
    // record is reused afterwards, so an old handle reads as done forever.
    std::atomic<uint32_t> version;
    const char* path; // the producer's, not copied; null when nothing is read
    uint32_t offset;
    uint32_t readSize;
    void* buffer;
    void* extraBuffer;
    uint32_t extraSize;
    uint32_t totalSize; // readSize + extraSize: what the ring gives
    AsyncUploadCallbacks callbacks;
};

struct AsyncUploadHandle
{
    AsyncUploadCommand* command = nullptr; // null: no upload pending
    uint32_t version = 0;
};
static_assert(sizeof(AsyncUploadHandle) == 16, "a handle travels as 16 bytes");

// From the current quality level, in this order.
struct AsyncUploadSettings
{
    int32_t bufferSizeMB = 16;
    bool persistentBuffer = true;
};
static_assert(sizeof(AsyncUploadSettings) == 8, "settings travel as 8 bytes");

class AsyncUploadManager
{
public:
    static constexpr int kReadSlotCount = 32;

    AsyncUploadManager();
    // Stops the reads still in flight (their completions would reach a freed manager), then
    // frees the lists, the ring, the queues and the slots.
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // Any thread. path may be null when readSize is 0.
    AsyncUploadHandle QueueUploadCommand(const char* path, uint32_t offset, uint32_t readSize, uint32_t extraSize,
                                         const AsyncUploadCallbacks& callbacks);
    static bool IsDone(const AsyncUploadHandle& handle)
    {
        return handle.command == nullptr || handle.command->version.load(std::memory_order_acquire) != handle.version;
    }
    // The mesh loader's names for the same two operations: a request and its version.
    AsyncUploadHandle QueueUploadAsset(const char* path, uint32_t offset, uint32_t size, uint32_t extraSize,
                                       const AsyncUploadCallbacks& callbacks)
    {
        return QueueUploadCommand(path, offset, size, extraSize, callbacks);
    }
    static bool HasCompleted(AsyncUploadCommand* request, uint32_t version)
    {
        AsyncUploadHandle handle;
        handle.command = request;
        handle.version = version;
        return IsDone(handle);
    }

    // On the thread that runs the real device.
    void TimeSlicedUpdate(GfxDevice& device, int timeSliceMs, const AsyncUploadSettings& settings);
    void WaitForCommand(GfxDevice& device, const AsyncUploadHandle& handle, const AsyncUploadSettings& settings);
    // Ends a block in WaitForCommand (keeps at most one pending wake-up).
    void Wake();

    // Called before each block in WaitForCommand on the thread that registered them, the
    // device-owning thread (the render thread's worker serves its other requests there).
    typedef void (*WaitCallback)(void* userData);
    void RegisterWaitCallback(WaitCallback callback, void* userData);
    void UnregisterWaitCallback(WaitCallback callback, void* userData);

    int32_t GetPendingCount() const { return m_PendingCount.load(std::memory_order_acquire); }
    // The ring's capacity in bytes (0 without a ring).
    int GetRingCapacity() const;
    int CountBusyReadSlots();

    // The asynchronous reader's completion of a slot (the reader's thread).
    static void OnReadComplete(AsyncReadCommand& read, int status);

private:
    struct ReadSlot;
    struct Node;

    void ScheduleCommands();
    void SchedulingPass();
    bool IssueRead(AsyncUploadCommand& command);
    void BeginLoadStage(AsyncUploadCommand& command);
    void FailCommand(AsyncUploadCommand& command);
    void CompleteCommand(AsyncUploadCommand& command);
    void ReleaseIdleRing();
    static void EnqueueReadyJob(void* node);
    static void DestroyRingJob(void* ring);
    void* TakeNode(AsyncUploadCommand* command, AtomicQueue* target);
    void GiveNode(void* node);

    std::atomic<int32_t> m_PendingCount{0};
    AtomicQueue* m_ScheduleQueue;
    AtomicQueue* m_ReadyQueue;
    AtomicQueue* m_DeferredQueue;
    void* m_CurrentNode = nullptr;
    Mutex* m_SlotMutex;
    ReadSlot* m_Slots;
    QueueAllocator* m_Ring = nullptr;
    // The job freeing the last idle ring: waited for before the next is scheduled and at
    // destruction, so a ring freed late is never lost.
    JobFence m_RingReleaseFence;
    CappedSemaphore* m_Semaphore;
    CallbackArray m_WaitCallbacks;
    // The thread that registered the wait callbacks; set while any are registered.
    std::atomic<bool> m_HasWaitThread{false};
    Thread::ThreadID m_WaitThread{};
    Mutex* m_RingMutex; // the ring is sized and allocated by the scheduler, freed by the uploader
    ConcurrentFreeList* m_CommandList;
    ConcurrentFreeList* m_NodeList;
    std::atomic<int32_t> m_SchedulerRequests{0};
    std::atomic<int32_t> m_BufferSizeMB{-1};
    std::atomic<bool> m_PersistentBuffer{true};
    std::atomic<int32_t> m_ReadsInFlight{0};
};

// The single manager (made by a start-up callback; null before it and after the cleanup).
AsyncUploadManager& GetAsyncUploadManager();
AsyncUploadManager* GetAsyncUploadManagerPtr();
// The current quality level's buffer size and persistent flag (the defaults without settings):
// what a producer that must wait hands to GfxDevice::WaitOnAsyncUpload.
void GetAsyncUploadSettingsOfQualityLevel(AsyncUploadSettings& settings);

// --- What the object layer calls (installed by the graphics layer; without it no object has an
// upload pending and no settings are applied) ---
struct AsyncUploadManagerHooks
{
    // Hands the current quality level's time slice and buffer settings to the device.
    void (*applyQualitySettings)();
    // The upload handle stored in a texture or mesh (zero for other objects).
    AsyncUploadHandle (*getHandle)(Object* object);
};

namespace async_upload_detail
{
inline AsyncUploadManagerHooks g_Hooks = {nullptr, nullptr};
}

inline void SetAsyncUploadManagerHooks(const AsyncUploadManagerHooks& hooks)
{
    async_upload_detail::g_Hooks = hooks;
}

// The graphics layer's part alone: the texture classes install how an object's handle is found.
inline void SetAsyncUploadHandleHook(AsyncUploadHandle (*getHandle)(Object* object))
{
    async_upload_detail::g_Hooks.getHandle = getHandle;
}

// Reads "asyncUploadTimeSlice", "asyncUploadBufferSize" and "asyncUploadPersistentBuffer" of
// the current quality level and runs the device's time-sliced update with them.
inline void ApplyAsyncUploadQualitySettings()
{
    if (async_upload_detail::g_Hooks.applyQualitySettings != nullptr)
        async_upload_detail::g_Hooks.applyQualitySettings();
}

inline AsyncUploadHandle GetAsyncUploadHandle(Object* object)
{
    if (object == nullptr || async_upload_detail::g_Hooks.getHandle == nullptr)
        return AsyncUploadHandle();
    return async_upload_detail::g_Hooks.getHandle(object);
}
