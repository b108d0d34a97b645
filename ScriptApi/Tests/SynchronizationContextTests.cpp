// The main thread's synchronization context: work posted or sent from any thread runs on the main
// thread when the engine drains the queue, in posting order, failures logged and skipped.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/Monitor.h"
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/TevraSynchronizationContext.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::TevraSynchronizationContext;

namespace
{
// One entry per work item that ran. The state is kept as a std::string, so the record doesn't
// depend on the script string staying alive.
struct Ran
{
    std::string state;
    int32_t threadId;
};
// Guards s_Ran and s_Logged. It isn't recursive, and Work_Record, RecordLog and RanSoFar each take
// it themselves, so a test must not hold it while it drains the queue or calls those helpers.
std::mutex s_Mutex;
std::vector<Ran> s_Ran;
std::vector<std::string> s_Logged;

// The state is cast to a string without a check, so work using this function must be given a
// string. The thread id is read when the work runs, which tells the draining thread from the
// posting one.
void Work_Record(osk::Object* state)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Ran.push_back({osk::ToUtf8(static_cast<osk::String*>(state)), TevraSynchronizationContext::CurrentThreadId()});
}

void Work_Fail(osk::Object*)
{
    osk::RaiseInvalidOperationException("work failed");
}

// The delegate class of the work, and the class holding the work functions.
struct WorkCallback : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
struct Work : osk::Object
{
    OSK_CLASS(osk::Object);
};
// Declared ahead because Work_Repost needs it before the definition below.
osk::Object* Callback(const char* name);

void Work_Repost(osk::Object* state)
{
    // Work_Record has released s_Mutex by the time it returns, so the post that follows is made
    // without the lock. The posted callback is "Record", not "Repost", so the chain ends after one
    // extra item.
    Work_Record(state);
    TevraSynchronizationContext::Post(
        static_cast<TevraSynchronizationContext*>(TevraSynchronizationContext::GetCurrent()), Callback("Record"),
        osk::NewString("reposted"));
}

// Raises something that is not a System.Exception.
void Work_Throw(osk::Object*)
{
    // The thrown object is a string, so unlike the exception from Work_Fail it isn't logged and
    // passed over: it leaves ExecuteTasks and reaches the caller.
    throw osk::ScriptException(osk::NewString("not an exception"));
}

// Work that drains the context it runs from again.
void Work_Drain(osk::Object* state)
{
    // Recorded before the nested drain, so "drain" comes ahead of whatever that drain may run.
    Work_Record(state);
    TevraSynchronizationContext::ExecuteTasks();
}

OSK_DEFINE_CLASS(WorkCallback, TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(Work, TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    // The short names registered here are the ones Callback searches for, so the two must be
    // changed together.
    d.Method<&Work_Record>("Record", "state");
    d.Method<&Work_Repost>("Repost", "state");
    d.Method<&Work_Fail>("Fail", "state");
    d.Method<&Work_Throw>("Throw", "state");
    d.Method<&Work_Drain>("Drain", "state");
}

// Builds a new delegate on each call, with a null target because the work functions take no
// receiver. An unknown name gives null, which a post accepts and which only fails when the queue
// is drained, as a NullReferenceException in the log.
osk::Object* Callback(const char* name)
{
    for (const osk::Method* method : Work::GetClass()->methods)
    {
        if (std::string(method->name) == name)
            return osk::NewDelegate(WorkCallback::GetClass(), nullptr, method);
    }
    return nullptr;
}

void RecordLog(const LogEntryData& entry, LogType type, bool)
{
    // Only exception entries count, so ordinary log output can't disturb the counts and positions
    // the tests check in s_Logged.
    if (type != kLogTypeException)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Logged.push_back(entry.message);
}

class SynchronizationContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context that was current before the test is held by a strong handle, so a collection
        // can't free it while the test's own context is in its place.
        m_Saved = osk::NewStrongHandle(TevraSynchronizationContext::GetCurrent());
        TevraSynchronizationContext::InitializeSynchronizationContext();
        // SetUp runs on the same thread as the test body, so this is the id that drained work is
        // expected to report.
        m_MainThreadId = TevraSynchronizationContext::CurrentThreadId();
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Ran.clear();
        s_Logged.clear();
        GlobalCallbacks::Get().logMessage.Register(&RecordLog);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logMessage.Unregister(&RecordLog);
        // The handle's target has to be read before the handle is freed on the next line.
        TevraSynchronizationContext::SetCurrent(osk::GetHandleTarget(m_Saved));
        osk::FreeHandle(m_Saved);
    }
    // Reads the calling thread's current context and casts it unchecked, so it may only be used
    // while the current object really is a TevraSynchronizationContext.
    static TevraSynchronizationContext* Context()
    {
        return static_cast<TevraSynchronizationContext*>(TevraSynchronizationContext::GetCurrent());
    }
    // Returns a copy made under the lock, so callers can walk it without holding s_Mutex.
    std::vector<Ran> RanSoFar()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Ran;
    }
    std::vector<std::string> StatesSoFar()
    {
        std::vector<std::string> states;
        for (const Ran& ran : RanSoFar())
            states.push_back(ran.state);
        return states;
    }

    LogCapture m_Capture;
    uint32_t m_Saved = 0;
    int32_t m_MainThreadId = 0;
};

