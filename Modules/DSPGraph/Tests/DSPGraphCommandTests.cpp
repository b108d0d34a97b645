// A DSP graph's two sides: commands recorded on the main thread and applied on a mixing thread,
// and the events that come back.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include "Modules/DSPGraph/DSPGraph.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
struct TestJob
{
    uint32_t leftOver = 0;
    int disposed = 0;
    int updated = 0;
};

const DSPNodeJobFunctions kTestJob = {
    [](void* data) {
        TestJob* job = static_cast<TestJob*>(data);
        ++job->disposed;
        return job->leftOver;
    },
};
const DSPNodeJobFunctions kOtherJob = {};

class DSPGraphCommandTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    // The mixing side's half, on a thread of its own.
    void MixOnAnotherThread()
    {
        std::thread mixer([this] { m_Graph.ApplyCommands(); });
        mixer.join();
    }
    // A node with one stereo input, one stereo output and two parameters (recorded only).
    DSPHandle QueueStereoNode(const DSPNodeJobFunctions* functions = nullptr, void* jobData = nullptr)
    {
        const DSPHandle node = m_Graph.QueueCreateNode(2, functions, jobData);
        m_Graph.QueueAddPort(node, true, 2, 0);
        m_Graph.QueueAddPort(node, false, 2, 0);
        return node;
    }
    TestJob m_Job; // outlives the graph, which frees the jobs of the nodes left
    DSPGraph m_Graph;
};
} // namespace

TEST_F(DSPGraphCommandTest, CommandsRecordedOnOneThreadAreAppliedOnAnotherInOrder)
{
    const DSPHandle a = QueueStereoNode(), b = QueueStereoNode();
    // Each command below depends on the ones before it: out of order, the connection would find
    // no ports, the second value would not win and the key would find no node.
    const DSPHandle link = m_Graph.QueueConnect(a, 0, b, 0, 0.25f);
    m_Graph.QueueSetParameter(a, nullptr, 0, 1.0f, 0);
    m_Graph.QueueSetParameter(a, nullptr, 0, 2.0f, 0);
    m_Graph.QueueAddParameterKey(b, nullptr, 1, 100, 5.0f, false);
    m_Graph.QueueAddAttenuationKey(link, 100, 0.75f, false);
    EXPECT_EQ(0u, m_Graph.GetNodeCount()) << "nothing happens before the mixing side applies it";
    LogCapture capture;
    MixOnAnotherThread();
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(2u, m_Graph.GetNodeCount());
    ASSERT_TRUE(m_Graph.IsValidConnection(link)) << "the handle handed out at once names the connection made";
    EXPECT_EQ(0.25f, m_Graph.GetAttenuation(link));
    EXPECT_EQ(2.0f, m_Graph.GetParameterValue(a, 0));
    m_Graph.AdvanceClock(100);
    EXPECT_EQ(5.0f, m_Graph.GetParameterValue(b, 1));
    EXPECT_EQ(0.75f, m_Graph.GetAttenuation(link)) << "attenuation keys run on the DSP clock";

    m_Graph.QueueDisconnect(a, 0, b, 0);
    MixOnAnotherThread();
    EXPECT_FALSE(m_Graph.IsValidConnection(link));
}

TEST_F(DSPGraphCommandTest, AHandleFreedOnOneSideIsRefusedOnTheOther)
{
    const DSPHandle a = QueueStereoNode(), b = QueueStereoNode();
    const DSPHandle mono = m_Graph.QueueCreateNode(0);
    m_Graph.QueueAddPort(mono, true, 1, 0);
    // Refused on the mixing side (the formats differ): the main thread's handle goes stale.
    const DSPHandle refused = m_Graph.QueueConnect(a, 0, mono, 0);
    MixOnAnotherThread();
    EXPECT_FALSE(m_Graph.IsValidConnection(refused));

    // Destroyed on the mixing side: what the main thread still records for it is refused there,
    // and a node made later in the same record is not mistaken for it.
    m_Graph.QueueDestroyNode(b);
    const DSPHandle c = QueueStereoNode();
    m_Graph.QueueAddPort(b, true, 2, 0);
    LogCapture capture;
    MixOnAnotherThread();
    EXPECT_TRUE(capture.Contains("Invalid DSP node handle trying to add ports")) << capture.Text();
    EXPECT_FALSE(m_Graph.IsValidNode(b));
    EXPECT_TRUE(m_Graph.IsValidNode(c));
    EXPECT_EQ(3u, m_Graph.GetNodeCount());
}

