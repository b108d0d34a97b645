/*
 * Drives the video player and its picture sampling with small generated movies, on a clock the
 * tests move by hand. The fixture installs that clock before a movie loads, and a recording
 * delegate keeps what the player reports. Loading needs real time, so a test calls Update in short
 * waits until the player is ready or has failed. Playback then follows the test clock: a test adds
 * seconds to it and checks the position, the end of the movie or the texture of the current
 * picture.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include "Classes/UI/CMVideoSampling.h"
#include "Classes/UI/VideoPlayer.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/CVPixelBuffer.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestMovies.h"

namespace
{
// Seconds, as the media clock reports them to the player. The value stands still until a test adds
// to it, so 0.25 added here is a quarter second of playback however long the test really takes.
double s_VideoPlayerClock = 0.0;
double VideoPlayerTestClock(void*)
{
    return s_VideoPlayerClock;
}

// Keeps what the player reports so that a test can check how often each call came. A null error
// pointer is stored as "(text)", which separates an error without a message from one that brings
// its own.
struct RecordingDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const std::string* error) override { errors.push_back(error != nullptr ? *error : std::string("(text)")); }
    int ready = 0;
    int finished = 0;
    std::vector<std::string> errors;
};

// Holds the player with the delegate it points to. Members are destroyed in reverse order, so the
// player, declared last, goes before the delegate and the movie folder.
class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A start other than zero separates clock time from movie time: a movie started at 10.0
        // stands at 0.25 when the clock reads 10.25.
        s_VideoPlayerClock = 10.0;
        SetMediaClock(&VideoPlayerTestClock, nullptr);
        player.delegate = &delegate;
    }
    void TearDown() override
    {
        player.unloadPlayer();
        SetMediaClock(nullptr, nullptr);
    }
    // Turns until the player is ready or reported an error (the asset loads on its own thread).
    void Settle()
    {
        // Up to 2000 turns of at least a millisecond each, so a load that hangs is given up after
        // some two seconds or more. Running out is not reported here; callers check readyToPlay
        // and the errors afterwards.
        for (int i = 0; i < 2000 && !player.readyToPlay() && delegate.errors.empty(); ++i)
        {
            player.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Loads the movie and waits until the player is ready (the test fails otherwise).
    void LoadReady(const std::string& url)
    {
        ASSERT_TRUE(player.loadVideo(url));
        Settle();
        ASSERT_TRUE(delegate.errors.empty()) << delegate.errors[0];
        ASSERT_TRUE(player.readyToPlay());
    }
    TestMovieFolder folder;
    RecordingDelegate delegate;
    VideoPlayer player;
};

// Texture playback: the pictures become engine textures.
class VideoPlayerTextureTest : public VideoPlayerTest
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        VideoPlayerTest::SetUp();
    }
};

// The colour of the picture a texture holds, at a texel away from the moving square (BGRA, the
// texture's row 0 the picture's bottom).
void TexelColour(Texture2D* texture, uint8_t rgb[3])
{
    // Picture row 40 from the top is texture row height - 1 - 40. With the 64x48 movie that is row
    // 7, so the texel is 7 * 64 + 5 = 453 and its first byte 1812. The picture must be taller than
    // 40 rows.
    const uint8_t* p = texture->GetWritableTextureData()->GetData() + ((texture->GetDataHeight() - 1 - 40) * texture->GetDataWidth() + 5) * 4;
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}

// Allows each channel a difference of up to 7, since video coding need not give back exact values.
// The first channel that is off adds a failure with both colours and ends the comparison.
bool TextureShowsFrame(Texture2D* texture, uint32_t frame)
{
    uint8_t want[3], got[3];
    KnownMovieFrameColour(frame, want);
    TexelColour(texture, got);
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(want[c]) - int(got[c])) >= 8)
        {
            ADD_FAILURE() << "texel " << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << ", frame " << frame << " is "
                          << int(want[0]) << " " << int(want[1]) << " " << int(want[2]);
            return false;
        }
    return true;
}
} // namespace

TEST(VideoPlayerStaticTest, AspectFillHoldsForEqualShapesOnly)
{
    // Shapes count as equal within a small margin: 1920x1080 is 1.7778 and 667x375 is 1.7787,
    // which passes, while 1136x640 is 1.775 and fails against 320x180.
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill(1920, 1080, 667, 375));
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill(1440, 1080, 667, 375));
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill(320, 180, 320, 180));
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill(320, 180, 1136, 640));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///a/b.mov"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.com/b.mov"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("tevravideo:///a/b.mov"));
}

TEST_F(VideoPlayerTest, BecomesReadyAndReportsTheEndOfTheMovie)
{
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 15, 30, false);
    EXPECT_EQ(0.0, player.durationSeconds());
    ASSERT_TRUE(player.loadVideo(AVFileURLWithPath(movie)));
    Settle();
    ASSERT_TRUE(delegate.errors.empty()) << delegate.errors[0];
    ASSERT_TRUE(player.readyToPlay());
    EXPECT_EQ(1, delegate.ready);
    EXPECT_EQ(64.0, player.videoWidth());
    EXPECT_EQ(48.0, player.videoHeight());
    EXPECT_NEAR(0.5, player.durationSeconds(), 0.02);
    EXPECT_FALSE(player.isPlaying());
    ASSERT_TRUE(player.playVideoPlayer());
    EXPECT_TRUE(player.isPlaying());
    // 15 frames at 30 a second last 0.5 seconds, so at 0.25 the movie still runs. The next step
    // brings the sum to 0.75, past the end, and the finish is then expected once, with the player
    // stopped.
    s_VideoPlayerClock += 0.25;
    player.Update();
    EXPECT_EQ(0, delegate.finished);
    s_VideoPlayerClock += 0.5;
    player.Update();
    EXPECT_EQ(1, delegate.finished);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, SeeksInWholeSeconds)
{
    const std::string movie = folder.WriteKnownFramesMovie("long.mov", 90, 30, false);
    ASSERT_TRUE(player.loadVideo(AVFileURLWithPath(movie)));
    Settle();
    ASSERT_TRUE(player.readyToPlay());
    // The target is rounded to the nearest second, not cut off: 1.7 goes to 2 and 1.2 to 1. Both
    // lie inside the movie, whose 90 frames last 3 seconds.
    player.seekTo(1.7f);
    EXPECT_NEAR(2.0, CMTimeGetSeconds(player.player()->currentTime()), 1e-9);
    player.seekTo(1.2f);
    EXPECT_NEAR(1.0, CMTimeGetSeconds(player.player()->currentTime()), 1e-9);
    player.rewind();
    EXPECT_NEAR(0.0, CMTimeGetSeconds(player.player()->currentTime()), 1e-9);
}

TEST_F(VideoPlayerTest, UnplayableAndMissingMoviesReportTheirErrors)
{
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 5, 30, false);
    struct Case
    {
        const char* name;
        std::string path;
        // What the delegate must have stored. "(text)" stands for an error reported without a
        // message; null here means that some message must have come with it.
        const char* error;
    } cases[] = {
        {"unsupported codec", folder.WriteUnsupportedCodecCopy(movie, "zzzz.mov"), "(text)"},
        {"missing", folder.Path() + "/none.mov", nullptr},
        {"truncated", folder.WriteTruncatedCopy(movie, "cut.mov", 200), nullptr},
    };
    for (const Case& c : cases)
    {
        VideoPlayer one;
        RecordingDelegate heard;
        one.delegate = &heard;
        // Even a missing file is accepted by loadVideo: the failure comes later, through Update,
        // as an error to the delegate. Each case has its own player and delegate, so errors do not
        // carry over.
        ASSERT_TRUE(one.loadVideo(AVFileURLWithPath(c.path))) << c.name;
        for (int i = 0; i < 2000 && heard.errors.empty(); ++i)
        {
            one.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(1u, heard.errors.size()) << c.name;
        if (c.error != nullptr)
            EXPECT_EQ(c.error, heard.errors[0]) << c.name;
        else
            EXPECT_NE("(text)", heard.errors[0]) << c.name;
        EXPECT_FALSE(one.readyToPlay()) << c.name;
        EXPECT_EQ(0, heard.ready) << c.name;
    }
}

TEST_F(VideoPlayerTextureTest, AFrameRequestWithinOnePlayerTimeStepAnswersTheCachedTextureAndANewPictureReusesIt)
{
    LoadReady(AVFileURLWithPath(folder.WriteKnownFramesMovie("known.mov", 15, 30, false)));
    ASSERT_TRUE(player.playToTexture());
    // Puts the player at about 0.0677 seconds. Frame n starts at n / 30, so frame 2 has begun at
    // 0.0667 and frame 3, at 0.1, is the first one later. The extra millisecond keeps the time off
    // the exact frame boundary.
    s_VideoPlayerClock += 2.0 / 30.0 + 0.001;
    // The request decodes up to the first picture later than the player's time: frame 3.
    Texture2D* first = player.curFrameTexture();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(TextureShowsFrame(first, 3));
    // The clock stands: the same texture, nothing decoded (the next request of a moved clock
    // still finds frame 4 next).
    EXPECT_EQ(first, player.curFrameTexture());
    EXPECT_TRUE(TextureShowsFrame(first, 3));
    // The time is now about 0.1010, just past frame 3 at 0.1, so the next later picture is frame 4
    // at 0.1333.
    s_VideoPlayerClock += 1.0 / 30.0;
    Texture2D* next = player.curFrameTexture();
    EXPECT_EQ(first, next) << "one texture serves every picture of the same size";
    EXPECT_TRUE(TextureShowsFrame(next, 4));
    EXPECT_EQ(64.0, player.videoWidth());
    EXPECT_TRUE(delegate.errors.empty());
}

TEST_F(VideoPlayerTextureTest, CorruptPicturesEndThePicturesWithTheDecodersErrorToTheLogAndTheDelegate)
{
    // The container is whole, so the movie loads and plays; its pictures cannot be decoded.
    const std::string movie = folder.WriteKnownFramesMovie("known.mov", 15, 30, true);
    LoadReady(AVFileURLWithPath(folder.WriteCorruptPicturesCopy(movie, "corrupt.mov")));
    ASSERT_TRUE(player.playToTexture());
    s_VideoPlayerClock += 0.1;
    // Captures both requests together. Comparing the whole output at the end then also shows that
    // the second request, on a moved clock, printed nothing more.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, player.curFrameTexture());
    s_VideoPlayerClock += 0.1;
    EXPECT_EQ(nullptr, player.curFrameTexture());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(1u, delegate.errors.size()) << out;
    EXPECT_NE("(text)", delegate.errors[0]);
    EXPECT_NE(std::string::npos, delegate.errors[0].find("decoding the video failed")) << delegate.errors[0];
    EXPECT_EQ("[curFrameTexture]Error: " + delegate.errors[0] + "\n", out) << "reported once";
}

TEST_F(VideoPlayerTextureTest, ReaderErrorsAreReportedAndPlayNothing)
{
    struct Case
    {
        const char* name;
        bool bareFilePath; // a path without the file scheme: not a file URL
        bool removeFile;   // the movie goes after the player is ready: the reader cannot open it
        const char* line;  // the start of the printed line
    } cases[] = {
        {"not a file URL", true, false, "[prepareReader]Error: non-file url. no video to texture.\n"},
        {"the movie gone", false, true, "[prepareReader]Error: cannot open '"},
    };
    for (const Case& c : cases)
    {
        const std::string movie = folder.WriteKnownFramesMovie(std::string(c.name) + ".mov", 15, 30, false);
        VideoPlayer one;
        RecordingDelegate heard;
        one.delegate = &heard;
        // A bare path still loads and becomes ready. The missing scheme first matters in
        // playToTexture, which is where this case has to fail.
        ASSERT_TRUE(one.loadVideo(c.bareFilePath ? movie : AVFileURLWithPath(movie))) << c.name;
        for (int i = 0; i < 2000 && !one.readyToPlay() && heard.errors.empty(); ++i)
        {
            one.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(one.readyToPlay()) << c.name;
        if (c.removeFile)
            std::remove(movie.c_str());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(one.playToTexture()) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        // rfind with position 0 looks at the start alone, so this is a starts-with test. It is
        // needed because the second line goes on with the path after the quote.
        EXPECT_EQ(0u, out.rfind(c.line, 0)) << c.name << ": " << out;
        ASSERT_EQ(1u, heard.errors.size()) << c.name;
        EXPECT_EQ(c.bareFilePath, heard.errors[0] == "(text)") << c.name;
        EXPECT_FALSE(one.isPlaying()) << c.name << ": playback does not start";
        EXPECT_EQ(nullptr, one.curFrameTexture()) << c.name;
    }
}

TEST_F(VideoPlayerTextureTest, PicturesOfEachPixelFormatMakeTheirTextureAndOthersPrintTheirCode)
{
    CMVideoSampling sampling;
    VideoSamplingInit(&sampling);
    // '420v': bi-planar 4:2:0 video range.
    CVPixelBuffer* picture = new CVPixelBuffer(4, 2, std::vector<uint8_t>(32, 0x80), 0x34323076u);
    uint32_t width = 0, height = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, CMVideoSampling_SampleBuffer(&sampling, picture, &width, &height));
    EXPECT_EQ("CMVideoSampling_SampleBuffer: unexpected pixel format '420v'\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(4u, width);
    EXPECT_EQ(2u, height);
    EXPECT_EQ(nullptr, VideoSamplingCurrentTexture(&sampling));
    picture->release();
    // A depth picture ('hdep', a half float a pixel) makes a one-channel half-float texture, its
    // top row last (the texture's row 0 is the picture's bottom), on a device that samples them
    // (as OpenGL ES 3 does; the test's caps are the headless defaults).
    struct RestoredCaps
    {
        // Copied when the object is made, before the line below changes the shared caps. The
        // destructor puts them back even when an ASSERT leaves the test early.
        GraphicsCaps saved = GetGraphicsCaps();
        ~RestoredCaps() { GetGraphicsCaps() = saved; }
    } restoredCaps;
    GetGraphicsCaps().formatUsage[GetLinearGraphicsFormatOfTextureFormat(kTexFormatRHalf)] |= 1u << kUsageSample;
    // 4 x 2 pixels of two bytes each are 16 bytes, 8 a row. Numbered 0 to 15, they show the flip:
    // the texture begins with 8 to 15, the picture's bottom row, followed by 0 to 7.
    std::vector<uint8_t> depth(16);
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = uint8_t(i);
    CVPixelBuffer* depthPicture = new CVPixelBuffer(4, 2, depth, kCVPixelFormatType_DepthFloat16);
    Texture2D* texture = CMVideoSampling_SampleBuffer(&sampling, depthPicture, &width, &height);
    depthPicture->release();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTexFormatRHalf, texture->GetTextureFormat());
    const uint8_t* texels = texture->GetWritableTextureData()->GetData();
    EXPECT_EQ(std::vector<uint8_t>(depth.begin() + 8, depth.end()), std::vector<uint8_t>(texels, texels + 8));
    EXPECT_EQ(std::vector<uint8_t>(depth.begin(), depth.begin() + 8), std::vector<uint8_t>(texels + 8, texels + 16));
    // A BGRA picture of the same record then makes its colour texture in its place.
    CVPixelBuffer* bgra = new CVPixelBuffer(4, 2, std::vector<uint8_t>(32, 0x80));
    texture = CMVideoSampling_SampleBuffer(&sampling, bgra, &width, &height);
    bgra->release();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTexFormatBGRA32, texture->GetTextureFormat());
    EXPECT_EQ(texture, VideoSamplingCurrentTexture(&sampling));
    // A picture short of its bytes is refused, not read past its end.
    CVPixelBuffer* shortPicture = new CVPixelBuffer(4, 2, std::vector<uint8_t>(20, 0x80));
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, CMVideoSampling_SampleBuffer(&sampling, shortPicture, &width, &height));
    EXPECT_EQ("CMVideoSampling_SampleBuffer: a picture of 4x2 holds 20 bytes\n", testing::internal::GetCapturedStdout());
    shortPicture->release();
    VideoSamplingRelease(&sampling);
    EXPECT_EQ(nullptr, VideoSamplingCurrentTexture(&sampling));
}

TEST_F(VideoPlayerTest, ResumeAfterAPausePlaysOnFromWhereThePlayerStood)
{
    LoadReady(AVFileURLWithPath(folder.WriteKnownFramesMovie("long.mov", 90, 30, false)));
    player.resume();
    EXPECT_TRUE(player.isPlaying()) << "a ready, stopped player resumes";
    // The player is paused at 0.5. The whole second that follows must not count: after the resume
    // the time goes on from 0.5 to 0.75, where a player that reckoned from its first start would
    // stand at 1.75.
    s_VideoPlayerClock += 0.5;
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    const double stood = CMTimeGetSeconds(player.player()->currentTime());
    EXPECT_NEAR(0.5, stood, 0.01);
    s_VideoPlayerClock += 1.0;
    EXPECT_NEAR(stood, CMTimeGetSeconds(player.player()->currentTime()), 1e-9) << "paused, the time stands";
    player.resume();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(stood, CMTimeGetSeconds(player.player()->currentTime()), 1e-6);
    s_VideoPlayerClock += 0.25;
    EXPECT_NEAR(stood + 0.25, CMTimeGetSeconds(player.player()->currentTime()), 0.01);
    // Resuming a player that plays changes nothing.
    player.resume();
    EXPECT_NEAR(stood + 0.25, CMTimeGetSeconds(player.player()->currentTime()), 0.01);
}

TEST_F(VideoPlayerTextureTest, AnAudioRouteChangeRestartsAStoppedPlayerOnce)
{
    LoadReady(AVFileURLWithPath(folder.WriteKnownFramesMovie("long.mov", 90, 30, false)));
    ASSERT_TRUE(player.playToTexture());
    s_VideoPlayerClock += 0.2;
    ASSERT_NE(nullptr, player.curFrameTexture());
    // The output device goes away: the platform's player stops, the route change is posted.
    player.player()->setRate(0.0f);
    NSNotificationCenter::defaultCenter()->postNotificationName(AVAudioSessionRouteChangeNotification, nullptr);
    // The route flag is asked of the class, not of one player. The post raises it, and the next
    // frame request takes it down as it restarts playback.
    EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
    s_VideoPlayerClock += 0.2;
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying()) << "the frame request restarts it";
    EXPECT_FALSE(VideoPlayer::AudioRouteChanged());
    // A pause made after the restart holds.
    player.pause();
    // The flag is down by now, so this frame request has no cause to restart and the pause is
    // kept.
    s_VideoPlayerClock += 0.2;
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying());
    // Unloaded, the player no longer hears route changes.
    player.unloadPlayer();
    NSNotificationCenter::defaultCenter()->postNotificationName(AVAudioSessionRouteChangeNotification, nullptr);
    EXPECT_FALSE(VideoPlayer::AudioRouteChanged());
}
