#include "Runtime/Threads/Thread.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/SpinWait.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
constexpr int kSchedulingPriorities[] = {15, 20, 25, 25, 35, 45};
constexpr int kNormalSchedulingPriority = 25;

// Scheduling priority p runs at nice value 25 - p; the nice range bounds what can be set.
constexpr int kNiceOfPriorityZero = 25;
constexpr int kMinNice = -20;
constexpr int kMaxNice = 19;
constexpr int kMinSchedulingPriority = kNiceOfPriorityZero - kMaxNice;
constexpr int kMaxSchedulingPriority = kNiceOfPriorityZero - kMinNice;

// Longer sleeps than this are cut (about 31 years): the conversion to the system's
// seconds must not overflow.
constexpr double kMaxSleepSeconds = 1e9;

pthread_t s_MainThreadID{};
bool s_HasMainThread = false;

bool ReadSchedulingPriority(pid_t systemThreadID, int* schedulingPriority)
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(systemThreadID));
    if (nice == -1 && errno != 0)
        return false;
    *schedulingPriority = kNiceOfPriorityZero - nice;
    return true;
}

bool WriteSchedulingPriority(pid_t systemThreadID, int schedulingPriority)
{
    return setpriority(PRIO_PROCESS, static_cast<id_t>(systemThreadID), kNiceOfPriorityZero - schedulingPriority) == 0;
}

int ClampedSchedulingPriority(int priority)
{
    return std::clamp(Thread::PriorityToSchedulingPriority(priority), kMinSchedulingPriority, kMaxSchedulingPriority);
}

