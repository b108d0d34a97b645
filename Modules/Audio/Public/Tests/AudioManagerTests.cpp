// The audio manager: its settings' ranges and stored form, the kit's start-up with its output
// fallbacks, the group tree and master unit, scheduled starts, pause time and the module
// interface.
#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>
#include "Modules/Audio/Public/AudioModule.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Audio settings data of a given stored version: the fields below in their stored order.
struct StoredAudioSettings
{
    // The version goes only into the type tree, never into the written bytes.
    int16_t version = 2;
    float volume = 0.75f;
    float rolloff = 2.0f;
    float doppler = 3.0f;
    int32_t speakerMode = 5;
    int32_t sampleRate = 44100;
    int32_t dspBufferSize = 1024;
    int32_t virtualVoices = 100;
    int32_t realVoices = 20;
    core::string spatializer{"Spatial"};
    core::string ambisonic{""};
    bool disable = false;
    bool virtualize = false;
    // False leaves out the last field, as version 1 data needs. Since it is the last one, the
    // layout of the fields before it stays the same.
    bool storeRequested = true;
    int32_t requested = 256;

    // The same function describes the layout to the tree generator and writes the bytes, so the
    // two cannot drift apart. The order of fields and the Align calls are part of the stored form:
    // moving one changes the data that the tests feed to the manager.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloff, "Rolloff Scale");
        transfer.Transfer(doppler, "Doppler Factor");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        transfer.Align();
        transfer.Transfer(ambisonic, "m_AmbisonicDecoderPlugin");
        transfer.Align();
        transfer.Transfer(disable, "m_DisableAudio");
        transfer.Transfer(virtualize, "m_VirtualizeEffects");
        // The two bools take one byte each, and the alignment pads them so that the next integer
        // starts on a 4-byte boundary.
        transfer.Align();
        if (storeRequested)
            transfer.Transfer(requested, "m_RequestedDSPBufferSize");
    }

    // Builds a type tree for the chosen version, writes the fields to memory and lets the manager
    // read them through the tree-driven reader. The manager thus meets data whose layout may
    // differ from its own, as with an older version. Returns false if the reader ran into an
    // error.
    bool ReadInto(AudioManager& manager)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.BeginTransfer("Base", "AudioManager", kMetaNone);
        generate.SetVersion(version);
        Transfer(generate);
        generate.EndTransfer();
        BinaryWrite writer;
        Transfer(writer);
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kTransferNoOptions);
        manager.VirtualTransfer(reader);
        return !reader.HasError();
    }
};

// A source the manager starts: its kit channel and requested start.
class ScheduledSource : public AudioUpdatable
{
public:
    // The overrides only record what the manager asks for, so a test can check the calls after an
    // update. The node links the source into the manager's lists; its owner must be set before it
    // is added, and it must be removed before the source goes out of scope.
    void AudioUpdate() override { ++updates; }
    FMOD::Channel* GetPendingChannel() override { return channel; }
    double GetRequestedStart() const override { return requestedStart; }
    void SetScheduledStart(uint64_t start) override { scheduled = start; }
    // The two pauses are independent, and either one is enough to hold the source.
    void ApplyPauseState(bool application, bool world) override { paused = application || world; }

    AudioListNode node;
    FMOD::Channel* channel = nullptr;
    double requestedStart = 0.0;
    uint64_t scheduled = 0;
    bool paused = false;
    int updates = 0;
};

// Makes a mono 16-bit sound at 48000 Hz with a constant level of 8192 / 32768 = 0.25 of full
// scale, so any mixed sample shows the gain directly. The length is given in bytes, two for each
// frame. The caller releases the sound.
FMOD::Sound* AudioTestTone(FMOD::System& system, unsigned int frames)
{
    std::vector<int16_t> pcm(frames, 8192);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = frames * 2;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(FMOD_OK, system.createSound(reinterpret_cast<const char*>(pcm.data()), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    return sound;
}

std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof(name));
    return name;
}
} // namespace

