// The full-screen playback over the paused engine: a touch ends it only when cancel-on-touch is
// set (otherwise it reaches the player's controls), finishing twice is harmless, and a playback
// whose player stopped is resumed when the application asks.
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include "Classes/UI/AVKitVideoPlayback.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/Testing/TestMovies.h"

namespace
{
double s_PlaybackClock = 0.0;
double PlaybackTestClock(void*)
{
    return s_PlaybackClock;
}

class AVKitVideoPlaybackTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        InstallBuildSettings();
        s_PlaybackClock = 20.0;
        SetMediaClock(&PlaybackTestClock, nullptr);
        m_Movie = AVFileURLWithPath(m_Folder.WriteKnownFramesMovie("long.mov", 90, 30, false));
    }
    void TearDown() override
    {
        AVKitVideoPlayback::FinishCurrent();
        SetMediaClock(nullptr, nullptr);
        PlayerEngineTest::TearDown();
    }
    // Starts a playback and turns until its player is ready (the movie is loaded on the next
    // turn of the main run loop, its asset on a thread of its own).
    AVKitVideoPlayback* StartReady(bool showControls, bool cancelOnTouch)
    {
        AVKitVideoPlayback* playback =
            AVKitVideoPlayback::initAndPlay(m_Movie, ColorRGBAf(0, 0, 0, 1), showControls, kVideoGravityResizeAspect, cancelOnTouch);
        EXPECT_EQ(kPlayerPaused, PlayerGetState()) << "the engine waits for the movie";
        NSRunLoop* loop = NSRunLoop::mainRunLoop();
        loop->runUntilDate(loop->currentTime());
        for (int i = 0; i < 2000 && AVKitVideoPlayback::Current() == playback && !playback->isPresented(); ++i)
        {
            playback->Draw();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(playback, AVKitVideoPlayback::Current());
        EXPECT_TRUE(playback->isPresented());
        return playback;
    }
    TestMovieFolder m_Folder;
    std::string m_Movie;
};
} // namespace

TEST_F(AVKitVideoPlaybackTest, TouchesEndThePlaybackOnlyWithCancelOnTouch)
{
    struct Case
    {
        bool showControls;
        bool cancelOnTouch;
        bool taken;    // the touch does not reach the engine
        bool finished; // the playback ends
    } cases[] = {
        {false, true, true, true},
        {true, true, true, true},
        {true, false, true, false},   // to the player's own controls
        {false, false, false, false}, // no controls: the touch is nobody's
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string("controls ") + (c.showControls ? "on" : "off") + ", cancel " + (c.cancelOnTouch ? "on" : "off");
        AVKitVideoPlayback* playback = StartReady(c.showControls, c.cancelOnTouch);
        ASSERT_TRUE(playback != nullptr && playback->isPresented()) << name;
        ASSERT_TRUE(playback->videoPlayer()->isPlaying()) << name;
        EXPECT_EQ(c.taken, playback->handleTouchBegan()) << name;
        EXPECT_EQ(!c.finished, AVKitVideoPlayback::IsFullScreenMoviePlaying()) << name;
        if (!c.finished)
        {
            EXPECT_TRUE(playback->isPresented()) << name;
            EXPECT_TRUE(playback->videoPlayer()->isPlaying()) << name << ": the movie plays on";
        }
        AVKitVideoPlayback::FinishCurrent();
    }
}

TEST_F(AVKitVideoPlaybackTest, FinishingTwiceIsHarmless)
{
    AVKitVideoPlayback* playback = StartReady(false, true);
    ASSERT_TRUE(playback != nullptr && playback->isPresented());
    playback->finish();
    EXPECT_FALSE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
    EXPECT_FALSE(playback->isPresented());
    EXPECT_EQ(nullptr, playback->videoPlayer());
    // The second finds nothing to dismiss or unload; the playback is freed once.
    playback->finish();
    playback->dismissedByPlatform();
    EXPECT_FALSE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
    AVKitVideoPlayback::ReleaseFinished();
    AVKitVideoPlayback::ReleaseFinished();
    AVKitVideoPlayback::TryResumeFullScreenMovie();
}

TEST_F(AVKitVideoPlaybackTest, ARenewedApplicationResumesAStoppedMovieFromWhereItStood)
{
    AVKitVideoPlayback* playback = StartReady(false, true);
    ASSERT_TRUE(playback != nullptr && playback->isPresented());
    VideoPlayer& player = *playback->videoPlayer();
    s_PlaybackClock += 0.5;
    player.pause();
    const double stood = CMTimeGetSeconds(player.player()->currentTime());
    s_PlaybackClock += 2.0;
    AVKitVideoPlayback::TryResumeFullScreenMovie();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(stood, CMTimeGetSeconds(player.player()->currentTime()), 1e-6);
    // Asked again while it plays, nothing changes.
    s_PlaybackClock += 0.25;
    AVKitVideoPlayback::TryResumeFullScreenMovie();
    EXPECT_NEAR(stood + 0.25, CMTimeGetSeconds(player.player()->currentTime()), 0.01);
    EXPECT_TRUE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
}