// The system keeps 15 bytes of a thread's name; cut at a character boundary.
void SetSystemThreadName(const char* name)
{
    char systemName[Thread::kMaxSystemNameLength + 1];
    size_t length = strnlen(name, Thread::kMaxSystemNameLength + 1);
    if (length > Thread::kMaxSystemNameLength)
    {
        length = Thread::kMaxSystemNameLength;
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(systemName, name, length);
    systemName[length] = '\0';
    pthread_setname_np(pthread_self(), systemName);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// PlatformThread

bool PlatformThread::Create(Thread* thread, size_t stackSize, int affinityMask)
{
    FAIL_IF_V(m_Created, false, "Thread '%s' already has a system thread", thread->GetName());
    __atomic_store_n(&m_ReadBackPriority, 0, __ATOMIC_RELAXED);
    m_AffinityMask = affinityMask;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
    {
        // A custom stack keeps the creator's scheduling.
        long pageSize = sysconf(_SC_PAGESIZE);
        size_t page = pageSize > 0 ? static_cast<size_t>(pageSize) : 4096;
        size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
        size = (size + page - 1) / page * page;
        int stackResult = pthread_attr_setstacksize(&attributes, size);
        WARN_IF(stackResult != 0, "Thread '%s' cannot have a stack of %zu bytes (error %d); it gets the default",
                thread->GetName(), size, stackResult);
        m_ExplicitPriority = false;
    }
    else
    {
        // The default stack gets the normal policy and the priority table's value, whatever
        // the creator runs at.
        sched_param parameters{};
        parameters.sched_priority = 0;
        pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attributes, SCHED_OTHER);
        pthread_attr_setschedparam(&attributes, &parameters);
        m_ExplicitPriority = true;
    }

    std::atomic_ref<int> startState(m_StartState);
    startState.store(0, std::memory_order_relaxed);
    int result = pthread_create(&m_Handle, &attributes, Thread::RunThreadWrapper, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        m_Handle = pthread_t{};
        TEVRA_LOG_ERROR("Failed to create thread '%s' (error %d)", thread->GetName(), result);
        return false;
    }
    m_Created = true;

    // The nice value can only be set through the kernel's id of the thread, which the thread
    // itself publishes: wait until it has, and has taken its priority. Then let it run its
    // function, which may already use this record (its handle) from its own side.
    startState.wait(0, std::memory_order_acquire);
    startState.store(2, std::memory_order_release);
    startState.notify_one();
    return true;
}

void PlatformThread::StartedOnThread(Thread* thread)
{
    {
        SpinLock::AutoLock lock(m_PriorityLock);
        m_SystemThreadID = gettid();
        if (m_ExplicitPriority)
            WriteSchedulingPriority(m_SystemThreadID, ClampedSchedulingPriority(thread->GetPriority()));
        int schedulingPriority;
        if (ReadSchedulingPriority(m_SystemThreadID, &schedulingPriority))
            __atomic_store_n(&m_ReadBackPriority, schedulingPriority, __ATOMIC_RELAXED);
        if (thread->GetPriority() != Thread::kDefaultPriority)
            ApplyPriorityLocked(thread);
    }
    std::atomic_ref<int> startState(m_StartState);
    startState.store(1, std::memory_order_release);
    startState.notify_one();
    startState.wait(1, std::memory_order_acquire);
}

void PlatformThread::ExitingOnThread()
{
    // After this the kernel id may be reused by another thread: no more priority changes.
    SpinLock::AutoLock lock(m_PriorityLock);
    m_SystemThreadID = 0;
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    SpinLock::AutoLock lock(m_PriorityLock);
    ApplyPriorityLocked(thread);
}

void PlatformThread::ApplyPriorityLocked(Thread* thread)
{
    if (m_SystemThreadID == 0)
        return;
    int current;
    if (!ReadSchedulingPriority(m_SystemThreadID, &current))
        return;
    int wanted = ClampedSchedulingPriority(thread->GetPriority());
    if (wanted == current)
    {
        __atomic_store_n(&m_ReadBackPriority, current, __ATOMIC_RELAXED);
        return;
    }
    // Raising a priority needs privileges; without them the system keeps the old value, and the
    // read-back below records what the thread really runs at.
    WriteSchedulingPriority(m_SystemThreadID, wanted);
    int applied;
    if (!ReadSchedulingPriority(m_SystemThreadID, &applied))
        return;
    __atomic_store_n(&m_ReadBackPriority, applied, __ATOMIC_RELAXED);
    if (applied != wanted)
        __atomic_store_n(&thread->m_Priority, Thread::SchedulingPriorityToPriority(applied), __ATOMIC_RELAXED);
}

bool PlatformThread::Join(Thread* thread)
{
    FAIL_IF_V(!m_Created, false, "Thread '%s' cannot be joined: it was never started or has been joined already",
              thread->GetName());
    if (pthread_equal(m_Handle, pthread_self()) != 0)
    {
        // Joining oneself is undefined for the system call, so it is not made; the outcome is
        // reported as the deadlock it would be. The thread is still alive: its handle is kept,
        // so its owner can still join it from another thread.
        TEVRA_LOG_ERROR("***Thread '%s' tried to join itself!***", thread->GetName());
        TEVRA_LOG_ERROR("Error joining threads: %d", EDEADLK);
        return false;
    }
    int result = pthread_join(m_Handle, nullptr);
    if (result != 0)
    {
        TEVRA_LOG_ERROR("Error joining threads: %d", result);
        // Two threads joining each other: both are alive, keep the handle.
        if (result == EDEADLK)
            return false;
    }
    m_Handle = pthread_t{};
    m_Created = false;
    return result == 0;
}

// ---------------------------------------------------------------------------------------------
// Thread

Thread::Thread() = default;

Thread::~Thread()
{
    if (!m_Thread.IsCreated())
        return;
    if (EqualsCurrentThreadID(m_Thread.m_Handle))
    {
        TEVRA_LOG_ERROR("Thread '%s' was destroyed by its own thread; detaching it", GetName());
        pthread_detach(m_Thread.m_Handle);
        return;
    }
    // Destroying a running thread's record would leave it running on freed memory.
    WARN_IF(IsRunning(), "Thread '%s' destroyed while running; asking it to quit and waiting for it", GetName());
    WaitForExit(true);
}

bool Thread::Run(ThreadEntryFunction entry, void* userData, size_t stackSize, int affinityMask)
{
    FAIL_IF_V(entry == nullptr, false, "Thread '%s' started without a thread function", GetName());
    FAIL_IF_V(m_Thread.IsCreated(), false,
              "Thread '%s' is already started; wait for it to exit before running it again", GetName());
    __atomic_store_n(&m_QuitSignaled, false, __ATOMIC_RELAXED);
    m_EntryPoint = entry;
    m_UserData = userData;
    __atomic_store_n(&m_Running, true, __ATOMIC_RELEASE);
    if (!m_Thread.Create(this, stackSize, affinityMask))
    {
        __atomic_store_n(&m_Running, false, __ATOMIC_RELEASE);
        return false;
    }
    return true;
}

bool Thread::WaitForExit(bool signalQuit)
{
    if (signalQuit && IsRunning())
        SignalQuit();
    if (!m_Thread.Join(this))
        return false;
    __atomic_store_n(&m_Running, false, __ATOMIC_RELEASE);
    return true;
}

void Thread::SignalQuit()
{
    __atomic_store_n(&m_QuitSignaled, true, __ATOMIC_SEQ_CST);
    AtomicMemoryBarrier();
}

void Thread::SetPriority(int priority)
{
    if (priority == GetPriority())
        return;
    __atomic_store_n(&m_Priority, priority, __ATOMIC_RELAXED);
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

void Thread::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "");
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->m_Thread.StartedOnThread(thread);

    GetMemoryManager().ThreadInitialize(static_cast<size_t>(thread->m_TempAllocatorSize));
    if (!thread->m_Name.empty())
        SetSystemThreadName(thread->m_Name.c_str());

    void* result = thread->m_EntryPoint(thread->m_UserData);

    thread->m_Thread.ExitingOnThread();
    __atomic_store_n(&thread->m_Running, false, __ATOMIC_SEQ_CST);
    AtomicMemoryBarrier();
    GetMemoryManager().ThreadCleanup();
    return result;
}

