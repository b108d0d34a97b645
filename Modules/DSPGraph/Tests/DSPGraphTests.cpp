/*
 * Drives a graph directly from one thread, without the command queue, and checks what it accepts
 * and refuses. A refused call returns false or an invalid handle, and most checks also look for
 * the logged reason. Connections, handles, parameter keys and sample providers are covered in
 * turn, along with the warning for nodes left at destruction. Time moves only when a test calls
 * AdvanceClock, so parameter values can be worked out exactly.
 */
#include <gtest/gtest.h>
#include "Modules/Audio/Public/AudioModule.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/DSPGraph/DSPGraph.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
class DSPGraphTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    // A node with one stereo input, one stereo output and two parameters.
    DSPHandle StereoNode()
    {
        DSPHandle node = m_Graph.CreateNode(2);
        // The flag is true for an input and false for an output; the channel count and the format
        // follow.
        m_Graph.AddPort(node, true, 2, 0);
        m_Graph.AddPort(node, false, 2, 0);
        return node;
    }
    // The test framework builds a new fixture for each test, so nodes are numbered from 0 and the
    // clock starts at 0 every time.
    DSPGraph m_Graph;
};
} // namespace

TEST_F(DSPGraphTest, ConnectionsAreRefusedForBadPortsMismatchesDuplicatesAndCycles)
{
    // Creation order matters: the expected messages name a as node 0 and c as node 2.
    const DSPHandle a = StereoNode(), b = StereoNode(), c = StereoNode();
    DSPHandle mono = m_Graph.CreateNode(0);
    m_Graph.AddPort(mono, true, 1, 0);
    // Builds the chain a -> b -> c that the duplicate and cycle cases run into.
    ASSERT_TRUE(m_Graph.IsValidConnection(m_Graph.Connect(a, 0, b, 0)));
    ASSERT_TRUE(m_Graph.IsValidConnection(m_Graph.Connect(b, 0, c, 0)));
    struct Case
    {
        const char* what;
        DSPHandle out;
        uint32_t outPort;
        DSPHandle in;
        uint32_t inPort;
        const char* message;
    };
    // Each case breaks one rule. Nodes from StereoNode have just port 0 on each side, so output 3
    // and input 1 do not exist. Mono's input has 1 channel against 2 on a's output. Linking c to a
    // would close a -> b -> c -> a, and a node linked to itself is the shortest cycle.
    const Case cases[] = {
        {"output port", a, 3, b, 0, "Invalid output port 3 on node 0"},
        {"input port", a, 0, c, 1, "Invalid input port 1 on node 2"},
        {"formats", a, 0, mono, 0,
         "Trying to connect incompatible DSP ports together, aborting!\n\nInput: 1 channel, format=0.\nOutput: 2 "
         "channels, format=0.\n"},
        {"duplicate", a, 0, b, 0, "Trying to make DSPNode connection that already exists, aborting!"},
        {"cycle", c, 0, a, 0, "Trying to connect two nodes that would result in a DSP cycle, aborting!"},
        {"self", a, 0, a, 0, "Trying to connect two nodes that would result in a DSP cycle, aborting!"},
    };
    for (const Case& k : cases)
    {
        // A new capture for each case keeps an earlier message from satisfying a later check; the
        // last two cases expect the same text.
        LogCapture capture;
        EXPECT_FALSE(m_Graph.IsValidConnection(m_Graph.Connect(k.out, k.outPort, k.in, k.inPort))) << k.what;
        EXPECT_TRUE(capture.Contains(k.message)) << k.what << ": " << capture.Text();
    }
    EXPECT_TRUE(m_Graph.IsValidConnection(m_Graph.Connect(a, 0, c, 0))) << "a second path is no cycle";
}