TEST_F(SynchronizationContextTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrderAtTheNextDrain)
{
    // Fetched on the main thread and handed to the worker, because the current context belongs to
    // a thread and the worker hasn't set one.
    TevraSynchronizationContext* context = Context();
    std::thread worker(
        [context]
        {
            // The worker creates delegates and strings, so it is attached to the script runtime
            // for as long as it does so.
            osk::ThreadAttachGuard attach;
            for (const char* state : {"A", "B", "C"})
                TevraSynchronizationContext::Post(context, Callback("Record"), osk::NewString(state));
        });
    worker.join();
    // The join guarantees that all three posts are complete, so an empty record shows that posting
    // only queues the work.
    EXPECT_TRUE(RanSoFar().empty());
    EXPECT_TRUE(TevraSynchronizationContext::HasPendingTasks(context));

    TevraSynchronizationContext::ExecuteTasks();
    const std::vector<Ran> ran = RanSoFar();
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(StatesSoFar(), (std::vector<std::string>{"A", "B", "C"}));
    for (const Ran& each : ran)
        EXPECT_EQ(each.threadId, m_MainThreadId);
    EXPECT_FALSE(TevraSynchronizationContext::HasPendingTasks(context));
}

TEST_F(SynchronizationContextTest, WorkPostedWhileTheQueueRunsWaitsForTheNextDrain)
{
    TevraSynchronizationContext::Post(Context(), Callback("Repost"), osk::NewString("first"));
    TevraSynchronizationContext::ExecuteTasks();
    // The first drain runs "first", whose work queues "reposted", and stops there. Work that keeps
    // posting therefore can't hold a drain open; the second drain picks the new item up.
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"first"});
    EXPECT_TRUE(TevraSynchronizationContext::HasPendingTasks(Context()));
    TevraSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(StatesSoFar(), (std::vector<std::string>{"first", "reposted"}));
}

TEST_F(SynchronizationContextTest, ASendFromAnotherThreadBlocksUntilTheMainThreadHasRunIt)
{
    TevraSynchronizationContext* context = Context();
    std::atomic<bool> returned{false};
    std::thread worker(
        [context, &returned]
        {
            osk::ThreadAttachGuard attach;
            TevraSynchronizationContext::Send(context, Callback("Record"), osk::NewString("sent"));
            returned = true;
        });
    // Waits until the send has queued its work. Draining too early would find nothing to run, and
    // the join below would then wait forever on a blocked sender.
    while (!TevraSynchronizationContext::HasPendingTasks(context))
        std::this_thread::yield();
    EXPECT_FALSE(returned.load());
    TevraSynchronizationContext::ExecuteTasks();
    // The join has to follow the drain, since the worker can't finish until this thread has run
    // its work.
    worker.join();
    EXPECT_TRUE(returned.load());
    const std::vector<Ran> ran = RanSoFar();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].state, "sent");
    EXPECT_EQ(ran[0].threadId, m_MainThreadId);
}

