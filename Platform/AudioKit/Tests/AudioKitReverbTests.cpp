// The reverb's wet path on the manual output: a voice's send at its room level, the room gain of
// the reverbs around the listener, and the groups the send passes through.
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

using namespace audiokit_test;

namespace
{
constexpr unsigned int kReverbTestFrames = 512;

// A looping voice of a constant value, so that every mixed frame shows the same gain.
struct ReverbTestVoice
{
    FMOD::Sound* sound = nullptr;
    FMOD::Channel* channel = nullptr;
    ReverbTestVoice(FMOD::System& system, FMOD::ChannelGroup* group = nullptr)
    {
        // 8192 is a quarter of the 16-bit range, loud enough for the checks on the dry level and
        // with room for a wet path that doubles it. The sound lasts only 0.1 s and has to loop to
        // outlast several mixes.
        sound = MakeMonoSound(system, 48000, 4800, [](unsigned int) { return int16_t(8192); }, FMOD_2D | FMOD_LOOP_NORMAL);
        EXPECT_EQ(FMOD_OK, system.playSound(sound, group, false, &channel));
    }
};

// The left output of a mixed block's last frame.
float ReverbTestLevel(FMOD::System& system)
{
    std::vector<float> out(size_t(kReverbTestFrames) * 2);
    EXPECT_EQ(FMOD_OK, system.mixManual(out.data(), kReverbTestFrames));
    // Samples are interleaved, so of 1024 the left one of frame 511 is at index 1022.
    return out[out.size() - 2];
}

FMOD::Reverb* ReverbTestMake(FMOD::System& system, int room, float minDistance = 10.0f, float maxDistance = 20.0f)
{
    FMOD::Reverb* reverb = nullptr;
    EXPECT_EQ(FMOD_OK, system.createReverb(&reverb));
    FMOD_REVERB_PROPERTIES properties{};
    // Preset 1 supplies the other properties and only the room level is replaced, so tests differ
    // in that one value.
    FMOD_GetReverbPreset(1, &properties);
    properties.Room = room;
    EXPECT_EQ(FMOD_OK, reverb->setProperties(&properties));
    const FMOD_VECTOR origin{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(FMOD_OK, reverb->set3DAttributes(&origin, minDistance, maxDistance));
    return reverb;
}
// A unit that halves what passes through it.
FMOD::DSP* ReverbTestHalvingUnit(FMOD::System& system)
{
    FMOD_DSP_DESCRIPTION halve{};
    // The description starts zeroed and the copy stops one byte short, so the name is terminated
    // whatever its length.
    std::strncpy(halve.name, "Halve", sizeof(halve.name) - 1);
    halve.read = [](FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inchannels, int) -> FMOD_RESULT {
        for (size_t i = 0; i < size_t(length) * size_t(inchannels); ++i)
            out[i] = in[i] * 0.5f;
        return FMOD_OK;
    };
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(FMOD_OK, system.createDSP(&halve, &unit));
    return unit;
}
// Moves the kit's reverb unit off the sound card and makes it an input of `target`; answers it.
FMOD::DSP* ReverbTestMoveReverbUnit(FMOD::System& system, FMOD::DSP* target)
{
    FMOD::ChannelGroup* master = nullptr;
    FMOD::DSP* head = nullptr;
    FMOD::DSP* soundCard = nullptr;
    int inputs = 0;
    // Each call uses the pointer the one before it filled in, so the order matters and the first
    // failure ends the chain. The sound card is reached as the output of the master group's head.
    if (system.getMasterChannelGroup(&master) != FMOD_OK || master->getDSPHead(&head) != FMOD_OK ||
        head->getOutput(0, &soundCard, nullptr) != FMOD_OK || soundCard->getNumInputs(&inputs) != FMOD_OK)
        return nullptr;
    for (int i = 0; i < inputs; ++i)
    {
        FMOD::DSP* input = nullptr;
        char name[32] = {};
        // The sound card has other inputs, the master's head among them, so the reverb unit is
        // picked out by its name.
        if (soundCard->getInput(i, &input, nullptr) != FMOD_OK ||
            input->getInfo(name, nullptr, nullptr, nullptr, nullptr) != FMOD_OK || std::strcmp(name, "SFX Reverb") != 0)
            continue;
        // Cuts only the outputs and keeps the unit's own inputs. It has to come before addInput,
        // or the new connection would be cut as well.
        EXPECT_EQ(FMOD_OK, input->disconnectAll(false, true));
        EXPECT_EQ(FMOD_OK, target->addInput(input, nullptr));
        // Returning at once also matters because the disconnect has changed the sound card's
        // inputs, so the count taken above no longer holds.
        return input;
    }
    return nullptr;
}

// A unit that keeps the last left sample of each block it passes on (on the mixer thread).
std::atomic<float> s_ReverbTestProbe{0.0f};
FMOD_RESULT ReverbTestProbeRead(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inchannels, int)
{
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inchannels));
    // With a length of 0, `length - 1` would wrap to a huge unsigned index.
    if (length > 0)
        s_ReverbTestProbe.store(in[size_t(length - 1) * size_t(inchannels)], std::memory_order_relaxed);
    return FMOD_OK;
}

