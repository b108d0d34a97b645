/*
 * Delivers results to GameCenterPlatform's static methods, at once or through a single queue
 * shared by all threads. Queued entries hold plain values; ExecuteGameCenterCallbacks takes one
 * out under the lock, builds its script arguments and hands them to InvokeGameCenterCallback, the
 * same path that immediate calls take.
 */
#include "Modules/GameCenter/GameCenterCallbacks.h"
#include <deque>
#include <mutex>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
struct GcDeferredCall
{
    // Only the pointer is kept, so the name must outlive the queue entry, as a string literal
    // does.
    const char* methodName = nullptr;
    GcCallbackHold callback;
    std::vector<GcArgument> arguments;
};

struct GcDeferredCallQueue
{
    std::recursive_mutex mutex;
    std::deque<GcDeferredCall> calls;
};

GcDeferredCallQueue& Queue()
{
    static GcDeferredCallQueue s_Queue;
    return s_Queue;
}
} // namespace

GcCallbackHold HoldGameCenterCallback(ScriptingObjectPtr callback)
{
    // The deleter releases the collector's handle before freeing its memory, on whichever thread
    // drops the last share.
    auto hold = std::shared_ptr<ScriptingGCHandle>(new ScriptingGCHandle(), [](ScriptingGCHandle* handle) {
        handle->ReleaseAndClear();
        delete handle;
    });
    hold->AcquireStrong(callback);
    return hold;
}

void InvokeGameCenterCallback(const char* methodName, ScriptingArguments& arguments)
{
    ScriptingThreadAttachScope attach(Scripting::GetDomain());
    ScriptingClassPtr platform = GetGameCenterScriptingClasses().gameCenterPlatform;
    // The result is lost here, not kept for later: a queued one has already left the queue.
    if (platform == nullptr)
    {
        TEVRA_LOG_ERROR("Game Center result %s is dropped: the script class GameCenterPlatform is not loaded",
                        methodName);
        return;
    }
    ScriptingInvocation invocation(platform, methodName);
    // Assigns only the argument part; the class and method given to the constructor stay.
    static_cast<ScriptingArguments&>(invocation) = arguments;
    invocation.Invoke();
}

void QueueGameCenterCallback(const char* methodName, GcCallbackHold callback, std::vector<GcArgument> arguments)
{
    GcDeferredCallQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    queue.calls.push_back({methodName, std::move(callback), std::move(arguments)});
}

void ExecuteGameCenterCallbacks()
{
    GcDeferredCallQueue& queue = Queue();
    GcDeferredCall call;
    {
        // Not held while the script method runs: the method takes the Game Center state's lock
        // (showing the banner, say), which a completion on another thread holds while it queues
        // its result here; holding both in opposite orders could deadlock. A result made
        // meanwhile joins the queue's end.
        std::lock_guard<std::recursive_mutex> lock(queue.mutex);
        if (queue.calls.empty())
            return;
        // Moved into a local, so the entry outlives the pop and its hold keeps the callback object
        // alive while the script method runs.
        call = std::move(queue.calls.front());
        queue.calls.pop_front();
    }

    ScriptingThreadAttachScope attach(Scripting::GetDomain());
    ScriptingArguments arguments;
    // With a hold, the callback takes the first place: a friends result queued with Int(1) arrives
    // as (callback, 1).
    if (call.callback)
        arguments.AddObject(call.callback->Resolve());
    for (const GcArgument& argument : call.arguments)
    {
        // An empty text becomes an empty script string; only a missing one becomes null.
        if (argument.kind == GcArgument::kInt)
            arguments.AddInt(argument.intValue);
        else if (argument.kind == GcArgument::kBool)
            arguments.AddBoolean(argument.intValue != 0);
        else if (argument.text)
            arguments.AddString(Scripting::NewStringUtf8WithLength(argument.text->data(),
                                                                   static_cast<int32_t>(argument.text->size())));
        else
            arguments.AddString(ScriptingStringPtr(nullptr));
    }
    InvokeGameCenterCallback(call.methodName, arguments);
}

size_t GetQueuedGameCenterCallbackCount()
{
    std::lock_guard<std::recursive_mutex> lock(Queue().mutex);
    return Queue().calls.size();
}

void ClearGameCenterCallbacks()
{
    // Declared outside the locked block, so the entries and their holds are destroyed after the
    // lock is released.
    std::deque<GcDeferredCall> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(Queue().mutex);
        dropped.swap(Queue().calls);
    }
}
