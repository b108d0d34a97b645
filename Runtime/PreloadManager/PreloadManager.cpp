/*
 * Moves queued operations through a loading thread and back to the main thread.
 * ProcessSingleOperation shifts the chosen operation from m_Queue to m_IntegrationList and runs
 * its Perform; UpdatePreloadingSingleStep integrates the head of that list and drops the queue's
 * reference. The status tells the main thread when Perform's results are ready. In frame-locked
 * mode a gate and a rest signal make the loading thread work only while the main thread waits.
 * m_QueueMutex guards both lists and m_FrameLockMutex the turn-taking flags; where both are held,
 * the frame lock is taken first.
 */
#include "Runtime/PreloadManager/PreloadManager.h"
#include <atomic>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;
std::atomic<bool> s_FrameLockedLoading{false};

// Whole milliseconds between two tick counts, rounded half up.
int ElapsedMilliseconds(uint64_t startTicks)
{
    const double ms = TicksToNanoseconds(GetHighPrecisionTicks() - startTicks) / 1000000.0;
    return static_cast<int>(ms + 0.5);
}

float TicksToMilliseconds(uint64_t ticks)
{
    return static_cast<float>(TicksToNanoseconds(ticks) / 1000000.0);
}
} // namespace

PreloadManager::PreloadManager()
    : m_Queue(MemLabelId{kMemDynamicArrayId}), m_IntegrationList(MemLabelId{kMemDynamicArrayId})
{
    m_WorkSemaphore.Create();
    m_IntegrationDoneSemaphore.Create();
    m_GateOpenedSemaphore.Create();
    m_RestSemaphore.Create();
    m_Thread.SetName("Loading.PreloadManager");
    m_Thread.SetPriority(kThreadPriority);
}

PreloadManager::~PreloadManager()
{
    // The thread may be waiting on these semaphores, so it has to be stopped and joined before
    // they are destroyed.
    Stop();
    AsyncOperation::ProcessPendingScriptReleases();
    m_WorkSemaphore.Destroy();
    m_IntegrationDoneSemaphore.Destroy();
    m_GateOpenedSemaphore.Destroy();
    m_RestSemaphore.Destroy();
}

void PreloadManager::SetFrameLockedLoading(bool frameLocked)
{
    s_FrameLockedLoading.store(frameLocked, std::memory_order_release);
}

bool PreloadManager::IsFrameLockedLoading()
{
    return s_FrameLockedLoading.load(std::memory_order_acquire);
}

void PreloadManager::EnterFrameLockedWork()
{
    // A signal only says that the gate was opened, so the conditions are tested again under the
    // lock after each wait.
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FrameLockMutex);
            // A thread told to quit passes, so that it can end.
            if (!IsFrameLockedLoading() || m_GateOpen || m_Thread.IsQuitSignaled())
            {
                m_ThreadAtGate = false;
                m_ThreadWorking = true;
                return;
            }
            // Set under the same lock as the test above, so no wake-up is lost: the main thread
            // either opened the gate before the test or finds this flag and signals. Whoever
            // signals clears the flag, which gives one signal per wait.
            m_ThreadAtGate = true;
        }
        m_GateOpenedSemaphore.WaitForSignal(-1);
    }
}

void PreloadManager::LeaveFrameLockedWork(bool awaitingIntegration)
{
    bool wake;
    {
        Mutex::AutoLock lock(m_FrameLockMutex);
        m_ThreadWorking = false;
        m_ThreadAwaitsIntegration = awaitingIntegration;
        // The request is read and cleared in the same locked step that publishes the new state, so
        // one request gets exactly one signal.
        wake = m_MainThreadAwaitsRest;
        m_MainThreadAwaitsRest = false;
    }
    if (wake)
        m_RestSemaphore.Signal();
}