struct ReverbTestClock
{
    double seconds = 5.0;
    static double Read(void* self) { return static_cast<ReverbTestClock*>(self)->seconds; }
};
} // namespace

TEST(AudioKitReverb, TheWetPathAddsTheSendAtTheRoomGainOfTheReverbsAroundTheListener)
{
    struct Case
    {
        const char* what;
        int room;           // the reverb's room level
        int send;           // the channel's reverb room level
        float listenerX;    // the reverb sits at the origin, full within 10, gone at 20
        bool active;
        float expected;     // the mix over the dry level
    };
    // The dry path counts as 1 and the wet path adds its gain, 10^(mB/2000): -1000 gives 0.316 and
    // so 1.316 in all. At a distance of 15 the share is (20 - 15) / (20 - 10) = 0.5, hence 1.5.
    const Case cases[] = {
        {"room 0: the wet path at full gain", 0, 0, 0.0f, true, 2.0f},
        {"room -1000 mB: -10 dB", -1000, 0, 0.0f, true, 1.0f + std::pow(10.0f, -0.5f)},
        {"room -2000 mB: -20 dB", -2000, 0, 0.0f, true, 1.1f},
        {"a channel sending at -600 mB", 0, -600, 0.0f, true, 1.0f + std::pow(10.0f, -0.3f)},
        {"a channel sending nothing", 0, -10000, 0.0f, true, 1.0f},
        {"room -10000 mB is silence", -10000, 0, 0.0f, true, 1.0f},
        {"half-way between the distances: half of it", 0, 0, 15.0f, true, 1.5f},
        {"beyond the maximum distance: none of it", 0, 0, 25.0f, true, 1.0f},
        {"an inactive reverb adds nothing", 0, 0, 0.0f, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        // A new kit for each case, so that no listener position, send level or reverb carries
        // over.
        ManualKit kit;
        ReverbTestVoice voice(*kit.system);
        // Measured before any reverb is made, so it holds the dry path alone. The later levels are
        // divided by it, which is why near silence is ruled out next.
        const float dry = ReverbTestLevel(*kit.system);
        ASSERT_GT(dry, 0.1f) << c.what;
        FMOD_REVERB_CHANNELPROPERTIES send{};
        send.Room = c.send;
        ASSERT_EQ(FMOD_OK, voice.channel->setReverbProperties(&send));
        const FMOD_VECTOR listener{c.listenerX, 0.0f, 0.0f};
        ASSERT_EQ(FMOD_OK, kit.system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr));
        FMOD::Reverb* reverb = ReverbTestMake(*kit.system, c.room);
        ASSERT_EQ(FMOD_OK, reverb->setActive(c.active));
        EXPECT_NEAR(c.expected, ReverbTestLevel(*kit.system) / dry, 1e-4f) << c.what;
        ASSERT_EQ(FMOD_OK, reverb->release());
        // The voice and its send are still there, so a ratio of 1 shows that the wet path depends
        // on the reverb itself.
        EXPECT_NEAR(1.0f, ReverbTestLevel(*kit.system) / dry, 1e-5f) << c.what << ": released, the wet path goes";
    }
}

TEST(AudioKitReverb, OverlappingReverbsAreAveragedAndANewReverbIsOff)
{
    ManualKit kit;
    ReverbTestVoice voice(*kit.system);
    const float dry = ReverbTestLevel(*kit.system);
    FMOD::Reverb* fresh = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createReverb(&fresh));
    FMOD_REVERB_PROPERTIES properties{};
    ASSERT_EQ(FMOD_OK, fresh->getProperties(&properties));
    EXPECT_EQ(-10000, properties.Room) << "a new reverb holds the off preset";
    EXPECT_NEAR(1.0f, ReverbTestLevel(*kit.system) / dry, 1e-5f);
    // Released before the next two are made, so that the average below is over exactly two
    // reverbs.
    ASSERT_EQ(FMOD_OK, fresh->release());
    ReverbTestMake(*kit.system, 0);
    ReverbTestMake(*kit.system, -2000);
    // Gains 1.0 and 0.1 average to 0.55, so 1.55 is expected; a sum would give 2.1.
    EXPECT_NEAR(1.0f + (1.0f + 0.1f) / 2.0f, ReverbTestLevel(*kit.system) / dry, 1e-4f)
        << "two reverbs heard fully share the listener: their gains are averaged, not summed";
}

