/*
 * Ties system threads to the collector and to a per-thread record. Attaching registers the
 * thread's stack with the collector before the record is made, and detaching undoes both. The
 * thread-local record pointer decides whether a thread counts as attached, while an atomic counter
 * tracks the total across threads. The execution context is separate thread-local state that needs
 * no attachment.
 */
#include "Platform/ScriptRuntime/ScriptThread.h"
#include <gc.h>
#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

namespace osk
{
namespace
{
// The record of the calling thread. It points at no script object, so the collector need not
// see it.
thread_local Thread* t_Current = nullptr;
std::atomic<uint32_t> s_AttachedCount{0};

// Handles, not script objects, live in thread-local storage: the collector does not scan it.
struct ThreadExecutionContext
{
    ExecutionContext context;
    ~ThreadExecutionContext()
    {
        // A thread may end after the collector has stopped; its handles are then left alone.
        if (!IsCollectorStarted())
            return;
        FreeHandle(context.synchronizationContext);
        FreeHandle(context.executionContext);
    }
};
thread_local ThreadExecutionContext t_ExecutionContext;
} // namespace

ExecutionContext& CurrentExecutionContext()
{
    return t_ExecutionContext.context;
}

Thread* CurrentThread()
{
    return t_Current;
}

void RegisterMainThread()
{
    if (t_Current != nullptr)
        return;
    // GC_INIT registered the main thread with the collector already.
    t_Current = new Thread();
    t_Current->id = static_cast<uint64_t>(syscall(SYS_gettid));
    t_Current->isMain = true;
    s_AttachedCount.fetch_add(1);
}

Thread* AttachCurrentThread(Domain* domain)
{
    // Attaching does not nest: a repeated call ignores the domain and leaves the count as it was,
    // so a single detach ends the attachment.
    if (t_Current != nullptr)
        return t_Current;
    GC_stack_base base;
    FAIL_IF_V(GC_get_stack_base(&base) != GC_SUCCESS, nullptr, "The stack of thread %ld is unknown to the collector",
              static_cast<long>(syscall(SYS_gettid)));
    const int registered = GC_register_my_thread(&base);
    // GC_DUPLICATE means the collector already knows this thread, which serves as well as a fresh
    // registration.
    FAIL_IF_V(registered != GC_SUCCESS && registered != GC_DUPLICATE, nullptr,
              "The collector refused to register thread %ld", static_cast<long>(syscall(SYS_gettid)));
    t_Current = new Thread();
    t_Current->id = static_cast<uint64_t>(syscall(SYS_gettid));
    // Still null when no domain is given and the root domain does not exist yet.
    t_Current->domain = domain != nullptr ? domain : GetRootDomain();
    s_AttachedCount.fetch_add(1);
    return t_Current;
}

void DetachCurrentThread()
{
    if (t_Current == nullptr || t_Current->isMain)
        return;
    GC_unregister_my_thread();
    delete t_Current;
    t_Current = nullptr;
    s_AttachedCount.fetch_sub(1);
}

uint32_t GetAttachedThreadCount()
{
    return s_AttachedCount.load();
}

void MemoryBarrier()
{
    AtomicMemoryBarrier();
}

ThreadAttachGuard::ThreadAttachGuard(Domain* domain) : m_Attached(false)
{
    // Only the guard that attached the thread detaches it, so an inner guard leaves the outer
    // one's attachment in place.
    if (CurrentThread() == nullptr)
        m_Attached = AttachCurrentThread(domain) != nullptr;
}

ThreadAttachGuard::~ThreadAttachGuard()
{
    if (m_Attached)
        DetachCurrentThread();
}
} // namespace osk