timespec Thread::SleepInterval(double seconds)
{
    timespec interval{};
    if (!(seconds > 0.0))
        return interval;
    seconds = std::min(seconds, kMaxSleepSeconds);
    double whole = std::floor(seconds);
    interval.tv_sec = static_cast<time_t>(whole);
    // Whole microseconds of the rest; the nanosecond of slack keeps 0.3 from becoming 299999
    // through binary rounding.
    long microseconds = static_cast<long>((seconds - whole) * 1e6 + 1e-3);
    interval.tv_nsec = std::min(microseconds, 999999L) * 1000L;
    return interval;
}

void Thread::Sleep(double seconds)
{
    timespec remaining = SleepInterval(seconds);
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

void Thread::YieldProcessor()
{
    SpinWait::CpuRelax();
}

void Thread::Yield()
{
    sched_yield();
}

void Thread::SetCurrentThreadAsMainThread()
{
    __atomic_store_n(&s_MainThreadID, pthread_self(), __ATOMIC_RELEASE);
    __atomic_store_n(&s_HasMainThread, true, __ATOMIC_RELEASE);
}

bool Thread::IsMainThread()
{
    return __atomic_load_n(&s_HasMainThread, __ATOMIC_ACQUIRE) &&
           pthread_equal(__atomic_load_n(&s_MainThreadID, __ATOMIC_ACQUIRE), pthread_self()) != 0;
}

Thread::ThreadID Thread::GetMainThreadID()
{
    return __atomic_load_n(&s_MainThreadID, __ATOMIC_ACQUIRE);
}

int Thread::PriorityToSchedulingPriority(int priority)
{
    if (priority < 0 || priority > 5)
        return kNormalSchedulingPriority;
    return kSchedulingPriorities[priority];
}

int Thread::SchedulingPriorityToPriority(int schedulingPriority)
{
    // 15, 20, 25, 35 and 45 are the table's values; anything else counts as the nearest.
    if (schedulingPriority <= 17)
        return 0;
    if (schedulingPriority <= 22)
        return 1;
    if (schedulingPriority <= 30)
        return 2;
    if (schedulingPriority <= 40)
        return 4;
    return 5;
}