TEST_F(DSPGraphTest, StaleHandlesAreRefused)
{
    const DSPHandle a = StereoNode(), b = StereoNode();
    const DSPHandle link = m_Graph.Connect(a, 0, b, 0);
    ASSERT_TRUE(m_Graph.Disconnect(link));
    // One capture serves the rest of the test, which works because each refusal looked for has its
    // own text.
    LogCapture capture;
    EXPECT_FALSE(m_Graph.Disconnect(link));
    EXPECT_TRUE(capture.Contains("DisconnectNodes failed to do disconnection"));
    EXPECT_FALSE(m_Graph.SetAttenuation(link, 0.5f));
    EXPECT_TRUE(capture.Contains("Invalid DSP connection handle when updating attenuation"));
    // Connects the same ports again, so the new link may take the old one's record. The old handle
    // must stay invalid all the same.
    const DSPHandle again = m_Graph.Connect(a, 0, b, 0);
    EXPECT_TRUE(m_Graph.IsValidConnection(again));
    EXPECT_FALSE(m_Graph.IsValidConnection(link)) << "the reused record does not revive the old handle";
    ASSERT_TRUE(m_Graph.DestroyNode(b));
    EXPECT_FALSE(m_Graph.IsValidConnection(again)) << "destroying a node takes its connections";
    EXPECT_FALSE(m_Graph.DestroyNode(b));
    EXPECT_TRUE(capture.Contains("Invalid DSP node handle when trying to destroy it"));
    EXPECT_FALSE(m_Graph.AddPort(b, true, 2, 0));
    EXPECT_TRUE(capture.Contains("Invalid DSP node handle trying to add ports"));
    // The same rule for nodes: a node created after b was destroyed does not make b's handle valid
    // again.
    const DSPHandle reused = m_Graph.CreateNode(0);
    EXPECT_TRUE(m_Graph.IsValidNode(reused));
    EXPECT_FALSE(m_Graph.IsValidNode(b));
}

TEST_F(DSPGraphTest, ParameterKeysRunOnTheDSPClock)
{
    const DSPHandle node = StereoNode();
    m_Graph.AdvanceClock(1000);
    LogCapture capture;
    // The clock is at 1000, so a key at 999 is already past.
    EXPECT_FALSE(m_Graph.AddParameterKey(node, 0, 999, 1.0f, false));
    EXPECT_TRUE(capture.Contains("Scheduling float key for DSP clock in the past"));
    ASSERT_TRUE(m_Graph.AddParameterKey(node, 0, 1100, 1.0f, false));
    // Keys must come in rising order: a second key at 1100 is refused because it is not later than
    // the last one.
    EXPECT_FALSE(m_Graph.AddParameterKey(node, 0, 1100, 2.0f, false));
    EXPECT_TRUE(capture.Contains("Adding non-consecutive change key to parameter, aborting."));
    // The last argument makes the value glide towards this key from the one before it; with false,
    // the value jumps when the key's time comes.
    ASSERT_TRUE(m_Graph.AddParameterKey(node, 0, 1300, 3.0f, true));
    m_Graph.AdvanceClock(1099);
    EXPECT_EQ(0.0f, m_Graph.GetParameterValue(node, 0));
    m_Graph.AdvanceClock(1100);
    EXPECT_EQ(1.0f, m_Graph.GetParameterValue(node, 0));
    // Between the keys at 1100 (value 1) and 1300 (value 3), clock 1200 is 100 of 200 along: 1 + 2
    // * 0.5 = 2.
    m_Graph.AdvanceClock(1200);
    EXPECT_FLOAT_EQ(2.0f, m_Graph.GetParameterValue(node, 0)) << "half way from the previous key's value";
    // Past the last key the value stays at 3, and the keys that have been reached are no longer
    // pending.
    m_Graph.AdvanceClock(1400);
    EXPECT_EQ(3.0f, m_Graph.GetParameterValue(node, 0));
    EXPECT_EQ(0u, m_Graph.GetPendingKeyCount(node, 0));
}

