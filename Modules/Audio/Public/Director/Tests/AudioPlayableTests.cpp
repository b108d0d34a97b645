/*
 * Builds small playable graphs on the stack over a running FMOD system and checks which nodes
 * ReleaseAudioPlayableOutput cleans, which ancestor they are given and which channel groups
 * disappear. Counting playables record the clean-ups, and group counts taken before and after show
 * the releases. A test must set m_System from its manager before it makes or counts groups. The
 * last test reaches the walk through the manager's close instead of calling it directly.
 */
#include <gtest/gtest.h>
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Counts its clean-ups and the ancestor each one was given.
class CountingAudioPlayable : public AudioPlayable
{
public:
    void CleanupAudio(const PlayableVisitRecord& visit) override
    {
        ++cleanups;
        lastAncestor = visit.audioAncestor;
    }
    int cleanups = 0;
    Playable* lastAncestor = nullptr;
};

// Links both ends, because the walk follows m_Inputs but also counts the child's m_Outputs to
// choose its port.
void AudioPlayableTestConnect(Playable& parent, Playable& child, int32_t sourcePort = 0)
{
    parent.m_Inputs.push_back({&child, 1.0f, sourcePort});
    child.m_Outputs.push_back(&parent);
}

class AudioPlayableTest : public AudioManagerTest
{
protected:
    // A group the playable made on the running kit.
    void GiveGroup(AudioPlayable& playable)
    {
        ASSERT_EQ(FMOD_OK, m_System->createChannelGroup("playable", &playable.m_ChannelGroup));
        // Without this flag the walk would clear the pointer and leave the group on the kit.
        playable.m_CreatedChannelGroup = 1;
    }
    // Counts the groups directly under the master, where FMOD puts new ones, so a drop shows real
    // releases and not just cleared pointers.
    int GroupCount()
    {
        FMOD::ChannelGroup* master = nullptr;
        m_System->getMasterChannelGroup(&master);
        int count = 0;
        master->getNumGroups(&count);
        return count;
    }
    FMOD::System* m_System = nullptr;
};
} // namespace

TEST_F(AudioPlayableTest, AGraphThatNeverPlayedReleasesNothingAndMarksItsOutput)
{
    m_System = StartManualManager().GetFMODSystem();
    CountingAudioPlayable mixer, clip;
    AudioPlayableTestConnect(mixer, clip);
    AudioPlayableOutput output;
    output.SetSourcePlayable(&mixer);
    // Neither playable owns a group, so this count must not move although both are cleaned.
    const int groups = GroupCount();
    LogCapture capture;
    ReleaseAudioPlayableOutput(output);
    EXPECT_EQ(1, output.m_NeedsRecreation);
    EXPECT_EQ(1, mixer.cleanups);
    EXPECT_EQ(1, clip.cleanups);
    EXPECT_EQ(&mixer, clip.lastAncestor);
    EXPECT_EQ(groups, GroupCount());
    EXPECT_EQ("", capture.Text());
    AudioPlayableOutput empty;
    ReleaseAudioPlayableOutput(empty);
    EXPECT_EQ(0, empty.m_NeedsRecreation) << "an output without a source is left alone";
}

TEST_F(AudioPlayableTest, APlayableReachedTwiceIsVisitedTwiceAndReleasedOnce)
{
    m_System = StartManualManager().GetFMODSystem();
    CountingAudioPlayable top, left, right, shared;
    Playable plain; // not audio: its inputs are still walked
    AudioPlayableTestConnect(top, left);
    AudioPlayableTestConnect(top, plain);
    AudioPlayableTestConnect(plain, right);
    AudioPlayableTestConnect(left, shared);
    AudioPlayableTestConnect(right, shared);
    GiveGroup(top);
    GiveGroup(shared);
    const int groups = GroupCount();
    AudioPlayableOutput output;
    output.SetSourcePlayable(&top);
    // The walk goes top, left, shared, plain, right, shared. The first visit to shared releases
    // its group and clears the flag, so the second only cleans it up; with top's group that makes
    // two fewer.
    ReleaseAudioPlayableOutput(output);
    EXPECT_EQ(2, shared.cleanups);
    EXPECT_EQ(&top, right.lastAncestor) << "the plain playable between them is no audio ancestor";
    EXPECT_EQ(nullptr, shared.m_ChannelGroup);
    EXPECT_EQ(0, shared.m_CreatedChannelGroup);
    EXPECT_EQ(nullptr, top.m_ChannelGroup);
    EXPECT_EQ(groups - 2, GroupCount());
}

TEST_F(AudioPlayableTest, APassthroughFollowsOnlyTheInputOfItsPort)
{
    m_System = StartManualManager().GetFMODSystem();
    struct Case
    {
        const char* what;
        int outputs; // outputs of the passthrough playable
        int port;    // the port its parent reads
        int visited; // which of its two inputs is visited, -1 none
    };
    const Case cases[] = {
        {"port 1 of two outputs", 2, 1, 1},
        {"port 0 of two outputs", 2, 0, 0},
        {"port out of range", 2, 5, -1},
        {"one output: port -1, out of range", 1, 0, -1},
    };
    for (const Case& c : cases)
    {
        CountingAudioPlayable top, first, second;
        Playable passthrough;
        passthrough.m_Flags = kPlayablePassthrough;
        AudioPlayableTestConnect(top, passthrough, c.port);
        Playable other;
        // The link to top is already one output, so this second one keeps the port from turning
        // into -1; the walk only counts it.
        if (c.outputs == 2)
            passthrough.m_Outputs.push_back(&other);
        AudioPlayableTestConnect(passthrough, first);
        AudioPlayableTestConnect(passthrough, second);
        AudioPlayableOutput output;
        output.SetSourcePlayable(&top);
        ReleaseAudioPlayableOutput(output);
        EXPECT_EQ(c.visited == 0 ? 1 : 0, first.cleanups) << c.what;
        EXPECT_EQ(c.visited == 1 ? 1 : 0, second.cleanups) << c.what;
    }
}

TEST_F(AudioPlayableTest, ClosingTheKitReleasesTheGroupsOfRegisteredOutputs)
{
    AudioManager& manager = StartManualManager();
    m_System = manager.GetFMODSystem();
    AudioPlayable clip;
    GiveGroup(clip);
    AudioPlayableOutput output;
    output.SetSourcePlayable(&clip);
    manager.AddPlayableOutput(&output);
    // The output was only registered, so the close itself has to find it and release its group.
    // The group count is not compared afterwards, as the system it would ask has been closed.
    manager.CloseFMOD();
    EXPECT_EQ(nullptr, clip.m_ChannelGroup);
    EXPECT_EQ(1, output.m_NeedsRecreation);
    // The manager was given the address of a local, so it is taken back before the output goes out
    // of scope.
    manager.RemovePlayableOutput(&output);
}