// One manager is reused for all rows, and each row writes a single field before the check. Values
// inside a range must come back unchanged, and values outside it must land on the nearest end.
TEST_F(AudioManagerTest, ConsistencyKeepsEverySettingInItsRange)
{
    struct Case
    {
        const char* field;
        // A pointer to member lets one loop write and read back whichever field the row names.
        int32_t AudioManager::*member;
        int32_t stored;
        int32_t kept;
    };
    // The rows show where each range ends: a sample rate or requested buffer may be 0, whereas a
    // voice count or speaker mode of 0 becomes 1. The 256 for real voices is the first value past
    // the upper end of 255.
    const Case cases[] = {
        {"speaker mode", &AudioManager::m_DefaultSpeakerMode, 0, 1},
        {"speaker mode", &AudioManager::m_DefaultSpeakerMode, 1, 1},
        {"speaker mode", &AudioManager::m_DefaultSpeakerMode, 5, 5},
        {"speaker mode", &AudioManager::m_DefaultSpeakerMode, 9, 7},
        {"sample rate", &AudioManager::m_SampleRate, 100000, 96000},
        {"sample rate", &AudioManager::m_SampleRate, -1, 0},
        {"buffer", &AudioManager::m_DSPBufferSize, 9000, 8192},
        {"requested buffer", &AudioManager::m_RequestedDSPBufferSize, -4, 0},
        {"real voices", &AudioManager::m_RealVoiceCount, 300, 255},
        {"real voices", &AudioManager::m_RealVoiceCount, 256, 255},
        {"real voices", &AudioManager::m_RealVoiceCount, 0, 1},
        {"virtual voices", &AudioManager::m_VirtualVoiceCount, 0, 1},
        {"virtual voices", &AudioManager::m_VirtualVoiceCount, 5000, 4095},
    };
    AudioManager& manager = InstallManager();
    for (const Case& c : cases)
    {
        manager.*c.member = c.stored;
        manager.CheckConsistency();
        EXPECT_EQ(c.kept, manager.*c.member) << c.field << " " << c.stored;
    }
    // The float settings are each pushed past one end: 1.5 comes back as 1, 11 as 10 and -1 as 0.
    manager.m_Volume = 1.5f;
    manager.m_RolloffScale = 11.0f;
    manager.m_DopplerFactor = -1.0f;
    manager.CheckConsistency();
    EXPECT_EQ(1.0f, manager.m_Volume);
    EXPECT_EQ(10.0f, manager.m_RolloffScale);
    EXPECT_EQ(0.0f, manager.m_DopplerFactor);
}

TEST_F(AudioManagerTest, StoredFormReadsEveryFieldAndVersionOneTakesTheBufferSizeAsTheRequest)
{
    AudioManager& manager = InstallManager();
    StoredAudioSettings current;
    ASSERT_TRUE(current.ReadInto(manager));
    EXPECT_EQ(0.75f, manager.m_Volume);
    EXPECT_EQ(2.0f, manager.m_RolloffScale);
    EXPECT_EQ(3.0f, manager.m_DopplerFactor);
    EXPECT_EQ(5, manager.m_DefaultSpeakerMode);
    EXPECT_EQ(44100, manager.m_SampleRate);
    EXPECT_EQ(100, manager.m_VirtualVoiceCount);
    EXPECT_EQ(20, manager.m_RealVoiceCount);
    EXPECT_EQ(core::string("Spatial"), manager.m_SpatializerPlugin);
    EXPECT_FALSE(manager.m_VirtualizeEffects);
    EXPECT_EQ(256, manager.m_RequestedDSPBufferSize) << "version 2 keeps its own request";

    // Version 1 data has no request of its own, so the stored buffer size of 1024 has to fill it.
    StoredAudioSettings old;
    old.version = 1;
    old.storeRequested = false;
    // The first read left 256 here. Clearing it makes sure that the 1024 expected below comes from
    // the second read.
    manager.m_RequestedDSPBufferSize = 0;
    ASSERT_TRUE(old.ReadInto(manager));
    EXPECT_EQ(1024, manager.m_RequestedDSPBufferSize);

    // The plain stream: 13 fields, strings and bools aligned, and back.
    manager.m_SpatializerPlugin = "abc";
    BinaryWrite writer;
    manager.VirtualTransfer(writer);
    // Eight 4-byte numbers give 32 bytes, "abc" takes a 4-byte length plus 3 characters padded to
    // 4, the second string 4, the two bools padded together 4, and the request 4: 52 bytes in all.
    EXPECT_EQ(4u * 8 + (4 + 4) + 4 + 4 + 4, writer.GetSize());
    AudioManager& other = m_Manager.Install();
    (void)other;
}