TEST_F(SynchronizationContextTest, ASendOnTheMainThreadRunsAtOnceAndRaisesForANullCallback)
{
    TevraSynchronizationContext::Send(Context(), Callback("Record"), osk::NewString("now"));
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"now"});
    EXPECT_FALSE(TevraSynchronizationContext::HasPendingTasks(Context()));
    // With no queue in between, the failure reaches the caller directly instead of going to the
    // log.
    const RaisedScriptException raised =
        CatchScriptException([] { TevraSynchronizationContext::Send(Context(), nullptr, nullptr); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
}

TEST_F(SynchronizationContextTest, FailingWorkIsLoggedAndTheRestStillRunsAndTheSenderIsReleased)
{
    TevraSynchronizationContext* context = Context();
    // These two posts fill the first two places in the queue, so the worker's send becomes the
    // third item.
    TevraSynchronizationContext::Post(context, Callback("Fail"), nullptr);
    TevraSynchronizationContext::Post(context, nullptr, nullptr);
    std::thread worker(
        [context]
        {
            osk::ThreadAttachGuard attach;
            TevraSynchronizationContext::Send(context, Callback("Fail"), nullptr);
        });
    while (true)
    {
        // The sender appends under the queue's monitor.
        osk::Object* queue = context->m_Queue;
        osk::MonitorEnter(queue);
        // HasPendingTasks is no help here, as the two posts already make it true. Only a size of
        // three shows that the send has arrived.
        const bool queued = static_cast<osk::ListObject*>(queue)->size == 3;
        osk::MonitorExit(queue);
        if (queued)
            break;
        std::this_thread::yield();
    }
    // Posted once the send is known to be queued, so "after" is fourth and can only run if the
    // drain gets past all three failures.
    TevraSynchronizationContext::Post(context, Callback("Record"), osk::NewString("after"));
    TevraSynchronizationContext::ExecuteTasks();
    worker.join();
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"after"});
    // Taken only now because StatesSoFar locks the same mutex above.
    std::lock_guard<std::mutex> lock(s_Mutex);
    ASSERT_EQ(s_Logged.size(), 3u);
    // The log follows queue order: the failing post, the null callback, then the failing send.
    EXPECT_NE(s_Logged[0].find("work failed"), std::string::npos) << s_Logged[0];
    EXPECT_NE(s_Logged[1].find("NullReferenceException"), std::string::npos) << s_Logged[1];
    EXPECT_NE(s_Logged[2].find("work failed"), std::string::npos) << s_Logged[2];
}

TEST_F(SynchronizationContextTest, WorkRaisingANonExceptionReleasesItsSenderLeavesTheDrainAndRunsOnlyOnce)
{
    TevraSynchronizationContext* context = Context();
    std::atomic<bool> returned{false};
    std::thread worker(
        [context, &returned]
        {
            osk::ThreadAttachGuard attach;
            TevraSynchronizationContext::Send(context, Callback("Throw"), nullptr);
            returned = true;
        });
    while (!TevraSynchronizationContext::HasPendingTasks(context))
        std::this_thread::yield();
    // Posted after the wait, so it is behind the raising work and is the item the raise cuts off.
    TevraSynchronizationContext::Post(context, Callback("Record"), osk::NewString("after"));

    bool thrown = false;
    // Caught here so that the join is still reached: unwinding past a std::thread that is still
    // joinable would terminate the process.
    try
    {
        TevraSynchronizationContext::ExecuteTasks();
    }
    catch (const osk::ScriptException& raised)
    {
        thrown = true;
        EXPECT_EQ(osk::ToUtf8(static_cast<osk::String*>(raised.GetException())), "not an exception");
    }
    EXPECT_TRUE(thrown);
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(RanSoFar().empty());

    // The next drain runs what the raise cut off, and not the raising work again.
    EXPECT_NO_THROW(TevraSynchronizationContext::ExecuteTasks());
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"after"});
    // A third drain shows that "after" was taken off the queue as well and doesn't run twice.
    EXPECT_NO_THROW(TevraSynchronizationContext::ExecuteTasks());
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"after"});
}

