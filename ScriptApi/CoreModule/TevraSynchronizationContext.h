#pragma once
// TevraEngine.TevraSynchronizationContext: the main thread's synchronization context. Work posted
// from any thread is queued and run on the main thread when the engine drains the queue once per
// frame; a synchronous send from another thread blocks until the main thread has run it.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// One queued piece of work: the callback (a delegate taking one object), its state, and for a
// send from another thread the completion the sender waits on (null for posted work).
struct WorkRequest
{
    OSK_STRUCT;
    osk::Ref<osk::Object> m_Callback;
    osk::Ref<osk::Object> m_State;
    osk::Ref<osk::Object> m_WaitHandle;
};

struct TevraSynchronizationContext : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::ListObject> m_Queue; // shared by copies; also the queue's lock
    osk::Ref<osk::ListObject> m_FrameWork;
    int32_t m_MainThreadId;

    static void Ctor(TevraSynchronizationContext* self, int32_t mainThreadId);
    static void CtorShared(TevraSynchronizationContext* self, osk::ListObject* queue, int32_t mainThreadId);
    static void Send(TevraSynchronizationContext* self, osk::Object* callback, osk::Object* state);
    static void Post(TevraSynchronizationContext* self, osk::Object* callback, osk::Object* state);
    static TevraSynchronizationContext* CreateCopy(TevraSynchronizationContext* self);
    static void Exec(TevraSynchronizationContext* self);
    static bool HasPendingTasks(TevraSynchronizationContext* self);

    // Engine-called: installs a context on the calling (main) thread, drains it once per frame,
    // and drains it within a time budget.
    static void InitializeSynchronizationContext();
    static void ExecuteTasks();
    static bool ExecutePendingTasks(int64_t millisecondsTimeout);

    // The calling thread's current context (any object, or null), and setting it.
    static osk::Object* GetCurrent();
    static void SetCurrent(osk::Object* context);
    // The identifier the context compares to tell the main thread.
    static int32_t CurrentThreadId();
};

void WorkRequest_Invoke(WorkRequest* self);
} // namespace TevraEngine
