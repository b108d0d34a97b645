// The events a DSP graph's mixing side sends back, handled on the main thread, and the script
// callbacks some of them call.
#include "Modules/DSPGraph/DSPGraph.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// One registered script callback. The graph owns the record from AddScriptCallback until
// ReleaseScriptCallbacks deletes it, and the strong handle is held for exactly that long. Ids are
// not checked for uniqueness, so several records may share one.
struct DSPGraph::ScriptCallback
{
    int64_t id = 0;
    ScriptingGCHandle target;
};

// Only queues the event. Script code runs later, when DrainEvents pops it and HandleEvent passes
// it to InvokeCallbacks; a drain that drops node events discards it instead.
void DSPGraph::PostCallbackEvent(const DSPHandle& node, int64_t callbackId, intptr_t payload)
{
    DSPGraphEvent event = DSPGraphEventOf(kDSPEventInvokeCallbacks, node);
    event.callbackId = callbackId;
    event.payload = payload;
    m_Events.Push(event);
}

void DSPGraph::AddScriptCallback(int64_t id, ScriptingObjectPtr target)
{
    FAIL_IF(target == nullptr, "A DSPGraph script callback needs a target object");
    ScriptCallback* callback = TEVRA_NEW(ScriptCallback, kMemAudio)();
    callback->id = id;
    callback->target.AcquireStrong(target);
    m_Callbacks.push_back(callback);
}

void DSPGraph::ReleaseScriptCallbacks()
{
    // Taken off the list first: a callback's release may run script code that adds others.
    dynamic_array<ScriptCallback*> released(kMemAudio);
    released.swap(m_Callbacks);
    for (ScriptCallback* callback : released)
    {
        callback->target.ReleaseAndClear();
        TEVRA_DELETE(callback, kMemAudio);
    }
}

void DSPGraph::InvokeCallbacks(const DSPGraphEvent& event)
{
    // By index, re-reading the list: a callback may add or release callbacks.
    for (size_t i = 0; i < m_Callbacks.size(); ++i)
    {
        // No break after a match: with ids 1, 2, 1 an event for id 1 invokes the first and third
        // callbacks. An id that nobody registered is passed over silently.
        if (m_Callbacks[i]->id != event.callbackId)
            continue;
        ScriptingInvocation invocation(m_Callbacks[i]->target.Resolve(), "Invoke");
        DSPHandle node = event.node;
        invocation.AddStruct(&node);
        invocation.AddIntPtr(event.payload);
        invocation.CheckAndInvoke();
    }
}

// The result says whether the event was consumed, not whether it succeeded: false means it was
// dropped because of dropNodeEvents, while a mismatched update or an unknown type is logged and
// still returns true.
bool DSPGraph::HandleEvent(const DSPGraphEvent& event, bool dropNodeEvents)
{
    switch (event.type)
    {
    case kDSPEventFreeNodeAllocations:
    {
        // Never dropped: the job's memory would be lost.
        const uint32_t left = event.functions != nullptr && event.functions->dispose != nullptr
                                  ? event.functions->dispose(event.jobData)
                                  : 0;
        if (left > 0)
            TEVRA_LOG_WARNING("%u leaked DSP node allocations", left);
        return true;
    }
    case kDSPEventClear: ReleaseScriptCallbacks(); return true;
    case kDSPEventInvokeCallbacks:
        if (dropNodeEvents)
            return false;
        InvokeCallbacks(event);
        return true;
    case kDSPEventNodeUpdate:
        if (dropNodeEvents)
            return false;
        // On a mismatch the completion callback is skipped, but the event counts as handled.
        FAIL_IF_V(!event.signatureMatches, true, "DSPNode passed to UpdateAudioJob does not match generic signature of method");
        if (event.update.completed != nullptr)
            event.update.completed(event.update.userData, event.node);
        return true;
    default: TEVRA_LOG_ERROR("Unknown DSP graph event %d", event.type); return true;
    }
}

// Pops until the queue is empty, so events posted by a callback during the drain are handled in
// the same call. With dropNodeEvents set, two callback events and one free-allocations event give
// 2, and the job's memory is still disposed of.
int DSPGraph::DrainEvents(bool dropNodeEvents)
{
    int dropped = 0;
    DSPGraphEvent event;
    while (m_Events.Pop(event))
        dropped += HandleEvent(event, dropNodeEvents) ? 0 : 1;
    return dropped;
}

void DSPGraph::HandleEvents()
{
    DrainEvents(false);
}
