/*
 * Builds small mixers from hand-made constants and checks them through gains, unit states, log
 * lines and the RMS of the mixed signal. A test first fills the constant through the Add helpers
 * and SetSnapshotValue, then calls Build, which flattens the collected snapshot columns and
 * overrides into the constant and makes the runtime, so whatever shapes the mixer has to be set
 * before that call. After it the test changes state through transitions, exposed parameters or
 * flags, steps it with UpdateMixer and renders with MixRMS. Blocks are rendered on request through
 * mixManual, so the order of the calls decides what each measurement hears.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/Audio/Public/Tests/AudioEffectTestPlugin.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A kit on the manual output and a mixer built on it, attached under the kit's master group.
// Parameters: 0 master volume, 1 "A" volume, 2 "B" volume, then whatever a test adds.
class AudioMixerRuntimeTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        AudioEffectTestPlugin::Install();
        m_System = StartManualManager().GetFMODSystem();
        ASSERT_NE(nullptr, m_System);
        AddGroup("Master", -1);
        AddGroup("A", 0);
        AddGroup("B", 0);
    }
    // The runtime and the tones were made from m_System, so both are given back before the base
    // class tears down the manager that supplied it. m_Runtime stays null when Build was not
    // reached or Create failed, hence the check.
    void TearDown() override
    {
        if (m_Runtime != nullptr)
            AudioMixerRuntime::Destroy(m_Runtime, m_Constant, m_System, kMemAudio);
        for (FMOD::DSP* source : m_Sources)
            source->release();
        AudioManagerTest::TearDown();
    }
    // Keeps parameterCount, initialValues and m_SnapshotColumns at the same length, so the
    // returned index is valid in all three. The snapshot value waits in its column until Build
    // copies it into the constant.
    int AddParameter(float initial, float snapshotValue)
    {
        m_Constant.parameterCount++;
        m_Constant.initialValues.push_back(initial);
        m_SnapshotColumns.push_back({snapshotValue});
        return static_cast<int>(m_Constant.parameterCount - 1);
    }
    // Each group brings its own volume parameter at 0 dB, which is why the three groups of SetUp
    // take parameters 0 to 2. A parent of -1 marks the root; otherwise it is the index of a group.
    int AddGroup(const char* name, int parent)
    {
        AudioMixerGroupConstant group;
        group.parentIndex = parent;
        group.volumeIndex = AddParameter(0.0f, 0.0f);
        group.identifier[0] = static_cast<uint32_t>(m_Constant.groups.size()) + 100;
        m_Constant.groups.push_back(group);
        m_Constant.groupNames.push_back(name);
        return static_cast<int>(m_Constant.groups.size() - 1);
    }
    // An index left at -1 means there is no such link. A send target or shaping effect is named by
    // the index an earlier call returned, so it has to be added before the effect that refers to
    // it.
    int AddEffect(int type, int group, int sendTarget = -1, int mixLevel = -1, int shaping = -1)
    {
        AudioMixerEffectConstant effect;
        effect.type = type;
        effect.groupIndex = group;
        effect.sendTargetEffectIndex = sendTarget;
        effect.wetMixLevelIndex = mixLevel;
        effect.shapingEffectIndex = shaping;
        m_Constant.effects.push_back(effect);
        return static_cast<int>(m_Constant.effects.size() - 1);
    }
    // Snapshot s takes values[p] for each parameter (a second snapshot copies the first unless set).
    void SetSnapshotValue(size_t snapshot, int parameter, float value)
    {
        std::vector<float>& column = m_SnapshotColumns[parameter];
        // New slots are filled from snapshot 0 as it is at this moment: a column {0} given -20 for
        // snapshot 1 becomes {0, -20}. Changing snapshot 0 afterwards does not reach slots that
        // already exist.
        if (column.size() <= snapshot)
            column.resize(snapshot + 1, column[0]);
        column[snapshot] = value;
    }
    void AddOverride(size_t snapshot, int parameter, int interpolation)
    {
        m_Overrides.push_back({snapshot, parameter, interpolation});
    }
    // The longest column decides the number of snapshots, with at least one. Returns false when
    // Create gives no runtime or Attach fails; in the second case m_Runtime is kept, so that
    // TearDown still destroys it.
    bool Build(bool suspend = false, int snapshot = 0)
    {
        size_t snapshots = 1;
        for (const std::vector<float>& column : m_SnapshotColumns)
            snapshots = std::max(snapshots, column.size());
        m_Constant.snapshots.clear();
        m_Constant.snapshotValues.clear();
        m_Constant.overrideParameters.clear();
        m_Constant.overrideInterpolations.clear();
        for (size_t s = 0; s < snapshots; ++s)
        {
            AudioMixerSnapshotConstant constant;
            // Overrides lie in one shared list, each snapshot owning a contiguous run. With two
            // overrides on snapshot 1 alone, snapshot 0 gets first 0 and count 0, snapshot 1 gets
            // first 0 and count 2.
            constant.firstOverride = static_cast<uint32_t>(m_Constant.overrideParameters.size());
            for (const AudioMixerRuntimeTestOverride& o : m_Overrides)
                if (o.snapshot == s)
                {
                    m_Constant.overrideParameters.push_back(o.parameter);
                    m_Constant.overrideInterpolations.push_back(o.interpolation);
                    constant.overrideCount++;
                }
            m_Constant.snapshots.push_back(constant);
            // Values are laid out snapshot by snapshot, so parameter p of snapshot s lands at s *
            // parameterCount + p. A column too short for s repeats its snapshot 0 value, which
            // keeps every row complete.
            for (const std::vector<float>& column : m_SnapshotColumns)
                m_Constant.snapshotValues.push_back(s < column.size() ? column[s] : column[0]);
        }
        m_Runtime = AudioMixerRuntime::Create(m_Constant, m_System, kMemAudio, snapshot, suspend);
        if (m_Runtime == nullptr)
            return false;
        FMOD::ChannelGroup* master = nullptr;
        m_System->getMasterChannelGroup(&master);
        return m_Runtime->Attach(master);
    }
    // A voice of a constant 0.25 signal in a mixer group.
    FMOD::Channel* PlayInto(int group)
    {
        FMOD_DSP_DESCRIPTION description{};
        std::strncpy(description.name, "TestTone", sizeof(description.name) - 1);
        description.read = [](FMOD_DSP_STATE*, float*, float* out, unsigned int length, int, int outchannels) -> FMOD_RESULT {
            // The output is interleaved, so the count is frames times channels; filling only
            // length samples would leave part of the block unwritten.
            for (size_t i = 0; i < size_t(length) * size_t(outchannels); ++i)
                out[i] = 0.25f;
            return FMOD_OK;
        };
        FMOD::DSP* source = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->createDSP(&description, &source));
        // The test owns the unit and releases it in TearDown, after the runtime is gone.
        m_Sources.push_back(source);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->playDSP(source, false, &channel));
        // The target is looked up at the time of the call, so a voice started into a muted group
        // goes to the mute group. No block is mixed between playDSP and this move, so the tone is
        // not heard elsewhere first.
        EXPECT_EQ(FMOD_OK, channel->setChannelGroup(m_Runtime->GetOutputGroup(group)));
        return channel;
    }
    // The RMS of a mixed stretch (two blocks, so that fader ramps have settled in the second).
    float MixRMS(unsigned int frames = 2048)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(FMOD_OK, m_System->mixManual(out.data(), frames));
        double sum = 0.0;
        // The buffer holds two channels, so 2048 frames are 4096 floats and the sum starts at
        // float 2048, which is frame 1024. A steady tone of 0.25 gives an RMS of 0.25.
        for (size_t i = out.size() / 2; i < out.size(); ++i)
            sum += double(out[i]) * out[i];
        return float(std::sqrt(sum / double(out.size() / 2)));
    }
    void UpdateMixer(float delta, float threshold = 0.0f) { m_Runtime->Update(m_Constant, m_System, delta, threshold); }

    struct AudioMixerRuntimeTestOverride
    {
        size_t snapshot;
        int parameter;
        int interpolation;
    };
    FMOD::System* m_System = nullptr;
    AudioMixerConstant m_Constant;
    // Indexed by parameter first and snapshot second, the reverse of the order Build writes.
    std::vector<std::vector<float>> m_SnapshotColumns;
    std::vector<AudioMixerRuntimeTestOverride> m_Overrides;
    AudioMixerRuntime* m_Runtime = nullptr;
    std::vector<FMOD::DSP*> m_Sources;
};
} // namespace

// The curve is 10^(dB / 20), with everything at or below -80 dB cut to zero. Uncut, -80 dB would
// give 0.0001, far outside the 1e-9 tolerance left when the expected gain is 0.
TEST(AudioMixerGain, DecibelsBecomeLinearGainsAndMinus80IsSilence)
{
    struct Case
    {
        float decibels;
        float gain;
    };
    const Case cases[] = {{-200.0f, 0.0f}, {-80.0f, 0.0f}, {0.0f, 1.0f}, {-6.0206f, 0.5f}, {20.0f, 10.0f}, {-40.0f, 0.01f}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.gain, AudioMixerDecibelToGain(c.decibels), c.gain * 0.01f + 1e-9f) << c.decibels << " dB";
    EXPECT_EQ(1.0f, AudioMixerDecibelToGain(0.0f)) << "0 dB is exactly a gain of 1";
    EXPECT_GT(AudioMixerDecibelToGain(-79.9f), 0.0f);
}

TEST(AudioMixerGain, InterpolationTypesFollowTheirCurves)
{
    struct Case
    {
        int type;
        float progress;
        float value; // from 10 to 20
    };
    // With t as progress, the expected values fit t for type 0, 3t² - 2t³ for type 1 (0.1875 -
    // 0.03125 = 0.15625 at 0.25), t² for type 2 and the square root of t for type 3. Type 4 takes
    // the target as soon as t leaves 0, type 5 not before t reaches 1. Types outside 0 to 5 give
    // 0, not the start value.
    const Case cases[] = {
        {0, 0.5f, 15.0f}, {1, 0.5f, 15.0f}, {1, 0.25f, 10.0f + 10.0f * 0.15625f}, {2, 0.5f, 12.5f},
        {3, 0.25f, 15.0f}, {4, 0.0f, 10.0f}, {4, 1e-6f, 20.0f}, {5, 0.999f, 10.0f}, {5, 1.0f, 20.0f},
        {6, 0.5f, 0.0f},  {-1, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.value, AudioMixerInterpolate(c.type, 10.0f, 20.0f, c.progress))
            << "type " << c.type << " at " << c.progress;
}

TEST_F(AudioMixerRuntimeTest, GroupVolumesGateTheMixAtMinus80AndPassItAt0)
{
    SetSnapshotValue(0, m_Constant.groups[1].volumeIndex, -80.0f);
    ASSERT_TRUE(Build());
    // The fader targets hold linear gains and are already set when Build returns, without an
    // Update. Group A can be compared with exactly 0 because -80 dB is cut to a true zero.
    EXPECT_EQ(0.0f, m_Runtime->GetVUFaderState(1).targetVolume.load());
    EXPECT_EQ(1.0f, m_Runtime->GetVUFaderState(2).targetVolume.load());
    PlayInto(1);
    EXPECT_EQ(0.0f, MixRMS()) << "group A at -80 dB is silent";
    PlayInto(2);
    EXPECT_GT(MixRMS(), 0.1f) << "group B at 0 dB sounds";
}

TEST_F(AudioMixerRuntimeTest, ATransitionOfLengthZeroCompletesInOneUpdate)
{
    const int volume = m_Constant.groups[1].volumeIndex;
    SetSnapshotValue(1, volume, -20.0f);
    ASSERT_TRUE(Build());
    m_Runtime->TransitionToSnapshot(m_Constant, 1, 0.0f);
    // Even a delta of 0 has to finish a transition of length 0 and push the result on to the
    // faders; -20 dB arrives there as a gain of 0.1.
    UpdateMixer(0.0f);
    EXPECT_FLOAT_EQ(-20.0f, m_Runtime->GetParameterValue(volume));
    EXPECT_NEAR(0.1f, m_Runtime->GetVUFaderState(1).targetVolume.load(), 0.001f);
}

TEST_F(AudioMixerRuntimeTest, TypeFiveHoldsTheOldValueToTheEndAndTypeFourJumpsAtOnce)
{
    const int held = m_Constant.groups[1].volumeIndex;
    const int jumped = m_Constant.groups[2].volumeIndex;
    const int linear = m_Constant.groups[0].volumeIndex;
    for (int parameter : {held, jumped, linear})
        SetSnapshotValue(1, parameter, -20.0f);
    AddOverride(1, held, 5);
    AddOverride(1, jumped, 4);
    ASSERT_TRUE(Build());
    // All three volumes go from 0 to -20 dB over 2 s. After 0.5 s the progress is 0.25, which puts
    // the linear one at -5. After 1.99 s the held one must still be at 0, and the last 0.01 s
    // completes the transition.
    m_Runtime->TransitionToSnapshot(m_Constant, 1, 2.0f);
    UpdateMixer(0.5f);
    EXPECT_FLOAT_EQ(0.0f, m_Runtime->GetParameterValue(held));
    EXPECT_FLOAT_EQ(-20.0f, m_Runtime->GetParameterValue(jumped));
    EXPECT_FLOAT_EQ(-5.0f, m_Runtime->GetParameterValue(linear)) << "the snapshot's default type 0 is linear";
    UpdateMixer(1.49f);
    EXPECT_FLOAT_EQ(0.0f, m_Runtime->GetParameterValue(held));
    UpdateMixer(0.01f);
    EXPECT_FLOAT_EQ(-20.0f, m_Runtime->GetParameterValue(held));
}

TEST_F(AudioMixerRuntimeTest, ExposedParametersOverrideTheSnapshotUntilCleared)
{
    const int volume = m_Constant.groups[2].volumeIndex;
    // The entry ties a key to a parameter index. Setting by a key that is not listed returns
    // false, and both setting and clearing show at the fader after the next Update.
    m_Constant.exposed.push_back({0xBEEFu, volume});
    ASSERT_TRUE(Build());
    EXPECT_TRUE(m_Runtime->SetExposedParameter(m_Constant, 0xBEEFu, -80.0f));
    EXPECT_FALSE(m_Runtime->SetExposedParameter(m_Constant, 0x1234u, 1.0f));
    UpdateMixer(0.1f);
    EXPECT_EQ(0.0f, m_Runtime->GetVUFaderState(2).targetVolume.load());
    EXPECT_TRUE(m_Runtime->ClearExposedParameter(m_Constant, 0xBEEFu));
    UpdateMixer(0.1f);
    EXPECT_EQ(1.0f, m_Runtime->GetVUFaderState(2).targetVolume.load());
}

TEST_F(AudioMixerRuntimeTest, ASendReachesItsReceiveAndASendWithoutATargetBufferIsNotMade)
{
    const int receive = AddEffect(kAudioMixerEffectReceive, 2);
    const int send = AddEffect(kAudioMixerEffectSend, 1, receive);
    const int plain = AddEffect(kAudioMixerEffectKitMixer, 2);
    // This send points at an effect that has no buffer to receive a signal. Its unit is left out,
    // its wet level is 0 and the failure is logged, but Build still succeeds.
    const int orphan = AddEffect(kAudioMixerEffectSend, 1, plain);
    // Group A itself is silent at the master; what it sends arrives through B.
    SetSnapshotValue(0, m_Constant.groups[1].volumeIndex, -80.0f);
    LogCapture capture;
    ASSERT_TRUE(Build());
    EXPECT_NE(nullptr, m_Runtime->GetEffect(send).dsp);
    EXPECT_EQ(nullptr, m_Runtime->GetEffect(orphan).dsp);
    EXPECT_EQ(0.0f, m_Runtime->GetEffect(orphan).wetLevel.load());
    EXPECT_TRUE(capture.Contains("AudioMixer: Instantiation of DSP effect of type -3 failed."));
    PlayInto(1);
    EXPECT_NEAR(0.25f, MixRMS(), 0.02f) << "the send at full level carries A's signal into B";
}

TEST_F(AudioMixerRuntimeTest, ALoudSideChainDucksItsGroupAndItsParametersAreTheUnits)
{
    // B holds the duck; A sends its signal to it and is itself silent at the master. The group
    // order puts A (the sender) before B, so the side-chain arrives within the block.
    const int duck = AddEffect(kAudioMixerEffectDuckVolume, 2);
    const int threshold = AddParameter(-40.0f, -40.0f);
    const int attack = AddParameter(0.0f, 0.0f);
    // The effect's parameters are a run in effectParameterIndices, so its start has to be taken
    // before the three entries are pushed. Their order is the unit's own parameter order, which is
    // why getParameter(0) below reads the threshold.
    m_Constant.effects[duck].firstParameter = static_cast<uint32_t>(m_Constant.effectParameterIndices.size());
    m_Constant.effects[duck].parameterCount = 3;
    m_Constant.effectParameterIndices.push_back(threshold);
    m_Constant.effectParameterIndices.push_back(AddParameter(10.0f, 10.0f)); // ratio
    m_Constant.effectParameterIndices.push_back(attack);
    AddEffect(kAudioMixerEffectSend, 1, duck);
    SetSnapshotValue(0, m_Constant.groups[1].volumeIndex, -80.0f);
    ASSERT_TRUE(Build());
    float value = 0.0f;
    ASSERT_EQ(FMOD_OK, m_Runtime->GetEffect(duck).dsp->getParameter(0, &value, nullptr, 0));
    EXPECT_FLOAT_EQ(-40.0f, value) << "the snapshot's value reached the unit";
    PlayInto(2);
    // This has to be measured before anything plays into A, since from then on the side-chain is
    // fed.
    const float alone = MixRMS(4096);
    EXPECT_NEAR(0.25f, alone, 0.02f) << "without a side-chain the duck stays at a gain of 1";
    PlayInto(1);
    // The tone of 0.25 is about -12 dB, 28 dB above the threshold of -40. At ratio 10 that means a
    // gain of about 0.055, so the mix should drop to roughly 0.014, well below half but not to
    // silence.
    const float ducked = MixRMS(4096);
    EXPECT_LT(ducked, alone * 0.5f) << "a side-chain 28 dB over the threshold at ratio 10 ducks hard";
    EXPECT_GT(ducked, 0.0f);
}

TEST_F(AudioMixerRuntimeTest, AnUnknownPluginIsLoggedAndTheMixerStillPlays)
{
    m_Constant.pluginEffectNames.push_back("NoSuchEffect");
    m_Constant.pluginEffectNames.push_back("TestGain");
    // Plugin types count up from kAudioMixerEffectFirstPlugin in the order of pluginEffectNames,
    // so this one is "NoSuchEffect" and the next is "TestGain". The missing unit is skipped and
    // the group still passes its signal.
    const int missing = AddEffect(kAudioMixerEffectFirstPlugin, 2);
    const int gain = AddEffect(kAudioMixerEffectFirstPlugin + 1, 2);
    LogCapture capture;
    ASSERT_TRUE(Build());
    EXPECT_TRUE(capture.Contains("Audio effect NoSuchEffect could not be found. Check that the project contains the "
                                 "correct native audio plugin libraries and that the importer settings are set up "
                                 "correctly."));
    EXPECT_EQ(nullptr, m_Runtime->GetEffect(missing).dsp);
    EXPECT_NE(nullptr, m_Runtime->GetEffect(gain).dsp);
    PlayInto(2);
    EXPECT_GT(MixRMS(), 0.1f);
}

TEST_F(AudioMixerRuntimeTest, AShapedDryPathTakesTheShapingEffectsLinearWetLevel)
{
    // -6.0206 dB is a gain of 0.5, used for both levels so that the products are easy to check.
    const int shapingLevel = AddParameter(-6.0206f, -6.0206f);
    const int ownLevel = AddParameter(-6.0206f, -6.0206f);
    const int shaping = AddEffect(kAudioMixerEffectKitMixer, 1, -1, shapingLevel);
    const int shaped = AddEffect(kAudioMixerEffectKitMixer, 1, -1, ownLevel, shaping);
    ASSERT_TRUE(Build());
    ASSERT_NE(nullptr, m_Runtime->GetEffect(shaped).dry);
    float dry = 0.0f;
    m_Runtime->GetEffect(shaped).dry->getMix(&dry);
    // (1 - 0.5) x 0.5; converting the stored 0.5 once more as if it were decibels would give 0.53.
    EXPECT_NEAR(0.25f, dry, 0.005f);
    float wet = 0.0f;
    m_Runtime->GetEffect(shaped).wet->getMix(&wet);
    EXPECT_NEAR(0.5f, wet, 0.005f);
}

TEST_F(AudioMixerRuntimeTest, BypassFollowsWetLevelAndTheBypassBytes)
{
    const int silentLevel = AddParameter(-80.0f, -80.0f);
    // Kit effects use the kit's own type number as the effect type, while the mixer's own units
    // have negative ones.
    const int lowpass = FMOD_DSP_TYPE_LOWPASS;
    const int quiet = AddEffect(lowpass, 1, -1, silentLevel);
    const int flagged = AddEffect(lowpass, 1);
    const int open = AddEffect(lowpass, 2);
    const int ownUnit = AddEffect(kAudioMixerEffectKitMixer, 2, -1, silentLevel);
    m_Constant.effects[flagged].bypass = 1;
    ASSERT_TRUE(Build());
    // Asks the kit's unit itself, so the test sees the state that was really applied and not a
    // copy held by the runtime.
    const auto bypassed = [this](int effect) {
        bool value = false;
        m_Runtime->GetEffect(effect).dsp->getBypass(&value);
        return value;
    };
    EXPECT_TRUE(bypassed(quiet));
    EXPECT_TRUE(bypassed(flagged));
    EXPECT_FALSE(bypassed(open));
    EXPECT_FALSE(bypassed(ownUnit)) << "units of negative types are never bypass-switched, whatever their level";
}

TEST_F(AudioMixerRuntimeTest, AMutedGroupSendsItsSourcesToTheMuteGroup)
{
    m_Constant.pluginEffectNames.push_back("TestGain");
    const int plugin = AddEffect(kAudioMixerEffectFirstPlugin, 1);
    ASSERT_TRUE(Build());
    m_Runtime->SetGroupFlag(m_Constant, 1, true);
    // Muting redirects where new sources go: GetOutputGroup gives the mute group for group 1,
    // while group 2 still gets its own channel group. The bit of value 4 in userFlags tells the
    // group's plugin effects about the mute and has to go again when it is lifted.
    EXPECT_EQ(m_Runtime->GetMuteGroup(), m_Runtime->GetOutputGroup(1));
    EXPECT_EQ(4u, m_Runtime->GetEffect(plugin).userFlags.load() & 4u);
    EXPECT_EQ(m_Runtime->GetGroupChannelGroup(2), m_Runtime->GetOutputGroup(2));
    PlayInto(1);
    EXPECT_EQ(0.0f, MixRMS());
    m_Runtime->SetGroupFlag(m_Constant, 1, false);
    EXPECT_EQ(0u, m_Runtime->GetEffect(plugin).userFlags.load() & 4u);
}

TEST_F(AudioMixerRuntimeTest, ASuspendedMasterSleepsAfterASecondOfQuietAndWakesForAVoice)
{
    ASSERT_TRUE(Build(true));
    FMOD::DSP* head = nullptr;
    m_Runtime->GetGroupChannelGroup(0)->getDSPHead(&head);
    bool active = true;
    head->getActive(&active);
    EXPECT_FALSE(active) << "nothing plays when the mixer is made";
    FMOD::Channel* voice = PlayInto(1);
    // Every Update here passes a delta of 0, so the countdown can only advance with the mixed
    // frames. By the messages below 24000 frames are half a second; 24000 + 26000 = 50000 frames
    // exceed the full second of 48000.
    UpdateMixer(0.0f, 1e-6f);
    head->getActive(&active);
    EXPECT_TRUE(active) << "the first playing voice wakes the master";
    EXPECT_GT(MixRMS(4800), 0.1f);
    UpdateMixer(0.0f, 1e-6f); // playing and active: the countdown restarts at one second
    voice->stop();
    MixRMS(24000);
    UpdateMixer(0.0f, 1e-6f);
    head->getActive(&active);
    EXPECT_TRUE(active) << "half a second of quiet is not enough";
    MixRMS(26000);
    UpdateMixer(0.0f, 1e-6f);
    head->getActive(&active);
    EXPECT_FALSE(active) << "a second under the threshold suspends the master";
}

TEST_F(AudioMixerRuntimeTest, AnInvalidConstantMakesNoRuntime)
{
    // The constant has groups 0 to 2, so a parent of 7 is out of range.
    m_Constant.groups[2].parentIndex = 7;
    LogCapture capture;
    EXPECT_FALSE(Build());
    EXPECT_TRUE(capture.Contains("Audio mixer group 2 has an invalid parent 7"));
}

TEST_F(AudioMixerRuntimeTest, TheDuckLowersItsGroupOnlyForALoudSideChainAndItsMeteringTellsBoth)
{
    // B holds the duck; A sends into it at the snapshot's level and is itself silent at the master.
    // Snapshot 0 sends at -40 dB (a side-chain of -52 dB, under the -40 dB threshold and its
    // knee), snapshot 1 at 0 dB (-12 dB, 28 dB over); attack and release are immediate.
    const int duck = AddEffect(kAudioMixerEffectDuckVolume, 2);
    m_Constant.effects[duck].firstParameter = static_cast<uint32_t>(m_Constant.effectParameterIndices.size());
    m_Constant.effects[duck].parameterCount = 4;
    // AddParameter does not touch effectParameterIndices, so the four entries stay one contiguous
    // run starting at firstParameter.
    for (float value : {-40.0f, 10.0f, 0.0f, 0.0f}) // threshold, ratio, attack, release
        m_Constant.effectParameterIndices.push_back(AddParameter(value, value));
    const int sendLevel = AddParameter(-40.0f, -40.0f);
    SetSnapshotValue(1, sendLevel, 0.0f);
    AddEffect(kAudioMixerEffectSend, 1, duck, sendLevel);
    SetSnapshotValue(0, m_Constant.groups[1].volumeIndex, -80.0f);
    SetSnapshotValue(1, m_Constant.groups[1].volumeIndex, -80.0f);
    ASSERT_TRUE(Build());
    float envelope = 0.0f, gain = 0.0f;
    ASSERT_TRUE(AudioMixerDuckMetering(m_Runtime->GetEffect(duck), &envelope, &gain));
    EXPECT_FLOAT_EQ(0.0f, gain) << "a new duck is at a gain of 1";
    EXPECT_FALSE(AudioMixerDuckMetering(m_Runtime->GetEffect(duck + 1), &envelope, &gain)) << "a send has no duck metering";
    PlayInto(2);
    PlayInto(1);
    // Above the knee the gain is level^((1/ratio - 1) / 2), the level being the side-chain's power
    // over the threshold's: (0.25^2 x 10^4)^-0.45.
    const float duckedDecibels = 20.0f * std::log10(std::pow(0.0625f * 1e4f, -0.45f));
    struct Step
    {
        const char* what;
        int snapshot;
        float envelopeDecibels;
        float gainDecibels;
    };
    const Step steps[] = {
        {"a quiet side-chain leaves the group alone", 0, 20.0f * std::log10(0.0025f), 0.0f},
        {"a loud side-chain ducks it", 1, 20.0f * std::log10(0.25f), duckedDecibels},
        {"quiet again, the group comes back", 0, 20.0f * std::log10(0.0025f), 0.0f},
    };
    // The order matters: the third step repeats the first after a loud one and so proves that the
    // duck lets go. Attack and release of 0 let the envelope settle in the first half of the 4096
    // frames, which MixRMS does not count.
    for (const Step& step : steps)
    {
        m_Runtime->TransitionToSnapshot(m_Constant, step.snapshot, 0.0f);
        UpdateMixer(0.0f);
        const float rms = MixRMS(4096);
        ASSERT_TRUE(AudioMixerDuckMetering(m_Runtime->GetEffect(duck), &envelope, &gain));
        EXPECT_NEAR(step.envelopeDecibels, envelope, 0.1f) << step.what;
        EXPECT_NEAR(step.gainDecibels, gain, 0.1f) << step.what;
        EXPECT_NEAR(0.25f * std::pow(10.0f, step.gainDecibels / 20.0f), rms, 0.002f) << step.what;
    }
}