// Checks the start-up from the group tree down to the mixed samples. The volume is set before the
// kit starts, and has to reach the groups that use it.
TEST_F(AudioManagerTest, StartUpBuildsTheGroupTreeAndTheMasterUnitCountsTheMixedFrames)
{
    AudioManager& manager = InstallManager();
    manager.m_Volume = 0.5f;
    ASSERT_TRUE(manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL));
    manager.AwakeFromLoad(kAwakeFromLoadFromFile);
    FMOD::ChannelGroup* master = manager.GetMasterGroup();
    ASSERT_NE(nullptr, master);
    int children = 0;
    master->getNumGroups(&children);
    ASSERT_EQ(2, children);
    FMOD::ChannelGroup* fx = nullptr;
    FMOD::ChannelGroup* noFx = nullptr;
    // The master has two children, and each UseVol group hangs below one of them. The IgnoreVol
    // parents keep a volume of 1, so a voice played straight into a parent is not scaled by the
    // listener volume.
    master->getGroup(0, &fx);
    master->getGroup(1, &noFx);
    EXPECT_EQ("FX_IgnoreVol", GroupName(fx));
    EXPECT_EQ("NoFX_IgnoreVol", GroupName(noFx));
    FMOD::ChannelGroup* parent = nullptr;
    manager.GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(fx, parent);
    manager.GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(noFx, parent);
    float volume = 0.0f;
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.5f, volume) << "the listener volume is on the UseVol groups";
    fx->getVolume(&volume);
    EXPECT_EQ(1.0f, volume);
    EXPECT_EQ(48000, manager.GetOutputSampleRate());
    EXPECT_EQ(1024, manager.GetDSPBufferSize());
    EXPECT_EQ(1, manager.GetOutputDriverCount());
    ASSERT_NE(nullptr, manager.GetSoundManager());

    // The host clock is shared and may already have counted frames, so only its growth is
    // compared. The manager's own clock starts with its kit and can be compared as an absolute
    // number.
    const uint64_t hostBefore = s_DSPClock.load();
    ASSERT_EQ(FMOD_OK, manager.GetFMODSystem()->mixManual(nullptr, 48000));
    EXPECT_EQ(hostBefore + 48000, s_DSPClock.load()) << "the master unit counts every mixed frame";
    EXPECT_EQ(48000u, manager.GetDSPClock());
    // A tone through FX_UseVol comes out at the listener volume.
    FMOD::Sound* sound = AudioTestTone(*manager.GetFMODSystem(), 64);
    FMOD::Channel* channel = nullptr;
    manager.GetFMODSystem()->playSound(sound, manager.GetChannelGroup_FX_UseVolume(), false, &channel);
    float out[8] = {};
    manager.GetFMODSystem()->mixManual(out, 4);
    // The volume of 0.5, the square root of one half for a mono tone spread over two sides, and
    // the tone's level of 0.25 multiply to about 0.088.
    EXPECT_FLOAT_EQ(0.5f * 0.70710678f * 0.25f, out[0]);
    sound->release();
}

