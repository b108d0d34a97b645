// Sound channels: buffered parameters handed to the kit channel in their fixed order, the
// composed values, clamps on the way to the kit, the retry of a position the kit was not ready
// for, the end of a voice, the report of failed kit calls and the main-thread rule.
#include <functional>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The kit's log hook takes a plain function, so the recorder is reached through this pointer. It
// holds one target, so recorders must not overlap in time.
std::vector<std::string>* s_SoundChannelCalls = nullptr;
void RecordSoundChannelCall(const char* call, void*)
{
    if (s_SoundChannelCalls != nullptr)
        s_SoundChannelCalls->push_back(call);
}

// The kit's channel calls while alive.
struct KitCallRecorder
{
    std::vector<std::string> calls;
    KitCallRecorder()
    {
        // The target is set before the hook is installed, and the destructor undoes the two in
        // reverse order.
        s_SoundChannelCalls = &calls;
        FMOD_SetChannelCallLogForTests(&RecordSoundChannelCall, nullptr);
    }
    ~KitCallRecorder()
    {
        FMOD_SetChannelCallLogForTests(nullptr, nullptr);
        s_SoundChannelCalls = nullptr;
    }
    // The calls' names, without their arguments.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Cuts at the first bracket: "setMute(1)" becomes "setMute". A text without a bracket is
        // kept whole, as find then returns npos.
        for (const std::string& call : calls)
            names.push_back(call.substr(0, call.find('(')));
        return names;
    }
};

class SoundChannelTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Audio = &StartManualManager();
    }
    void TearDown() override
    {
        // The fixture's handle lets go of its sound before the base fixture is torn down.
        m_Sound.Release();
        AudioManagerTest::TearDown();
    }
    // A 3D (or 2D) sound of a second of silence at 48000 Hz, held by a sound handle.
    SoundHandle& MakeSound(FMOD_MODE placement = FMOD_3D)
    {
        std::vector<int16_t> pcm(48000, 0);
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // The length is in bytes: 48000 samples of 2 bytes make 96000.
        info.length = static_cast<unsigned int>(pcm.size() * 2);
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_OK, m_Audio->GetFMODSystem()->createSound(reinterpret_cast<const char*>(pcm.data()),
                                                                  placement | FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
        // The handle owns the kit sound from here on; assigning it also drops the sound of an
        // earlier call.
        m_Sound = SoundHandle::Wrap(sound);
        return m_Sound;
    }
    // Needs MakeSound first. The voice starts paused, so a test can attach it to a channel
    // instance before any of it has played.
    FMOD::Channel* PlayPaused()
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, m_Audio->GetFMODSystem()->playSound(m_Sound.GetSound(), nullptr, true, &channel));
        return channel;
    }

    AudioManager* m_Audio = nullptr;
    SoundHandle m_Sound;
};
} // namespace

