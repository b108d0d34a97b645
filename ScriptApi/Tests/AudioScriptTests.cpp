// Audio sources from script code over clips of small sample banks: the play state across Play,
// Stop and the clip's length as the kit mixes it, clip changes, volume, the deprecated delay, the
// listener volume and the source's stored form.
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "DataBuilder/Tests/SampleBankClipsForTests.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
// Script calls on audio sources, clips and the listener are checked here against native objects,
// with time moved by hand. The fixture swaps the real clock for one that reads a static variable
// and starts a sample bank kit; Advance moves both, so a clip ends exactly when a test lets enough
// time pass. Most tests wrap a native source, act through the static script methods and read the
// result from either side. The clip callbacks instead go through delegates to handlers that write
// to file statics, which their test clears itself.
std::vector<float> s_ClipReaderFirstSamples;
std::vector<int32_t> s_ClipPositions;
osk::Method* s_ClipReaderHandler = nullptr;
osk::Method* s_ClipPositionHandler = nullptr;
} // namespace

namespace audioscripttests
{
// Outside the anonymous namespace: no test names the class, which its declaration defines.
struct ClipHandlers : osk::Object
{
    OSK_CLASS(osk::Object);
    // Works in both directions: it keeps the first sample it was given, then overwrites it. The
    // array needs at least one element.
    static void Read(osk::Array* data)
    {
        float* samples = osk::ArrayElements<float>(data);
        s_ClipReaderFirstSamples.push_back(samples[0]);
        // Written in place, so the caller sees 0.5 in its own array after the call.
        samples[0] = 0.5f;
    }
    static void Position(int32_t position) { s_ClipPositions.push_back(position); }
};

OSK_DEFINE_CLASS(ClipHandlers, TevraEngine::kAudioModuleImageName, "AudioScriptTests")
{
    OSK_METHOD(Read, "data");
    OSK_METHOD(Position, "position");
    // The indices follow the order of the OSK_METHOD lines above, Read at 0 and Position at 1.
    // Reordering those lines without these would bind each delegate to a method with the wrong
    // parameter.
    s_ClipReaderHandler = d.Builder().GetClass()->methods[0];
    s_ClipPositionHandler = d.Builder().GetClass()->methods[1];
}
} // namespace audioscripttests

namespace
{
namespace te = TevraEngine;

// Seconds as the time manager sees them. It is a static because the clock is a plain function
// pointer and can carry no state of its own.
double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

class AudioScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kAudioModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        RegisterAudioBindings();
        // Set before the clock is installed and the time manager reset, so that both start from
        // 100 and not from where the previous test stopped.
        s_Now = 100.0;
        // The clock is shared by the whole process, so the old one is kept for TearDown to put
        // back.
        m_SavedClock = TimeManager::GetRealClock();
        TimeManager::SetRealClock(&TestClock);
        m_Time.Install().ResetTime(true);
        m_Sounds = std::make_unique<SampleBankClipsForTests>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a kit
        // that did not start; TearDown still runs.
        ASSERT_TRUE(m_Sounds->Started());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the kit goes while the time manager and the test
        // clock are still in place.
        m_Sounds.reset();
        m_Time.Remove();
        TimeManager::SetRealClock(m_SavedClock);
        EngineObjectsTest::TearDown();
    }
    ::AudioClip* MakeClip(float seconds)
    {
        return m_Sounds->MakeClip(seconds);
    }
    ::AudioSource& MakeSource()
    {
        // Each call makes a game object of its own, so several sources in a test do not share one.
        return *static_cast<::AudioSource*>(AddComponent(*MakeGameObject("Speaker"), "AudioSource"));
    }

    // Real time and the kit's mixing go on together.
    void Advance(double seconds)
    {
        // Tests should move time only through here. Changing the clock alone would leave the clip
        // where it was in the mix, and mixing alone would leave the time manager behind.
        s_Now += seconds;
        m_Sounds->Advance(seconds);
    }

    std::unique_ptr<SampleBankClipsForTests> m_Sounds;
    TimeManager::RealClock m_SavedClock = nullptr;
    TestManagerSlot<TimeManager> m_Time{ManagerContext::kTimeManager};
};

