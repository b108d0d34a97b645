#include "ScriptApi/CoreModule/TevraSynchronizationContext.h"
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <thread>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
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

osk::Class* s_ContextClass = nullptr;
osk::Class* s_WorkRequestClass = nullptr;
osk::Class* s_CompletionClass = nullptr;

// What a sending thread waits on until the main thread has run its request; signalled once.
struct SendCompletion : osk::Object
{
    bool m_Signalled;
};
OSK_SCRIPT_CLASS(SendCompletion);

osk::ListObject* NewWorkList()
{
    osk::ListObject* list = osk::NewList(osk::GetListClass(s_WorkRequestClass));
    // The first additions grow the list to its initial capacity at once.
    osk::StoreReference(&list->items, osk::NewArray(s_WorkRequestClass, kInitialCapacity));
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
    return current != nullptr && current->klass == s_ContextClass ? static_cast<TevraSynchronizationContext*>(current)
                                                                  : nullptr;
}

void DefineSynchronizationContext(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* object = osk::ByVal(c.object);
    const osk::Type* int32 = osk::ByVal(c.int32);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef TevraSynchronizationContext S;

    osk::ClassBuilder context(image, "TevraEngine", "TevraSynchronizationContext", sizeof(S));
    context.Sealed();
    s_ContextClass = context.GetClass();

    constexpr uint32_t kOffset = sizeof(osk::Object);
    s_WorkRequestClass =
        osk::ClassBuilder(image, "TevraEngine", "WorkRequest", sizeof(osk::Object) + sizeof(WorkRequest))
            .NestedIn(s_ContextClass)
            .ValueType(sizeof(WorkRequest))
            .Field("m_Callback", osk::ByVal(c.delegate), kOffset + 0, osk::kFieldAttributePrivate)
            .Field("m_State", object, kOffset + 8, osk::kFieldAttributePrivate)
            .Field("m_WaitHandle", object, kOffset + 16, osk::kFieldAttributePrivate)
            .Method("Invoke", &osk::InstanceInvoker<&WorkRequest_Invoke>::Invoke, voidType, {})
            .Done();
    s_CompletionClass =
        osk::ClassBuilder(image, "TevraEngine", "SendCompletion", sizeof(SendCompletion))
            .NestedIn(s_ContextClass)
            .Sealed()
            .Field("m_Signalled", boolean, osk::OffsetOf(&SendCompletion::m_Signalled), osk::kFieldAttributePrivate)
            .Done();

    const osk::Type* list = osk::ByVal(osk::GetListClass(s_WorkRequestClass));
    context.Field("m_Queue", list, osk::OffsetOf(&S::m_Queue), osk::kFieldAttributePrivate)
        .Field("m_FrameWork", list, osk::OffsetOf(&S::m_FrameWork), osk::kFieldAttributePrivate)
        .Field("m_MainThreadId", int32, osk::OffsetOf(&S::m_MainThreadId), osk::kFieldAttributePrivate)
        .Method(".ctor", &osk::InstanceInvoker<&S::Ctor>::Invoke, voidType, {{"mainThreadID", int32}})
        .Method(".ctor", &osk::InstanceInvoker<&S::CtorShared>::Invoke, voidType,
                {{"queue", list}, {"mainThreadID", int32}}, osk::kMethodAttributePrivate)
        .Method("Send", &osk::InstanceInvoker<&S::Send>::Invoke, voidType,
                {{"callback", osk::ByVal(c.delegate)}, {"state", object}}, kPublicVirtual)
        .Method("Post", &osk::InstanceInvoker<&S::Post>::Invoke, voidType,
                {{"callback", osk::ByVal(c.delegate)}, {"state", object}}, kPublicVirtual)
        .Method("CreateCopy", &osk::InstanceInvoker<&S::CreateCopy>::Invoke, osk::ByVal(s_ContextClass), {},
                kPublicVirtual)
        .Method("Exec", &osk::InstanceInvoker<&S::Exec>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
        .Method("HasPendingTasks", &osk::InstanceInvoker<&S::HasPendingTasks>::Invoke, boolean, {},
                osk::kMethodAttributePrivate)
        .Method("InitializeSynchronizationContext", &osk::StaticInvoker<&S::InitializeSynchronizationContext>::Invoke,
                voidType, {}, kPrivateStatic)
        .Method("ExecuteTasks", &osk::StaticInvoker<&S::ExecuteTasks>::Invoke, voidType, {}, kPrivateStatic)
        .Method("ExecutePendingTasks", &osk::StaticInvoker<&S::ExecutePendingTasks>::Invoke, boolean,
                {{"millisecondsTimeout", osk::ByVal(c.int64)}}, kPrivateStatic)
        .Done();
}
// After Debug, through which failing work is logged.
osk::ImageRegistration s_SynchronizationContextPart(kCoreModuleImageName, &DefineSynchronizationContext,
                                                    kCoreModuleServicesPart + 3);
} // namespace

osk::Class* TevraSynchronizationContext::GetClass()
{
    return s_ContextClass;
}

void TevraSynchronizationContext::Ctor(TevraSynchronizationContext* self, int32_t mainThreadId)
{
    CtorShared(self, NewWorkList(), mainThreadId);
}

void TevraSynchronizationContext::CtorShared(TevraSynchronizationContext* self, osk::ListObject* queue,
                                             int32_t mainThreadId)
{
    osk::StoreReference(&self->m_FrameWork, NewWorkList());
    osk::StoreReference(&self->m_Queue, queue);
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
    SendCompletion* completion = static_cast<SendCompletion*>(osk::AllocateObject(s_CompletionClass));
    Append(self, callback, state, completion);
    WaitFor(completion);
}

void TevraSynchronizationContext::Post(TevraSynchronizationContext* self, osk::Object* callback, osk::Object* state)
{
    Append(self, callback, state, nullptr);
}

TevraSynchronizationContext* TevraSynchronizationContext::CreateCopy(TevraSynchronizationContext* self)
{
    auto* copy = static_cast<TevraSynchronizationContext*>(osk::AllocateObject(s_ContextClass));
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
    osk::Array* work = osk::NewArray(s_WorkRequestClass, count);
    WorkRequest* requests = osk::ArrayElements<WorkRequest>(work);
    memcpy(requests, osk::ArrayElements<WorkRequest>(self->m_FrameWork->items),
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
    auto* context = static_cast<TevraSynchronizationContext*>(osk::AllocateObject(s_ContextClass));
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
        osk::InvokeDelegate(static_cast<osk::Delegate*>(NullChecked(self->m_Callback)), args, nullptr);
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
} // namespace TevraEngine