TEST_F(DSPGraphTest, SettingAValueDropsPendingKeysAndKeysItAheadWithALength)
{
    const DSPHandle node = StereoNode();
    ASSERT_TRUE(m_Graph.AddParameterKey(node, 1, 500, 9.0f, false));
    // With length 0 the value holds at once, and the key waiting at 500 is dropped, so it cannot
    // bring 9 later.
    ASSERT_TRUE(m_Graph.SetParameter(node, 1, 4.0f, 0));
    EXPECT_EQ(4.0f, m_Graph.GetParameterValue(node, 1));
    EXPECT_EQ(0u, m_Graph.GetPendingKeyCount(node, 1));
    ASSERT_TRUE(m_Graph.SetParameter(node, 1, 4.0f, 100));
    EXPECT_EQ(0u, m_Graph.GetPendingKeyCount(node, 1)) << "an unchanged value does nothing";
    // Glides from 4 to 8 over 100 from clock 0, through a single pending key: at 50 the value is 4
    // + 4 * 0.5 = 6.
    ASSERT_TRUE(m_Graph.SetParameter(node, 1, 8.0f, 100));
    EXPECT_EQ(1u, m_Graph.GetPendingKeyCount(node, 1));
    m_Graph.AdvanceClock(50);
    EXPECT_FLOAT_EQ(6.0f, m_Graph.GetParameterValue(node, 1));
    m_Graph.AdvanceClock(100);
    EXPECT_EQ(8.0f, m_Graph.GetParameterValue(node, 1));
}

TEST_F(DSPGraphTest, AGraphDestroyedWithNodesLeftSaysSo)
{
    LogCapture capture;
    {
        DSPGraph graph;
        graph.CreateNode(0);
        const DSPHandle gone = graph.CreateNode(0);
        // Two nodes were created and one is destroyed here, hence the count of 1 in the message.
        graph.DestroyNode(gone);
    }
    EXPECT_TRUE(capture.Contains("Destroyed 1 DSPNodes that were not cleaned up. Memory leak may result."));
}

TEST_F(DSPGraphTest, SampleProviderArraysRefuseIndicesOutOfRangeAndLetGoWithTheNode)
{
    // The graph takes its provider references through the audio module, so the module is created
    // first and destroyed after the last reference is gone.
    CreateAudioModule();
    const DSPHandle node = StereoNode();
    const uint32_t id = AudioSampleProvider::Create(2, 48000);
    LogCapture capture;
    // Setting replaces an entry that exists, so even index 0 is refused while the array is empty.
    // Inserting may grow the array, but not leave a gap.
    EXPECT_FALSE(m_Graph.SetSampleProvider(node, 0, 0, id));
    EXPECT_TRUE(capture.Contains("Trying to set provider at index 0 in array of size 0"));
    EXPECT_FALSE(m_Graph.InsertSampleProvider(node, 0, 2, id));
    EXPECT_TRUE(capture.Contains("Trying to insert provider at index 2 in array of size 0"));
    EXPECT_FALSE(m_Graph.InsertSampleProvider(node, 4, -1, id)) << "the node has one input port";
    // Index -1 names no position and is accepted, unlike 2 above; the port is still checked, as
    // the refusal for port 4 shows.
    ASSERT_TRUE(m_Graph.InsertSampleProvider(node, 0, -1, id));
    ASSERT_TRUE(m_Graph.InsertSampleProvider(node, 0, 0, id));
    EXPECT_EQ(2u, m_Graph.GetSampleProviderCount(node, 0));
    EXPECT_NE(nullptr, m_Graph.GetSampleProvider(node, 0, 1)) << "a reference taken through the audio module";
    // Clearing empties the entry but keeps its place: index 1 can be set again below without an
    // insert.
    ASSERT_TRUE(m_Graph.ClearSampleProvider(node, 0, 1));
    EXPECT_EQ(nullptr, m_Graph.GetSampleProvider(node, 0, 1));
    ASSERT_TRUE(m_Graph.SetSampleProvider(node, 0, 1, id));
    // Destroying the node drops its references; the registry's goes last (a leak would show).
    ASSERT_TRUE(m_Graph.DestroyNode(node));
    EXPECT_TRUE(AudioSampleProvider::Release(id));
    DestroyAudioModule();
}
