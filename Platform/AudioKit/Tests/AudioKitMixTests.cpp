// The kit's mixing, sample by sample on the manual output: resampling, volume, pan, groups,
// delays, loops, the DSP clock and voice ends.
#include <cmath>
#include <vector>
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

using namespace audiokit_test;

namespace
{
// The square root of one half: the squares of the left and right gains add up to 1. A mono voice
// that is neither panned nor placed reaches each side scaled by this.
constexpr float kCentre = 0.70710678118654752f; // equal-power gain of the centre position

// The 16-bit sample the kit writes for a value.
int Quantised(double value)
{
    return FMOD_FloatToPCM16(static_cast<float>(value));
}

// Frames mixed from `kit` until the voice has gone quiet for good (at most `limit`).
std::vector<float> MixFrames(FMOD::System& system, unsigned int frames)
{
    // Two floats per frame, left then right, so frame i lies at out[2 * i] and out[2 * i + 1]. The
    // check below is an EXPECT because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(FMOD_OK, system.mixManual(out.data(), frames));
    return out;
}

// A frame counts as audible if either side is non-zero; indices 10 and 11 both belong to frame 5.
// Silence gives 0 as well, the same answer as a sound heard in frame 0 alone.
unsigned int LastAudibleFrame(const std::vector<float>& stereo)
{
    unsigned int last = 0;
    for (size_t i = 0; i < stereo.size(); ++i)
        if (stereo[i] != 0.0f)
            last = static_cast<unsigned int>(i / 2);
    return last;
}
} // namespace

TEST(AudioKitMix, SineAtHalfVolumeMatchesTheComputedSamplesAndMovesTheClockByItsLength)
{
    ManualKit kit;
    FMOD::Sound* sound = MakeMonoSound(*kit.system, 48000, 48000, [](unsigned int i) { return SineSample(i); });
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, false, &channel));
    ASSERT_EQ(FMOD_OK, channel->setVolume(0.5f));
    // The clock is compared with its value before the mix, so the test does not depend on where it
    // starts.
    const uint64_t before = DSPClock(*kit.system);
    const std::vector<float> out = MixFrames(*kit.system, 48000);
    EXPECT_EQ(before + 48000, DSPClock(*kit.system));
    int worst = 0;
    for (unsigned int i = 0; i < 48000; ++i)
    {
        // Computed in double while the mix delivers floats, so the two may round to neighbouring
        // 16-bit values; one step of difference is therefore allowed.
        const int expected = Quantised(0.5 * kCentre * SineSample(i) / 32768.0);
        worst = std::max({worst, std::abs(Quantised(out[2 * i]) - expected), std::abs(Quantised(out[2 * i + 1]) - expected)});
    }
    EXPECT_LE(worst, 1) << "largest difference in 16-bit steps";
    // The sound ran out in the last frame: the next update reports its end.
    EXPECT_EQ(FMOD_OK, kit.system->update());
    // Starts as true so that the last check proves isPlaying writes false even when it returns an
    // error for the ended voice.
    bool playing = true;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
    EXPECT_FALSE(playing);
}

// A voice advances by its frequency divided by the output's 48000 Hz per mixed frame. 48000 source
// frames thus last 48000 / 2 = 24000 frames at 96000 Hz and 48000 / 0.5 = 96000 at 24000 Hz.
TEST(AudioKitMix, DoublingTheFrequencyHalvesTheLengthAndReadsEverySecondFrame)
{
    struct Case
    {
        float frequency;
        unsigned int audibleFrames;
    };
    for (const Case c : {Case{48000.0f, 48000}, Case{96000.0f, 24000}, Case{24000.0f, 96000}})
    {
        ManualKit kit;
        // Values run from 1000 to 1006 and never reach zero, so the last non-zero output frame
        // marks the real end of the voice. The period of 7 makes a wrong step visible: at 96000 Hz
        // output frame 4 must read source frame 8, which holds 1001.
        FMOD::Sound* sound = MakeMonoSound(*kit.system, 48000, 48000, [](unsigned int i) { return static_cast<int16_t>(1000 + i % 7); });
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, true, &channel));
        ASSERT_EQ(FMOD_OK, channel->setFrequency(c.frequency));
        ASSERT_EQ(FMOD_OK, channel->setPaused(false));
        // Longer than the slowest case's 96000 frames, so each voice runs out within the mix.
        const std::vector<float> out = MixFrames(*kit.system, 100000);
        EXPECT_EQ(c.audibleFrames - 1, LastAudibleFrame(out)) << "frequency " << c.frequency;
        if (c.frequency == 96000.0f)
        {
            for (unsigned int i = 0; i < 100; ++i)
                EXPECT_FLOAT_EQ(kCentre * (1000 + (2 * i) % 7) / 32768.0f, out[2 * i]) << "frame " << i;
        }
    }
}

