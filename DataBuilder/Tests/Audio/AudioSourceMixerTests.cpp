// Audio sources playing into mixer groups: heard through the group's fader, silenced when their
// group is muted or soloed away, woken into a suspended mixer, and back on the manager's groups
// when the group cannot be had or its mixer goes; a kit restart routes them into the new runtime.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>
#include "DataBuilder/Tests/Audio/AudioSourceTestFixture.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/mixer/Tests/AudioMixerTestConstant.h"
#include "Platform/AudioKit/fmod.h"

namespace
{
// Adds routing helpers to the source fixture. Levels are compared as ratios to an unrouted or
// earlier routed source, so gains common to both, such as panning, cancel out.
class AudioSourceMixerTest : public AudioSourcePlayTest
{
protected:
    // A looping source, started.
    AudioSource& StartSource(const char* name, const AudioMixerGroup* group)
    {
        AudioSource& source = MakeSource(name);
        source.SetLoop(true);
        // The group is set before the source plays, so the first start already goes into the
        // mixer. Activation has to come before Play, as a disabled source refuses to play, and the
        // update then starts the paused channel.
        source.SetOutputAudioMixerGroup(group);
        source.GetGameObject().Activate();
        source.Play(0.0);
        m_Audio->Update();
        return source;
    }
    // The level of the last frame of a stretch of blocks (fader ramps have settled by then).
    float Level()
    {
        std::vector<float> out(4096 * 2);
        EXPECT_EQ(FMOD_OK, m_Audio->GetFMODSystem()->mixManual(out.data(), 4096));
        // The buffer holds interleaved stereo, so the second value from the end (index 8190 of
        // 8192) is the left sample of the last frame. One sample is enough because the clip is a
        // constant signal.
        return std::fabs(out[out.size() - 2]);
    }
    static FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
    {
        FMOD::ChannelGroup* parent = nullptr;
        EXPECT_EQ(FMOD_OK, group->getParentGroup(&parent));
        return parent;
    }
    // What the source makes on the manager's own groups.
    float UnroutedLevel()
    {
        AudioSource& reference = StartSource("reference", nullptr);
        const float level = Level();
        // Stopped so that it does not add to the levels measured later in the test.
        reference.Stop(false);
        return level;
    }
};

// Reads the active flag of the group's head DSP, which is how the test sees whether a mixer sleeps
// or has been woken.
bool AudioSourceMixerTestHeadActive(FMOD::ChannelGroup* group)
{
    FMOD::DSP* head = nullptr;
    bool active = false;
    EXPECT_EQ(FMOD_OK, group->getDSPHead(&head));
    EXPECT_EQ(FMOD_OK, head->getActive(&active));
    return active;
}
} // namespace

TEST_F(AudioSourceMixerTest, ASourceInAMixerGroupIsHeardThroughThatGroupsFader)
{
    const float unrouted = UnroutedLevel();
    // Guards the division below: with a silent reference the ratios would mean nothing.
    ASSERT_GT(unrouted, 0.05f);
    struct Case
    {
        float faderDecibels;
        float gain;
    };
    // The gain is 10^(dB/20): -6.0206 dB gives 0.5, and -80 dB gives 0.0001, which the tolerance
    // of 0.001 accepts as 0.
    const Case cases[] = {{0.0f, 1.0f}, {-6.0206f, 0.5f}, {-80.0f, 0.0f}};
    for (const Case& c : cases)
    {
        // The list holds the parent of each group: group 0 is the master and group 1 lies under
        // it. Value 1 is the fader of group 1, the group that the GUID starting with 2 names.
        AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
        constant.snapshotValues[1] = c.faderDecibels;
        AudioMixer mixer("Music", &constant);
        const AudioMixerGroup group{&mixer, {2, 0, 0, 0}};
        // Makes the runtime before any source plays into it, so that the master can be seen asleep
        // first.
        ASSERT_TRUE(mixer.EnsureRuntime());
        FMOD::ChannelGroup* master = mixer.GetRuntime()->GetGroupChannelGroup(0);
        EXPECT_FALSE(AudioSourceMixerTestHeadActive(master)) << "a suspended mixer made while nothing plays sleeps";
        // The start is spelled out instead of using StartSource, because that helper also runs an
        // update and the wake-up has to be visible right after Play.
        AudioSource& source = MakeSource("routed");
        source.SetLoop(true);
        source.SetOutputAudioMixerGroup(&group);
        source.GetGameObject().Activate();
        source.Play(0.0);
        EXPECT_TRUE(AudioSourceMixerTestHeadActive(master)) << "starting into the mixer wakes it at once";
        EXPECT_EQ(mixer.GetGroupChannelGroup(group.m_GUID), ParentOf(source.GetWetGroup()));
        EXPECT_EQ(source.GetWetGroup(), ParentOf(source.GetDryGroup()));
        m_Audio->Update();
        EXPECT_NEAR(c.gain, Level() / unrouted, 1e-3f) << "fader at " << c.faderDecibels << " dB";
        // The source is stopped before the mixer leaves scope, so the next case measures its own
        // source alone.
        source.Stop(false);
    }
}