TEST_F(AudioScriptTest, APlayingClipEndsAfterItsLengthUnlessItLoopsOrIsStopped)
{
    // One row per situation: the source is set up with length, loop and pitch, played, and looked
    // at once after the given seconds.
    struct Case
    {
        const char* what;
        float length;
        bool loop;
        float pitch;
        double after;
        bool playing;
    };
    // The times stay 0.1 seconds clear of the end. At pitch 2 the 2-second clip lasts 1 second, so
    // it is over at 1.1; the looping one has gone round 30 times after 60 seconds.
    const Case cases[] = {
        {"just started", 2.0f, false, 1.0f, 0.0, true},
        {"before the end", 2.0f, false, 1.0f, 1.9, true},
        {"past the end", 2.0f, false, 1.0f, 2.1, false},
        {"twice the pitch ends at half the length", 2.0f, false, 2.0f, 1.1, false},
        {"looping", 2.0f, true, 1.0f, 60.0, true},
    };
    for (const Case& c : cases)
    {
        ::AudioSource& source = MakeSource();
        te::AudioSource* script = Wrap<te::AudioSource>(&source);
        source.SetLoop(c.loop);
        source.SetPitch(c.pitch);
        te::AudioSource::set_clip(script, Wrap<te::AudioClip>(MakeClip(c.length)));
        // Assigning a clip must not start it; only Play does.
        EXPECT_FALSE(te::AudioSource::get_isPlaying(script)) << c.what;
        te::AudioSource::Play(script);
        Advance(c.after);
        EXPECT_EQ(te::AudioSource::get_isPlaying(script), c.playing) << c.what;
        // Also called on sources that have already ended by themselves, where it has to be
        // harmless.
        te::AudioSource::Stop(script);
        EXPECT_FALSE(te::AudioSource::get_isPlaying(script)) << c.what;
    }
}

TEST_F(AudioScriptTest, PlayRestartsAndANewClipStopsTheSource)
{
    ::AudioSource& source = MakeSource();
    te::AudioSource* script = Wrap<te::AudioSource>(&source);
    // Nothing to play without a clip (once the play-on-awake of a source without a listener has had its update).
    te::AudioSource::Play(script);
    Advance(0.02);
    EXPECT_FALSE(te::AudioSource::get_isPlaying(script));

    te::AudioClip* clip = Wrap<te::AudioClip>(MakeClip(1.0f));
    te::AudioSource::set_clip(script, clip);
    te::AudioSource::Play(script);
    Advance(0.8);
    // 1.6 seconds pass in all, more than the 1-second clip lasts. The source is still playing at
    // the end only because this call put it back to the start, leaving it at 0.8.
    te::AudioSource::Play(script); // from the beginning again
    Advance(0.8);
    EXPECT_TRUE(te::AudioSource::get_isPlaying(script));
    // The same clip changes nothing; another one stops the source.
    te::AudioSource::set_clip(script, clip);
    EXPECT_TRUE(te::AudioSource::get_isPlaying(script));
    // Same length but a different object, so it is the clip's identity that decides whether the
    // source stops.
    te::AudioSource::set_clip(script, Wrap<te::AudioClip>(MakeClip(1.0f)));
    EXPECT_FALSE(te::AudioSource::get_isPlaying(script));
    te::AudioSource::set_clip(script, nullptr);
    EXPECT_EQ(source.GetClip(), nullptr);
}

TEST_F(AudioScriptTest, TheListenerVolumeIsGlobalClampedAndRefusesNotANumber)
{
    // Pairs of the value given and the value kept: inside 0 to 1 it is unchanged, 1.5 becomes 1
    // and -1 becomes 0.
    const std::pair<float, float> volumes[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& [given, kept] : volumes)
    {
        te::AudioListener::set_volume(given);
        EXPECT_EQ(m_Sounds->Audio().GetListenerVolume(), kept) << given;
    }
    // A value that clamping never yields, so a refused call can be told from one that fell to 0 or
    // 1.
    te::AudioListener::set_volume(0.5f);
    {
        LogCapture capture;
        // A NaN compares false with both limits, so clamping by comparison alone would let it
        // through; it needs its own check.
        te::AudioListener::set_volume(std::nanf(""));
        EXPECT_TRUE(capture.Contains("the volume is not a number"));
    }
    EXPECT_EQ(m_Sounds->Audio().GetListenerVolume(), 0.5f);
    // The volume applies to every source, so it goes back to full.
    te::AudioListener::set_volume(1.0f);
}

