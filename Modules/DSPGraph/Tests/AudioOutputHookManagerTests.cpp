/*
 * Tests the manager of audio output jobs: adding and removing jobs through queued commands,
 * flushing them, reacting to engine-wide events and detaching from those events on destruction. A
 * queued command has no effect until RunCommands runs or a flush carries it through. Most tests
 * play both sides on one thread, while the last gives the mixing side a thread of its own.
 * Disposal is observed through the leak count that each test job is told to report.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Modules/DSPGraph/AudioOutputHookManager.h"
#include "Modules/DSPGraph/DSPGraph.h"
#include "Modules/DSPGraph/DSPGraphFactory.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Stands in for a real output job: initialized counts calls of the first function in the table
// below, and leftOver is what the second returns as the number of allocations not freed.
struct OutputHookTestJob
{
    int initialized = 0;
    uint32_t leftOver = 0;
};

const AudioOutputJobFunctions kOutputHookTestFunctions = {
    [](void* data) { ++static_cast<OutputHookTestJob*>(data)->initialized; },
    [](void* data) { return static_cast<OutputHookTestJob*>(data)->leftOver; },
};

// m_Hooks is built with the fixture, before SetUp runs, and each test gets a new one, so job
// counts start at zero.
class AudioOutputHookManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    AudioOutputHookManager m_Hooks;
};
} // namespace

TEST_F(AudioOutputHookManagerTest, JobsComeAndGoThroughCommandsAndStaleHandlesAreRefused)
{
    OutputHookTestJob first, second;
    const DSPHandle a = m_Hooks.AddJob(&first, &kOutputHookTestFunctions);
    const DSPHandle b = m_Hooks.AddJob(&second, &kOutputHookTestFunctions);
    EXPECT_EQ(0u, m_Hooks.GetJobCount()) << "nothing happens before the commands run";
    m_Hooks.RunCommands();
    EXPECT_EQ(2u, m_Hooks.GetJobCount());
    EXPECT_EQ(1, first.initialized);
    m_Hooks.RemoveJob(a);
    m_Hooks.RunCommands();
    EXPECT_FALSE(m_Hooks.IsValidJob(a));
    EXPECT_TRUE(m_Hooks.IsValidJob(b));
    // Capturing starts only now, after the valid removal of a, so the messages checked below come
    // from the two bad commands.
    LogCapture capture;
    m_Hooks.RemoveJob(a);
    m_Hooks.QueueCommand(9, b);
    m_Hooks.RunCommands();
    EXPECT_TRUE(capture.Contains("Invalid handle passed to AudioOutputHookManager::RemoveJobInternal"));
    EXPECT_TRUE(capture.Contains("Unknown job command 9"));
    EXPECT_EQ(1u, m_Hooks.GetJobCount());
}

TEST_F(AudioOutputHookManagerTest, AFlushRemovesEveryJobAndReportsWhatTheyLeft)
{
    OutputHookTestJob tidy, leaky;
    leaky.leftOver = 3;
    m_Hooks.AddJob(&tidy, &kOutputHookTestFunctions);
    const DSPHandle job = m_Hooks.AddJob(&leaky, &kOutputHookTestFunctions);
    m_Hooks.RunCommands();
    LogCapture capture;
    // No RunCommands follows: here the flush itself must have carried out the removals by the time
    // it returns.
    m_Hooks.Flush();
    EXPECT_EQ(0u, m_Hooks.GetJobCount());
    EXPECT_FALSE(m_Hooks.IsValidJob(job));
    EXPECT_TRUE(capture.Contains("3 leaked output job allocations"));
}

TEST_F(AudioOutputHookManagerTest, EachOfTheFourEngineEventsFlushesTheJobsAndTheGraphsEvents)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    struct Case
    {
        const char* name;
        CallbackArray* event;
    };
    const Case cases[] = {
        {"before every object is destroyed", &callbacks.beforeDestroyAllObjects},
        {"all objects but the managers destroyed", &callbacks.objectsDestroyedBeforeManagers},
        {"every object destroyed", &callbacks.afterDestroyAllObjects},
        {"before the scripting domain unloads", &callbacks.beforeDomainUnload},
    };
    // The graph comes from the process-wide factory, and this test never calls HandleEvents
    // itself, so nodeDisposed can rise only through the invoked engine event.
    DSPGraphFactory& factory = DSPGraphFactory::Get();
    const DSPHandle graphHandle = factory.CreateGraph();
    DSPGraph* graph = factory.GetGraph(graphHandle);
    for (const Case& k : cases)
    {
        // Each event gets a fresh job and node, so one that fails to flush cannot hide behind the
        // one before it. A job left over from an earlier pass would also break the count of 1
        // asserted below.
        OutputHookTestJob job;
        job.leftOver = 2;
        const DSPHandle handle = m_Hooks.AddJob(&job, &kOutputHookTestFunctions);
        m_Hooks.RunCommands();
        ASSERT_EQ(1u, m_Hooks.GetJobCount()) << k.name;
        // A node destroyed on the graph's mixing side: its job is freed when the main thread
        // handles the graph's events.
        int nodeDisposed = 0;
        // The counter arrives as the job data, so one static table serves all four passes although
        // nodeDisposed is new in each. Returning 0 keeps the node from adding a leak warning of
        // its own.
        static const DSPNodeJobFunctions kNodeJob = {[](void* data) {
            ++*static_cast<int*>(data);
            return 0u;
        }};
        graph->DestroyNode(graph->CreateNode(0, &kNodeJob, &nodeDisposed));
        LogCapture capture;
        k.event->Invoke();
        EXPECT_EQ(0u, m_Hooks.GetJobCount()) << k.name;
        EXPECT_FALSE(m_Hooks.IsValidJob(handle)) << k.name;
        EXPECT_TRUE(capture.Contains("2 leaked output job allocations")) << k.name;
        EXPECT_EQ(1, nodeDisposed) << k.name;
    }
    factory.DestroyGraph(graphHandle);
}

TEST_F(AudioOutputHookManagerTest, ADestroyedManagerNoLongerHearsTheEvents)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    CallbackArray* const events[] = {&callbacks.beforeDestroyAllObjects, &callbacks.objectsDestroyedBeforeManagers,
                                     &callbacks.afterDestroyAllObjects, &callbacks.beforeDomainUnload};
    // Counts are compared with a starting value, not zero, because the fixture's own manager is
    // already registered.
    uint32_t before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = events[i]->GetCount();
    {
        // The inner scope ends this manager's life before the counts are read again.
        AudioOutputHookManager other;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(before[i] + 1, events[i]->GetCount()) << i;
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(before[i], events[i]->GetCount()) << i;
        events[i]->Invoke(); // would reach the destroyed manager
    }
}

TEST_F(AudioOutputHookManagerTest, AFlushWaitsForTheMixingSideToRemoveEveryJob)
{
    OutputHookTestJob first, second;
    // With this off, Flush leaves the queued commands to whichever thread calls RunCommands, so a
    // mixer must be running before Flush is called.
    m_Hooks.SetRunCommandsOnCaller(false);
    const DSPHandle a = m_Hooks.AddJob(&first, &kOutputHookTestFunctions);
    const DSPHandle b = m_Hooks.AddJob(&second, &kOutputHookTestFunctions);
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        while (!stop.load())
        {
            m_Hooks.RunCommands();
            std::this_thread::yield();
        }
    });
    m_Hooks.Flush();
    // Set only after Flush has returned: a mixer stopped earlier would leave nobody to run the
    // removals being waited for. The join then makes the plain reads of first.initialized below
    // free of races.
    stop = true;
    mixer.join();
    EXPECT_EQ(1, first.initialized) << "the mixing side added the jobs before removing them";
    EXPECT_EQ(0u, m_Hooks.GetJobCount());
    EXPECT_FALSE(m_Hooks.IsValidJob(a));
    EXPECT_FALSE(m_Hooks.IsValidJob(b));
}