void PreloadManager::RunLoadingThreadToRest()
{
    // Without a running thread nobody would signal m_RestSemaphore, and the wait below could last
    // forever.
    if (!IsFrameLockedLoading() || !m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_FrameLockMutex);
        m_GateOpen = true;
        if (m_ThreadAtGate)
        {
            m_ThreadAtGate = false;
            m_GateOpenedSemaphore.Signal();
        }
    }
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FrameLockMutex);
            // Not working is not yet resting: between two operations the thread is briefly idle.
            // With one of two operations done, the queue still holds the other, so the main thread
            // waits for the next rest. A thread held for an integration or told to quit rests
            // whatever is queued.
            bool rests = !m_ThreadWorking && (m_ThreadAwaitsIntegration || m_Thread.IsQuitSignaled());
            if (!m_ThreadWorking && !rests)
            {
                Mutex::AutoLock queueLock(m_QueueMutex);
                rests = m_Queue.empty();
            }
            if (rests)
            {
                // Closed under the lock that saw the thread at rest, so it cannot slip into new
                // work before the gate shuts.
                m_GateOpen = false;
                break;
            }
            // The thread's next rest signals once, to this wait.
            m_MainThreadAwaitsRest = true;
        }
        m_RestSemaphore.WaitForSignal(-1);
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    FAIL_IF(operation == nullptr, "A null operation cannot be queued on the preload manager");
    Mutex::AutoLock lock(m_QueueMutex);
    // This reference is given back at completion in UpdatePreloadingSingleStep, or in Stop when
    // the operation is dropped. Each operation also adds one signal, which pays for one turn of
    // the loading thread's loop.
    operation->Retain();
    m_Queue.push_back(operation);
    m_WorkSemaphore.Signal();
}

int PreloadManager::GetIntegrationBudgetMs(int threadPriority)
{
    switch (threadPriority)
    {
        case 0: return 2;
        case 1: return 4;
        case 2: return 10;
        case 3: return 4;
        case 4: return 50;
        default: return 4;
    }
}

int PreloadManager::GetThreadAffinity(int mask, int processorCount)
{
    if (mask <= 0)
        return -1;
    // Counts up to the highest set bit, not the number of set bits: mask 5 (binary 101) gives 3,
    // so a machine with two processors gets -1 and one with four gets 5.
    int named = 0;
    for (unsigned bits = static_cast<unsigned>(mask); bits != 0; bits >>= 1)
        ++named;
    // Pinning to processors the machine lacks would leave the thread nowhere to run.
    return processorCount >= named ? mask : -1;
}

