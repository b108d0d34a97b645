// Script audio filters: a behaviour's OnAudioFilterRead on a listener's game object runs on the
// whole mix, a source without a clip plays it as its sound, a filter added later joins the chain,
// and destroying the behaviour waits for a read in progress.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "DataBuilder/Tests/SampleBankClipsForTests.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioModule.h"
#include "Platform/AudioKit/fmod.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"

namespace
{
// Runs script audio filters through the real mixer and judges them by the first sample that comes
// out. A test attaches a filter script to a game object with a source or a listener, looks at the
// FMOD unit the engine made for it, and then mixes a few frames by hand. Negator reports its
// progress through three flags, which are atomic because one test runs the filter on a second
// thread. The fixture resets them before each test, since they outlive it.
std::atomic<bool> s_FilterInside{false};
// Set as the last step of a read. Tests clear it before a mix to learn whether the script ran at
// all.
std::atomic<bool> s_FilterFinished{false};
// How long Negator holds up a read; 0 means no pause.
std::atomic<int> s_FilterSleepMilliseconds{0};
} // namespace

namespace audiofilterscripttests
{
// The classes are registered under this namespace and AddScript looks them up by it, so both sides
// use the one constant.
inline constexpr const char* kFilterNamespace = "AudioFilterScriptTests";

// Negates every sample it is given (after a pause, when the test asks for one).
struct Negator : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void OnAudioFilterRead(osk::Array* data, int32_t channels)
    {
        (void)channels;
        // Raised before the pause, so that a waiting test can act while the read is still running.
        s_FilterInside = true;
        if (const int pause = s_FilterSleepMilliseconds.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        float* samples = osk::ArrayElements<float>(data);
        // The length counts the samples of all channels together, so the loop needs no channel
        // count.
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] = -samples[i];
        // Stored after the last sample is written, so a true value means that the whole block was
        // negated.
        s_FilterFinished = true;
    }
};

OSK_DEFINE_CLASS(Negator, TevraEngine::kAudioModuleImageName, kFilterNamespace)
{
    // Registers the method with its parameter names, in the order of its signature.
    OSK_METHOD(OnAudioFilterRead, "data", "channels");
}

// Makes a constant level whatever it is given: a sound of its own.
struct Generator : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void OnAudioFilterRead(osk::Array* data, int32_t channels)
    {
        (void)channels;
        float* samples = osk::ArrayElements<float>(data);
        // Ignores the input, so any sound heard comes from the filter. The tests look for this
        // same 0.25 in the output.
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] = 0.25f;
    }
};

OSK_DEFINE_CLASS(Generator, TevraEngine::kAudioModuleImageName, kFilterNamespace)
{
    OSK_METHOD(OnAudioFilterRead, "data", "channels");
}
} // namespace audiofilterscripttests