TEST_F(AudioManagerTest, ThreeFailingOutputsEndStartUpWithTheErrorAndDisableAudio)
{
    // The mask has one bit for each output type that is to fail. It belongs to the kit and not to
    // the manager, so it stays in force until it is set again.
    FMOD_SetFailingOutputsForTests((1u << FMOD_OUTPUTTYPE_AUTODETECT) | (1u << FMOD_OUTPUTTYPE_NOSOUND));
    AudioManager& manager = InstallManager();
    LogCapture capture;
    manager.AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_TRUE(capture.Contains("Unable to initalize any audio device (even FMOD nosound device), please check your "
                                 "audio drivers and/or hardware for malfunction"));
    EXPECT_TRUE(manager.m_DisableAudio);
    EXPECT_EQ(nullptr, manager.GetFMODSystem());
    EXPECT_EQ(FMOD_ERR_OUTPUT_INIT, manager.GetLastFMODErrorResult());
    // With no kit running, the clock and the sample rate answer 0 instead of reaching for a system
    // that is not there.
    EXPECT_EQ(0u, manager.GetDSPClock());
    EXPECT_EQ(0, manager.GetOutputSampleRate());
    // The outputs would work again from here on. The second load still starts nothing, because the
    // failed start left m_DisableAudio set.
    FMOD_SetFailingOutputsForTests(0);
    manager.AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(nullptr, manager.GetFMODSystem()) << "a disabled manager leaves the kit alone";
}

TEST_F(AudioManagerTest, OnlyTheNoSoundOutputLeftRunsOnItAndSaysSo)
{
    // Only the automatic choice fails here, so start-up can fall back to the output without sound.
    // That counts as a success: the manager stays enabled and logs what it runs on.
    FMOD_SetFailingOutputsForTests(1u << FMOD_OUTPUTTYPE_AUTODETECT);
    AudioManager& manager = InstallManager();
    LogCapture capture;
    manager.AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_NE(nullptr, manager.GetFMODSystem());
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_UNKNOWN;
    manager.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_NOSOUND, output);
    // Either message is accepted, as both tell the user that nothing will be heard.
    EXPECT_TRUE(capture.Contains("FMOD initialized on nosound output") ||
                capture.Contains("running on emulated software output with no sound"));
    EXPECT_FALSE(manager.m_DisableAudio);
}

TEST_F(AudioManagerTest, NoDriversFailTheOutputAndDriverLimitsTheSpeakerMode)
{
    {
        // With no drivers even the manual output cannot start, and the failure disables audio. The
        // count is changed back before the block ends, since the starts below must succeed.
        FMOD_SetDriverCountForTests(0);
        AudioManager& manager = InstallManager();
        LogCapture capture;
        EXPECT_FALSE(manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL));
        EXPECT_TRUE(manager.m_DisableAudio);
        FMOD_SetDriverCountForTests(-1);
    }
    struct Case
    {
        int requested, active;
    };
    // A request of 5 is lowered to 2 while 7 and 1 are kept, so the limit is not a plain minimum
    // of the two numbers. Each case gets a newly installed manager, because the mode is applied at
    // start-up.
    for (const Case c : {Case{5, 2}, Case{7, 7}, Case{1, 1}})
    {
        AudioManager& manager = InstallManager();
        manager.m_DefaultSpeakerMode = c.requested;
        ASSERT_TRUE(manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL));
        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
        manager.GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(c.active, mode) << "requested " << c.requested;
    }
}

TEST_F(AudioManagerTest, TheRequestedBufferOrElseTheKitsOwnFirstLengthIsUsed)
{
    // A request of 0 means that there is none, and the kit's length of 1024 is used. A request of
    // 512 changes the length in use, but the default length still reports 1024.
    for (int requested : {0, 512})
    {
        AudioManager& manager = InstallManager();
        manager.m_RequestedDSPBufferSize = requested;
        ASSERT_TRUE(manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL));
        EXPECT_EQ(requested != 0 ? requested : 1024, manager.GetDSPBufferSize());
        EXPECT_EQ(1024, manager.GetDefaultDSPBufferSize());
    }
}