TEST(AudioKitReverb, ARoomLevelOutsideItsRangeIsRefusedAndTheOldPropertiesStay)
{
    ManualKit kit;
    FMOD::Reverb* reverb = ReverbTestMake(*kit.system, -500);
    // Just above the top, far above it, and just below the bottom. The limits themselves, 0 and
    // -10000, are accepted in other tests here.
    for (int room : {1, 500, -10001})
    {
        FMOD_REVERB_PROPERTIES properties{};
        FMOD_GetReverbPreset(1, &properties);
        properties.Room = room;
        EXPECT_EQ(FMOD_ERR_INVALID_PARAM, reverb->setProperties(&properties)) << room;
        // Reads into the struct that held the refused value, so the -500 checked next must come
        // from the reverb.
        ASSERT_EQ(FMOD_OK, reverb->getProperties(&properties));
        EXPECT_EQ(-500, properties.Room) << room;
    }
}

TEST(AudioKitReverb, EveryPresetGivesAPlausibleRoomGainAndTheOffPresetNone)
{
    ManualKit kit;
    ReverbTestVoice voice(*kit.system);
    const float dry = ReverbTestLevel(*kit.system);
    FMOD::Reverb* reverb = ReverbTestMake(*kit.system, -10000);
    for (int preset = 0; preset < kFMODReverbPresetCount; ++preset)
    {
        FMOD_REVERB_PROPERTIES properties{};
        ASSERT_TRUE(FMOD_GetReverbPreset(preset, &properties));
        ASSERT_EQ(FMOD_OK, reverb->setProperties(&properties)) << preset;
        const float ratio = ReverbTestLevel(*kit.system) / dry;
        if (preset == 0)
        {
            EXPECT_NEAR(1.0f, ratio, 1e-5f) << "the off preset adds nothing";
            continue;
        }
        // Room is in hundredths of a decibel and 20 dB are a factor of ten, hence the division by
        // 2000.
        EXPECT_NEAR(1.0f + std::pow(10.0f, properties.Room / 2000.0f), ratio, 1e-4f) << "preset " << preset;
        // The bounds are wet gains of 0.1 (-20 dB) and 0.5 (about -6 dB) on top of the dry 1.0.
        EXPECT_TRUE(ratio > 1.1f && ratio < 1.5f) << "preset " << preset << " adds a wet path between -20 and -6 dB";
    }
}

TEST(AudioKitReverb, TheSendFollowsItsGroupsVolumesAndMutesButNotTheirUnits)
{
    ManualKit kit;
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createChannelGroup("Voices", &group));
    ReverbTestVoice voice(*kit.system, group);
    const float dry = ReverbTestLevel(*kit.system);
    ReverbTestMake(*kit.system, 0);
    ASSERT_EQ(FMOD_OK, group->setVolume(0.5f));
    // The dry path and the send are each halved, which makes 1.0. A send that ignored the group's
    // volume would give 0.5 + 1.0 = 1.5.
    EXPECT_NEAR(0.5f * 2.0f, ReverbTestLevel(*kit.system) / dry, 1e-4f) << "the group's volume shapes the send too";
    ASSERT_EQ(FMOD_OK, group->setMute(true));
    EXPECT_EQ(0.0f, ReverbTestLevel(*kit.system)) << "a muted group leaks nothing into the reverb";
    // The mute is lifted first, so the silence checked next can only come from the inactive head.
    ASSERT_EQ(FMOD_OK, group->setMute(false));
    FMOD::DSP* head = nullptr;
    ASSERT_EQ(FMOD_OK, group->getDSPHead(&head));
    ASSERT_EQ(FMOD_OK, head->setActive(false));
    EXPECT_EQ(0.0f, ReverbTestLevel(*kit.system)) << "nor does a sleeping one";
    ASSERT_EQ(FMOD_OK, head->setActive(true));
    // A unit of the group halves what passes through it; the send is taken ahead of it.
    ASSERT_EQ(FMOD_OK, group->addDSP(ReverbTestHalvingUnit(*kit.system), nullptr));
    // The dry path is halved by the volume and again by the unit, to 0.25, while the send gets
    // only the volume, 0.5: together 0.75. If the send passed through the unit, the sum would be
    // 0.5.
    EXPECT_NEAR(0.5f * 0.5f + 0.5f, ReverbTestLevel(*kit.system) / dry, 1e-4f);
}