void PreloadManager::StartThreadIfNeeded(int flags)
{
    // The thread is started by the first step that finds something queued, not by AddToQueue.
    if ((flags & kStepStopping) != 0 || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    // The thread has finished when it last stopped: join it before running it again.
    if (m_Thread.GetPlatformThread().IsCreated())
        m_Thread.WaitForExit(false);

    // The thread attaches to the scripting domain of the main thread (none before the scripting
    // runtime runs).
    m_ScriptingDomain = osk::GetRootDomain();
    static BootConfigParameter<int> s_StackSize("preload-manager-thread-stack-size", 0);
    const int stackSize = s_StackSize.Get();
    m_Thread.SetTempAllocatorSize(kTempAllocatorSize);
    const int affinity = GetThreadAffinity(kThreadAffinityMask, GetProcessorCount());
    // When no stack size was asked for, this attempt already used the default stack, so a failure
    // is not tried again.
    if (m_Thread.Run(&PreloadManager::LoadingThreadEntry, this, stackSize > 0 ? static_cast<size_t>(stackSize) : 0,
                     affinity) ||
        stackSize <= 0)
        return;
    // A stack the system cannot give (the size comes from the boot options) must not leave every
    // load waiting for a thread that never starts.
    TEVRA_LOG_WARNING("The loading thread could not start with a stack of %d bytes; it uses the default stack",
                      stackSize);
    m_Thread.Run(&PreloadManager::LoadingThreadEntry, this, 0, affinity);
}

void* PreloadManager::LoadingThreadEntry(void* manager)
{
    PreloadManager* self = static_cast<PreloadManager*>(manager);
    // Operations create and read script objects: the thread is attached while it runs.
    ScriptingThreadAttachScope attach(self->m_ScriptingDomain);
    // The field only carries the domain from the main thread to this one; the scope above has
    // already been given it.
    self->m_ScriptingDomain = nullptr;
    self->LoadingThreadLoop();
    return nullptr;
}

void PreloadManager::LoadingThreadLoop()
{
    for (;;)
    {
        m_WorkSemaphore.WaitForSignal(-1);
        m_GateMutex.Lock();
        m_GateMutex.Unlock();
        EnterFrameLockedWork();
        // What an operation marshals for script code lives until the operation is done.
        ManagedTempMemScope marshalling(true);
        GlobalCallbacks::Get().loadingThreadTick.Invoke();
        if (m_Thread.IsQuitSignaled())
        {
            // Reports the thread as no longer working, so that a main thread waiting in
            // RunLoadingThreadToRest wakes up. Operations still queued are left for Stop.
            LeaveFrameLockedWork(false);
            break;
        }
        ProcessSingleOperation();
        GetMemoryManager().ThreadTempAllocMaintenance();
        LeaveFrameLockedWork(false);
    }
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        size_t chosen = 0;
        for (size_t i = 0; i < m_Queue.size(); ++i)
        {
            // Strictly greater: among equal priorities the earliest arrival runs first.
            if (operation == nullptr || m_Queue[i]->GetPriority() > operation->GetPriority())
            {
                operation = m_Queue[i];
                chosen = i;
            }
        }
        if (operation == nullptr)
            return;
        // Both lists change under one lock, so IsLoadingOrQueued cannot find the operation in
        // neither. Entering the integration list before Perform fixes the order of integration as
        // the order of taking, and also lets the main thread call IntegrateTimeSliced while
        // Perform is still running.
        m_Queue.erase(m_Queue.begin() + chosen);
        m_IntegrationList.push_back(operation);
    }

    operation->m_LoadingStartTicks = GetHighPrecisionTicks();
    operation->Perform();
    operation->m_LoadingDurationTicks = GetHighPrecisionTicks() - operation->m_LoadingStartTicks;
    // Asked before the status is set: from then on the main thread may complete the operation and
    // release it, so this thread must not touch it again.
    const bool allowsLoading = operation->AllowsLoadingDuringIntegration();
    operation->SetStatus(PreloadManagerOperation::kStatusLoaded);
    if (!allowsLoading)
    {
        // Held until the main thread has integrated the operation: at rest until then.
        LeaveFrameLockedWork(true);
        m_IntegrationDoneSemaphore.WaitForSignal(-1);
        // The main thread has said so already, unless frame-locked loading is off.
        Mutex::AutoLock lock(m_FrameLockMutex);
        m_ThreadAwaitsIntegration = false;
        m_ThreadWorking = true;
    }
}

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int budgetMs)
{
    StartThreadIfNeeded(flags);
    RunLoadingThreadToRest();
    ApplyAsyncUploadQualitySettings();

    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationList.empty())
            return false;
        // Only the head is considered, so an operation held back by its activation setting also
        // holds back those taken after it.
        operation = m_IntegrationList[0];
    }

    // Read before the time slice on purpose. If Perform ends during the slice, the slice may have
    // missed its last results; the old status then sends the operation through another slice
    // before the final step.
    const int32_t status = operation->GetStatus();
    const uint64_t sliceStart = GetHighPrecisionTicks();
    const bool sliceDone = operation->IntegrateTimeSliced(budgetMs);
    operation->m_TimeSlicedIntegrationTicks += GetHighPrecisionTicks() - sliceStart;
    if (!sliceDone)
        return false;
    const bool allowActivation = operation->GetAllowSceneActivation();
    if (status != PreloadManagerOperation::kStatusLoaded)
        return false;
    // A synchronous wait or a shutdown overrides a withheld activation, since otherwise its loop
    // might never end.
    if ((flags & (kStepStopping | kStepSynchronous)) == 0 && !allowActivation)
        return false;

    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Taken off the list before the final step, so a step run from inside IntegrateMainThread
        // would not pick the same operation again. The queue's reference keeps it alive until the
        // Release below.
        m_IntegrationList.erase(m_IntegrationList.begin());
    }
    const uint64_t integrationStart = GetHighPrecisionTicks();
    operation->IntegrateMainThread();
    const uint64_t integrationTicks = GetHighPrecisionTicks() - integrationStart;
    if (!operation->AllowsLoadingDuringIntegration())
    {
        {
            // The thread goes on from here: it is working before it has even woken.
            Mutex::AutoLock lock(m_FrameLockMutex);
            m_ThreadAwaitsIntegration = false;
            m_ThreadWorking = true;
        }
        m_IntegrationDoneSemaphore.Signal();
    }
    // The total runs from the start of Perform to now and includes frames spent waiting, so it can
    // exceed the sum of the other three.
    operation->ReportTimings(TicksToMilliseconds(operation->m_LoadingDurationTicks),
                             TicksToMilliseconds(integrationTicks),
                             TicksToMilliseconds(operation->m_TimeSlicedIntegrationTicks),
                             TicksToMilliseconds(GetHighPrecisionTicks() - operation->m_LoadingStartTicks));
    // Complete before the callbacks run, so that they see IsDone return true. The release comes
    // last because it may destroy the operation.
    operation->SetStatus(PreloadManagerOperation::kStatusComplete);
    operation->InvokeCompletion();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    // Operations whose script objects the collector finalised since the last frame.
    AsyncOperation::ProcessPendingScriptReleases();
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationList)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        // Called after the queue lock is let go, because the loading thread needs that lock to
        // take the operations waited for.
        WaitForAllAsyncOperationsToComplete();
        return;
    }

    const int budget = IsFrameLockedLoading() ? kStopStepBudgetMs : GetIntegrationBudgetMs(m_Thread.GetPriority());
    const uint64_t start = GetHighPrecisionTicks();
    bool completed = UpdatePreloadingSingleStep(0, budget);
    while (completed)
    {
        // With a budget of 4 ms, 1.6 ms spent counts as 2 and leaves 2 for the next step; 3.5 ms
        // counts as 4 and ends the loop. A step that completes nothing ends it too.
        const int remaining = budget - ElapsedMilliseconds(start);
        if (remaining <= 0)
            break;
        completed = UpdatePreloadingSingleStep(0, remaining);
    }
    GlobalCallbacks::Get().preloadingState.Invoke(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int savedPriority = m_Thread.GetPriority();
    // Raised while the main thread is blocked on the loads, and put back once both lists are
    // empty.
    m_Thread.SetPriority(4);
    while (IsLoadingOrQueued())
    {
        UpdatePreloadingSingleStep(kStepSynchronous, kSynchronousStepBudgetMs);
        Thread::Sleep(0.010);
        Thread::Sleep(0.001);
        GlobalCallbacks::Get().preloadingState.Invoke(IsLoadingOrQueued());
    }
    m_Thread.SetPriority(savedPriority);
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_IntegrationList.empty();
}

