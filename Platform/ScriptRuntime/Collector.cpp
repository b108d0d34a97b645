/*
 * Wraps bdwgc for the script runtime and moves finalization onto a thread of its own. A collection
 * queues dead objects, the notifier leaves a request in s_Finalizer, and FinalizerMain wakes and
 * drains the queue through RunFinalizer. One mutex guards that exchange, and callers that wait for
 * finalizers sleep on its idle condition. StartCollector has to finish before objects are
 * allocated, because it sets up the heap, the handle tables and the mode that WriteBarrier tests.
 */
#include "Platform/ScriptRuntime/Collector.h"
#include <gc.h>
#include <gc/javaxfc.h>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Monitor.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/Logging/LogAssert.h"

#if defined(__SANITIZE_THREAD__)
#define OSK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSK_THREAD_SANITIZER 1
#endif
#endif

namespace osk
{
namespace
{
std::mutex s_StartMutex;
std::atomic<bool> s_Started{false};
// Holds the mode the collector reports after start, not the one asked for; WriteBarrier does no
// work while it is false.
std::atomic<bool> s_Incremental{false};
std::atomic<int64_t> s_TimeSlice{0};
std::atomic<uint64_t> s_FinalizersRun{0};

struct FinalizerThread
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    bool stop = false;
    bool running = false;
    bool started = false;
    // Nonzero means a pass is wanted. Three notifications before the thread wakes collapse into
    // one pass, since it resets the count to 0 and then drains the whole queue.
    uint64_t requests = 0;
    pthread_t thread;
};
// Never destroyed: the finalizer thread may still wait on it while the process exits.
FinalizerThread& s_Finalizer = *new FinalizerThread();

void GC_CALLBACK NotifyFinalizerThread()
{
    std::lock_guard<std::mutex> lock(s_Finalizer.mutex);
    ++s_Finalizer.requests;
    s_Finalizer.wake.notify_one();
}

// A script exception is logged and swallowed so that the rest of the queue still runs; an object
// whose finalizer threw one still counts in s_FinalizersRun.
void GC_CALLBACK RunFinalizer(void* object, void*)
{
    Object* target = static_cast<Object*>(object);
    if (target->klass != nullptr && target->klass->finalizer != nullptr)
    {
        try
        {
            target->klass->finalizer(target);
        }
        catch (const ScriptException& exception)
        {
            TEVRA_LOG_ERROR("Exception in the finalizer of %s: %s", target->klass->name,
                            GetExceptionMessage(exception.GetException()).c_str());
        }
    }
    s_FinalizersRun.fetch_add(1, std::memory_order_relaxed);
}

void* FinalizerMain(void*)
{
    pthread_setname_np(pthread_self(), "GC Finalizer");
    AttachCurrentThread();
    std::unique_lock<std::mutex> lock(s_Finalizer.mutex);
    s_Finalizer.started = true;
    s_Finalizer.idle.notify_all();
    for (;;)
    {
        s_Finalizer.wake.wait(lock, [] { return s_Finalizer.stop || s_Finalizer.requests != 0; });
        // Reset before the lock is released: a request made during the drain stays nonzero and
        // causes another pass instead of being lost.
        s_Finalizer.requests = 0;
        s_Finalizer.running = true;
        // Finalizers can allocate and so start a collection that calls NotifyFinalizerThread,
        // which takes this same non-recursive mutex; holding it here would deadlock.
        lock.unlock();
        while (GC_should_invoke_finalizers())
            GC_invoke_finalizers();
        lock.lock();
        s_Finalizer.running = false;
        s_Finalizer.idle.notify_all();
        // Tested after the drain, so a stop request still lets the queued finalizers run first.
        if (s_Finalizer.stop)
            break;
    }
    lock.unlock();
    DetachCurrentThread();
    return nullptr;
}

// Splits nanoseconds into whole milliseconds and a remainder: 2500000 becomes tv_ms 2 and tv_nsec
// 500000. Zero and negative values give a zero limit, and large ones stay just below
// GC_TIME_UNLIMITED, which would switch the limit off.
void ApplyTimeSlice(int64_t nanoseconds)
{
    GC_timeval_s limit;
    if (nanoseconds <= 0)
    {
        limit.tv_ms = 0;
        limit.tv_nsec = 0;
    }
    else
    {
        limit.tv_ms = static_cast<unsigned long>(nanoseconds / 1000000);
        limit.tv_nsec = static_cast<unsigned long>(nanoseconds % 1000000);
        if (limit.tv_ms >= GC_TIME_UNLIMITED)
        {
            limit.tv_ms = GC_TIME_UNLIMITED - 1;
            limit.tv_nsec = 0;
        }
    }
    GC_call_with_alloc_lock(
        [](void* data) -> void*
        {
            GC_set_time_limit_tv(*static_cast<GC_timeval_s*>(data));
            return nullptr;
        },
        &limit);
}
} // namespace

