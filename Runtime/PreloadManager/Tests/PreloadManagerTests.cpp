/*
 * Drives the preload manager through its queue, its loading thread and its main-thread pump, using
 * operations that record what happens to them. AddToQueue hands an operation over, the first step
 * with work starts the thread, the thread runs Perform, and a pump or a blocking wait then
 * integrates and completes the operations in the order they were taken. Where the order of events
 * matters, tests hold the thread inside Perform or inside its tick callback. The manager and
 * several hooks are shared by the whole process, so the fixture stops and resets them after a
 * test.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <dirent.h>
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/Tests/RecordingOperation.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedBootOption.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// Atomic, so the count holds whichever thread calls the hook.
std::atomic<int> s_Refreshes{0};
std::vector<bool> s_PreloadingStates;

void CountRefresh()
{
    s_Refreshes.fetch_add(1);
}

void RecordPreloadingState(bool loading)
{
    s_PreloadingStates.push_back(loading);
}

// A plain function, so that it fits the function pointer an operation calls during its time-sliced
// integration.
int CurrentThreadPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

// The names the system gives this process's threads.
std::vector<std::string> SystemThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    // An empty list makes the search for the thread's name fail in the test that uses it.
    if (tasks == nullptr)
        return names;
    while (dirent* entry = readdir(tasks))
    {
        // The entry ".." leads to the process's own comm file and adds that name once more, which
        // does not disturb a search. A thread that ends before its file is read fails the getline
        // and is left out.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name))
            names.push_back(name);
    }
    closedir(tasks);
    return names;
}

class PreloadManagerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The loading thread must be gone before the references below are released and the
        // fixture's log is destroyed.
        StopPreloadManager();
        ReleasePreloadManager();
        // The processor count and the upload hooks are process-wide and would otherwise carry over
        // into the next test.
        SetProcessorCountOverride(0);
        SetAsyncUploadManagerHooks({nullptr, nullptr});
        // Done here while m_Log still exists, since an operation logs its own destruction.
        for (RecordingOperation* operation : m_Operations)
            operation->Release();
    }

    PreloadManager& Manager() { return GetPreloadManager(); }

    // The creator's reference stays with the fixture until the end of the test.
    RecordingOperation* Make(const char* name)
    {
        RecordingOperation* operation = TEVRA_NEW(RecordingOperation, kMemDefault)(m_Log, name);
        m_Operations.push_back(operation);
        return operation;
    }
    RecordingOperation* Queue(const char* name, int priority = 0)
    {
        RecordingOperation* operation = Make(name);
        operation->SetPriority(priority);
        // Adding does not start the thread; the first pump step does. Until then a test can still
        // set answers on the returned operation. Once the thread runs it may take the operation at
        // once, so such a test uses Make, sets it up and adds it itself.
        Manager().AddToQueue(operation);
        return operation;
    }

    // Pumps a frame at a time until the condition holds (false after many frames).
    bool PumpUntil(const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 5000; ++frame)
        {
            if (condition())
                return true;
            Manager().UpdatePreloading();
            // Gives the loading thread time to run between frames; without it the 5000 frames
            // could pass before an operation is loaded.
            Thread::Sleep(0.001);
        }
        // The last pump may have been the one that fulfilled the condition.
        return condition();
    }

    OperationLog m_Log;
    std::vector<RecordingOperation*> m_Operations;
};
} // namespace

TEST_F(PreloadManagerTest, APumpOverAnEmptyQueueTakesOneStepAndStartsNoThread)
{
    SetAsyncUploadManagerHooks({&CountRefresh, nullptr});
    s_Refreshes = 0;
    s_PreloadingStates.clear();
    GlobalCallbacks::Get().preloadingState.Register(&RecordPreloadingState);

    Manager().UpdatePreloading();
    GlobalCallbacks::Get().preloadingState.Unregister(&RecordPreloadingState);

    // The refresh hook runs once in a step, so its count is the number of steps the pump took.
    EXPECT_EQ(1, s_Refreshes.load()) << "one single step";
    EXPECT_EQ(std::vector<bool>{false}, s_PreloadingStates);
    EXPECT_FALSE(Manager().GetThread().GetPlatformThread().IsCreated());
    EXPECT_FALSE(Manager().IsLoadingOrQueued());
    EXPECT_FALSE(Manager().UpdatePreloadingSingleStep(0, 100));
}

TEST_F(PreloadManagerTest, ANullOperationIsRefusedWithAnError)
{
    LogCapture capture;
    Manager().AddToQueue(nullptr);
    EXPECT_TRUE(capture.Contains("A null operation cannot be queued")) << capture.Text();
    EXPECT_FALSE(Manager().IsLoadingOrQueued());
    // Had the null been queued, this pump would have started the thread.
    Manager().UpdatePreloading();
    EXPECT_FALSE(Manager().GetThread().GetPlatformThread().IsCreated());
}

TEST_F(PreloadManagerTest, TheThreadTakesTheHighestPriorityFirstAndEqualPrioritiesInArrivalOrder)
{
    RecordingOperation* first = Make("A");
    // Set before the operation is added, as Perform reads the flag on the loading thread.
    first->HoldPerform();
    Manager().AddToQueue(first);
    Manager().UpdatePreloadingSingleStep(0, 0); // starts the thread
    ASSERT_TRUE(first->WaitForPerform());

    // Queued while the thread is busy: it picks among them once A's step ends.
    Queue("B", 0);
    Queue("C", 0);
    Queue("D", 5);
    Queue("E", 5);
    Queue("F", -3);
    // Until here A keeps the thread from taking anything, so all five are queued when it chooses.
    // D and E lead with 5, B and C follow with 0, F comes last with -3, and arrival order settles
    // the ties.
    first->ReleasePerform();
    Manager().WaitForAllAsyncOperationsToComplete();

    const std::vector<std::string> order = {"A", "D", "E", "B", "C", "F"};
    std::vector<std::string> performs, completions;
    for (const std::string& name : order)
    {
        performs.push_back("perform " + name);
        completions.push_back("complete " + name);
    }
    EXPECT_EQ(performs, m_Log.Matching("perform "));
    EXPECT_EQ(completions, m_Log.Matching("complete ")) << "operations complete in the order they were taken";
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteNextFrameMakesOnePumpFinishEverything)
{
    RecordingOperation* held = Queue("held");
    held->allowActivation = false; // the synchronous finish does not wait for activation
    RecordingOperation* sliced = Queue("sliced");
    // The time-sliced step answers false twice and true on the third call, so this operation
    // cannot finish in one slice.
    sliced->slicesUntilDone = 3;
    RecordingOperation* urgent = Queue("urgent");
    // The last in the queue carries the demand, so the two ahead of it have to finish in the same
    // pump.
    urgent->mustCompleteNextFrame = true;

    // This one call starts the thread, waits for three Performs and integrates all three.
    Manager().UpdatePreloading();

    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(sliced->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(Manager().IsLoadingOrQueued());
    EXPECT_EQ((std::vector<std::string>{"complete held", "complete sliced", "complete urgent"}),
              m_Log.Matching("complete "));
    for (int budget : sliced->budgets)
        EXPECT_EQ(PreloadManager::kSynchronousStepBudgetMs, budget);
}

TEST_F(PreloadManagerTest, ActivationHeldBackKeepsTheOperationAndThoseBehindItUntilAllowed)
{
    RecordingOperation* held = Queue("held");
    held->allowActivation = false;
    RecordingOperation* behind = Queue("behind");

    ASSERT_TRUE(PumpUntil([&] { return held->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));
    // Loading goes on behind a held operation; only the integration waits its turn.
    ASSERT_TRUE(PumpUntil([&] { return behind->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));
    for (int frame = 0; frame < 5; ++frame)
        Manager().UpdatePreloading();
    EXPECT_FALSE(held->IsDone());
    // Perform leaves the progress at 0.9, and only IntegrateMainThread raises it to 1.0.
    EXPECT_FLOAT_EQ(0.9f, held->GetProgress());
    EXPECT_FALSE(behind->IsDone()) << "integration is in order";
    EXPECT_TRUE(m_Log.Matching("integrate ").empty());

    held->SetAllowSceneActivation(true);
    Manager().UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_FLOAT_EQ(1.0f, held->GetProgress());
    // The pump that finished the held operation need not have reached this one, so more frames are
    // allowed.
    ASSERT_TRUE(PumpUntil([&] { return behind->IsDone(); }));
}

TEST_F(PreloadManagerTest, AnOperationReleasedByItsCreatorWhileQueuedCompletesAndIsThenDestroyed)
{
    // Built directly and not with Make, because the test gives up the creator's reference itself
    // and the fixture would release it a second time.
    RecordingOperation* operation = TEVRA_NEW(RecordingOperation, kMemDefault)(m_Log, "orphan");
    Manager().AddToQueue(operation);
    EXPECT_EQ(2, operation->GetRefCount());
    operation->Release();
    EXPECT_FALSE(m_Log.Contains("destroyed orphan")) << "the queue's reference keeps it";

    Manager().WaitForAllAsyncOperationsToComplete();
    // The destruction comes after the completion: the queue's reference is dropped only when the
    // operation is finished.
    EXPECT_EQ((std::vector<std::string>{"perform orphan", "integrate orphan", "complete orphan", "destroyed orphan"}),
              m_Log.Events());
}

TEST_F(PreloadManagerTest, TimingsAreReportedOnceAtCompletion)
{
    RecordingOperation* operation = Queue("timed");
    operation->slicesUntilDone = 2;
    ASSERT_TRUE(PumpUntil([&] { return operation->IsDone(); }));
    // Two slices, yet one report.
    ASSERT_EQ(1u, operation->timings.size());
    const std::vector<float>& t = operation->timings[0];
    for (float ms : t)
        EXPECT_GE(ms, 0.0f);
    // Index 0 is the loading time and index 3 the total, in the order ReportTimings receives them.
    EXPECT_GE(t[3], t[0]) << "the total spans the loading step";
}

TEST_F(PreloadManagerTest, AnOperationThatForbidsLoadingDuringIntegrationHoldsTheThreadUntilItIsIntegrated)
{
    RecordingOperation* exclusive = Queue("exclusive");
    exclusive->allowsLoadingDuringIntegration = false;
    // Holding back activation keeps the operation loaded but not integrated, which is the span in
    // which the thread must stay idle.
    exclusive->allowActivation = false;
    RecordingOperation* next = Queue("next");

    ASSERT_TRUE(PumpUntil([&] { return exclusive->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));
    // Gives the thread many chances to take the next operation, so that its absence from the log
    // means something.
    for (int frame = 0; frame < 20; ++frame)
    {
        Manager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    EXPECT_FALSE(m_Log.Contains("perform next")) << "the thread waits for the integration";

    exclusive->SetAllowSceneActivation(true);
    ASSERT_TRUE(PumpUntil([&] { return next->IsDone(); }));
    EXPECT_EQ((std::vector<std::string>{"perform exclusive", "integrate exclusive", "perform next", "integrate next"}),
              [&]
              {
                  std::vector<std::string> steps;
                  // Keeps the loading and integration steps in log order and leaves out the
                  // completions. A match at position 0 means the event starts with the prefix.
                  for (const std::string& e : m_Log.Events())
                      if (e.rfind("perform ", 0) == 0 || e.rfind("integrate ", 0) == 0)
                          steps.push_back(e);
                  return steps;
              }());
}

TEST_F(PreloadManagerTest, TheSynchronousWaitRaisesTheThreadPriorityAndRestoresIt)
{
    RecordingOperation* operation = Queue("sync");
    operation->slicesUntilDone = 2;
    // Sampled on the main thread from inside the time-sliced step, so it shows the priority in
    // force while the wait is running.
    operation->recordThreadPriority = &CurrentThreadPriority;
    ASSERT_EQ(PreloadManager::kThreadPriority, Manager().GetThreadPriority());

    Manager().WaitForAllAsyncOperationsToComplete();
    // Without a sample the loop below would pass without checking anything.
    ASSERT_FALSE(operation->threadPriorities.empty());
    for (int priority : operation->threadPriorities)
        EXPECT_EQ(4, priority);
    EXPECT_EQ(PreloadManager::kThreadPriority, Manager().GetThreadPriority());
}

TEST_F(PreloadManagerTest, ThePumpBudgetFollowsTheLoadingThreadPriority)
{
    struct Row
    {
        int priority;
        int budgetMs;
    };
    const Row rows[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}};

    RecordingOperation* operation = Queue("budgets");
    // Far more slices than the test uses, so the operation never finishes and receives a budget in
    // every pump.
    operation->slicesUntilDone = 1000000;
    ASSERT_TRUE(PumpUntil([&] { return operation->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));
    for (const Row& row : rows)
    {
        Manager().SetThreadPriority(row.priority);
        Manager().UpdatePreloading();
        ASSERT_FALSE(operation->budgets.empty());
        // Earlier rows and the frames spent waiting have left entries too, so only the newest one
        // belongs to this priority.
        EXPECT_EQ(row.budgetMs, operation->budgets.back()) << "priority " << row.priority;
    }
    // The next slice now reports done. Stopping the manager integrates what is loaded, and would
    // otherwise have up to a million slices to go through.
    operation->slicesUntilDone = 0;
}

TEST(PreloadManagerBudget, EveryPriorityHasABudget)
{
    // Values outside the table, such as -1 and 99, get the same 4 ms as priorities 1, 3 and 5.
    const int expected[][2] = {{-1, 4}, {0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {99, 4}};
    for (const auto& row : expected)
        EXPECT_EQ(row[1], PreloadManager::GetIntegrationBudgetMs(row[0])) << "priority " << row[0];
}

TEST_F(PreloadManagerTest, OperationsCompletedInOnePumpShareItsBudget)
{
    Manager().SetThreadPriority(4); // 50 ms
    RecordingOperation* first = Make("first");
    first->HoldPerform();
    Manager().AddToQueue(first);
    RecordingOperation* second = Queue("second");
    Manager().UpdatePreloadingSingleStep(0, 0); // starts the thread
    ASSERT_TRUE(first->WaitForPerform());
    first->ReleasePerform();
    // Waits without pumping, so both operations are loaded before any frame integrates them. The
    // thread takes the first one first, so the second being loaded implies that the first is too.
    ASSERT_TRUE(threadtests::WaitUntil([&] { return second->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));
    // Leaves only what the measured pump hands out.
    first->budgets.clear();
    Manager().UpdatePreloading();
    ASSERT_TRUE(first->IsDone());
    ASSERT_EQ(std::vector<int>{50}, first->budgets);
    // The first operation may use up the frame on a slow machine, and the second then waits for
    // the next one, so its budget is checked only if it finished here.
    if (second->IsDone())
    {
        // The second step of the pump gets what is left of the frame's budget.
        ASSERT_EQ(1u, second->budgets.size());
        EXPECT_GT(second->budgets[0], 0);
        EXPECT_LE(second->budgets[0], 50);
    }
}

TEST_F(PreloadManagerTest, TheLoadingThreadRunsOnAMachineOfTwoProcessors)
{
    SetProcessorCountOverride(2);
    RecordingOperation* operation = Queue("two-cores");
    // Keeps the thread alive inside Perform while its properties are read. The thread is not
    // started until the step below, so the flag can still be set after queueing.
    operation->HoldPerform();
    Manager().UpdatePreloadingSingleStep(0, 0);
    ASSERT_TRUE(operation->WaitForPerform());

    const Thread& thread = Manager().GetThread();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_STREQ("Loading.PreloadManager", thread.GetName());
    EXPECT_EQ(PreloadManager::kThreadPriority, thread.GetPriority());
    EXPECT_EQ(uint64_t(0x40000), thread.GetTempAllocatorSize());
    // Mask 1 has only bit 0 set, which names processor 0.
    EXPECT_EQ(1, thread.GetPlatformThread().GetAffinityMask()) << "processor 0 exists on two processors";
    const std::vector<std::string> names = SystemThreadNames();
    // Linux keeps at most 15 characters of a thread name, so "Loading.PreloadManager" shows up cut
    // to "Loading.Preload".
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Loading.Preload"));

    operation->ReleasePerform();
    ASSERT_TRUE(PumpUntil([&] { return operation->IsDone(); }));
}

TEST_F(PreloadManagerTest, TheBootOptionSetsTheLoadingThreadStackSize)
{
    // Must be in place before the first pump, since a thread's stack size is fixed when it is
    // created.
    ScopedBootOption stackSize("preload-manager-thread-stack-size", "1048576");
    RecordingOperation* operation = Queue("stack");
    ASSERT_TRUE(PumpUntil([&] { return operation->IsDone(); }));
    EXPECT_GE(operation->performStackSize.load(), size_t(1048576));
    // The lower bound lets the system round the size up, while this one rules out a much larger
    // stack that ignores the option.
    EXPECT_LT(operation->performStackSize.load(), size_t(2 * 1048576));
    // The option is put back once the loading thread is gone.
    StopPreloadManager();
}

TEST(PreloadManagerAffinity, TheMaskIsAHintSkippedWhenTheMachineHasTooFewProcessors)
{
    struct Row
    {
        int mask;
        int processors;
        int expected;
    };
    // A mask is kept when the machine has its highest processor: 2 names processor 1 and needs two
    // processors, 0x80 names processor 7 and needs eight. Otherwise, and for masks 0 and -1, the
    // answer is -1.
    const Row rows[] = {
        {1, 1, 1},       {1, 2, 1},     {2, 2, 2},  {2, 1, -1},  {4, 2, -1},
        {0x80, 8, 0x80}, {0x80, 7, -1}, {0, 4, -1}, {-1, 4, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, PreloadManager::GetThreadAffinity(row.mask, row.processors))
            << "mask " << row.mask << " on " << row.processors << " processors";
}

namespace
{
// Holds the loading thread inside its wake-up callbacks while armed.
std::atomic<bool> s_HoldTick{false};
PlatformSemaphore s_TickReached;
PlatformSemaphore s_TickRelease;

void HoldTick()
{
    // The exchange disarms the hold as it reads it, so one arming stops one tick. Later ticks pass
    // through and do not wait for a signal that nobody sends.
    if (!s_HoldTick.exchange(false))
        return;
    s_TickReached.Signal();
    s_TickRelease.WaitForSignal(-1);
}

// Shared by several tests, so a test sets them to zero before it relies on them.
int s_ReleaseCallbacks = 0;
int s_CoroutineCallbacks = 0;
void CountCoroutine(Object*, void*)
{
    ++s_CoroutineCallbacks;
}
void CountRelease(void*)
{
    ++s_ReleaseCallbacks;
}
} // namespace

TEST_F(PreloadManagerTest, StopIntegratesWhatTheThreadTookAndDropsWhatIsStillQueued)
{
    // Created before the callback is registered, because the loading thread may use them from its
    // first held tick on.
    s_TickReached.Create();
    s_TickRelease.Create();
    s_ReleaseCallbacks = 0;
    s_CoroutineCallbacks = 0;
    GlobalCallbacks::Get().loadingThreadTick.Register(&HoldTick);

    RecordingOperation* taken = Queue("taken");
    taken->allowActivation = false; // stopping does not wait for activation
    // Loaded before the hold is armed, so the tick that is caught belongs to the next operation.
    ASSERT_TRUE(PumpUntil([&] { return taken->GetStatus() == PreloadManagerOperation::kStatusLoaded; }));

    // The thread wakes for the next operation and is held before it looks at the quit flag.
    s_HoldTick = true;
    // Made without queueing, because its callbacks must be set before the running thread can take
    // it.
    RecordingOperation* queued = Make("queued");
    queued->SetCoroutineCallback(&CountCoroutine, nullptr, nullptr, &CountRelease);
    Manager().AddToQueue(queued);
    ASSERT_TRUE(s_TickReached.WaitForSignal(10000));
    // Stop waits for the loading thread, which is itself held in the tick, so a third thread has
    // to let it go. It does so only after the quit flag is set; an earlier signal would let the
    // thread take the queued operation first.
    std::thread releaser(
        [&]
        {
            threadtests::WaitUntil([&] { return Manager().GetThread().IsQuitSignaled(); });
            s_TickRelease.Signal();
        });
    Manager().Stop();
    releaser.join();
    // The loading thread has ended by now, so no tick can be inside the callback.
    GlobalCallbacks::Get().loadingThreadTick.Unregister(&HoldTick);

    EXPECT_TRUE(taken->IsDone());
    EXPECT_TRUE(m_Log.Contains("complete taken"));
    EXPECT_FALSE(queued->IsDone());
    EXPECT_FALSE(m_Log.Contains("perform queued"));
    EXPECT_FALSE(m_Log.Contains("complete queued"));
    // Dropping an operation runs the release callback without resuming the coroutine, so the user
    // data is given back although the operation never completed.
    EXPECT_EQ(1, s_ReleaseCallbacks);
    EXPECT_EQ(0, s_CoroutineCallbacks);
    EXPECT_FALSE(queued->HasCoroutineCallback());
    EXPECT_EQ(1, queued->GetRefCount()) << "only the creator's reference is left";
    EXPECT_FALSE(Manager().IsLoadingOrQueued());
    EXPECT_FALSE(Manager().GetThread().IsRunning());
}

TEST_F(PreloadManagerTest, AManagerStoppedBeforeItsThreadStartedDropsItsQueue)
{
    RecordingOperation* queued = Queue("never");
    s_ReleaseCallbacks = 0;
    queued->SetCoroutineCallback(&CountCoroutine, nullptr, nullptr, &CountRelease);
    // No pump has run, so there is no thread to join and the stop has to empty the queue by
    // itself.
    StopPreloadManager();
    EXPECT_EQ(1, s_ReleaseCallbacks);
    EXPECT_EQ(1, queued->GetRefCount());
    EXPECT_FALSE(Manager().GetThread().GetPlatformThread().IsCreated());

    // The manager takes new work after a stop.
    RecordingOperation* later = Queue("later");
    ASSERT_TRUE(PumpUntil([&] { return later->IsDone(); }));
    EXPECT_FALSE(m_Log.Contains("perform never"));
}