TEST(AudioKitReverb, TheWetPathJoinsAGroupChainWhereTheReverbUnitWasMoved)
{
    ManualKit kit;
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->getMasterChannelGroup(&master));
    FMOD::DSP* unit = ReverbTestHalvingUnit(*kit.system);
    ASSERT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
    ReverbTestVoice voice(*kit.system);
    // The halving unit is already in place, so this is half the voice's level. A wet path that
    // skips the unit therefore counts as 2 against it, and the sum is 3.
    const float dry = ReverbTestLevel(*kit.system);
    ReverbTestMake(*kit.system, 0);
    EXPECT_NEAR(1.0f + 1.0f / 0.5f, ReverbTestLevel(*kit.system) / dry, 1e-4f)
        << "at the sound card the wet path skips the master's units";
    // The engine's move: off the sound card, into the unit below the master's first unit.
    FMOD::DSP* mixUnit = nullptr;
    // Input 0 of the added unit is the one that feeds it, so whatever joins there is halved with
    // the dry path.
    ASSERT_EQ(FMOD_OK, unit->getInput(0, &mixUnit, nullptr));
    FMOD::DSP* reverbUnit = ReverbTestMoveReverbUnit(*kit.system, mixUnit);
    ASSERT_NE(nullptr, reverbUnit);
    EXPECT_NEAR(2.0f, ReverbTestLevel(*kit.system) / dry, 1e-4f) << "under the master's units, halved with the dry path";
    ASSERT_EQ(FMOD_OK, reverbUnit->setBypass(true));
    EXPECT_NEAR(1.0f, ReverbTestLevel(*kit.system) / dry, 1e-5f) << "a bypassed reverb unit passes no wet path";
}

TEST(AudioKitReverb, TheMixerThreadMixesTheWetPathOfThePropertiesTheMainThreadSets)
{
    ReverbTestClock clock;
    // A failed ASSERT returns from the test early, and the destructor still releases the system
    // then. The clock is declared before the kit, so it is destroyed after it and the mixer never
    // reads a dead clock.
    struct ThreadedKit
    {
        FMOD::System* system = nullptr;
        ~ThreadedKit()
        {
            if (system != nullptr)
                system->release();
        }
    } kit;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&kit.system));
    ASSERT_EQ(FMOD_OK, kit.system->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    ASSERT_EQ(FMOD_OK, kit.system->setClockSource(&ReverbTestClock::Read, &clock));
    ASSERT_EQ(FMOD_OK, kit.system->init(16, FMOD_INIT_NORMAL, nullptr));
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->getMasterChannelGroup(&master));
    FMOD_DSP_DESCRIPTION description{};
    description.read = &ReverbTestProbeRead;
    FMOD::DSP* probe = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createDSP(&description, &probe));
    ASSERT_EQ(FMOD_OK, master->addDSP(probe, nullptr));
    FMOD::DSP* mixUnit = nullptr;
    // The probe sees only what passes through it, so the reverb unit has to be moved to the unit
    // that feeds the probe.
    ASSERT_EQ(FMOD_OK, probe->getInput(0, &mixUnit, nullptr));
    ASSERT_NE(nullptr, ReverbTestMoveReverbUnit(*kit.system, mixUnit)) << "the wet path joins ahead of the probe";
    ReverbTestVoice voice(*kit.system);
    FMOD::Reverb* reverb = ReverbTestMake(*kit.system, -10000);
    // The first step has the reverb off and gives the dry level. The last one turns it off again,
    // to show that the wet path also goes away.
    const int rooms[] = {-10000, 0, -2000, -10000};
    const float gains[] = {1.0f, 2.0f, 1.1f, 1.0f};
    float dry = 0.0f;
    for (size_t step = 0; step < 4; ++step)
    {
        FMOD_REVERB_PROPERTIES properties{};
        ASSERT_EQ(FMOD_OK, reverb->getProperties(&properties));
        properties.Room = rooms[step];
        ASSERT_EQ(FMOD_OK, reverb->setProperties(&properties));
        // 0.1 s makes 4800 frames due, so each step mixes fresh audio with the new room level
        // before the probe is read.
        clock.seconds += 0.1;
        ASSERT_EQ(FMOD_OK, kit.system->update()); // mixes on the mixer thread and waits
        const float level = s_ReverbTestProbe.load(std::memory_order_relaxed);
        if (step == 0)
            dry = level;
        ASSERT_GT(dry, 0.1f);
        EXPECT_NEAR(gains[step], level / dry, 1e-4f) << "room " << rooms[step];
    }
}