bool StartCollector(const CollectorOptions& options)
{
    std::lock_guard<std::mutex> lock(s_StartMutex);
    if (s_Started.load())
        return true;
#if defined(OSK_THREAD_SANITIZER)
    // The default suspend signal is one the thread sanitizer intercepts; the first collection
    // would never see the other threads stop.
    GC_set_suspend_signal(SIGSYS);
#endif
    // Must come before incremental mode is enabled. With manual tracking the collector learns of
    // changed objects from WriteBarrier.
    if (options.incremental)
        GC_set_manual_vdb_allowed(1);
    GC_INIT();
    if (options.incremental)
    {
        GC_enable_incremental();
        s_Incremental.store(GC_is_incremental_mode() != 0);
    }
    GC_allow_register_threads();
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(&NotifyFinalizerThread);
    const GC_timeval_s limit = GC_get_time_limit_tv();
    s_TimeSlice.store(static_cast<int64_t>(limit.tv_ms) * 1000000 + static_cast<int64_t>(limit.tv_nsec));
    RegisterMainThread();
    InitializeHandleTables();

    s_Finalizer.stop = false;
    if (pthread_create(&s_Finalizer.thread, nullptr, &FinalizerMain, nullptr) != 0)
    {
        TEVRA_LOG_ERROR("The collector could not start its finalizer thread");
        return false;
    }
    {
        // Waits until the thread has attached itself, so s_Started turns true only when finalizers
        // can run.
        std::unique_lock<std::mutex> wait(s_Finalizer.mutex);
        s_Finalizer.idle.wait(wait, [] { return s_Finalizer.started; });
    }
    s_Started.store(true);
    return true;
}

bool IsCollectorStarted()
{
    return s_Started.load();
}

void StopCollector()
{
    std::lock_guard<std::mutex> lock(s_StartMutex);
    if (!s_Started.load())
        return;
    {
        std::lock_guard<std::mutex> finalizerLock(s_Finalizer.mutex);
        s_Finalizer.stop = true;
        s_Finalizer.wake.notify_one();
    }
    // Joined before FreeMonitors, since a finalizer still running may hold a monitor.
    pthread_join(s_Finalizer.thread, nullptr);
    s_Finalizer.started = false;
    FreeMonitors();
    s_Started.store(false);
}

Object* AllocateObject(Class* klass)
{
    const size_t size = klass->instanceSize;
    Object* object = static_cast<Object*>(klass->pointerFree ? GC_MALLOC_ATOMIC(size) : GC_MALLOC(size));
    if (TEVRA_UNLIKELY(object == nullptr))
        RaiseOutOfMemoryException();
    // GC_MALLOC returns cleared memory, GC_MALLOC_ATOMIC does not.
    if (klass->pointerFree)
        memset(static_cast<void*>(object), 0, size);
    object->klass = klass;
    // Registration without order finalizes objects in cycles too, but a finalizer may then meet
    // referenced objects whose own finalizers have already run.
    if (klass->finalizer != nullptr)
        GC_register_finalizer_no_order(object, &RunFinalizer, nullptr, nullptr, nullptr);
    return object;
}

void* AllocateMemory(size_t size, bool pointerFree)
{
    void* memory = pointerFree ? GC_MALLOC_ATOMIC(size) : GC_MALLOC(size);
    if (TEVRA_UNLIKELY(memory == nullptr))
        RaiseOutOfMemoryException();
    if (pointerFree)
        memset(memory, 0, size);
    return memory;
}

void WriteBarrier(void* slot, const void* value)
{
    // Storing null adds nothing to keep alive, so it needs no mark. Otherwise the slot is flagged
    // as changed and value stays reachable up to that point.
    if (value != nullptr && s_Incremental.load(std::memory_order_relaxed))
    {
        GC_end_stubborn_change(slot);
        GC_reachable_here(value);
    }
}

void Collect()
{
    GC_gcollect();
}

bool IsIncremental()
{
    return s_Incremental.load(std::memory_order_relaxed);
}

bool CollectALittle()
{
    return GC_collect_a_little() != 0;
}

int64_t GetMaxTimeSlice()
{
    return s_TimeSlice.load();
}

void SetMaxTimeSlice(int64_t nanoseconds)
{
    s_TimeSlice.store(nanoseconds);
    ApplyTimeSlice(nanoseconds);
}

size_t GetHeapSize()
{
    return GC_get_heap_size();
}

size_t GetCollectionCount()
{
    return GC_get_gc_no();
}

void SuppressFinalize(Object* object)
{
    if (object != nullptr)
        GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

void ReRegisterForFinalize(Object* object)
{
    if (object != nullptr && object->klass->finalizer != nullptr)
        GC_register_finalizer_no_order(object, &RunFinalizer, nullptr, nullptr, nullptr);
}

void WaitForPendingFinalizers()
{
    if (!s_Started.load())
        return;
    std::unique_lock<std::mutex> lock(s_Finalizer.mutex);
    while (GC_should_invoke_finalizers() || s_Finalizer.running || s_Finalizer.requests != 0)
    {
        // The thread sleeps while the count is 0, so the waiter raises it by hand. The short
        // timeout rechecks the collector's queue, which this mutex does not guard.
        ++s_Finalizer.requests;
        s_Finalizer.wake.notify_one();
        s_Finalizer.idle.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void FinalizeAll()
{
    if (!s_Started.load())
        return;
    // Runs the finalizers here, on the calling thread; the finalizer thread may take some of the
    // queue at the same time, so wait for it as well.
    GC_finalize_all();
    WaitForPendingFinalizers();
}

uint64_t GetFinalizersRunCount()
{
    return s_FinalizersRun.load();
}
} // namespace osk
