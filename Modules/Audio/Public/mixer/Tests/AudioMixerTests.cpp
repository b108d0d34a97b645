/*
 * Tests the mixer object around the runtime: which groups count as muted, the suspend level,
 * routing into other mixers, capture sinks, and how runtimes come and go with the kit. Most tests
 * start a manager on the manual output, build an AudioMixer over a constant from
 * AudioMixerTestConstant and call EnsureRuntime before they look at channel groups. Where sound
 * matters, a constant tone is played into a group and mixManual renders the blocks one by one.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/mixer/Tests/AudioMixerTestConstant.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Looks at the direct inputs of the unit and no deeper, comparing whole names. An input that
// cannot be fetched or asked for its name is passed over, and a unit without inputs gives false.
bool MixerObjectTestHasInputNamed(FMOD::DSP* dsp, const char* name)
{
    int count = 0;
    dsp->getNumInputs(&count);
    for (int i = 0; i < count; ++i)
    {
        FMOD::DSP* input = nullptr;
        char text[32] = {};
        if (dsp->getInput(i, &input, nullptr) == FMOD_OK && input->getInfo(text, nullptr, nullptr, nullptr, nullptr) == FMOD_OK &&
            std::strcmp(text, name) == 0)
            return true;
    }
    return false;
}

FMOD_RESULT MixerObjectTestTone(FMOD_DSP_STATE*, float*, float* out, unsigned int length, int, int outchannels)
{
    for (size_t i = 0; i < size_t(length) * size_t(outchannels); ++i)
        out[i] = 0.25f;
    return FMOD_OK;
}

class AudioMixerObjectTest : public AudioManagerTest
{
protected:
    // The tones belong to the test and come from the manager's system, so they are released before
    // the base class takes the manager down. Mixers are locals of the test bodies and are already
    // gone by now.
    void TearDown() override
    {
        for (FMOD::DSP* source : m_Tones)
            source->release();
        AudioManagerTest::TearDown();
    }
    FMOD::Channel* PlayTone(FMOD::System* system, FMOD::ChannelGroup* group)
    {
        FMOD_DSP_DESCRIPTION description{};
        description.read = &MixerObjectTestTone;
        FMOD::DSP* tone = nullptr;
        EXPECT_EQ(FMOD_OK, system->createDSP(&description, &tone));
        m_Tones.push_back(tone);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, system->playDSP(tone, false, &channel));
        channel->setChannelGroup(group);
        return channel;
    }
    std::vector<FMOD::DSP*> m_Tones;
};
} // namespace

TEST(AudioMixerGroupFlags, SoloingALeafMutesEveryGroupNotOnItsPath)
{
    // 0 master, 1 A, 2 A1 under A, 3 B.
    struct Case
    {
        const char* what;
        std::vector<int> solo, mute;
        std::vector<bool> muted;
    };
    // A solo leaves just the soloed group and the groups below it unmuted. Its ancestors read as
    // muted as well: with A1 soloed, both A and the master give true.
    const Case cases[] = {
        {"solo the leaf A1", {2}, {}, {true, true, false, true}},
        {"solo A: its child plays too", {1}, {}, {true, false, false, true}},
        {"solo wins over mute", {2}, {2}, {true, true, false, true}},
        {"mute A: its child is muted with it", {}, {1}, {false, true, true, false}},
        {"nothing set", {}, {}, {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        AudioMixerConstant constant = AudioMixerTestConstant({-1, 0, 1, 0});
        for (int g : c.solo)
            constant.groups[g].solo = 1;
        for (int g : c.mute)
            constant.groups[g].mute = 1;
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(c.muted[g], AudioMixer::IsGroupMuted(constant, g)) << c.what << ", group " << g;
    }
}

TEST_F(AudioMixerObjectTest, TheSuspendLevelAtMinus80DecibelsIs1e8AndZeroWithoutSuspend)
{
    StartManualManager();
    AudioMixerConstant constant = AudioMixerTestConstant({-1});
    AudioMixer mixer("Levels", &constant);
    // The level is a power, 10^(dB / 10): -80 dB gives 1e-8, where an amplitude would be 1e-4. The
    // fields are read on each call, so changing them takes effect without a runtime.
    mixer.m_SuspendThreshold = -80.0f;
    EXPECT_NEAR(1e-8f, mixer.GetSuspendLevel(), 1e-10f);
    mixer.m_SuspendThreshold = -10.0f;
    EXPECT_NEAR(0.1f, mixer.GetSuspendLevel(), 0.001f);
    mixer.m_EnableSuspend = false;
    EXPECT_EQ(0.0f, mixer.GetSuspendLevel());
}

TEST_F(AudioMixerObjectTest, AnOutputGroupOfNoMixerWarnsAndRoutesToTheDeviceGroup)
{
    AudioManager& manager = StartManualManager();
    AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
    AudioMixerGroup stray; // belongs to no mixer
    AudioMixer mixer("Stray", &constant);
    mixer.m_OutputGroup = &stray;
    LogCapture capture;
    // A bad output group is not a failure: the runtime is still made, and its master group hangs
    // under the manager's FX group.
    ASSERT_TRUE(mixer.EnsureRuntime());
    EXPECT_TRUE(capture.Contains("Invalid AudioMixerGroup output for mixer: Stray, routing directly to device output."));
    FMOD::ChannelGroup* parent = nullptr;
    mixer.GetRuntime()->GetGroupChannelGroup(0)->getParentGroup(&parent);
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), parent);
}

TEST_F(AudioMixerObjectTest, AMixerPlaysIntoAGroupOfAnotherAndGoesBackToTheDeviceWhenThatOneGoes)
{
    AudioManager& manager = StartManualManager();
    AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
    AudioMixer* music = new AudioMixer("Music", &constant);
    // The identifier {2, 0, 0, 0} is that of group index 1, since the test constant numbers its
    // groups from 1.
    AudioMixerGroup musicBus{music, {2, 0, 0, 0}};
    AudioMixer voice("Voice", &constant);
    voice.m_OutputGroup = &musicBus;
    ASSERT_TRUE(voice.EnsureRuntime());
    FMOD::ChannelGroup* parent = nullptr;
    voice.GetRuntime()->GetGroupChannelGroup(0)->getParentGroup(&parent);
    EXPECT_EQ(music->GetGroupChannelGroup(musicBus.m_GUID), parent);
    LogCapture capture;
    // Music is on the heap so that it can go while Voice still plays into it. Voice has to be
    // moved to the device group by the deletion itself, as no Update or EnsureRuntime follows
    // before the parent is read.
    delete music;
    voice.GetRuntime()->GetGroupChannelGroup(0)->getParentGroup(&parent);
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), parent);
}

TEST_F(AudioMixerObjectTest, ASinkCapturesItsGroupAndAMutedSinkSilencesIt)
{
    AudioManager& manager = StartManualManager();
    FMOD::System* system = manager.GetFMODSystem();
    AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
    AudioMixer mixer("Capture", &constant);
    AudioMixerGroup group{&mixer, {2, 0, 0, 0}};
    // The sink is added before the runtime exists, and EnsureRuntime has to put it in place. Its
    // buffer holds 1000 samples.
    AudioMixerSink* sink = mixer.AddSink(&group, 1000, false);
    ASSERT_NE(nullptr, sink);
    ASSERT_TRUE(mixer.EnsureRuntime());
    PlayTone(system, mixer.GetGroupChannelGroup(group.m_GUID));
    std::vector<float> out(512 * 2);
    system->mixManual(out.data(), 512);
    EXPECT_EQ(0.0f, out[100]) << "the suspended mixer made while nothing played is asleep";
    mixer.WakeUp(); // what a source starting into the mixer does
    system->mixManual(out.data(), 512);
    EXPECT_FLOAT_EQ(0.25f, std::fabs(out[100])) << "the capture passes the block on";
    std::vector<float> captured(2000);
    // The block of 512 frames in two channels is 1024 samples, more than the 1000 the buffer
    // holds. Taking them empties the buffer, so the second call returns 0.
    EXPECT_EQ(1000u, mixer.TakeSinkSamples(sink, captured.data(), 2000)) << "no more than the buffer holds";
    EXPECT_EQ(0u, mixer.TakeSinkSamples(sink, captured.data(), 2000));
    // Set straight on the sink and effective in the next block, with no EnsureRuntime between.
    sink->m_Mute = true;
    system->mixManual(out.data(), 512);
    EXPECT_EQ(0.0f, out[100]);
    EXPECT_GT(mixer.TakeSinkSamples(sink, captured.data(), 2000), 0u) << "a muted sink still captures";
    // Stopping alone does not finish the job: the EnsureRuntime that follows removes the sink and
    // with it the mute. The sink pointer is not used after this.
    mixer.StopSink(sink);
    EXPECT_TRUE(mixer.EnsureRuntime()); // the stopped sink goes
    system->mixManual(out.data(), 512);
    EXPECT_NE(0.0f, out[100]);
}

TEST_F(AudioMixerObjectTest, ClosingTheKitReleasesTheRuntimeAndTheNextUpdateMakesItAgain)
{
    AudioManager& manager = StartManualManager();
    AudioMixerConstant constant = AudioMixerTestConstant({-1, 0});
    AudioMixer mixer("Reset", &constant);
    ASSERT_TRUE(mixer.EnsureRuntime());
    // The reset takes the runtime away but leaves the mixer object. The test does not hand the
    // mixer to the manager, yet the manager's update has to find it and build the runtime again.
    manager.ResetOutput();
    EXPECT_EQ(nullptr, mixer.GetRuntime());
    manager.Update();
    EXPECT_NE(nullptr, mixer.GetRuntime()) << "the manager's update made the runtime again";
}

TEST_F(AudioMixerObjectTest, WithAudioDisabledNoRuntimeIsMade)
{
    AudioManager& manager = InstallManager();
    // Set on a manager that has been installed but not started. EnsureRuntime then refuses, and
    // Update has to be a quiet no-op that logs no complaint about a missing runtime.
    manager.m_DisableAudio = true;
    AudioMixerConstant constant = AudioMixerTestConstant({-1});
    AudioMixer mixer("Off", &constant);
    LogCapture capture;
    EXPECT_FALSE(mixer.EnsureRuntime());
    mixer.Update(0.1f);
    EXPECT_EQ(nullptr, mixer.GetRuntime());
    EXPECT_FALSE(capture.Contains("Mixer is not initialized"));
}

TEST_F(AudioMixerObjectTest, TheKitsReverbIsReroutedUnderTheMasterChain)
{
    AudioManager& manager = StartManualManager();
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(FMOD_OK, manager.GetMasterGroup()->getDSPHead(&head));
    FMOD::DSP* soundCard = nullptr;
    // The kit's units form a graph in which inputs lie further from the device. One step along the
    // output leads from the master head to the sound card unit, two steps along the inputs to the
    // bottom of the master chain. The reverb must hang at the bottom, so that its signal passes
    // through the whole chain. Each fetch is asserted because the next one uses its pointer.
    ASSERT_EQ(FMOD_OK, head->getOutput(0, &soundCard, nullptr));
    EXPECT_FALSE(MixerObjectTestHasInputNamed(soundCard, "SFX Reverb"));
    FMOD::DSP* masterUnit = nullptr;
    FMOD::DSP* bottom = nullptr;
    ASSERT_EQ(FMOD_OK, head->getInput(0, &masterUnit, nullptr));
    ASSERT_EQ(FMOD_OK, masterUnit->getInput(0, &bottom, nullptr));
    EXPECT_TRUE(MixerObjectTestHasInputNamed(bottom, "SFX Reverb"));
}
