#pragma once
// Engine threads. Every engine thread is a Thread: its entry gives the thread its temporary
// allocator and its name, runs the thread function, and releases the allocator afterwards.
//
//     Thread worker;
//     worker.SetName("Loading.AsyncRead");
//     worker.Run(ReadLoop, this);            // ReadLoop polls worker.IsQuitSignaled()
//     ...
//     worker.WaitForExit(true);              // ask it to stop, then join
//
// Priorities are numbers 0 (lowest) to 5 (highest), 2 being normal. They map to the scheduling
// priorities 15, 20, 25, 25, 35, 45; on Linux that priority p is the nice value 25 - p under the
// normal scheduling policy, clamped to the nice range.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <sys/types.h>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/SpinLock.h"

class Thread;

typedef void* (*ThreadEntryFunction)(void* userData);

// The system side of a Thread.
class PlatformThread
{
public:
    PlatformThread() = default;
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Starts the system thread running the Thread's entry; returns once it has started.
    bool Create(Thread* thread, size_t stackSize, int affinityMask);
    // Joins the system thread; false (logged) when it is not joinable.
    bool Join(Thread* thread);
    // Applies the Thread's priority to the running system thread.
    void UpdatePriority(Thread* thread);

    bool IsCreated() const { return m_Created; }
    // The scheduling priority read back from the system (table units: 15..45 for 0..5).
    int GetReadBackPriority() const { return __atomic_load_n(&m_ReadBackPriority, __ATOMIC_RELAXED); }
    int GetAffinityMask() const { return m_AffinityMask; }

private:
    friend class Thread;
    void StartedOnThread(Thread* thread);
    void ExitingOnThread();
    void ApplyPriorityLocked(Thread* thread);

    pthread_t m_Handle{};
    bool m_Created = false;
    int m_ReadBackPriority = 0;
    // Recorded only: this platform does not pin threads to processors.
    int m_AffinityMask = -1;
    // Kernel id of the running thread (0 when not running): the nice value is set through it.
    pid_t m_SystemThreadID = 0;
    bool m_ExplicitPriority = false;
    SpinLock m_PriorityLock;
    // Start-up handshake: 0 while creating, 1 once the new thread has published itself, 2 once
    // Create has recorded the handle and the thread may run its function.
    int m_StartState = 0;
};

class Thread
{
public:
    typedef pthread_t ThreadID;

    static constexpr int kDefaultPriority = 2;
    static constexpr uint64_t kDefaultTempAllocatorSize = 0x10000;
    // The system keeps the first 15 bytes of a thread's name.
    static constexpr size_t kMaxSystemNameLength = 15;

    Thread();
    // A thread that is still started is asked to quit and joined first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread. stackSize 0: the system's default stack; affinityMask -1: any
    // processor. False (logged) when the thread is already started or cannot be created.
    bool Run(ThreadEntryFunction entry, void* userData, size_t stackSize = 0, int affinityMask = -1);
    // Optionally asks the thread to quit, then joins it. False (logged) when the thread was
    // never started or has been joined already.
    bool WaitForExit(bool signalQuit = false);
    void SignalQuit();

    bool IsRunning() const { return __atomic_load_n(&m_Running, __ATOMIC_ACQUIRE); }
    bool IsQuitSignaled() const { return __atomic_load_n(&m_QuitSignaled, __ATOMIC_ACQUIRE); }

    // Applied at once when the thread is running.
    void SetPriority(int priority);
    int GetPriority() const { return __atomic_load_n(&m_Priority, __ATOMIC_RELAXED); }

    // Takes effect for the system thread at the next Run.
    void SetName(const char* name);
    const char* GetName() const { return m_Name.c_str(); }

    void SetTempAllocatorSize(uint64_t size) { m_TempAllocatorSize = size; }
    uint64_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    const PlatformThread& GetPlatformThread() const { return m_Thread; }

    static void Sleep(double seconds);
    // The seconds/nanoseconds that Sleep passes to the system: whole seconds rounded down plus
    // the rest in whole microseconds. Negative or not-a-number durations give zero.
    static timespec SleepInterval(double seconds);
    // Spin-wait hint to the processor.
    static void YieldProcessor();
    // Gives up the rest of the time slice.
    static void Yield();

    static ThreadID CurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }
    // Process start-up calls this first; IsMainThread is false everywhere until it has.
    static void SetCurrentThreadAsMainThread();
    static bool IsMainThread();
    static ThreadID GetMainThreadID();

    // Priority numbers and the system's scheduling priorities.
    static int PriorityToSchedulingPriority(int priority);
    static int SchedulingPriorityToPriority(int schedulingPriority);

private:
    friend class PlatformThread;
    static void* RunThreadWrapper(void* thread);

    PlatformThread m_Thread;
    ThreadEntryFunction m_EntryPoint = nullptr;
    void* m_UserData = nullptr;
    bool m_Running = false;
    bool m_QuitSignaled = false;
    int m_Priority = kDefaultPriority;
    uint64_t m_TempAllocatorSize = kDefaultTempAllocatorSize;
    core::string m_Name{kMemThread};
};
