/*
 * Runs a fixed number of threads in lockstep with their caller. RunTasks gives each worker one
 * task, wakes them all and blocks until the last has finished, so no task is running between
 * calls. Each worker has two semaphores that hand its task pointer back and forth, and the order
 * of resets and signals on them is what keeps a wake-up from being lost. Start must come before
 * RunTasks, and stopping joins all threads before anything they use is freed.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include <pthread.h>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// State shared by the caller and one thread. The caller writes the task before signalling start
// and leaves it alone until done is signalled, so the field needs no lock.
struct HLRTThreadGroupWorker
{
    Thread* thread = nullptr;
    const Enlighten::ThreadTask* task = nullptr;
    PlatformSemaphore start;
    PlatformSemaphore done;
};

namespace
{
void* HLRTThreadGroupWorkerLoop(void* userData)
{
    HLRTThreadGroupWorker& worker = *static_cast<HLRTThreadGroupWorker*>(userData);
    worker.thread->SetPriority(1);
    // One line per worker says nothing the count line did not: it is for the verbose console.
    if (IsVerboseConsole())
        ConsolePrintf("  Thread -> id: %llx -> priority: %d \n", static_cast<unsigned long long>(pthread_self()),
                      worker.thread->GetPriority());
    for (;;)
    {
        worker.start.WaitForSignal();
        // Stopping uses the same semaphore as a task, so the flag is checked first. A worker that
        // quits does not signal done.
        if (worker.thread->IsQuitSignaled())
            break;
        if (worker.task != nullptr)
            Enlighten::RunThreadTask(*worker.task);
        // Task and start are cleared before done is signalled. Once it is, the caller may set the
        // next task and signal start again, and a late reset would wipe that wake-up and leave
        // RunTasks waiting forever.
        worker.task = nullptr;
        worker.start.Reset();
        worker.done.Signal();
    }
    return nullptr;
}
} // namespace

// A count of 0 or less becomes 1, so the group has at least one worker.
HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount > 0 ? threadCount : 1), m_Threads(kMemDynamicArray), m_Workers(kMemDynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    StopThreads();
}

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return TEVRA_NEW(HLRTThreadGroup, kMemGI)(threadCount);
}

void HLRTThreadGroup::Release()
{
    HLRTThreadGroup* self = this;
    TEVRA_DELETE(self, kMemGI);
}

void HLRTThreadGroup::Start()
{
    // Starting a running group ends and joins the old threads first.
    StopThreads();
    m_Threads.resize_initialized(size_t(m_ThreadCount), nullptr);
    m_Workers.resize_initialized(size_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[size_t(i)] = TEVRA_NEW(Thread, kMemGI)();
        HLRTThreadGroupWorker* worker = TEVRA_NEW(HLRTThreadGroupWorker, kMemGI)();
        worker->start.Create();
        worker->done.Create();
        m_Workers[size_t(i)] = worker;
    }
    ConsolePrintf("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        HLRTThreadGroupWorker& worker = *m_Workers[size_t(i)];
        worker.task = nullptr;
        // Has to be set before Run, because the loop uses its thread pointer at once.
        worker.thread = m_Threads[size_t(i)];
        worker.start.Reset();
        worker.thread->SetName("EnlightenWorker");
        worker.thread->Run(&HLRTThreadGroupWorkerLoop, &worker, 0, -1);
    }
}

void HLRTThreadGroup::RunTasks(const Enlighten::ThreadTask* tasks)
{
    // Before Start and after a stop the worker array is empty, and the call returns without
    // running anything. Otherwise the array must hold one task for each thread.
    if (tasks == nullptr || m_Workers.size() != size_t(m_ThreadCount))
        return;
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        HLRTThreadGroupWorker& worker = *m_Workers[size_t(i)];
        worker.task = &tasks[i];
        // Reset comes before the start signal; the other way round it could erase the completion
        // of a fast worker.
        worker.done.Reset();
        worker.start.Signal();
    }
    // Waiting begins only after all workers were woken, so they run in parallel. The tasks must
    // stay alive until this loop ends.
    for (int32_t i = 0; i < m_ThreadCount; ++i)
        m_Workers[size_t(i)]->done.WaitForSignal();
}

int32_t HLRTThreadGroup::GetRunningCount() const
{
    int32_t running = 0;
    for (const Thread* thread : m_Threads)
        running += thread != nullptr && thread->IsRunning() ? 1 : 0;
    return running;
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (thread == nullptr)
            continue;
        // The quit flag is set before the wake-up, so the waking worker sees it.
        thread->SignalQuit();
        if (i < m_Workers.size() && m_Workers[i] != nullptr)
            m_Workers[i]->start.Signal();
        thread->WaitForExit();
    }
    // Threads and semaphores are freed only now that every worker has left its loop, since a
    // worker still inside it would be using both.
    for (Thread*& thread : m_Threads)
    {
        if (thread != nullptr)
            TEVRA_DELETE(thread, kMemGI);
        thread = nullptr;
    }
    for (HLRTThreadGroupWorker*& worker : m_Workers)
    {
        if (worker != nullptr)
        {
            worker->start.Destroy();
            worker->done.Destroy();
            TEVRA_DELETE(worker, kMemGI);
        }
        worker = nullptr;
    }
    // With both arrays empty a further stop does nothing, as when the destructor follows Stop.
    m_Threads.clear();
    m_Workers.clear();
}
