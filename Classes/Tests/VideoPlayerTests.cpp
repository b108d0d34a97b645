#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "Classes/UI/VideoPlayer.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Runtime/Testing/TestMovies.h"

namespace
{
double s_VideoPlayerClock = 0.0;
double VideoPlayerTestClock(void*)
{
    return s_VideoPlayerClock;
}

struct RecordingDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const std::string* error) override { errors.push_back(error != nullptr ? *error : std::string("(text)")); }
    int ready = 0;
    int finished = 0;
    std::vector<std::string> errors;
};

class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
        for (int i = 0; i < 2000 && !player.readyToPlay() && delegate.errors.empty(); ++i)
        {
            player.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    TestMovieFolder folder;
    RecordingDelegate delegate;
    VideoPlayer player;
};
} // namespace

TEST(VideoPlayerStaticTest, AspectFillHoldsForEqualShapesOnly)
{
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
