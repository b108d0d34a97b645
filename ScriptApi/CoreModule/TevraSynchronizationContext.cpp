#include "ScriptApi/CoreModule/TevraSynchronizationContext.h"
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <thread>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Monitor.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine
{
namespace
{
constexpr int32_t kInitialCapacity = 20;

// What a sending thread waits on until the main thread has run its request; signalled once.
struct SendCompletion : osk::Object
{
    OSK_CLASS(osk::Object);
    bool m_Signalled;
};

osk::Class* DelegateClass()
{
    return osk::Corlib().delegate;
}

osk::Class* WorkListClass()
{
    return osk::GetListClass(WorkRequest::GetClass());
}

osk::ListObject* NewWorkList()
{
    osk::ListObject* list = osk::NewList(WorkListClass());
    // The first additions grow the list to its initial capacity at once.
    osk::StoreReference(&list->items, osk::NewArray(WorkRequest::GetClass(), kInitialCapacity));
    return list;
}

void Append(TevraSynchronizationContext* self, osk::Object* callback, osk::Object* state, osk::Object* waitHandle)
{
    WorkRequest request = {callback, state, waitHandle};
    osk::Object* queue = self->m_Queue;
    osk::MonitorEnter(queue);
    try
    {
        osk::ListAdd(self->m_Queue, &request);
    }
    catch (...)
    {
        osk::MonitorExit(queue);
        throw;
    }
    osk::MonitorExit(queue);
}

void Signal(osk::Object* waitHandle)
{
    SendCompletion* completion = static_cast<SendCompletion*>(waitHandle);
    osk::MonitorEnter(completion);
    completion->m_Signalled = true;
    osk::MonitorPulseAll(completion);
    osk::MonitorExit(completion);
}

void WaitFor(osk::Object* waitHandle)
{
    SendCompletion* completion = static_cast<SendCompletion*>(waitHandle);
    osk::MonitorEnter(completion);
    while (!completion->m_Signalled)
        osk::MonitorWait(completion, -1);
    osk::MonitorExit(completion);
}

TevraSynchronizationContext* CurrentExactContext()
{
    osk::Object* current = TevraSynchronizationContext::GetCurrent();
    return current != nullptr && current->klass == TevraSynchronizationContext::GetClass() ? static_cast<TevraSynchronizationContext*>(current)
                                                                  : nullptr;
}

} // namespace

void TevraSynchronizationContext::Ctor(TevraSynchronizationContext* self, int32_t mainThreadId)
{
    CtorShared(self, NewWorkList(), mainThreadId);
}

void TevraSynchronizationContext::CtorShared(TevraSynchronizationContext* self, osk::ListObject* queue,
                                             int32_t mainThreadId)
{
    self->m_FrameWork = NewWorkList();
    self->m_Queue = queue;
    self->m_MainThreadId = mainThreadId;
}

void TevraSynchronizationContext::Send(TevraSynchronizationContext* self, osk::Object* callback, osk::Object* state)
{
    if (CurrentThreadId() == self->m_MainThreadId)
    {
        void* args[] = {state};
        osk::InvokeDelegate(static_cast<osk::Delegate*>(NullChecked(callback)), args, nullptr);
        return;
    }
    SendCompletion* completion = static_cast<SendCompletion*>(osk::AllocateObject(SendCompletion::GetClass()));
    Append(self, callback, state, completion);
    WaitFor(completion);
}

void TevraSynchronizationContext::Post(TevraSynchronizationContext* self, osk::Object* callback, osk::Object* state)
{
    Append(self, callback, state, nullptr);
}

TevraSynchronizationContext* TevraSynchronizationContext::CreateCopy(TevraSynchronizationContext* self)
{
    auto* copy = static_cast<TevraSynchronizationContext*>(osk::AllocateObject(GetClass()));
    CtorShared(copy, self->m_Queue, self->m_MainThreadId);
    return copy;
}

void TevraSynchronizationContext::Exec(TevraSynchronizationContext* self)
{
    osk::Object* queue = self->m_Queue;
    osk::MonitorEnter(queue);
    for (int32_t i = 0; i < self->m_Queue->size; ++i)
        osk::ListAdd(self->m_FrameWork, osk::ListElementAddress(self->m_Queue, i));
    osk::ListClear(self->m_Queue);
    osk::MonitorExit(queue);

    const int32_t count = self->m_FrameWork->size;
    if (count == 0)
        return;
    // The frame's requests leave the context before any runs: work that drains the context again
    // must not run them a second time, nor may they run again at the next drain.
    osk::Array* work = osk::NewArray(WorkRequest::GetClass(), count);
    WorkRequest* requests = osk::ArrayElements<WorkRequest>(work);
    memcpy(static_cast<void*>(requests), osk::ArrayElements<WorkRequest>(self->m_FrameWork->items),
           static_cast<size_t>(count) * sizeof(WorkRequest));
    osk::WriteBarrier(requests, work);
    osk::ListClear(self->m_FrameWork);

    // Outside the lock: work may post more, which waits for the next execution.
    int32_t next = 0;
    try
    {
        for (; next < count; ++next)
        {
            WorkRequest copy = requests[next];
            WorkRequest_Invoke(&copy);
        }
    }
    catch (...)
    {
        // What raised leaves this drain; the requests after it stay first in line for the next.
        for (int32_t i = next + 1; i < count; ++i)
            osk::ListAdd(self->m_FrameWork, &requests[i]);
        throw;
    }
}

bool TevraSynchronizationContext::HasPendingTasks(TevraSynchronizationContext* self)
{
    // Other threads append under the queue's monitor: its count is read under it too.
    osk::Object* queue = self->m_Queue;
    osk::MonitorEnter(queue);
    const bool pending = self->m_Queue->size != 0;
    osk::MonitorExit(queue);
    return pending;
}

void TevraSynchronizationContext::InitializeSynchronizationContext()
{
    auto* context = static_cast<TevraSynchronizationContext*>(osk::AllocateObject(GetClass()));
    Ctor(context, CurrentThreadId());
    SetCurrent(context);
}

void TevraSynchronizationContext::ExecuteTasks()
{
    if (TevraSynchronizationContext* context = CurrentExactContext())
        Exec(context);
}

bool TevraSynchronizationContext::ExecutePendingTasks(int64_t millisecondsTimeout)
{
    TevraSynchronizationContext* context = CurrentExactContext();
    if (context == nullptr)
        return true;
    const auto start = std::chrono::steady_clock::now();
    while (HasPendingTasks(context))
    {
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > millisecondsTimeout)
            break;
        Exec(context);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !HasPendingTasks(context);
}

// The context lives in the runtime's per-thread execution context, which the engine saves and
// clears around the calls it makes on behalf of loading.
osk::Object* TevraSynchronizationContext::GetCurrent()
{
    const uint32_t handle = osk::CurrentExecutionContext().synchronizationContext;
    return handle != 0 ? osk::GetHandleTarget(handle) : nullptr;
}

void TevraSynchronizationContext::SetCurrent(osk::Object* context)
{
    uint32_t& handle = osk::CurrentExecutionContext().synchronizationContext;
    if (handle != 0)
        osk::FreeHandle(handle);
    handle = context != nullptr ? osk::NewStrongHandle(context) : 0;
}

int32_t TevraSynchronizationContext::CurrentThreadId()
{
    return static_cast<int32_t>(syscall(SYS_gettid));
}

void WorkRequest_Invoke(WorkRequest* self)
{
    try
    {
        void* args[] = {self->m_State};
        osk::InvokeDelegate(static_cast<osk::Delegate*>(NullChecked(self->m_Callback.Get())), args, nullptr);
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Object* exception = raised.GetException();
        if (osk::IsInstance(exception, osk::Corlib().exception) == nullptr)
        {
            // A sender blocked on this request is released whatever the work raised.
            if (self->m_WaitHandle != nullptr)
                Signal(self->m_WaitHandle);
            throw;
        }
        // One failing piece of work does not stop the frame's others.
        Debug::LogException(exception);
    }
    catch (...)
    {
        if (self->m_WaitHandle != nullptr)
            Signal(self->m_WaitHandle);
        throw;
    }
    if (self->m_WaitHandle != nullptr)
        Signal(self->m_WaitHandle);
}

OSK_DEFINE_CLASS(TevraSynchronizationContext, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kVirtual;
    using osk::Param;
    const auto list = osk::TypeIs(&WorkListClass);
    d.Sealed();
    OSK_FIELD(m_Queue, kPrivate, list);
    OSK_FIELD(m_FrameWork, kPrivate, list);
    OSK_FIELD(m_MainThreadId, kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "mainThreadID");
    OSK_METHOD_NAMED(".ctor", CtorShared, osk::kReceiverFirst, kPrivate, Param("queue", &WorkListClass), "mainThreadID");
    OSK_METHOD(Send, osk::kReceiverFirst, kVirtual, Param("callback", &DelegateClass), "state");
    OSK_METHOD(Post, osk::kReceiverFirst, kVirtual, Param("callback", &DelegateClass), "state");
    OSK_METHOD(CreateCopy, osk::kReceiverFirst, kVirtual);
    OSK_METHOD(Exec, osk::kReceiverFirst, kPrivate);
    OSK_METHOD(HasPendingTasks, osk::kReceiverFirst, kPrivate);
    OSK_METHOD(InitializeSynchronizationContext, kPrivate);
    OSK_METHOD(ExecuteTasks, kPrivate);
    OSK_METHOD(ExecutePendingTasks, kPrivate, "millisecondsTimeout");
}

OSK_DEFINE_CLASS(WorkRequest, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.NestedIn<TevraSynchronizationContext>();
    OSK_FIELD(m_Callback, kPrivate, osk::TypeIs(&DelegateClass));
    OSK_FIELD(m_State, kPrivate);
    OSK_FIELD(m_WaitHandle, kPrivate);
    d.Method<&WorkRequest_Invoke>("Invoke", osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(SendCompletion, kCoreModuleImageName, "TevraEngine")
{
    d.NestedIn<TevraSynchronizationContext>().Sealed();
    OSK_FIELD(m_Signalled, osk::kPrivate);
}
} // namespace TevraEngine