TEST_F(AudioScriptTest, VolumeDelaysAndDisabledSources)
{
    ::AudioSource& source = MakeSource();
    te::AudioSource* script = Wrap<te::AudioSource>(&source);
    const std::pair<float, float> volumes[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& [given, kept] : volumes)
    {
        te::AudioSource::set_volume(script, given);
        EXPECT_EQ(source.GetVolume(), kept) << given;
    }

    te::AudioSource::set_clip(script, Wrap<te::AudioClip>(MakeClip(1.0f)));
    {
        LogCapture capture;
        // The delay is counted in samples, and 44100 of them make the one second used below.
        te::AudioSource::PlayHelper(script, 44100);
        EXPECT_TRUE(capture.Contains("Delayed playback via the optional argument of Play is deprecated"));
    }
    // One second late: still playing after 1.5 seconds.
    Advance(1.5);
    // The clip runs from 1.0 to 2.0 seconds. Without the delay it would have ended at 1.0.
    EXPECT_TRUE(te::AudioSource::get_isPlaying(script));
    {
        LogCapture capture;
        te::AudioSource::Play(script);
        // A call without a delay must log nothing at all, not merely lack the deprecation text.
        EXPECT_TRUE(capture.Text().empty());
    }

    // Disabling stops a playing source at once, and a later Play only logs a warning and raises
    // nothing.
    source.SetEnabled(false);
    EXPECT_FALSE(te::AudioSource::get_isPlaying(script));
    LogCapture capture;
    te::AudioSource::Play(script);
    EXPECT_TRUE(capture.Contains("Can not play a disabled audio source"));
    EXPECT_FALSE(te::AudioSource::get_isPlaying(script));

    // The script object outlives the native source. Calls on it must then raise a script exception
    // instead of reaching a destroyed object.
    DestroyObjectHighLevel(&source);
    EXPECT_EQ(CatchScriptException([&] { te::AudioSource::get_isPlaying(script); }).className,
              "System.NullReferenceException");
    EXPECT_EQ(CatchScriptException([&] { te::AudioSource::Stop(script); }).className,
              "System.NullReferenceException");
}

TEST_F(AudioScriptTest, TheDelayWarningComesOncePerDelayedCall)
{
    ::AudioSource& source = MakeSource();
    te::AudioSource* script = Wrap<te::AudioSource>(&source);
    te::AudioSource::set_clip(script, Wrap<te::AudioClip>(MakeClip(1.0f)));
    LogCapture capture;
    // Two of the four delays are not zero, hence two warnings. Zeros in between show that a
    // warning belongs to its own call and does not stick.
    const uint64_t delays[] = {44100, 0, 22050, 0};
    for (uint64_t delay : delays)
        te::AudioSource::PlayHelper(script, delay);
    const std::string text = capture.Text();
    size_t warnings = 0;
    // Counts occurrences by searching on from one character past the last match until nothing is
    // found.
    for (size_t at = text.find("Use PlayDelayed instead!"); at != std::string::npos;
         at = text.find("Use PlayDelayed instead!", at + 1))
        ++warnings;
    EXPECT_EQ(2u, warnings);
    // The last call played at once.
    Advance(0.1);
    EXPECT_TRUE(te::AudioSource::get_isPlaying(script));
}