// The sign of the requested time picks the rule. At 48000 Hz, 2.0 means sample 96000 of absolute
// time plus the 777 paused samples, so 96777. A value of -2.0 means two seconds after the current
// clock, so 5000 + 96000 = 101000, with no paused time added.
TEST_F(AudioManagerTest, ScheduledStartsLandOnAbsoluteTimePlusPausedTimeOrAfterTheClock)
{
    AudioManager& manager = StartManualManager();
    manager.GetFMODSystem()->mixManual(nullptr, 5000);
    const uint64_t n = 777;
    manager.SetPausedDSPTimeForTests(n);
    EXPECT_EQ(96000u + n, manager.ScheduledStartSample(2.0));
    EXPECT_EQ(5000u + 96000u, manager.ScheduledStartSample(-2.0));

    FMOD::Sound* sound = AudioTestTone(*manager.GetFMODSystem(), 48000);
    ScheduledSource later, delayed, now;
    later.requestedStart = 2.0;
    delayed.requestedStart = -2.0;
    for (ScheduledSource* source : {&later, &delayed, &now})
    {
        source->node.owner = static_cast<AudioUpdatable*>(source);
        // The channels are created paused, so that nothing sounds before the manager has set the
        // start delay.
        manager.GetFMODSystem()->playSound(sound, nullptr, true, &source->channel);
        manager.AddPendingSource(source->node);
    }
    // One update moves all three sources from the pending to the playing list, sets their delays
    // and already gives them their frame update.
    manager.Update();
    EXPECT_EQ(0u, manager.GetPendingSourceCount());
    EXPECT_EQ(3u, manager.GetPlayingSourceCount());
    unsigned int hi = 0, lo = 0;
    // The kit hands out the 64-bit start in two halves, which have to be joined before comparing.
    later.channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(96000u + n, (static_cast<uint64_t>(hi) << 32) | lo);
    EXPECT_EQ(96000u + n, later.scheduled);
    delayed.channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(5000u + 96000u, lo);
    // A requested start of 0 asks for no schedule, so the channel keeps a delay of 0.
    now.channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(0u, lo);
    EXPECT_EQ(1, later.updates) << "playing sources get their frame update";
    // The nodes live inside local sources. They must leave the manager's list before the sources
    // are destroyed, or the list would point at dead memory.
    for (ScheduledSource* source : {&later, &delayed, &now})
        manager.RemoveSource(source->node);
    sound->release();
}

// The paused spans are 1000 samples under the world pause, 500 under both and 250 under the
// application pause alone, giving 1750. The overlap counts once, and the 100 samples before and
// the 4000 after do not count.
TEST_F(AudioManagerTest, PauseTimeAccumulatesOnlyWhileEitherPauseIsSet)
{
    AudioManager& manager = StartManualManager();
    ScheduledSource source;
    source.node.owner = static_cast<AudioUpdatable*>(&source);
    manager.AddPendingSource(source.node);
    // The update turns the pending source into a playing one before the first pause is set.
    manager.Update();
    FMOD::System& kit = *manager.GetFMODSystem();
    kit.mixManual(nullptr, 100);
    manager.SetPause(true);
    EXPECT_TRUE(source.paused);
    kit.mixManual(nullptr, 1000);
    manager.SetApplicationPause(true);
    kit.mixManual(nullptr, 500);
    // Lifting one pause neither resumes the source nor stops the count while the other one is
    // still set.
    manager.SetPause(false);
    EXPECT_TRUE(source.paused) << "the application pause still holds";
    kit.mixManual(nullptr, 250);
    manager.SetApplicationPause(false);
    EXPECT_FALSE(source.paused);
    kit.mixManual(nullptr, 4000);
    EXPECT_EQ(1750u, manager.GetPausedDSPTime());
    manager.RemoveSource(source.node);
}