void PreloadManager::Stop()
{
    // The quit flag is set before the signal, so the thread woken by it sees the flag instead of
    // going back to wait.
    m_Thread.SignalQuit();
    AtomicMemoryBarrier();
    m_WorkSemaphore.Signal();
    {
        // A thread held at the frame lock's gate passes it once told to quit.
        Mutex::AutoLock lock(m_FrameLockMutex);
        if (m_ThreadAtGate)
        {
            m_ThreadAtGate = false;
            m_GateOpenedSemaphore.Signal();
        }
    }
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationList.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        // Stepping goes on while the thread runs, because it may be held in ProcessSingleOperation
        // until its operation is integrated, and only then can it reach the quit test.
        UpdatePreloadingSingleStep(kStepStopping, kStopStepBudgetMs);
        Thread::Sleep(0.010);
    }
    if (m_Thread.GetPlatformThread().IsCreated())
        m_Thread.WaitForExit(false);
    m_WorkSemaphore.Reset();

    Mutex::AutoLock lock(m_QueueMutex);
    // Perform has not run for these, so there is nothing to integrate; the release returns the
    // reference taken by AddToQueue.
    for (PreloadManagerOperation* operation : m_Queue)
    {
        // Dropped without completion: only what a waiting coroutine holds is let go.
        operation->ClearCoroutineCallback();
        operation->Release();
    }
    m_Queue.clear();
    m_ScriptingDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    // The destructor stops the manager itself, so an earlier StopPreloadManager is not required,
    // and deleting null does nothing.
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}