namespace
{
class AudioFilterScriptTest : public CoroutineSceneTest
{
protected:
    // Both test behaviours are defined in the audio module's image, so its assembly is needed
    // beside those of the base fixture.
    std::vector<const char*> ModuleAssemblies() const override { return {TevraEngine::kAudioModuleImageName}; }
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        CreateAudioModule();
        // Without these resets, the 50 ms pause set by one test would slow the filters of the
        // next, and an old finished flag could pass for a new read.
        s_FilterInside = false;
        s_FilterFinished = false;
        s_FilterSleepMilliseconds = 0;
        ASSERT_TRUE(StartSounds().Started());
    }
    // A listener's game object with the negating behaviour.
    ::ScriptBehaviour& MakeFilteredListener()
    {
        ::GameObject& ear = *MakeGameObject("Ear");
        ::ScriptBehaviour& negator = AddScript(ear, audiofilterscripttests::kFilterNamespace, "Negator",
                                               TevraEngine::kAudioModuleImageName);
        // The listener is added after the script and finds the filter already there. The test for
        // late filters uses the reverse order and has to send a message for it.
        AddComponent(ear, "AudioListener");
        return negator;
    }
    // The first output sample of a constant tone through the FX group (or the given group).
    float MixToneFirstSample(FMOD::ChannelGroup* group = nullptr)
    {
        AudioManager& audio = StartSounds().Audio();
        // A constant level has no phase, so the first sample is enough to judge the mix. In 16-bit
        // samples 8192 is a quarter of full scale (8192 / 32768 = 0.25).
        std::vector<int16_t> pcm(256, 8192);
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // The length is in bytes: 256 samples of 2 bytes make 512.
        info.length = static_cast<unsigned int>(pcm.size() * 2);
        info.numchannels = 1;
        info.defaultfrequency = SampleBankClipsForTests::kRate;
        // The data is opened raw, without a header, so the format, channel count and rate have to
        // come from this struct.
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, audio.GetFMODSystem()->createSound(reinterpret_cast<const char*>(pcm.data()),
                                                              FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
        FMOD::Channel* channel = nullptr;
        // The FX group is the default because a listener's filters sit there, as the late filter
        // test checks.
        audio.GetFMODSystem()->playSound(sound, group != nullptr ? group : audio.GetChannelGroup_FX_IgnoreVolume(),
                                         false, &channel);
        // Room for 16 stereo frames. Zeroed, so a mix that writes nothing reads as silence.
        float out[2 * 16] = {};
        audio.GetFMODSystem()->mixManual(out, 16);
        // The tone is stopped and freed before returning, so the next call does not hear two tones
        // added up.
        channel->stop();
        sound->release();
        return out[0];
    }
};

TEST_F(AudioFilterScriptTest, AListenersFilterNegatesTheMixAndStopsWhenDisabled)
{
    const float plain = MixToneFirstSample();
    // Guards the checks below: with a silent mix the plain and the negated value would both be 0
    // and compare equal.
    ASSERT_GT(plain, 0.1f);
    ::ScriptBehaviour& negator = MakeFilteredListener();
    ASSERT_NE(nullptr, negator.GetAudioFilterDSP());
    EXPECT_FLOAT_EQ(-plain, MixToneFirstSample());
    EXPECT_TRUE(s_FilterFinished);

    negator.SetEnabled(false);
    // Cleared after the filter is disabled and before the mix, so it can only become true again if
    // the script still runs.
    s_FilterFinished = false;
    EXPECT_FLOAT_EQ(plain, MixToneFirstSample()) << "bypassed";
    EXPECT_FALSE(s_FilterFinished);
    negator.SetEnabled(true);
    EXPECT_FLOAT_EQ(-plain, MixToneFirstSample());

    // A reset brings the unit back with the bypass it had.
    negator.SetEnabled(false);
    StartSounds().Audio().ResetOutput();
    // The unit is asked for anew after the reset, and not kept in a variable from before it.
    ASSERT_NE(nullptr, negator.GetAudioFilterDSP());
    bool bypass = false;
    static_cast<FMOD::DSP*>(negator.GetAudioFilterDSP())->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    negator.SetEnabled(true);
    EXPECT_FLOAT_EQ(-plain, MixToneFirstSample()) << "placed again after the reset";
}

TEST_F(AudioFilterScriptTest, ASourcesFiltersRunInItsWetGroup)
{
    const float plain = MixToneFirstSample();
    ::GameObject& speaker = *MakeGameObject("Speaker");
    ::ScriptBehaviour& negator =
        AddScript(speaker, audiofilterscripttests::kFilterNamespace, "Negator", TevraEngine::kAudioModuleImageName);
    ::AudioSource& source = *static_cast<::AudioSource*>(AddComponent(speaker, "AudioSource"));
    // With a clip to play, the source uses the script as an effect on its sound, not as the sound
    // itself.
    source.SetClip(PPtr<::AudioClip>(StartSounds().MakeClip(1.0f)));
    source.Play(0.0);
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(negator.GetAudioFilterDSP());
    ASSERT_NE(nullptr, dsp);
    // The owner group shows where a unit is attached; null means that it is in no group's chain.
    ASSERT_NE(nullptr, dsp->m_OwnerGroup);
    char name[32] = {};
    dsp->m_OwnerGroup->getName(name, sizeof(name));
    EXPECT_STREQ("ASrcWetGroup", name);
    // The tone is played into the source's own group, so it passes through that group's filters.
    // The next check plays it into the FX group, where it must come out unchanged.
    EXPECT_FLOAT_EQ(-plain, MixToneFirstSample(dsp->m_OwnerGroup)) << "what the source's group mixes is negated";
    EXPECT_FLOAT_EQ(plain, MixToneFirstSample()) << "the rest of the mix is not";

    source.SetEnabled(false);
    EXPECT_EQ(nullptr, dsp->m_OwnerGroup) << "a disabled source lets go of the chain";
}

// The first output sample of the kit's next block, mixed as the audio update left it.
float AudioFilterTestMixFirstSample(AudioManager& audio)
{
    // Adds no tone of its own, unlike the fixture's helper, so it returns just what the scene is
    // playing.
    float out[2 * 16] = {};
    audio.GetFMODSystem()->mixManual(out, 16);
    return out[0];
}

// What the engine's AddComponent sends once a script is attached (the fixture attaches the
// script after adding the behaviour, so the test sends it again).
void AudioFilterTestSendDidAddComponent(::GameObject& gameObject, ::Component& component)
{
    MessageData data;
    data.SetObject(&component, TypeOf<::Component>());
    gameObject.SendMessageAny(kOnDidAddComponent, data);
}

TEST_F(AudioFilterScriptTest, ASourceWithoutAClipPlaysItsFilterAsItsSound)
{
    AudioManager& audio = StartSounds().Audio();
    // The listener sits on a game object of its own, so it has no claim on the speaker's filter.
    AddComponent(*MakeGameObject("Ear"), "AudioListener");
    EXPECT_EQ(0.0f, AudioFilterTestMixFirstSample(audio)) << "silence before the source";
    ::GameObject& speaker = *MakeGameObject("Speaker");
    ::ScriptBehaviour& generator =
        AddScript(speaker, audiofilterscripttests::kFilterNamespace, "Generator", TevraEngine::kAudioModuleImageName);
    // Enabled with a listener there: it plays on awake.
    ::AudioSource& source = *static_cast<::AudioSource*>(AddComponent(speaker, "AudioSource"));
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(generator.GetAudioFilterDSP());
    ASSERT_NE(nullptr, dsp);
    ASSERT_NE(nullptr, source.GetPlayedFilter());
    // The link is checked from both ends: the source knows its filter, and the filter knows the
    // source that plays it.
    EXPECT_EQ(&source, source.GetPlayedFilter()->GetPlayingSource());
    audio.Update();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(0.25f, AudioFilterTestMixFirstSample(audio), 0.01f) << "the filter's output is the source's sound";
    // Unlike in the clip tests, a null owner group is right here, because the unit is played as a
    // sound and not inserted as an effect.
    EXPECT_EQ(nullptr, dsp->m_OwnerGroup) << "the played unit stays out of the source's filter chain";

    // A listener on the same game object leaves the played filter with the source.
    {
        // Opened just before the listener is added, so the captured text belongs to that step.
        LogCapture capture;
        AddComponent(speaker, "AudioListener");
        EXPECT_TRUE(capture.Contains(
            "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
            "instantiated separately, the custom script DSP filter components may only be used by either the "
            "AudioSource or AudioListener at a time. In this case it was attached to the AudioSource firstly, so it "
            "remains connected to that."))
            << capture.Text();
    }
    EXPECT_EQ(nullptr, dsp->m_OwnerGroup) << "not moved into the listener's group";
    EXPECT_NEAR(0.25f, AudioFilterTestMixFirstSample(audio), 0.01f);

    source.Stop(false);
    // Stopping also breaks the link to the filter, and the mix falls back to the exact 0 measured
    // at the start.
    EXPECT_EQ(nullptr, source.GetPlayedFilter());
    EXPECT_EQ(0.0f, AudioFilterTestMixFirstSample(audio)) << "stopped";
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioFilterScriptTest, AFilterAddedLaterJoinsTheSourcesChainOrTheListenersGroup)
{
    AudioManager& audio = StartSounds().Audio();
    ::GameObject& speaker = *MakeGameObject("Speaker");
    ::AudioSource& source = *static_cast<::AudioSource*>(AddComponent(speaker, "AudioSource"));
    source.SetClip(PPtr<::AudioClip>(StartSounds().MakeClip(1.0f)));
    source.Play(0.0);
    // The group exists before the script is added, so the filter has to join a chain that is
    // already in use.
    ASSERT_NE(nullptr, source.GetWetGroup());
    ::ScriptBehaviour& negator =
        AddScript(speaker, audiofilterscripttests::kFilterNamespace, "Negator", TevraEngine::kAudioModuleImageName);
    // Without this message the source would not learn of the new script, since the fixture
    // attaches it after the component was added.
    AudioFilterTestSendDidAddComponent(speaker, negator);
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(negator.GetAudioFilterDSP());
    ASSERT_NE(nullptr, dsp);
    EXPECT_EQ(source.GetWetGroup(), dsp->m_OwnerGroup) << "the source's chain is rebuilt";

    ::GameObject& ear = *MakeGameObject("Ear");
    AddComponent(ear, "AudioListener");
    ::ScriptBehaviour& late =
        AddScript(ear, audiofilterscripttests::kFilterNamespace, "Negator", TevraEngine::kAudioModuleImageName);
    // Here the listener was present first, so the message is what makes it take the filter into
    // the FX group.
    AudioFilterTestSendDidAddComponent(ear, late);
    FMOD::DSP* lateDsp = static_cast<FMOD::DSP*>(late.GetAudioFilterDSP());
    ASSERT_NE(nullptr, lateDsp);
    EXPECT_EQ(audio.GetChannelGroup_FX_IgnoreVolume(), lateDsp->m_OwnerGroup) << "the listener attaches it";
}

TEST_F(AudioFilterScriptTest, DestroyingTheBehaviourWaitsForAReadInProgress)
{
    ::ScriptBehaviour& negator = MakeFilteredListener();
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(negator.GetAudioFilterDSP());
    ASSERT_NE(nullptr, dsp);
    // Long enough for the destroy call below to arrive while the read is asleep.
    s_FilterSleepMilliseconds = 50;
    // The output also starts at 1, so the final -1 can only come from the filter.
    std::vector<float> in(2 * 32, 1.0f), out(2 * 32, 1.0f);
    // What the kit's mixer thread does with the unit.
    std::thread mixer([&] { dsp->m_Description.read(&dsp->m_State, in.data(), out.data(), 32, 2, 2); });
    // Waits until the script is running. Otherwise the object might be destroyed before the read
    // began, and nothing would be tested.
    while (!s_FilterInside)
        std::this_thread::yield();
    DestroyObjectHighLevel(negator.GetGameObjectPtr());
    // Checked before the join. After it the read would be over in any case, and the flag would
    // prove nothing about the release.
    EXPECT_TRUE(s_FilterFinished) << "the release waited for the read";
    mixer.join();
    EXPECT_EQ(-1.0f, out[0]);
}

TEST_F(AudioFilterScriptTest, ABlockLargerThanTheSharedArrayPassesUnprocessed)
{
    ::ScriptBehaviour& negator = MakeFilteredListener();
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(negator.GetAudioFilterDSP());
    ASSERT_NE(nullptr, dsp);
    unsigned int blockFrames = 0;
    StartSounds().Audio().GetFMODSystem()->getDSPBufferSize(&blockFrames, nullptr);
    // One frame more than eight mixer blocks: with a block of 1024 frames this is 8193.
    const unsigned int frames = blockFrames * 8 + 1;
    std::vector<float> in(size_t(frames) * 2, 1.0f), out(size_t(frames) * 2, 1.0f);
    // Calls the unit directly, as a block of this size does not come from the mixer. The oversized
    // request still has to report success.
    EXPECT_EQ(FMOD_OK, dsp->m_Description.read(&dsp->m_State, in.data(), out.data(), frames, 2, 2));
    // The script must not have been called at all, not even for a part of the block.
    EXPECT_FALSE(s_FilterFinished);
    EXPECT_EQ(1.0f, out[0]);
    // The last sample is checked too, so a filter working on the tail of the block would be
    // noticed.
    EXPECT_EQ(1.0f, out.back());
}
} // namespace