TEST_F(DSPGraphCommandTest, EachCommandNamesTheBadHandleItWasGiven)
{
    const DSPHandle node = QueueStereoNode(&kTestJob, &m_Job), other = QueueStereoNode();
    const DSPHandle link = m_Graph.QueueConnect(node, 0, other, 0);
    const DSPHandle gone = QueueStereoNode();
    const DSPHandle goneLink = m_Graph.QueueConnect(other, 0, gone, 0);
    m_Graph.QueueDestroyNode(gone);
    MixOnAnotherThread();
    ASSERT_TRUE(m_Graph.IsValidConnection(link));
    ASSERT_FALSE(m_Graph.IsValidConnection(goneLink));

    struct Case
    {
        int32_t type;
        bool staleNode;       // else a stale connection
        const DSPNodeJobFunctions* functions;
        const char* message;
    };
    const Case cases[] = {
        {kDSPCommandSetParameter, true, nullptr, "Invalid DSP node handle when updating DSPNode parameter keys"},
        {kDSPCommandAddParameterKey, true, nullptr, "Invalid DSP node handle when updating DSPNode parameter keys"},
        {kDSPCommandSetParameter, false, &kOtherJob, "Using incorrect DSPNode for given IAudioJob implementation."},
        {kDSPCommandAddParameterKey, false, &kOtherJob, "Using incorrect DSPNode for given IAudioJob implementation."},
        {kDSPCommandUpdateJob, true, nullptr, "Invalid DSP node handle when updating DSPNode job"},
        {kDSPCommandConnect, true, nullptr, "Invalid DSP node handle when connecting nodes"},
        {kDSPCommandDisconnect, false, nullptr, "DisconnectNodes failed to do disconnection"},
        {kDSPCommandSetAttenuation, false, nullptr, "Invalid DSP connection handle when updating attenuation"},
        {kDSPCommandAddAttenuationKey, false, nullptr, "Invalid DSP connection handle when updating attenuation keys"},
        {kDSPCommandDestroyNode, true, nullptr, "Invalid DSP node handle when trying to destroy it"},
        {kDSPCommandAddPort, true, nullptr, "Invalid DSP node handle trying to add ports"},
        {kDSPCommandAddSampleProvider, true, nullptr, "Invalid DSP node handle when adding sample provider"},
        {kDSPCommandSetSampleProvider, true, nullptr, "Invalid DSP node handle when adding sample provider"},
        {kDSPCommandDestroySampleProvider, true, nullptr, "Invalid DSP sample provider handle when trying to destroy it"},
        {kDSPCommandDisconnectPorts, true, nullptr, "DisconnectNodes failed to do disconnection"},
        {99, true, nullptr, "Unknown DSP graph command 99"},
    };
    for (const Case& k : cases)
    {
        DSPGraphCommand command;
        command.type = k.type;
        command.node = k.staleNode ? gone : node;
        command.inputNode = other;
        command.connection = k.staleNode ? link : goneLink;
        command.made = DSPHandle();
        command.functions = k.functions;
        command.value = 0.5f;
        m_Graph.QueueCommand(command);
        LogCapture capture;
        MixOnAnotherThread();
        EXPECT_TRUE(capture.Contains(k.message)) << "command " << k.type << ": " << capture.Text();
    }
    EXPECT_TRUE(m_Graph.IsValidConnection(link)) << "no bad command touched the good connection";
    EXPECT_EQ(0.0f, m_Graph.GetParameterValue(node, 0)) << "a refused job kind changes nothing";

    // A handle of the other kind names nothing, whatever its index.
    LogCapture capture;
    m_Graph.QueueDisconnect(node);
    m_Graph.QueueDestroyNode(link);
    // A node asked for without a handle of its own is refused; its job is still freed.
    TestJob orphan;
    DSPGraphCommand create;
    create.type = kDSPCommandCreateNode;
    create.functions = &kTestJob;
    create.jobData = &orphan;
    m_Graph.QueueCommand(create);
    MixOnAnotherThread();
    m_Graph.HandleEvents();
    EXPECT_TRUE(capture.Contains("DisconnectNodes failed to do disconnection"));
    EXPECT_TRUE(capture.Contains("Invalid DSP node handle when trying to destroy it"));
    EXPECT_TRUE(capture.Contains("Invalid DSP node handle when creating a DSPNode"));
    EXPECT_TRUE(m_Graph.IsValidConnection(link));
    EXPECT_TRUE(m_Graph.IsValidNode(node));
    EXPECT_EQ(2u, m_Graph.GetNodeCount());
    EXPECT_EQ(1, orphan.disposed);
}

