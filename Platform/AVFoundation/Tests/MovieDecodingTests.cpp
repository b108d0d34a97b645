/*
 * Checks decoding and playback against small generated movies whose content is known in advance: a
 * background colour for each frame, a white square that moves four pixels a frame, and a 440 Hz
 * tone. The demuxer tests compare decoded pictures, times and samples with those values, within
 * tolerances that allow for lossy coding. The player test puts its own clock behind MediaClockNow,
 * so time moves only when the test says so, and restores the monotonic clock at its end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/CMTime.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/AVFoundation/MovieDemuxer.h"
#include "Runtime/Testing/TestMovies.h"
extern "C" {
#include <libavutil/mem.h>
}

namespace
{
// The mean absolute difference of a BGRA picture's background (outside the moving square) from
// the frame's known colour, per channel.
double BackgroundError(const MovieVideoFrame& frame, uint32_t index)
{
    uint8_t rgb[3];
    KnownMovieFrameColour(index, rgb);
    double sum = 0.0;
    int count = 0;
    // Starting at row 30 leaves out the square, which SquareLeft finds in row 16. The picture must
    // be taller than 30 rows, or there is nothing to average; one of 64 x 48 gives 18 rows and
    // 3456 channel values.
    for (uint32_t y = 30; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = &frame.bgra[(static_cast<size_t>(y) * frame.width + x) * 4];
            // The pixels are BGRA and the known colour is RGB, so the channels are compared
            // crosswise.
            sum += std::abs(p[2] - rgb[0]) + std::abs(p[1] - rgb[1]) + std::abs(p[0] - rgb[2]);
            count += 3;
        }
    return sum / count;
}

// Where the white square starts in a decoded picture's row 16.
int SquareLeft(const MovieVideoFrame& frame)
{
    for (uint32_t x = 0; x < frame.width; ++x)
    {
        const uint8_t* p = &frame.bgra[(16 * static_cast<size_t>(frame.width) + x) * 4];
        // The square is found by all three channels being bright, not by exact white, because
        // coding blurs its values. Without such a pixel the answer is -1.
        if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            return static_cast<int>(x);
    }
    return -1;
}

// The time in seconds that TestClock reports; it stands still until a test changes it.
double s_TestClock = 0.0;
double TestClock(void*)
{
    return s_TestClock;
}
}

TEST(MovieDemuxerTest, ThirtyKnownFramesDecodeToThoseFramesWithinTheCodecsLoss)
{
    TestMovieFolder folder;
    const std::string path = folder.WriteKnownFramesMovie("known.mov", 30, 30, false);
    MovieDemuxer movie;
    std::string error;
    ASSERT_TRUE(movie.OpenFile(path, error)) << error;
    ASSERT_TRUE(movie.HasVideo());
    EXPECT_EQ(64u, movie.GetVideoTrack().width);
    EXPECT_EQ(48u, movie.GetVideoTrack().height);
    EXPECT_NEAR(30.0, movie.GetVideoTrack().frameRate, 0.01);
    EXPECT_NEAR(1.0, movie.GetVideoTrack().durationSeconds, 0.05);
    EXPECT_TRUE(movie.GetVideoTrack().decodable);
    MovieVideoFrame frame;
    uint32_t index = 0;
    while (movie.NextVideoFrame(frame))
    {
        // Stops at once if the demuxer gives out more frames than were written; the count after
        // the loop catches too few.
        ASSERT_LT(index, 30u);
        EXPECT_NEAR(index / 30.0, frame.seconds, 1e-3) << "frame " << index;
        EXPECT_LT(BackgroundError(frame, index), 4.0) << "frame " << index;
        // The square wraps around after 48 pixels: frame 11 has it at 44, frame 12 at 0 again and
        // frame 13 at 4.
        EXPECT_NEAR(static_cast<int>((index * 4) % 48), SquareLeft(frame), 1) << "frame " << index;
        ++index;
    }
    EXPECT_EQ(30u, index);
    // NextVideoFrame answers false both at the end and on failure, so only the empty message
    // proves that the loop ended cleanly.
    EXPECT_TRUE(movie.GetLastError().empty()) << movie.GetLastError();
}

TEST(MovieDemuxerTest, SeekingBackRestartsFromTheFrameAtThatTime)
{
    TestMovieFolder folder;
    const std::string path = folder.WriteKnownFramesMovie("known.mov", 30, 30, false);
    MovieDemuxer movie;
    std::string error;
    ASSERT_TRUE(movie.OpenFile(path, error)) << error;
    MovieVideoFrame frame;
    // Decodes well past the target, up to frame 19, so that the seek really goes backwards.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(movie.NextVideoFrame(frame));
    ASSERT_TRUE(movie.Seek(10.0 / 30.0));
    ASSERT_TRUE(movie.NextVideoFrame(frame));
    // Every Motion-JPEG picture is a key frame: the seek lands on the frame itself.
    EXPECT_NEAR(10.0 / 30.0, frame.seconds, 1e-3);
    // The colour is checked as well as the time, since a stale picture left in a queue or decoder
    // would show here.
    EXPECT_LT(BackgroundError(frame, 10), 4.0);
}

TEST(MovieDemuxerTest, SoundTrackDecodesToTheToneItWasWrittenWith)
{
    TestMovieFolder folder;
    const std::string path = folder.WriteKnownFramesMovie("sound.mov", 15, 30, true);
    MovieDemuxer movie;
    std::string error;
    ASSERT_TRUE(movie.OpenFile(path, error)) << error;
    ASSERT_EQ(1u, movie.GetAudioTracks().size());
    EXPECT_EQ(2, movie.GetAudioTracks()[0].channels);
    EXPECT_EQ(48000u, movie.GetAudioTracks()[0].sampleRate);
    std::vector<float> samples;
    double start = -1.0;
    ASSERT_TRUE(movie.NextAudioSamples(0, samples, start));
    EXPECT_NEAR(0.0, start, 1e-6);
    // 200 floats are 100 stereo frames, just what the loop below reads.
    ASSERT_GE(samples.size(), 200u);
    for (size_t i = 0; i < 100; ++i)
    {
        // The right channel carries the left one inverted, so swapped or mixed channels would
        // fail. At i = 27 the sine is near its peak: about 0.5 in samples[54] and -0.5 in
        // samples[55].
        const float expected = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
        EXPECT_NEAR(expected, samples[i * 2], 1e-3f);
        EXPECT_NEAR(-expected, samples[i * 2 + 1], 1e-3f);
    }
}

TEST(MovieDemuxerTest, RefusesWhatIsNotAMovie)
{
    TestMovieFolder folder;
    const std::string path = folder.WriteKnownFramesMovie("known.mov", 10, 30, true);
    // The cases are refused at different stages: the missing file by open, the empty one by its
    // size, the cut one by FFmpeg, and the folder by the check for a regular file.
    struct Case
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", folder.Path() + "/none.mov"},
        {"empty", folder.WriteTruncatedCopy(path, "empty.mov", 0)},
        {"header only", folder.WriteTruncatedCopy(path, "cut.mov", 40)},
        {"a folder", folder.Path()},
    };
    for (const Case& c : cases)
    {
        MovieDemuxer movie;
        std::string error;
        EXPECT_FALSE(movie.OpenFile(c.path, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(movie.IsOpen()) << c.name;
    }
}

// A damaged header may ask the library for a table of hundreds of MB: no single allocation of it
// passes the bound once a movie is opened, while pictures of the largest size still fit.
TEST(MovieDemuxerTest, TheLibrarysAllocationsAreBounded)
{
    // Constructing a demuxer is enough to set the limit; no movie has to be opened.
    MovieDemuxer movie;
    // 8192 * 8192 * 4 is 268435456 bytes, exactly kMovieLargestAllocation, so the limit itself
    // must still be granted and one byte more refused.
    void* within = av_malloc(size_t(8192) * 8192 * 4);
    EXPECT_NE(nullptr, within);
    av_free(within);
    void* beyond = av_malloc(kMovieLargestAllocation + 1);
    EXPECT_EQ(nullptr, beyond);
    av_free(beyond);
}

TEST(MovieDemuxerTest, AnUnknownCodecOpensButIsNotDecodable)
{
    TestMovieFolder folder;
    const std::string path = folder.WriteUnsupportedCodecCopy(folder.WriteKnownFramesMovie("known.mov", 10, 30, false), "zzzz.mov");
    MovieDemuxer movie;
    std::string error;
    // Opening succeeds because the track is still listed. No video decoder is kept for it, so
    // NextVideoFrame answers false before reading any packet.
    ASSERT_TRUE(movie.OpenFile(path, error)) << error;
    ASSERT_TRUE(movie.HasVideo());
    EXPECT_FALSE(movie.GetVideoTrack().decodable);
    MovieVideoFrame frame;
    EXPECT_FALSE(movie.NextVideoFrame(frame));
}

TEST(CMTimeTest, ArithmeticAndComparison)
{
    EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMake(1, 0)));
    EXPECT_DOUBLE_EQ(1.5, CMTimeGetSeconds(CMTimeMake(3, 2)));
    EXPECT_EQ(-1, CMTimeCompare(CMTimeMake(1, 3), CMTimeMake(1, 2)));
    // Times are compared by the moment they stand for, not field by field: 2/4 equals 1/2.
    EXPECT_EQ(0, CMTimeCompare(CMTimeMake(2, 4), CMTimeMake(1, 2)));
    // 3/2 times 2 has the value 6, so the fraction is not reduced to 3/1.
    EXPECT_EQ(6, CMTimeMultiply(CMTimeMake(3, 2), 2).value);
    EXPECT_EQ(1, CMTimeCompare(kCMTimePositiveInfinity, CMTimeMake(1000000, 1)));
    EXPECT_EQ(1, CMTimeMakeWithSeconds(1.0 / 30.0, 30).value);
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
}

TEST(AVPlayerTest, TheOutputHandsOutThePictureOfThePlayersTimeOnTheMediaClock)
{
    TestMovieFolder folder;
    const std::string path = folder.WriteKnownFramesMovie("known.mov", 30, 30, false);
    s_TestClock = 100.0;
    // Installed before the player exists, so that everything it measures runs on the test's clock.
    SetMediaClock(&TestClock, nullptr);
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(AVFileURLWithPath(path));
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
    // Loading is asynchronous; the status and the item below need its result.
    asset->waitUntilLoaded();
    ASSERT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey("tracks", nullptr));
    std::shared_ptr<AVPlayerItem> item = AVPlayerItem::playerItemWithAsset(asset);
    ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status()) << item->error();
    AVPlayerItemVideoOutput output(kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    std::shared_ptr<AVPlayer> player = AVPlayer::playerWithPlayerItem(item);
    bool ended = false;
    item->didPlayToEndTime = [&] { ended = true; };
    player->play();
    // Half a second is where frame 15 begins at 30 frames a second. The extra millisecond keeps
    // rounding from picking frame 14.
    s_TestClock += 0.5 + 0.001;
    player->Advance();
    const CMTime now = player->currentTime();
    EXPECT_NEAR(0.501, CMTimeGetSeconds(now), 1e-6);
    ASSERT_TRUE(output.hasNewPixelBufferForItemTime(now));
    CVPixelBuffer* buffer = output.copyPixelBufferForItemTime(now, nullptr);
    ASSERT_NE(nullptr, buffer);
    MovieVideoFrame frame;
    frame.width = buffer->GetWidth();
    frame.height = buffer->GetHeight();
    // The bytes are copied as they lie, while BackgroundError expects rows of exactly width * 4
    // bytes, so this relies on a buffer without row padding.
    frame.bgra.assign(buffer->GetBaseAddress(), buffer->GetBaseAddress() + buffer->GetBytesPerRow() * buffer->GetHeight());
    EXPECT_LT(BackgroundError(frame, 15), 4.0);
    CVPixelBufferRelease(buffer);
    // The picture for this time has been handed out, so the same time offers nothing new.
    EXPECT_FALSE(output.hasNewPixelBufferForItemTime(now));
    EXPECT_FALSE(ended);
    // The clock now stands 1.501 seconds after the start, past the movie's one second, so this
    // Advance must report the end and stop the player.
    s_TestClock += 1.0;
    player->Advance();
    EXPECT_TRUE(ended);
    EXPECT_EQ(0.0f, player->rate());
    // The clock is shared by the whole process; without this, later tests would run on a time that
    // stands still.
    SetMediaClock(nullptr, nullptr);
}