// Sets everything while no kit channel is attached, then attaches one and compares the complete
// list of kit calls, so a changed order, an extra call or a missing one fails the test.
TEST_F(SoundChannelTest, BufferedParametersReachTheKitInTheFixedOrderThenTheComposedValues)
{
    MakeSound();
    SoundChannel channel = SoundChannel::Create(m_Sound, false);
    ASSERT_FALSE(channel.IsNull());
    const FMOD_VECTOR pos{1, 2, 3}, vel{4, 5, 6};
    FMOD_REVERB_CHANNELPROPERTIES reverb{};
    reverb.Room = -100;
    // Set in another order than the kit receives them.
    channel->m_Volume = 0.5f;
    // Volume and distance volume multiply: 0.5 times 0.5 gives the setVolume(0.25) expected below.
    // The pitch of 2 scales the default 48000 Hz to 96000, and the pan of -3 is limited to -1.
    channel->m_DistanceVolume = 0.5f;
    channel->m_Pitch = 2.0f;
    channel->m_StereoPan = -3.0f;
    channel->m_SpatialBlend = 0.25f;
    channel->UpdateVolume();
    // The spread and the distances are out of range on purpose, to show that buffered values are
    // not clamped when they are handed over.
    channel->set3DSpread(400.0f);
    channel->set3DMinMaxDistance(8.0f, 3.0f);
    channel->set3DAttributes(&pos, &vel);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 30);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 20);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 10);
    channel->setDelay(FMOD_DELAYTYPE_END_MS, 0, 99); // stored, never applied from the buffer
    channel->setReverbProperties(&reverb);
    channel->setPriority(7);
    channel->setChannelGroup(m_Audio->GetChannelGroup_FX_UseVolume());
    channel->SetPositionPCM(100);
    channel->SetLoop(true);
    channel->setMute(true);
    // Each flag starts at the opposite of the expected answer, so a call that leaves it alone is
    // noticed. Without a kit channel the instance reports itself as virtual and not playing.
    bool playing = true, isVirtual = false;
    EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
    EXPECT_FALSE(playing);
    EXPECT_EQ(FMOD_OK, channel->isVirtual(&isVirtual));
    EXPECT_TRUE(isVirtual);

    // Played before the recorder exists, so the log holds only what attaching the channel causes.
    FMOD::Channel* kit = PlayPaused();
    KitCallRecorder recorder;
    LogCapture capture;
    channel->SetFMODChannel(kit);
    const std::vector<std::string> expected = {
        "setMute(1)",
        "setMode(2)",
        "setPosition(100, 2)",
        "setChannelGroup(FX_UseVol)",
        "setPriority(7)",
        "setReverbProperties(-100)",
        "setDelay(1, 0, 10)",
        "setDelay(2, 0, 20)",
        "setDelay(3, 0, 30)",
        "set3DAttributes(1 2 3, 4 5 6)",
        "set3DMinMaxDistance(8, 3)", // buffered values reach the kit unchanged
        "set3DSpread(400)",
        "setVolume(0.25)",
        "setFrequency(96000)",
        "setPaused(0)",
        "setPan(-1)",
        "getMode()",
        "set3DPanLevel(0.25)",
    };
    EXPECT_EQ(expected, recorder.calls);
    EXPECT_EQ(ParameterBuffer::kDelayHigh | ParameterBuffer::kDelayLow, channel->GetParameters().pending)
        << "only the end-in-milliseconds delay stays pending";
    // The kit refused the unchanged distances and spread: each refusal is reported, in the
    // channel's report form, and the channel goes on.
    EXPECT_TRUE(capture.Contains("./Modules/Audio/Public/sound/SoundChannel.cpp(524) : Error executing "
                                 "channel->set3DMinMaxDistance(minDist, maxDist) (A value passed is out of range or missing.)"));
    EXPECT_TRUE(capture.Contains("SoundChannel.cpp(525) : Error executing channel->set3DSpread(spread)"));
    // Started at values other than the expected 0 and 99, so the check proves that getDelay wrote
    // both. The stored delay can be read back although the kit never received it.
    unsigned int hi = 1, lo = 0;
    channel->getDelay(FMOD_DELAYTYPE_END_MS, &hi, &lo);
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(99u, lo);
    channel->Stop();
}

// The counterpart of the buffered case: with a kit channel attached, the setter clamps what it
// sends and still returns FMOD_OK.
TEST_F(SoundChannelTest, DistancesAndSpreadAreClampedOnTheWayToALiveKitChannel)
{
    MakeSound();
    SoundChannel channel = SoundChannel::Create(m_Sound, true);
    channel->SetFMODChannel(PlayPaused());
    struct Case
    {
        float minDist, maxDist;
        const char* call;
    };
    // The minimum is raised to 0 and the maximum to at least the minimum, so -5 and 2 become 0 and
    // 2, and 8 and 3 become 8 and 8. A pair already in order passes unchanged.
    const Case distances[] = {{-5.0f, 2.0f, "set3DMinMaxDistance(0, 2)"},
                              {8.0f, 3.0f, "set3DMinMaxDistance(8, 8)"},
                              {1.0f, 500.0f, "set3DMinMaxDistance(1, 500)"}};
    for (const Case& c : distances)
    {
        // A fresh recorder for each case, so the list holds that case's single call.
        KitCallRecorder recorder;
        EXPECT_EQ(FMOD_OK, channel->set3DMinMaxDistance(c.minDist, c.maxDist));
        EXPECT_EQ(std::vector<std::string>{c.call}, recorder.calls);
        EXPECT_EQ(c.minDist, channel->GetParameters().minDist) << "the buffer keeps the value as given";
    }
    // The spread is held between 0 and 360 degrees, with one case above, one below and one inside.
    const std::pair<float, const char*> spreads[] = {{400.0f, "set3DSpread(360)"}, {-1.0f, "set3DSpread(0)"}, {90.0f, "set3DSpread(90)"}};
    for (const auto& [spread, call] : spreads)
    {
        KitCallRecorder recorder;
        channel->set3DSpread(spread);
        EXPECT_EQ(std::vector<std::string>{call}, recorder.calls);
    }
    channel->Stop();
}

