/*
 * Tests the media loader, its audio taps and the read buffers behind it on small generated movies.
 * Playback time comes from a fake clock that stands still until a test moves it, so pictures and
 * sample counts can be checked against exact times. Assets still load on real threads, so the
 * loader tests first flush until it is ready or has reported an error. After that, moving the
 * clock and then giving the player a turn is what makes playback progress.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/VideoReadBufferPool.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Runtime/Testing/TestMovies.h"

namespace
{
// The fake time in seconds, shared by the tests here; a test sets its start value before
// installing the clock.
double s_LoaderClock = 0.0;
double LoaderTestClock(void*)
{
    return s_LoaderClock;
}

// A playback as the engine's owner would hold one: the record, the track table and the loader.
struct LoaderFixture : public ::testing::Test
{
    LoaderFixture() : loader(&priv, false)
    {
        // The loader was built with the address of priv, and the record is completed here, before
        // a test opens anything.
        priv.loader = &loader;
        priv.playback = &outputs;
        loader.SetErrorCallback(&OnError, this);
        loader.SetReadyCallback(&OnReady, this);
        loader.SetReachedEndCallback(&OnEnd, this);
        // A start far from zero exposes code that takes the clock's absolute value for the media
        // time: these movies last two seconds at most.
        s_LoaderClock = 50.0;
        SetMediaClock(&LoaderTestClock, nullptr);
    }
    ~LoaderFixture() override
    {
        // Closed in the destructor's body, while the callbacks' target is still whole: errors is
        // declared after the loader and so would be destroyed before it.
        loader.Close();
        SetMediaClock(nullptr, nullptr);
    }
    static void OnError(void* self, const core::string& message) { static_cast<LoaderFixture*>(self)->errors.push_back(message.c_str()); }
    static void OnReady(void* self) { ++static_cast<LoaderFixture*>(self)->readies; }
    static void OnEnd(void* self) { ++static_cast<LoaderFixture*>(self)->ends; }
    static void OnSeek(void* self) { ++static_cast<LoaderFixture*>(self)->seeks; }

    // Flushes until the loader is ready or reported an error (the asset loads on its own thread).
    bool FlushUntilSettled()
    {
        for (int i = 0; i < 2000; ++i)
        {
            loader.UpdateQueueFlush();
            if (loader.IsReady() || !errors.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The clock alone changes nothing; the flush gives the player the turn in which it notices the
    // new time. Advance(0.0) is therefore just one more turn.
    void Advance(double seconds)
    {
        s_LoaderClock += seconds;
        loader.UpdateQueueFlush();
    }

    // Members are destroyed in reverse order, so the loader goes before the record and the track
    // table it points to, and the folder goes last.
    TestMovieFolder folder;
    PlayerPriv priv;
    MediaComponent outputs;
    AVFoundationMediaLoader loader;
    std::vector<std::string> errors;
    int readies = 0;
    int ends = 0;
    int seeks = 0;
};

// Compares one pixel, column 5 of row 40, which needs a picture more than 40 rows high. The pixels
// are read as four bytes in blue, green, red order with no padding between rows: at width 64 the
// offset is (40 * 64 + 5) * 4 = 10260. The margin of 8 absorbs small colour differences.
bool PictureHasColourOfFrame(CVPixelBuffer* buffer, uint32_t frame)
{
    uint8_t rgb[3];
    KnownMovieFrameColour(frame, rgb);
    const uint8_t* p = buffer->GetBaseAddress() + (40 * buffer->GetWidth() + 5) * 4;
    return std::abs(p[2] - rgb[0]) < 8 && std::abs(p[1] - rgb[1]) < 8 && std::abs(p[0] - rgb[2]) < 8;
}
}

TEST(AVFoundationMediaLoaderStaticTest, DivideTimeAndReadChunkSizes)
{
    // The division multiplies the timescale instead of dividing the value, so 1/3 over 2 is
    // exactly 1/6 with nothing rounded away.
    const CMTime third = AVFoundationMediaLoader::DivideTime(CMTimeMake(1, 3), 2);
    EXPECT_EQ(1, third.value);
    EXPECT_EQ(6, third.timescale);
    // A zero multiplier follows the rules of division by zero: zero gives an invalid time, with no
    // flags set, and other values give the infinity of their sign.
    EXPECT_EQ(0u, AVFoundationMediaLoader::DivideTime(CMTimeMake(0, 5), 0).flags);
    EXPECT_EQ(kCMTimePositiveInfinity.flags, AVFoundationMediaLoader::DivideTime(CMTimeMake(4, 5), 0).flags);
    EXPECT_EQ(kCMTimeNegativeInfinity.flags, AVFoundationMediaLoader::DivideTime(CMTimeMake(-4, 5), 0).flags);
    // 196608 lies exactly between 128 KiB and 256 KiB and goes up. 180000 is 48928 above the lower
    // and 82144 below the upper, so it goes down. Values beyond the range end at its limits.
    struct Case
    {
        double perFrame;
        uint64_t chunk;
    } cases[] = {{0.0, 131072}, {1000.0, 131072}, {196608.0, 262144}, {200000.0, 262144}, {180000.0, 131072},
                 {5000000.0, 4194304}, {40000000.0, 16777216},
                 {3.0e9, 16777216}, {5.0e9, 16777216}}; // past 2^31 the power of two would wrap
    for (const Case& c : cases)
        EXPECT_EQ(c.chunk, AVFoundationMediaLoader::ReadChunkSizeFor(c.perFrame)) << c.perFrame;
    // A track's read size: its estimated data rate (bits a second, as the platform gives it) over
    // its frame rate, the quotient taken as is.
    struct TrackCase
    {
        double bitsPerSecond;
        double framesPerSecond;
        uint64_t chunk;
    } tracks[] = {{5898240.0, 30.0, 262144},   // 196608 a frame: the tie picks the larger
                  {5400000.0, 30.0, 131072},   // 180000 a frame
                  {120000000.0, 24.0, 4194304}, // 5000000 a frame
                  {8000000.0, 0.0, 131072},    // no frame rate
                  {1.0e12, 25.0, 16777216}};
    for (const TrackCase& t : tracks)
        EXPECT_EQ(t.chunk, AVFoundationMediaLoader::ReadChunkSizeForTrack(t.bitsPerSecond, t.framesPerSecond))
            << t.bitsPerSecond << " b/s at " << t.framesPerSecond << " frames a second";
    EXPECT_TRUE(AVFoundationMediaLoader::schemeSupported("tevravideo"));
    EXPECT_FALSE(AVFoundationMediaLoader::schemeSupported("file"));
}

TEST_F(LoaderFixture, AFileSliceIsServedInPoolBuffersAndPlaysItsFrames)
{
    // The movie sits in the middle of a bigger file, as clips do inside a bundle's resource file.
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 30, 30, false);
    // Filler on both sides makes mistakes visible: a wrong offset or length would bring 0xAB or
    // 0xCD bytes into the movie.
    std::vector<uint8_t> bytes(1000, 0xAB);
    const std::vector<uint8_t> movieBytes = TestMovieFolder::ReadAll(movie);
    bytes.insert(bytes.end(), movieBytes.begin(), movieBytes.end());
    bytes.insert(bytes.end(), 3000, 0xCD);
    const std::string container = folder.Path() + "/resources.resS";
    FILE* file = fopen(container.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);

    ASSERT_TRUE(loader.OpenWithFile(core::string(container.c_str()), 1000, movieBytes.size()));
    ASSERT_TRUE(FlushUntilSettled());
    ASSERT_TRUE(errors.empty()) << errors[0];
    // Readiness depends on several parts that finish separately, yet the callback must come
    // exactly once.
    EXPECT_EQ(1, readies);
    EXPECT_EQ(64u, loader.GetWidth());
    EXPECT_EQ(48u, loader.GetHeight());
    EXPECT_NEAR(1.0, loader.GetDuration(), 0.05);
    EXPECT_EQ(131072u, loader.GetReadChunkSize());
    // What was served went back to the pool in power-of-two classes.
    VideoReadBufferPool& pool = VideoReadBufferPool::Get();
    // The pool belongs to the whole process, so exact counts would depend on what else ran; the
    // test asks just for more than none. The newest buffer of a class outlasts ten one-second
    // ticks, so ageing doesn't empty the pool first.
    size_t pooled = 0;
    for (int k = 0; k < VideoReadBufferPool::kClassCount; ++k)
        pooled += pool.GetPooledCount(k);
    EXPECT_GT(pooled, 0u);
    // 4194304 is 2^22, so its class is 22 - 17 = 5; either that class or the smallest one must
    // hold something.
    EXPECT_GT(pool.GetPooledCount(VideoReadBufferPool::SizeClass(4194304)) + pool.GetPooledCount(0), 0u);

    loader.Play();
    EXPECT_EQ(1, loader.GetPlayState());
    // Frame 10 is shown from 0.3333 to 0.3667 s. The extra millisecond keeps rounding from landing
    // on frame 9.
    Advance(10.0 / 30.0 + 0.001);
    CVPixelBuffer* picture = loader.copyPixelBufferForItemTime(loader.GetCurrentTime());
    ASSERT_NE(nullptr, picture);
    EXPECT_TRUE(PictureHasColourOfFrame(picture, 10));
    CVPixelBufferRelease(picture);
    // The clock hasn't moved, so there is no new picture: the same one isn't handed out twice.
    EXPECT_EQ(nullptr, loader.copyPixelBufferForItemTime(loader.GetCurrentTime()));
    // This takes the time to about 1.33 s, past the one-second movie. The end must be reported
    // once and leave the state at 2, which IsPlaying treats as not playing.
    Advance(1.0);
    EXPECT_EQ(1, ends);
    EXPECT_EQ(2, loader.GetPlayState());
}

TEST_F(LoaderFixture, TheResourceLoaderDeclinesOtherSchemesAndStopsOnAnEmptyRead)
{
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 5, 30, false);
    // Offset and size of zero open the whole file, as the content length below confirms. The
    // requests are then made directly by the test, with no flush needed first.
    ASSERT_TRUE(loader.OpenWithFile(core::string(movie.c_str()), 0, 0));
    AVAssetResourceLoadingRequest other("file:///x.mov", true, 0, 10);
    EXPECT_FALSE(loader.shouldWaitForLoadingOfRequestedResource(&other));
    // Past the slice's end a read gives nothing: declined, not finished.
    AVAssetResourceLoadingRequest beyond("tevravideo://x", false, 1u << 30, 100);
    EXPECT_FALSE(loader.shouldWaitForLoadingOfRequestedResource(&beyond));
    EXPECT_FALSE(beyond.isFinished());
    AVAssetResourceLoadingRequest head("tevravideo://x", true, 0, 8);
    EXPECT_TRUE(loader.shouldWaitForLoadingOfRequestedResource(&head));
    EXPECT_TRUE(head.isFinished());
    EXPECT_EQ("public.mpeg-4", head.contentInformationRequest()->contentType);
    // The length reported is that of the whole slice, although the request asks for just 8 bytes.
    EXPECT_EQ(TestMovieFolder::ReadAll(movie).size(), head.contentInformationRequest()->contentLength);
    EXPECT_EQ(8u, head.dataRequest()->GetReceivedLength());
}

TEST_F(LoaderFixture, ATracksAudioReachesItsSampleProviderInStepWithTheClock)
{
    const std::string movie = folder.WriteKnownFramesMovie("sound.mov", 60, 30, true);
    // The track table is filled in before opening, so that track 0 has its entry when the tap
    // looks for a provider.
    outputs.SetTrackCount(1);
    outputs.GetTrack(0)->enabled = true;
    outputs.GetTrack(0)->apiOnly = true;
    ASSERT_TRUE(loader.OpenWithURL(core::string(movie.c_str())));
    ASSERT_TRUE(FlushUntilSettled());
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(1u, loader.GetAudioTrackCount());
    loader.Play();
    // The tap's prepare step is handed to the engine's thread: the track's provider follows.
    Advance(0.0);
    AudioSampleProvider* provider = loader.GetSampleProvider(0);
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ(2, loader.GetAudioChannelCount(0));
    EXPECT_EQ(48000u, loader.GetAudioSampleRate(0));
    EXPECT_TRUE(loader.HasEnabledAudioSource(0));
    Advance(0.25);
    const uint32_t quarter = provider->GetQueuedSampleFrameCount();
    // A quarter of a second at 48000 Hz is 12000 frames. The margin of 4096 frames is about 85 ms.
    EXPECT_NEAR(12000.0, quarter, 4096.0);
    Advance(0.25);
    // Nothing has been consumed yet, so the count is the total since the start: half a second,
    // 24000 frames.
    EXPECT_NEAR(24000.0, provider->GetQueuedSampleFrameCount(), 4096.0);
    // The samples are the movie's tone, interleaved (the provider fades in its first frames):
    // a half-amplitude sine on the left, its negation on the right.
    std::vector<float> block(2000);
    // The buffer size is given in floats but the answer is in frames: 2000 floats hold 1000 stereo
    // frames.
    ASSERT_EQ(1000u, provider->ConsumeSampleFrames(block.data(), block.size()));
    float peak = 0.0f;
    for (size_t i = 300; i < 1000; ++i)
    {
        EXPECT_NEAR(-block[i * 2], block[i * 2 + 1], 2e-3f) << i;
        EXPECT_LE(std::fabs(block[i * 2]), 0.501f) << i;
        peak = std::max(peak, std::fabs(block[i * 2]));
    }
    // Silence would pass both checks in the loop, so the peak proves that the tone really arrived.
    EXPECT_GT(peak, 0.49f);
    // Nothing more arrives while paused.
    loader.Pause();
    // Read after the pause, so the half second that follows, worth 24000 frames if playing, must
    // add nothing.
    const uint32_t paused = provider->GetQueuedSampleFrameCount();
    Advance(0.5);
    EXPECT_EQ(paused, provider->GetQueuedSampleFrameCount());
    provider->Release();
}

// A player of the shell's own (no loader) puts the same track tap on its item: the tap is
// prepared in the turn that feeds it, and the track's samples reach its provider as the player's
// clock reaches them, until the item's mix lets the tap go.
TEST(TrackAudioTapTest, AnOwnerWithoutALoaderHearsItsTrackInStepWithThePlayersClock)
{
    TestMovieFolder folder;
    const std::string movie = folder.WriteKnownFramesMovie("sound.mov", 60, 30, true);
    s_LoaderClock = 10.0;
    SetMediaClock(&LoaderTestClock, nullptr);
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(AVFileURLWithPath(movie));
    // There is no loader and so no update queue to flush: the test passes no completion and simply
    // blocks until the keys are loaded.
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
    asset->waitUntilLoaded();
    std::shared_ptr<AVPlayerItem> item = AVPlayerItem::playerItemWithAsset(asset);
    ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status()) << item->error();
    std::vector<const AVAssetTrack*> audio = asset->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(1u, audio.size());

    MediaComponent outputs;
    outputs.SetTrackCount(1);
    outputs.GetTrack(0)->enabled = true;
    outputs.GetTrack(0)->apiOnly = true;
    // The loader member stays null, which is what selects the direct path where the tap is
    // prepared in the player's turn.
    PlayerPriv owner;
    owner.playback = &outputs;
    MTAudioProcessingTapRef tap = AVFoundationMediaLoader::CreateTrackAudioTap(&owner, 0);
    ASSERT_NE(nullptr, tap);
    {
        AVMutableAudioMix mix;
        mix.inputParameters.emplace_back();
        // The mix names its track by ID, so the tap must be paired with the ID of the asset's
        // audio track.
        mix.inputParameters.back().trackID = audio[0]->trackID;
        mix.inputParameters.back().setAudioTapProcessor(tap);
        // CreateTrackAudioTap answered a reference that the test owns. Giving it up once the mix
        // has the tap leaves the tap's life to the mix and the item.
        tap->release();
        item->setAudioMix(&mix);
    }
    std::shared_ptr<AVPlayer> player = AVPlayer::playerWithPlayerItem(item);
    player->play();
    // The first turn prepares the tap: the track's provider is there at once, in the player's format.
    player->Advance();
    AudioSampleProvider* provider = outputs.GetAudioSampleProvider(0);
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ(2, provider->GetChannelCount());
    EXPECT_EQ(48000u, provider->GetSampleRate());
    s_LoaderClock += 0.25;
    player->Advance();
    EXPECT_NEAR(12000.0, provider->GetQueuedSampleFrameCount(), 4096.0);
    s_LoaderClock += 0.25;
    player->Advance();
    const uint32_t half = provider->GetQueuedSampleFrameCount();
    EXPECT_NEAR(24000.0, half, 4096.0);
    std::vector<float> block(2000);
    ASSERT_EQ(1000u, provider->ConsumeSampleFrames(block.data(), block.size()));
    float peak = 0.0f;
    for (size_t i = 300; i < 1000; ++i)
        peak = std::max(peak, std::fabs(block[i * 2]));
    EXPECT_GT(peak, 0.49f);
    // Without the mix the tap is gone: the clock goes on, nothing more is queued.
    const uint32_t left = provider->GetQueuedSampleFrameCount();
    // The 1000 frames consumed above account for the drop.
    EXPECT_LT(left, half);
    // The tap's record points at owner, and the item is declared earlier and so outlives it.
    // Dropping the mix here ends the tap while owner and outputs still exist.
    item->setAudioMix(nullptr);
    s_LoaderClock += 0.25;
    player->Advance();
    EXPECT_EQ(left, provider->GetQueuedSampleFrameCount());
    player->pause();
    SetMediaClock(nullptr, nullptr);
}

TEST_F(LoaderFixture, ASeekCompletesWithItsCallback)
{
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 30, 30, false);
    ASSERT_TRUE(loader.OpenWithURL(core::string(movie.c_str())));
    ASSERT_TRUE(FlushUntilSettled());
    ASSERT_TRUE(errors.empty()) << errors[0];
    // Zero tolerance on both sides demands exactly frame 20, not a convenient picture nearby.
    loader.SeekTo(CMTimeMake(20, 30), true, &OnSeek, this, kCMTimeZero, kCMTimeZero);
    // The completion isn't called from inside SeekTo; it waits for the next flush, so it runs on
    // the thread that flushes.
    EXPECT_EQ(0, seeks);
    loader.UpdateQueueFlush();
    EXPECT_EQ(1, seeks);
    EXPECT_NEAR(20.0 / 30.0, CMTimeGetSeconds(loader.GetCurrentTime()), 1e-6);
    // The loader was never played, so this also shows that a seek alone makes a picture available.
    CVPixelBuffer* picture = loader.copyPixelBufferForItemTime(loader.GetCurrentTime());
    ASSERT_NE(nullptr, picture);
    EXPECT_TRUE(PictureHasColourOfFrame(picture, 20));
    CVPixelBufferRelease(picture);
}

TEST_F(LoaderFixture, MissingTruncatedAndUnsupportedMoviesReportTheirErrors)
{
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 10, 30, true);
    struct Case
    {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", folder.Path() + "/none.mov", "Player failed to load \"file://"},
        {"truncated", folder.WriteTruncatedCopy(movie, "cut.mov", TestMovieFolder::ReadAll(movie).size() / 2), "Player failed to load \"file://"},
        {"unsupported codec", folder.WriteUnsupportedCodecCopy(movie, "zzzz.mov"), "Error decoding file://"},
    };
    for (const Case& c : cases)
    {
        // FlushUntilSettled would return at once on the previous case's error, so the list must be
        // emptied first.
        errors.clear();
        // Opening by URL succeeds even for a missing file, because loading happens later; the
        // failure arrives through the error callback.
        ASSERT_TRUE(loader.OpenWithURL(core::string(c.path.c_str()))) << c.name;
        loader.SetErrorCallback(&OnError, this);
        ASSERT_TRUE(FlushUntilSettled()) << c.name;
        ASSERT_EQ(1u, errors.size()) << c.name;
        // A find result of 0 means the message starts with the expected text; what follows it
        // isn't compared.
        EXPECT_EQ(0u, errors[0].find(c.message)) << c.name << ": " << errors[0];
        EXPECT_FALSE(loader.IsReady()) << c.name;
        loader.Close();
    }
}

TEST_F(LoaderFixture, OpeningFailuresLeaveTheLoaderClosedAndFailed)
{
    EXPECT_FALSE(loader.OpenWithFile(core::string(), 0, 0));
    EXPECT_EQ(2, loader.GetStatus());
    // Unlike OpenWithURL, OpenWithFile fails immediately on a missing file, and the status becomes
    // 2.
    EXPECT_FALSE(loader.OpenWithFile(core::string((folder.Path() + "/none.mov").c_str()), 0, 0));
    EXPECT_EQ(2, loader.GetStatus());
    EXPECT_FALSE(loader.OpenWithURL(core::string()));
    // With nothing open the getters answer fixed defaults, so callers may ask without checking
    // first: no size, no tracks, and a non-zero timescale that can be divided by.
    EXPECT_EQ(0u, loader.GetWidth());
    EXPECT_EQ(1000000000, loader.GetTimeScale());
    EXPECT_EQ(0u, loader.GetAudioTrackCount());
}