// Walks the interface through three states: no manager, a manager with audio disabled, and a
// running kit. Callers get false, 0 or a call without effect instead of having to check for a
// manager themselves.
TEST_F(AudioManagerTest, TheModuleInterfaceAnswersNeutrallyWithoutAManagerOrAKit)
{
    CreateAudioModule();
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    const uint8_t guid[16] = {1, 2, 3};
    EXPECT_FALSE(audio->IsAudioAvailable());
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_FALSE(audio->SetOutputDevice(guid));
    EXPECT_FALSE(audio->SetRequestedOutputDevice(guid));
    EXPECT_EQ(0, audio->GetOutputDriverCount());
    // These calls return nothing to compare; the point is that they come back with no manager
    // installed.
    audio->Update();
    audio->PrepareVideoTextures();
    audio->UpdateVideoTextures();

    AudioManager& manager = InstallManager();
    manager.m_DisableAudio = true;
    manager.AwakeFromLoad(kAwakeFromLoadFromFile);
    // Available means that a manager exists, and disabled is a separate answer. Both are true
    // here, and the clock, rate and buffer size are 0 because no kit was started.
    EXPECT_TRUE(audio->IsAudioAvailable());
    EXPECT_TRUE(audio->IsAudioDisabled());
    EXPECT_EQ(0u, audio->GetDSPClock());
    EXPECT_EQ(0, audio->GetOutputSampleRate());
    EXPECT_EQ(0, audio->GetDSPBufferSize());
    // The device request is stored in the manager, so it is accepted even though no kit runs.
    EXPECT_TRUE(audio->SetRequestedOutputDevice(guid));
    EXPECT_EQ(0, std::memcmp(guid, manager.GetRequestedDeviceGUID(), 16));
    // A null GUID clears the request: the first byte, 1 until now, reads 0 again.
    audio->SetRequestedOutputDevice(nullptr);
    EXPECT_EQ(0, manager.GetRequestedDeviceGUID()[0]);

    // The same interface object now answers from the manager just started.
    AudioManager& running = StartManualManager();
    running.GetFMODSystem()->mixManual(nullptr, 300);
    EXPECT_EQ(300u, audio->GetDSPClock());
    EXPECT_EQ(48000, audio->GetOutputSampleRate());
    EXPECT_FALSE(audio->IsAudioDisabled());
    DestroyAudioModule();
    EXPECT_EQ(nullptr, GetIAudio());
}

namespace
{
// A time source that the test steps by hand. The value is atomic because the kit may read it from
// another thread while the test sets it. Read is static and gets its object through the pointer
// given along with it.
struct AudioTestSteppedClock
{
    std::atomic<double> seconds{0.0};
    static double Read(void* self) { return static_cast<AudioTestSteppedClock*>(self)->seconds.load(); }
};
} // namespace

TEST_F(AudioManagerTest, TheHostClockIsReadOnAnyThreadWhileTheMixerThreadAdvancesIt)
{
    AudioManager& manager = InstallManager();
    ASSERT_TRUE(manager.InitializeFMOD(FMOD_OUTPUTTYPE_NOSOUND));
    AudioTestSteppedClock clock;
    manager.GetFMODSystem()->setClockSource(&AudioTestSteppedClock::Read, &clock);
    // The shared clock need not be at 0, so the final count is taken relative to this value.
    const uint64_t start = s_DSPClock.load();
    std::atomic<bool> done{false};
    std::atomic<bool> wentBack{false};
    // The reader polls without any lock while the main thread drives the updates. It remembers the
    // last value it saw, so a single step backwards is enough to set the flag. The other two host
    // values are loaded only to be read at the same time.
    std::thread reader([&] {
        uint64_t last = 0;
        while (!done.load())
        {
            const uint64_t now = s_DSPClock.load();
            if (now < last)
                wentBack = true;
            last = now;
            (void)s_OutputSampleRate.load();
            (void)s_AudioHostFlags.load();
        }
    });
    // Thirty steps of 1/60 s make half a second. Each step makes 48000 / 60 = 800 frames due,
    // 24000 in total. The time is computed from the frame number and not summed up, so rounding
    // errors do not build up.
    for (int frame = 1; frame <= 30; ++frame)
    {
        clock.seconds = frame / 60.0;
        manager.Update();
    }
    // The reader loops until this is set, so it must come before the join, and the join must come
    // before its result is judged.
    done = true;
    reader.join();
    EXPECT_FALSE(wentBack.load()) << "the clock only grows";
    EXPECT_EQ(start + 30u * 800u, s_DSPClock.load()) << "every frame the engine's clock made due, once";
    EXPECT_NE(0u, s_AudioHostFlags.load() & kAudioHostUpdated);
    m_Manager.Remove(); // the kit reads this test's clock until it closes
}