TEST(AudioKitMix, GroupVolumesMultiplyDownTheTree)
{
    ManualKit kit;
    FMOD::Sound* sound = MakeMonoSound(*kit.system, 48000, 4800, [](unsigned int i) { return SineSample(i); });
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* child = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createChannelGroup("parent", &parent));
    ASSERT_EQ(FMOD_OK, kit.system->createChannelGroup("child", &child));
    ASSERT_EQ(FMOD_OK, parent->addGroup(child));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, child, false, &channel));
    // The reference is mixed before either group's volume is touched. It covers half of the 4800
    // frames, so the voice is still alive when the cases rewind it.
    const std::vector<float> full = MixFrames(*kit.system, 2400);
    struct Case
    {
        float parentVolume, childVolume, factor;
    };
    for (const Case c : {Case{1.0f, 0.5f, 0.5f}, Case{0.5f, 0.5f, 0.25f}, Case{0.0f, 1.0f, 0.0f}})
    {
        // Each case must start on the same source frame as the reference, or the sample-by-sample
        // comparison below would be meaningless.
        ASSERT_EQ(FMOD_OK, channel->setPosition(0, FMOD_TIMEUNIT_PCM));
        parent->setVolume(c.parentVolume);
        child->setVolume(c.childVolume);
        const std::vector<float> mixed = MixFrames(*kit.system, 2400);
        for (size_t i = 0; i < mixed.size(); ++i)
            ASSERT_FLOAT_EQ(full[i] * c.factor, mixed[i]) << "sample " << i << ", factor " << c.factor;
    }
    // Counts the master's direct children. Had addGroup left the child attached there too, the
    // answer would be 2.
    int groups = 0;
    FMOD::ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    master->getNumGroups(&groups);
    EXPECT_EQ(1, groups) << "the child moved under the parent";
}

TEST(AudioKitMix, PanAndListenerPlacementAreEqualPowerAndBlendByThe3DPanLevel)
{
    struct Case
    {
        float pan;
        FMOD_VECTOR position; // listener at the origin, looking down +z, up +y
        float level;
        float left, right;
    };
    const float r = kCentre;
    // Level 0 uses the pan alone and level 1 the placement alone. In the last case a pan to the
    // left (1, 0) meets a source on the right (0, 1), and half of each gives 0.5 on both sides:
    // the gains themselves are blended linearly.
    const Case cases[] = {
        {-1.0f, {0, 0, 1}, 0.0f, 1.0f, 0.0f},    {1.0f, {0, 0, 1}, 0.0f, 0.0f, 1.0f},
        {0.0f, {5, 0, 0}, 1.0f, 0.0f, 1.0f},     {0.0f, {-5, 0, 0}, 1.0f, 1.0f, 0.0f},
        {0.0f, {0, 0, 5}, 1.0f, r, r},           {-1.0f, {5, 0, 0}, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        ManualKit kit;
        // The engine's roll-off: every distance is heard at full volume.
        kit.system->set3DRolloffCallback([](FMOD::Channel*, float) { return 1.0f; });
        // A constant 16384 is 0.5 as a float, which is where the factor 0.5 in the expected values
        // comes from.
        FMOD::Sound* sound = MakeMonoSound(*kit.system, 48000, 64, [](unsigned int) { return int16_t{16384}; }, FMOD_3D);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, false, &channel));
        channel->setPan(c.pan);
        channel->set3DAttributes(&c.position, nullptr);
        channel->set3DPanLevel(c.level);
        const std::vector<float> out = MixFrames(*kit.system, 4);
        EXPECT_NEAR(0.5f * c.left, out[0], 1e-6f) << "pan " << c.pan << " level " << c.level;
        EXPECT_NEAR(0.5f * c.right, out[1], 1e-6f) << "pan " << c.pan << " level " << c.level;
    }
}

// The start frame is included and the end frame is not: 1500 to 2499 are heard, 1000 frames in
// all. The sound is far longer, so its own length cannot be what ends the voice.
TEST(AudioKitMix, ClockDelaysStartAndEndVoicesOnTheExactFrame)
{
    ManualKit kit;
    FMOD::Sound* sound = MakeMonoSound(*kit.system, 48000, 48000, [](unsigned int) { return int16_t{8192}; });
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, false, &channel));
    // The clock value is passed as a high and a low 32-bit word. Nothing has been mixed on this
    // new system yet, so clock values and indices of output frames coincide.
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1500);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 2500);
    const std::vector<float> out = MixFrames(*kit.system, 4096);
    for (unsigned int i = 0; i < 4096; ++i)
        ASSERT_EQ(i >= 1500 && i < 2500, out[2 * i] != 0.0f) << "frame " << i;
    bool playing = false;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing) << "the end delay ended it";
}