TEST_F(SynchronizationContextTest, WorkThatDrainsTheContextAgainDoesNotRerunTheOuterDrainsWork)
{
    TevraSynchronizationContext* context = Context();
    TevraSynchronizationContext::Post(context, Callback("Record"), osk::NewString("a"));
    TevraSynchronizationContext::Post(context, Callback("Drain"), osk::NewString("drain"));
    TevraSynchronizationContext::Post(context, Callback("Record"), osk::NewString("b"));
    TevraSynchronizationContext::ExecuteTasks();
    // The nested drain starts while the outer one is partway through its items. "a" still appears
    // once, "b" runs once, and nothing is left pending.
    EXPECT_EQ(StatesSoFar(), (std::vector<std::string>{"a", "drain", "b"}));
    EXPECT_FALSE(TevraSynchronizationContext::HasPendingTasks(context));
}

TEST_F(SynchronizationContextTest, AThreadsCurrentContextIsReleasedWhenTheThreadEnds)
{
    const uint32_t before = osk::GetLiveHandleCount();
    // A plain integer is enough, since it is read only after the join.
    uint32_t whileSet = 0;
    std::thread worker(
        [&whileSet]
        {
            {
                // The inner block ends the attachment before the thread function returns, so the
                // handle count is back to its starting value by the time the join completes.
                osk::ThreadAttachGuard attach;
                TevraSynchronizationContext::InitializeSynchronizationContext();
                whileSet = osk::GetLiveHandleCount();
            }
        });
    worker.join();
    EXPECT_GT(whileSet, before);
    EXPECT_EQ(osk::GetLiveHandleCount(), before);
}

TEST_F(SynchronizationContextTest, CopiesShareTheQueueAndOnlyTheExactContextIsDrained)
{
    TevraSynchronizationContext* context = Context();
    TevraSynchronizationContext* copy = TevraSynchronizationContext::CreateCopy(context);
    // The queue is the same object in both, which is why work posted through the copy runs when
    // the original is drained. Each has its own m_FrameWork.
    EXPECT_EQ(copy->m_Queue, context->m_Queue);
    EXPECT_NE(copy->m_FrameWork, context->m_FrameWork);
    TevraSynchronizationContext::Post(copy, Callback("Record"), osk::NewString("via copy"));

    // Another kind of context current on the thread: the engine's drain leaves the queue alone.
    osk::Object* other = osk::NewString("some other context");
    TevraSynchronizationContext::SetCurrent(other);
    TevraSynchronizationContext::ExecuteTasks();
    // The result is true although an item is still queued: with a foreign context current there is
    // nothing this call would drain.
    EXPECT_TRUE(TevraSynchronizationContext::ExecutePendingTasks(1000));
    EXPECT_TRUE(RanSoFar().empty());

    TevraSynchronizationContext::SetCurrent(context);
    TevraSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"via copy"});
}

TEST_F(SynchronizationContextTest, DrainingWithABudgetRunsAtLeastOnceAndSaysWhetherTheQueueIsEmpty)
{
    // With an empty queue the answer is true and nothing runs, even on a zero budget.
    EXPECT_TRUE(TevraSynchronizationContext::ExecutePendingTasks(0));
    EXPECT_TRUE(RanSoFar().empty());
    TevraSynchronizationContext::Post(Context(), Callback("Record"), osk::NewString("budgeted"));
    // The zero budget is already used up at the start, yet the queued item runs, and the result is
    // true because the queue is empty afterwards.
    EXPECT_TRUE(TevraSynchronizationContext::ExecutePendingTasks(0));
    EXPECT_EQ(StatesSoFar(), std::vector<std::string>{"budgeted"});
}
} // namespace