TEST_F(AudioSourceMixerTest, MutingOrSoloingAGroupSilencesTheSourcesItTakesAway)
{
    const float unrouted = UnroutedLevel();
    // 0 master, 1 A (the source's), 2 B.
    struct Case
    {
        const char* what;
        int solo, mute;
        bool heard;
    };
    // Solo and mute are group indices, with -1 for none.
    const Case cases[] = {
        {"soloing B takes A away", 2, -1, false},
        {"muting B leaves A", -1, 2, true},
        {"muting A", -1, 1, false},
        {"soloing A", 1, -1, true},
        {"muting the master mutes A below it", -1, 0, false},
    };
    for (const Case& c : cases)
    {
        AudioMixerConstant constant = AudioMixerTestConstant({-1, 0, 0});
        if (c.solo >= 0)
            constant.groups[c.solo].solo = 1;
        if (c.mute >= 0)
            constant.groups[c.mute].mute = 1;
        AudioMixer mixer("Flags", &constant);
        const AudioMixerGroup group{&mixer, {2, 0, 0, 0}};
        AudioSource& source = StartSource("flagged", &group);
        FMOD::ChannelGroup* parent = ParentOf(source.GetWetGroup());
        if (c.heard)
        {
            EXPECT_EQ(mixer.GetGroupChannelGroup(group.m_GUID), parent) << c.what;
            EXPECT_NEAR(1.0f, Level() / unrouted, 1e-3f) << c.what;
        }
        else
        {
            // A silenced source is moved under the runtime's mute group instead of having its
            // fader turned down, so the level is compared with exactly 0 and not with a tolerance.
            EXPECT_EQ(mixer.GetRuntime()->GetMuteGroup(), parent) << c.what;
            EXPECT_EQ(0.0f, Level()) << c.what;
        }
        source.Stop(false);
    }
}

TEST_F(AudioSourceMixerTest, WithoutAGroupOfItsMixerTheSourcePlaysIntoTheManagersGroups)
{
    AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
    // Held by pointer so that the mixer can be destroyed in the middle of the test while the
    // source still plays.
    auto mixer = std::make_unique<AudioMixer>("Going", &constant);
    const AudioMixerGroup group{mixer.get(), {2, 0, 0, 0}};
    AudioSource& source = StartSource("routed", &group);
    ASSERT_EQ(mixer->GetGroupChannelGroup(group.m_GUID), ParentOf(source.GetWetGroup()));
    // A kit restart: the runtime goes with the kit, and the playing source comes back into the
    // runtime made anew.
    m_Audio->ResetOutput();
    // The update after the reset is what brings the source back; the runtime and the wet group are
    // checked before use because both were made anew.
    m_Audio->Update();
    ASSERT_NE(nullptr, mixer->GetRuntime());
    ASSERT_NE(nullptr, source.GetWetGroup());
    EXPECT_EQ(mixer->GetGroupChannelGroup(group.m_GUID), ParentOf(source.GetWetGroup()));
    // Measured after the restart, as the reference for the level once the mixer is gone.
    const float routed = Level();
    ASSERT_GT(routed, 0.05f);
    mixer.reset();
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), ParentOf(source.GetWetGroup())) << "its mixer went";
    EXPECT_EQ(nullptr, source.GetOutputMixer()) << "and the source let go of it";
    EXPECT_NEAR(1.0f, Level() / routed, 1e-3f) << "heard as through the mixer's 0 dB fader";
    // A group that still names the mixer that went: playing into it touches nothing of that mixer.
    AudioSource& late = StartSource("late", &group);
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), ParentOf(late.GetWetGroup()));
    EXPECT_EQ(nullptr, late.GetOutputMixer());
    late.Stop(false);

    // Here the mixer lives but has no group with this GUID. Unlike a source whose mixer was
    // destroyed, this one keeps its mixer and only its parent group falls back to the manager's.
    AudioMixer other("Other", &constant);
    const AudioMixerGroup unknown{&other, {99, 0, 0, 0}};
    AudioSource& stray = StartSource("stray", &unknown);
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), ParentOf(stray.GetWetGroup())) << "a GUID the mixer does not know";
    EXPECT_EQ(&other, stray.GetOutputMixer()) << "kept: the mixer is there";
}

TEST_F(AudioSourceMixerTest, AGroupGivenToAPlayingSourceRoutesItAtOnce)
{
    AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
    AudioMixer mixer("Plain", &constant);
    const AudioMixerGroup group{&mixer, {2, 0, 0, 0}};
    AudioSource& source = StartSource("routed", &group);
    // No update runs between these calls and the checks, so the setter itself has to move the wet
    // group.
    source.SetOutputAudioMixerGroup(nullptr);
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), ParentOf(source.GetWetGroup())) << "no group: the manager's";
    source.SetOutputAudioMixerGroup(&group);
    EXPECT_EQ(mixer.GetGroupChannelGroup(group.m_GUID), ParentOf(source.GetWetGroup())) << "given again, at once";
}