TEST(AudioKitMix, LoopingVoicesWrapAndOthersEndWithOneCallbackFromUpdateOrStop)
{
    // The callback is a plain function pointer, so the lambda cannot capture and counts in a
    // static instead. The reset on the next line keeps a repeated run in the same process from
    // starting with old counts.
    static int s_Ends = 0;
    s_Ends = 0;
    auto onEnd = [](FMOD::Channel*, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*) -> FMOD_RESULT {
        s_Ends += type == FMOD_CHANNEL_CALLBACKTYPE_END ? 1 : 0;
        return FMOD_OK;
    };
    ManualKit kit;
    FMOD::Sound* sound = MakeMonoSound(*kit.system, 48000, 100, [](unsigned int i) { return static_cast<int16_t>(i * 100); });
    FMOD::Channel* looping = nullptr;
    FMOD::Channel* once = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, false, &looping));
    ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, true, &once));
    // Looping is set on the channel, not on the sound, so the other voice playing the same sound
    // still ends after its 100 frames.
    looping->setMode(FMOD_LOOP_NORMAL);
    looping->setCallback(onEnd);
    once->setCallback(onEnd);
    once->setPaused(false);
    // With 100 source frames, output frames 49, 149 and 249 all read source frame 49, whose value
    // is 4900. Only the first of them still has both voices in it.
    const std::vector<float> out = MixFrames(*kit.system, 250);
    EXPECT_FLOAT_EQ(2.0f * kCentre * 4900.0f / 32768.0f, out[2 * 49]) << "both voices at frame 49";
    EXPECT_FLOAT_EQ(kCentre * 4900.0f / 32768.0f, out[2 * 149]) << "the loop alone on its second pass";
    EXPECT_FLOAT_EQ(kCentre * 4900.0f / 32768.0f, out[2 * 249]) << "the loop's frame 49 on its third pass";
    EXPECT_EQ(0, s_Ends) << "ends are reported by update, not by the mixer";
    kit.system->update();
    EXPECT_EQ(1, s_Ends);
    EXPECT_EQ(FMOD_OK, looping->stop());
    EXPECT_EQ(2, s_Ends) << "stop reports the end at once";
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, looping->stop());
}