TEST_F(DSPGraphCommandTest, JobUpdatesRunOnTheMixingSideAndReportBackOnTheMainThread)
{
    // The node is left to the graph's destructor, which frees its job: the fixture's job, which
    // outlives the graph.
    const DSPHandle node = QueueStereoNode(&kTestJob, &m_Job);
    struct Done
    {
        int completed = 0;
        DSPHandle node;
    } done;
    DSPNodeUpdate update;
    update.update = [](void* jobData, void*) { ++static_cast<TestJob*>(jobData)->updated; };
    update.completed = [](void* userData, const DSPHandle& updated) {
        Done* record = static_cast<Done*>(userData);
        ++record->completed;
        record->node = updated;
    };
    update.userData = &done;
    m_Graph.QueueUpdateJob(node, &kTestJob, update);
    m_Graph.QueueUpdateJob(node, &kOtherJob, update);
    MixOnAnotherThread();
    EXPECT_EQ(1, m_Job.updated) << "the mismatched request does not run";
    EXPECT_EQ(0, done.completed) << "completion waits for the main thread";
    LogCapture capture;
    m_Graph.HandleEvents();
    EXPECT_EQ(1, done.completed);
    EXPECT_EQ(node.node, done.node.node);
    EXPECT_TRUE(capture.Contains("DSPNode passed to UpdateAudioJob does not match generic signature of method"));
}

TEST_F(DSPGraphCommandTest, ADestroyedNodesJobIsFreedOnTheMainThreadAndItsLeaksReported)
{
    TestJob tidy, leaky;
    leaky.leftOver = 3;
    const DSPHandle a = QueueStereoNode(&kTestJob, &tidy), b = QueueStereoNode(&kTestJob, &leaky);
    m_Graph.QueueDestroyNode(a);
    m_Graph.QueueDestroyNode(b);
    MixOnAnotherThread();
    EXPECT_EQ(0, tidy.disposed + leaky.disposed) << "the mixing side frees nothing";
    LogCapture capture;
    m_Graph.HandleEvents();
    EXPECT_EQ(1, tidy.disposed);
    EXPECT_EQ(1, leaky.disposed);
    EXPECT_TRUE(capture.Contains("3 leaked DSP node allocations"));
    EXPECT_FALSE(capture.Contains("0 leaked")) << capture.Text();
}

TEST_F(DSPGraphCommandTest, ClearingDropsNodeEventsButStillFreesJobs)
{
    TestJob job;
    const DSPHandle a = QueueStereoNode(&kTestJob, &job);
    QueueStereoNode();
    MixOnAnotherThread();
    m_Graph.PostCallbackEvent(a, 1, 0);
    m_Graph.PostCallbackEvent(a, 1, 0);
    {
        LogCapture capture;
        m_Graph.Clear();
        EXPECT_TRUE(capture.Contains("DSPGraph ignored 2 node events while clearing.")) << capture.Text();
    }
    MixOnAnotherThread();
    EXPECT_EQ(0u, m_Graph.GetNodeCount());
    m_Graph.HandleEvents();
    EXPECT_EQ(1, job.disposed);
    LogCapture capture;
    m_Graph.Clear();
    EXPECT_FALSE(capture.Contains("ignored")) << "nothing pending, nothing said";
}

TEST_F(DSPGraphCommandTest, DestroyingAGraphMakesWhatWasAskedForThenDestroysAndFreesIt)
{
    TestJob made, recorded;
    LogCapture capture;
    {
        DSPGraph graph;
        graph.QueueCreateNode(0, &kTestJob, &made);
        graph.ApplyCommands();
        graph.QueueCreateNode(0, &kTestJob, &recorded); // never applied by a mixing side
    }
    EXPECT_TRUE(capture.Contains("Destroyed 2 DSPNodes that were not cleaned up. Memory leak may result."))
        << capture.Text();
    EXPECT_EQ(1, made.disposed);
    EXPECT_EQ(1, recorded.disposed) << "a job recorded but never made is not lost";
}

TEST_F(DSPGraphCommandTest, TheMainThreadRecordsWhileTheMixingSideApplies)
{
    // Handles are handed out on the main thread while the mixing side frees others: chains of
    // node, ports, connection and destruction, recorded while a mixing thread works them off.
    LogCapture capture;
    std::atomic<bool> recording{true};
    std::thread mixer([this, &recording] {
        while (recording.load())
        {
            m_Graph.ApplyCommands();
            std::this_thread::yield();
        }
        m_Graph.ApplyCommands();
    });
    const DSPHandle sink = QueueStereoNode();
    DSPHandle last;
    constexpr int kChains = 300;
    for (int i = 0; i < kChains; ++i)
    {
        const DSPHandle node = QueueStereoNode();
        m_Graph.QueueConnect(node, 0, sink, 0);
        m_Graph.QueueSetParameter(node, nullptr, 0, float(i), 0);
        if (i + 1 < kChains)
            m_Graph.QueueDestroyNode(node);
        last = node;
    }
    recording = false;
    mixer.join();
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(2u, m_Graph.GetNodeCount());
    EXPECT_EQ(float(kChains - 1), m_Graph.GetParameterValue(last, 0));
}
