// The sample bundle's audio settings start the player's sound: launched as the player launches,
// the audio manager comes with the global managers and starts the kit with no audio error; with
// a WAV file asked for, the file holds exactly the engine clock's time of sound.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <vector>
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioModule.h"
#include "Platform/AudioKit/fmod.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Kept at file level because the clock is handed over as a plain function pointer, which can carry
// no state. Tests move time by assigning this value.
double s_PlayerAudioSeconds = 0.0;
double PlayerAudioClock()
{
    return s_PlayerAudioSeconds;
}

// Puts the engine on a hand-driven clock and undoes that in TearDown, which also runs when a fatal
// assertion ended the test early. Each test calls Launch itself, so it can set up its log capture
// or WAV path first.
class PlayerAudioTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StopObjectModelForTests();
        // Read before the next lines replace it, or TearDown would have nothing to put back.
        m_PreviousClock = TimeManager::GetRealClock();
        s_PlayerAudioSeconds = 100.0;
        TimeManager::SetRealClock(&PlayerAudioClock);
    }
    void TearDown() override
    {
        // The WAV test has already made this call by the time it gets here, so cleanup has to
        // stand being run twice.
        PlayerCleanup(true);
        DestroyGfxDevice();
        CleanupScriptingRuntime();
        // Restored only after the cleanup, so shutdown still reads the test's time.
        TimeManager::SetRealClock(m_PreviousClock);
        // The path is set outside the fixture and would otherwise carry over into the next test.
        FMOD_SetAutomaticWavPath(nullptr);
        TemporaryFolderTest::TearDown();
    }
    // The bundle written and the player's engine launched on it, on the null device.
    void Launch(LogCapture& capture)
    {
        std::string error;
        // A fatal assertion here returns from Launch alone and the calling test runs on, which is
        // why the tests check the manager pointers before using them.
        ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
        const std::string managed = PathOf("bundle/Data/Managed");
        const char* arguments[] = {"TevraPlayer", nullptr};
        ASSERT_TRUE(InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, arguments));
        ASSERT_TRUE(PlayerInitEngineNoGraphics(core::string(PathOf("bundle/Data").c_str()),
                                               core::string(PathOf("bundle").c_str())))
            << capture.Text();
        // The registry's start-up phase runs once a process; the bundle writer's engine cleanup
        // destroyed the module it created.
        CreateAudioModule();
        ASSERT_TRUE(CreateNullGfxDevice());
        ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
    }
    TimeManager::RealClock m_PreviousClock = nullptr;
};
} // namespace

TEST_F(PlayerAudioTest, TheBundlesSettingsStartTheKitWithNoAudioError)
{
    // Created ahead of Launch so that the start-up messages are in it for the checks below.
    LogCapture capture;
    Launch(capture);
    AudioManager* audio = GetAudioManagerPtr();
    ASSERT_NE(nullptr, audio) << "the audio settings come with the global managers";
    ASSERT_NE(nullptr, audio->GetFMODSystem()) << capture.Text();
    EXPECT_FALSE(audio->m_DisableAudio);
    EXPECT_EQ(2, audio->m_DefaultSpeakerMode);
    EXPECT_EQ(512, audio->m_VirtualVoiceCount);
    EXPECT_EQ(48000, audio->GetOutputSampleRate());
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_UNKNOWN;
    audio->GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_NOSOUND, output) << "no WAV file asked for";
    EXPECT_FALSE(capture.Contains("FMOD")) << capture.Text();
    EXPECT_FALSE(capture.Contains("audio device")) << capture.Text();
    ASSERT_NE(nullptr, GetIAudio());
    EXPECT_TRUE(GetIAudio()->IsAudioAvailable());
}

TEST_F(PlayerAudioTest, TheWavFileHoldsExactlyTheClocksTimeFromStartToShutdown)
{
    const std::string wav = PathOf("run.wav");
    FMOD_SetAutomaticWavPath(wav.c_str());
    LogCapture capture;
    Launch(capture);
    ASSERT_NE(nullptr, GetAudioManagerPtr());
    ASSERT_NE(nullptr, GetIAudio());
    const int frames = 75;
    for (int frame = 1; frame <= frames; ++frame)
    {
        // Computed from the frame number, not summed, so rounding does not build up: frame 75
        // gives 100 + 1.25 = 101.25.
        s_PlayerAudioSeconds = 100.0 + frame / 60.0;
        GetIAudio()->Update();
    }
    // One frame of 1/60 s at 48000 Hz is 800 samples, so 75 frames make 60000.
    EXPECT_EQ(75u * 800u, GetAudioManagerPtr()->GetDSPClock());
    // Shut down here, not left to TearDown, because the file is measured next.
    PlayerCleanup(true);
    std::ifstream in(wav, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 60000 samples of 4 bytes (two channels of 2) after a 44-byte header: 240044 bytes.
    EXPECT_EQ(44u + 75u * 800u * 4u, bytes.size()) << "1.25 s of 16-bit stereo at 48000 Hz";
}