TEST_F(SoundChannelTest, APositionTheKitWasNotReadyForIsRetriedByUpdateWithoutAReport)
{
    MakeSound();
    SoundChannel channel = SoundChannel::Create(m_Sound, true);
    channel->SetFMODChannel(PlayPaused());
    LogCapture capture;
    // Makes the kit answer "not ready" to one position call. The setter still returns FMOD_OK and
    // leaves the pending bit set, and that bit is what the manager's update acts on.
    FMOD_SetNotReadyPositionsForTests(1);
    EXPECT_EQ(FMOD_OK, channel->SetPositionPCM(4800));
    EXPECT_NE(0u, channel->GetParameters().pending & ParameterBuffer::kPositionPCM);
    // Created after the refused attempt, so the one call in the log is the retry.
    KitCallRecorder recorder;
    m_Audio->GetSoundManager()->Update();
    EXPECT_EQ(std::vector<std::string>{"setPosition(4800, 2)"}, recorder.calls);
    EXPECT_EQ(0u, channel->GetParameters().pending & ParameterBuffer::kPositionPCM);
    unsigned int position = 0;
    channel->GetFMODChannel()->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(4800u, position);
    recorder.calls.clear();
    m_Audio->GetSoundManager()->Update();
    EXPECT_TRUE(recorder.calls.empty()) << "nothing left to retry";
    // Any other failure is reported with the call text "result".
    EXPECT_EQ(FMOD_OK, channel->SetPositionPCM(48000));
    EXPECT_FALSE(capture.Contains("not ready"));
    EXPECT_TRUE(capture.Contains("SoundChannel.cpp(341) : Error executing result"));
    channel->Stop();
}

// Covers three ways a handle becomes null: a stop without a kit channel, a stop with one, and an
// explicit invalidation while the voice still plays.
TEST_F(SoundChannelTest, StopEndsTheVoiceAtOnceOrWhenTheKitReportsItsEnd)
{
    MakeSound();
    {
        SoundChannel channel = SoundChannel::Create(m_Sound, false);
        SoundChannel copy = channel;
        channel->Stop();
        EXPECT_TRUE(copy.IsNull()) << "without a kit channel the instance goes at once";
        EXPECT_EQ(nullptr, copy.operator->());
    }
    {
        SoundChannel channel = SoundChannel::Create(m_Sound, false);
        FMOD::Channel* kit = PlayPaused();
        channel->SetFMODChannel(kit);
        // The instance is counted by the manager while it lives; the count of 0 after the stop
        // shows that it also left the manager's list.
        EXPECT_EQ(1u, m_Audio->GetSoundManager()->GetChannelCount());
        channel->Stop();
        EXPECT_TRUE(channel.IsNull()) << "the kit reports the end inside stop";
        EXPECT_EQ(0u, m_Audio->GetSoundManager()->GetChannelCount());
        bool playing = true;
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, kit->isPlaying(&playing));
    }
    {
        // A holder that clears the handle: every copy yields null while the voice plays on.
        SoundChannel channel = SoundChannel::Create(m_Sound, false);
        channel->SetFMODChannel(PlayPaused());
        // Kept as a raw pointer because no handle reaches the instance once it is invalidated, and
        // the voice still has to be stopped.
        SoundChannelInstance* instance = channel.Get();
        SoundChannel copy = channel;
        channel.Invalidate();
        EXPECT_TRUE(copy.IsNull());
        instance->Stop();
    }
}