// A voice playing backwards over a loop that ends with the sound comes back from the loop's end
// each time it runs off the start; the wrap that lands on the end itself (a step of a whole number
// of spans) must start the loop again, not read the frame past the data. Both data paths.
TEST(AudioKitMix, ABackwardLoopingVoiceStaysInsideItsSound)
{
    for (const FMOD_SOUND_FORMAT format : {FMOD_SOUND_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCMFLOAT})
    {
        ManualKit kit;
        constexpr unsigned int kFrames = 5;
        const int16_t pcm16[kFrames] = {1000, 2000, 3000, 4000, 5000};
        float pcmFloat[kFrames];
        for (unsigned int i = 0; i < kFrames; ++i)
            pcmFloat[i] = static_cast<float>(pcm16[i]) / 32768.0f;
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // The length is in bytes: 10 for the five 16-bit frames, 20 for the floats. Raw data has
        // no header, so channels, rate and format must be given here too.
        info.length = format == FMOD_SOUND_FORMAT_PCM16 ? sizeof(pcm16) : sizeof(pcmFloat);
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = format;
        const char* data = format == FMOD_SOUND_FORMAT_PCM16 ? reinterpret_cast<const char*>(pcm16)
                                                              : reinterpret_cast<const char*>(pcmFloat);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FMOD_OK, kit.system->createSound(data, FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
        // The loop end names the last frame of the loop, so 3 to 4 is a span of two frames that
        // closes with the sound.
        ASSERT_EQ(FMOD_OK, sound->setLoopPoints(3, FMOD_TIMEUNIT_PCM, 4, FMOD_TIMEUNIT_PCM));
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(FMOD_OK, kit.system->playSound(sound, nullptr, true, &channel));
        channel->setMode(FMOD_LOOP_NORMAL);
        // At 48000 Hz output this is a step of -5/12 frame. Every 24 steps cover 10 frames,
        // exactly five loop spans, so the 4096 mixed frames bring the voice to the loop's edge
        // again and again.
        channel->setFrequency(-20000.0f);
        channel->setPaused(false);
        const std::vector<float> out = MixFrames(*kit.system, 4096);
        // Interpolating between frames of the sound cannot exceed its loudest one, 5000, at the
        // centre gain. A larger output must have come from outside the data; the small margin only
        // absorbs rounding.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_LE(std::fabs(out[i]), kCentre * 5000.0f / 32768.0f + 1e-6f) << "sample " << i << " of format " << format;
    }
}

// Sets up its own system because the number of real voices has to be chosen before init: eight
// channels may play, one of them is heard.
TEST(AudioKitMix, OnlyTheRealVoiceCountIsHeardTheOthersRunVirtually)
{
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    system->setSoftwareChannels(1);
    ASSERT_EQ(FMOD_OK, system->init(8, FMOD_INIT_NORMAL, nullptr));
    FMOD::Sound* sound = MakeMonoSound(*system, 48000, 1000, [](unsigned int) { return int16_t{1000}; });
    FMOD::Channel* low = nullptr;
    FMOD::Channel* high = nullptr;
    system->playSound(sound, nullptr, false, &low);
    system->playSound(sound, nullptr, false, &high);
    // A lower number is more important, so the voice at 10 takes the single real slot although the
    // other started first.
    low->setPriority(200);
    high->setPriority(10);
    std::vector<float> out(20);
    system->mixManual(out.data(), 10);
    // Both voices play the same constant, so hearing the two together would double this value.
    EXPECT_FLOAT_EQ(kCentre * 1000.0f / 32768.0f, out[0]) << "one voice heard";
    bool isVirtual = false;
    low->isVirtual(&isVirtual);
    EXPECT_TRUE(isVirtual);
    unsigned int position = 0;
    low->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(10u, position) << "a virtual voice keeps time";
    system->release();
}

TEST(AudioKitMix, SixteenBitAndFloatDataOfTheSameValuesMixTheSame)
{
    // 16-bit mono voices take a loop of their own; the same values stored as floats take the
    // general one: both must give the same frames, resampled, looped (over the whole sound or a
    // span inside it) or running out.
    struct Case
    {
        float frequency;
        bool loop;
        unsigned int loopStart = 0, loopEnd = 0; // 0, 0: the whole sound
    };
    // At 33333 Hz the step is about 0.69, so 3000 output frames read some 2083 source frames: a
    // looping voice wraps twice over the whole sound, and one without a loop runs out near output
    // frame 1436. The span 5 to 6 is only two frames long, and a step of about 1.48 wraps in it
    // almost constantly.
    for (const Case c : {Case{33333.0f, false}, Case{33333.0f, true}, Case{71000.0f, true}, Case{48000.0f, false},
                         Case{33333.0f, true, 200, 700}, Case{71000.0f, true, 5, 6}})
    {
        ManualKit kit;
        const unsigned int frames = 997;
        std::vector<float> values(frames);
        // Dividing a 16-bit value by 32768 is exact in a float, so both sounds hold identical
        // values and a difference in the output can only come from the mixing.
        for (unsigned int i = 0; i < frames; ++i)
            values[i] = static_cast<float>(SineSample(i, 700.0)) / 32768.0f;
        FMOD::Sound* pcm16 = MakeMonoSound(*kit.system, 48000, frames, [](unsigned int i) { return SineSample(i, 700.0); });
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = frames * 4;
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        FMOD::Sound* pcmFloat = nullptr;
        ASSERT_EQ(FMOD_OK, kit.system->createSound(reinterpret_cast<const char*>(values.data()), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &pcmFloat));
        std::vector<float> outputs[2];
        FMOD::Sound* sounds[2] = {pcm16, pcmFloat};
        for (int s = 0; s < 2; ++s)
        {
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(FMOD_OK, kit.system->playSound(sounds[s], nullptr, true, &channel));
            channel->setFrequency(c.frequency);
            // Off centre the left and right gains differ, so exchanged sides would show up in the
            // comparison.
            channel->setPan(0.3f);
            if (c.loop)
                channel->setMode(FMOD_LOOP_NORMAL);
            if (c.loopEnd != 0)
            {
                ASSERT_EQ(FMOD_OK, sounds[s]->setLoopPoints(c.loopStart, FMOD_TIMEUNIT_PCM, c.loopEnd, FMOD_TIMEUNIT_PCM));
            }
            channel->setPaused(false);
            outputs[s] = MixFrames(*kit.system, 3000);
            // Stopped so that the second sound is mixed alone; a looping voice would otherwise
            // carry on into its output.
            channel->stop();
        }
        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_FLOAT_EQ(outputs[1][i], outputs[0][i]) << "sample " << i << " at " << c.frequency << (c.loop ? " looping" : "")
                                                      << " to " << c.loopEnd;
    }
}
