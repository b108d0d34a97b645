#pragma once
// The queue of background operations and the thread "Loading.PreloadManager" that serves it.
// Any thread queues; the loading thread runs each operation's Perform in priority order; the
// main thread integrates the operations in the order the thread took them, within a time budget
// per frame (UpdatePreloading), or all at once (WaitForAllAsyncOperationsToComplete).
//
//   GetPreloadManager().AddToQueue(operation);     // the queue takes its own reference
//   operation->Release();                         // the creator's, when it keeps none
//   ...
//   GetPreloadManager().UpdatePreloading();        // once per frame, main thread
//
// Frame-locked loading (the player's virtual clock): the loading thread works only while the main
// thread waits for it, at the start of each integration step, until it has done every loading step
// it can (nothing queued, or held until an integration); and a frame's integration has no time
// budget, since no time passes within a frame of that clock. A load then integrates at the same
// frame, and the frames see the same of it, however fast the machine is.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class PreloadManagerOperation;

class PreloadManager
{
public:
    enum StepFlags : int
    {
        // Shutting down: the thread is not started; activation is not waited for.
        kStepStopping = 1,
        // Synchronous wait: activation is not waited for.
        kStepSynchronous = 2,
    };
    static constexpr int kThreadPriority = 1;
    static constexpr uint64_t kTempAllocatorSize = 0x40000;
    static constexpr int kThreadAffinityMask = 1;
    static constexpr int kSynchronousStepBudgetMs = 16;
    static constexpr int kStopStepBudgetMs = 2147483647;

    PreloadManager();
    // Stops (flushing what is left), then destroys the lists, locks and thread.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread: queues the operation and takes a reference on it.
    void AddToQueue(PreloadManagerOperation* operation);
    // The per-frame pump: integrates within the budget of the loading thread's priority, or
    // finishes everything when an operation must complete next frame.
    void UpdatePreloading();
    // One main-thread step; true when an operation completed.
    bool UpdatePreloadingSingleStep(int flags, int budgetMs);
    // Blocks until nothing is queued or integrating.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    // Stops the thread, integrates what it has taken and drops what is still queued.
    void Stop();

    // The priority of the loading thread (the background-loading priority).
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }
    const Thread& GetThread() const { return m_Thread; }

    // The main-thread budget per frame of a loading-thread priority.
    static int GetIntegrationBudgetMs(int threadPriority);
    // The affinity given to the loading thread: the mask, or -1 (any processor) when the
    // machine has fewer processors than the mask names.
    static int GetThreadAffinity(int mask, int processorCount);

    // Main thread, before loads are queued: turns frame-locked loading on or off (off by default).
    static void SetFrameLockedLoading(bool frameLocked);
    static bool IsFrameLockedLoading();

private:
    static void* LoadingThreadEntry(void* manager);
    void LoadingThreadLoop();
    void ProcessSingleOperation();
    void StartThreadIfNeeded(int flags);
    // Frame-locked loading: the loading thread waits here for the main thread to let it work.
    void EnterFrameLockedWork();
    void LeaveFrameLockedWork(bool awaitingIntegration);
    // Frame-locked loading, main thread: lets the loading thread work until it rests.
    void RunLoadingThreadToRest();

    Thread m_Thread;
    PlatformSemaphore m_WorkSemaphore;
    PlatformSemaphore m_IntegrationDoneSemaphore;
    Mutex m_QueueMutex;
    Mutex m_GateMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationList;
    ScriptingDomainPtr m_ScriptingDomain = nullptr;

    // Frame-locked loading: the gate the main thread opens while it waits, and where the loading
    // thread stands (guarded by m_FrameLockMutex).
    Mutex m_FrameLockMutex;
    PlatformSemaphore m_GateOpenedSemaphore;
    PlatformSemaphore m_RestSemaphore;
    bool m_GateOpen = false;
    bool m_ThreadAtGate = false;
    bool m_ThreadWorking = false;
    bool m_ThreadAwaitsIntegration = false;
    bool m_MainThreadAwaitsRest = false;
};

// Creates the manager on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
// Player shutdown: Stop when the manager exists, then destroy it.
void StopPreloadManager();
void ReleasePreloadManager();