// Calls the callback directly with input it has to ignore; after each call the handle must still
// reach its instance.
TEST_F(SoundChannelTest, TheEndCallbackIgnoresOtherTagsAndOtherCallbackTypes)
{
    MakeSound();
    SoundChannel channel = SoundChannel::Create(m_Sound, false);
    FMOD::Channel* kit = PlayPaused();
    channel->SetFMODChannel(kit);
    EXPECT_EQ(FMOD_OK, SoundChannelInstance::FMODChannelCallback(kit, FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE, nullptr, nullptr));
    EXPECT_FALSE(channel.IsNull()) << "another callback type";
    SoundHandle::Instance* soundInstance = m_Sound.GetInstance();
    // Puts the sound instance's record where the channel's was, so the tag comparison is all that
    // tells the two owner types apart.
    kit->setUserData(&soundInstance->m_UserData);
    EXPECT_EQ(FMOD_OK, SoundChannelInstance::FMODChannelCallback(kit, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr));
    EXPECT_FALSE(channel.IsNull()) << "the sound instance's tag";
    EXPECT_NE(SoundUserDataGeneric<SoundChannelInstance>::Tag(), SoundUserDataGeneric<SoundHandle::Instance>::Tag());
    kit->setUserData(nullptr);
    EXPECT_EQ(FMOD_OK, SoundChannelInstance::FMODChannelCallback(kit, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr));
    EXPECT_FALSE(channel.IsNull()) << "no user data";
    // The kit channel's user data is now null, so its end can't lead back to the instance. The
    // instance is therefore detached and stopped by itself, and the kit voice is stopped
    // separately.
    SoundChannelInstance* instance = channel.Get();
    channel.Invalidate();
    instance->SetFMODChannel(nullptr);
    instance->Stop();
    kit->stop();
}

// The channel reads the sound's mode first, and for a 2D sound it leaves out the pan level call
// even though the blend is 0.5.
TEST_F(SoundChannelTest, APlainTwoDimensionalVoiceGetsNo3DPanLevel)
{
    MakeSound(FMOD_2D);
    SoundChannel channel = SoundChannel::Create(m_Sound, false);
    channel->SetFMODChannel(PlayPaused());
    KitCallRecorder recorder;
    channel->m_SpatialBlend = 0.5f;
    channel->Update3DPanLevel();
    EXPECT_EQ(std::vector<std::string>{"getMode()"}, recorder.calls);
    channel->Stop();
}

// With a kit channel attached a setter goes straight through, and an empty pending mask shows that
// nothing is left for a later update to repeat.
TEST_F(SoundChannelTest, ALiveSetterMakesExactlyOneKitCall)
{
    MakeSound();
    SoundChannel channel = SoundChannel::Create(m_Sound, false);
    channel->SetFMODChannel(PlayPaused());
    KitCallRecorder recorder;
    channel->setMute(true);
    channel->setPriority(3);
    channel->SetLoop(false);
    channel->setChannelGroup(m_Audio->GetChannelGroup_NoFX_UseVolume());
    EXPECT_EQ((std::vector<std::string>{"setMute", "setPriority", "setMode", "setChannelGroup"}), recorder.Names());
    EXPECT_EQ(0u, channel->GetParameters().pending);
    channel->Stop();
}

using SoundChannelDeathTest = SoundChannelTest;
TEST_F(SoundChannelDeathTest, AWorkerThreadCallLogsTheRuleWithTheOperationsSignatureAndStops)
{
    // This style runs the test program again for each death check instead of only forking, which
    // suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeSound();
    SoundChannel channel = SoundChannel::Create(m_Sound, false);
    // Fetched on the main thread, so that the second case reaches the check inside UpdateVolume
    // instead of stopping earlier in the handle's own check.
    SoundChannelInstance* instance = channel.Get();
    struct Case
    {
        std::function<void()> call;
        // The text is used as a regular expression, so the stars and brackets of the signature are
        // escaped.
        const char* signature; // as a pattern
    };
    // Get reports the signature of operator->, which shows that it goes through that operator.
    const Case cases[] = {
        {[&] { channel.Get(); }, "SoundChannelInstance \\*SoundChannel::operator->\\(\\) const"},
        {[&] { instance->UpdateVolume(); }, "void SoundChannelInstance::UpdateVolume\\(\\)"},
        {[&] { GetSoundManager(); }, "SoundManager \\*GetSoundManager\\(\\)"},
    };
    for (const Case& c : cases)
    {
        const std::string pattern = std::string("Function ") + c.signature + " may only be called from main thread!";
        EXPECT_DEATH(
            {
                ::dup2(2, 1); // the console's lines reach the death test's check
                std::thread worker(c.call);
                worker.join();
            },
            pattern);
    }
    // The deaths happened in child processes, so the channel of this process is still alive and
    // has to be ended.
    channel->Stop();
}