TEST_F(AudioScriptTest, ClipCallbacksReachTheirHandlersAndDoNothingWithoutThem)
{
    // SetUp does not touch these vectors, so they are emptied here.
    s_ClipReaderFirstSamples.clear();
    s_ClipPositions.clear();
    te::AudioClip* clip = Wrap<te::AudioClip>(MakeClip(1.0f));
    osk::Array* data = osk::NewArray(osk::Corlib().single, 4);
    // A value the handler does not write itself, so what it read and what it wrote stay
    // distinguishable.
    osk::ArrayElements<float>(data)[0] = -1.0f;
    // Neither delegate is set yet, and both entry points must return without raising.
    EXPECT_TRUE(CatchScriptException([&] {
                    te::AudioClip::InvokePCMReaderCallback_Internal(clip, data);
                    te::AudioClip::InvokePCMSetPositionCallback_Internal(clip, 7);
                }).className.empty());
    EXPECT_TRUE(s_ClipReaderFirstSamples.empty());

    osk::StoreReference(&clip->m_PCMReaderCallback,
                        static_cast<te::AudioClipPCMReaderCallback*>(
                            osk::NewDelegate(te::AudioClipPCMReaderCallback::GetClass(), nullptr, s_ClipReaderHandler)));
    osk::StoreReference(&clip->m_PCMSetPositionCallback,
                        static_cast<te::AudioClipPCMSetPositionCallback*>(osk::NewDelegate(
                            te::AudioClipPCMSetPositionCallback::GetClass(), nullptr, s_ClipPositionHandler)));
    te::AudioClip::InvokePCMReaderCallback_Internal(clip, data);
    te::AudioClip::InvokePCMSetPositionCallback_Internal(clip, 4410);
    // Exactly one entry: the earlier call without a handler left nothing behind.
    EXPECT_EQ(std::vector<float>{-1.0f}, s_ClipReaderFirstSamples);
    EXPECT_EQ(0.5f, osk::ArrayElements<float>(data)[0]) << "the handler fills the engine's array";
    EXPECT_EQ(std::vector<int32_t>{4410}, s_ClipPositions);
}

TEST_F(AudioScriptTest, AnOutputResetKeepsTheSourcesPlaying)
{
    ::AudioSource& source = MakeSource();
    te::AudioSource* script = Wrap<te::AudioSource>(&source);
    te::AudioSource::set_clip(script, Wrap<te::AudioClip>(MakeClip(2.0f)));
    ::AudioSource& idle = MakeSource();
    te::AudioSource::Play(script);
    Advance(0.5);
    ASSERT_TRUE(te::AudioSource::get_isPlaying(script));
    {
        LogCapture capture;
        m_Sounds->Audio().ResetOutput();
        EXPECT_FALSE(capture.Contains("disposed")) << capture.Text();
        EXPECT_FALSE(capture.Contains("Error executing")) << capture.Text();
    }
    Advance(0.1);
    EXPECT_TRUE(te::AudioSource::get_isPlaying(script));
    EXPECT_FALSE(idle.IsPlaying()) << "a source that did not play stays quiet";
    // It plays on from where it was, so it ends with the rest of its clip.
    Advance(1.6);
    // 0.5 seconds played before the reset and 1.7 after make 2.2, past the 2-second clip. Had the
    // reset restarted the clip, only 1.7 would have played and the source would still be going.
    EXPECT_FALSE(te::AudioSource::get_isPlaying(script));
}

TEST_F(AudioScriptTest, StoredFieldsRoundTrip)
{
    ::AudioSource& source = MakeSource();
    ::AudioClip* clip = MakeClip(3.0f);
    source.SetClip(PPtr<::AudioClip>(clip));
    source.SetVolume(0.25f);
    source.SetLoop(true);
    BinaryWrite writer;
    source.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    ::AudioSource* read = CreateObjectFromCode<::AudioSource>();
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    // The copy is to belong to no game object when it is destroyed below.
    read->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasError());
    // The reader must use up exactly what the writer produced. A field handled on one side only
    // would leave bytes over or run short.
    EXPECT_TRUE(reader.AtEnd());
    // The clip is stored as a reference, so the copy finds the same live object and not a second
    // clip.
    EXPECT_EQ(read->GetClip(), clip);
    EXPECT_EQ(read->GetVolume(), 0.25f);
    EXPECT_TRUE(read->GetLoop());
    DestroySingleObject(read);

    BinaryWrite clipWriter;
    clip->VirtualTransfer(clipWriter);
    ::AudioClip* readClip = CreateObjectFromCode<::AudioClip>();
    BinaryRead clipReader(clipWriter.GetData(), clipWriter.GetSize());
    readClip->VirtualTransfer(clipReader);
    EXPECT_TRUE(clipReader.AtEnd());
    EXPECT_EQ(readClip->GetLength(), 3.0f);
    DestroySingleObject(readClip);
}
} // namespace
