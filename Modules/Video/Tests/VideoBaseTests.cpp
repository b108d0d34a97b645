/*
 * Checks the small building blocks of the video module: reducing fractions, reading a byte range
 * of a file, turning URLs into local paths, and setting up audio per track. The file-provider
 * tests share a fixture that writes 100 bytes, each holding its own offset as its value, so a byte
 * read back tells where it came from. The other tests need no fixture and build their own objects.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/MediaRational.h"
#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Modules/Video/Public/Base/VideoUrl.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Testing/TestMovies.h"

// Dividing by the common divisor turns 6/4 into 3/2. A zero denominator is kept, so 7/0 stays 7/0,
// while a zero numerator collapses to 0/1.
TEST(MediaRationalTest, KeepsLowestTerms)
{
    struct Case
    {
        uint32_t n, d, expectedN, expectedD;
    } cases[] = {
        {7, 0, 7, 0}, {7, 1, 7, 1}, {6, 4, 3, 2}, {0, 5, 0, 1}, {2000000000u, 4, 500000000u, 1}, {9, 27, 1, 3}, {13, 7, 13, 7},
    };
    for (const Case& c : cases)
    {
        const MediaRational r(c.n, c.d);
        EXPECT_EQ(c.expectedN, r.numerator) << c.n << "/" << c.d;
        EXPECT_EQ(c.expectedD, r.denominator) << c.n << "/" << c.d;
    }
    EXPECT_EQ(1000000000u, MediaTimeBase.numerator);
    EXPECT_EQ(1u, MediaTimeBase.denominator);
}

class VideoDataFileProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Folder.Path() + "/bytes.bin";
        FILE* file = fopen(m_Path.c_str(), "wb");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a file that could not be written.
        ASSERT_NE(nullptr, file);
        for (int i = 0; i < 100; ++i)
            fputc(i, file);
        fclose(file);
    }
    TestMovieFolder m_Folder;
    std::string m_Path;
};

// A size of 0 means up to the end of the file, so offset 10 exposes 90 bytes. A size that runs
// over is cut: 50 bytes from 90 become 10. An offset at or past the end gives an empty range, yet
// Init still succeeds; firstByte -1 marks those cases.
TEST_F(VideoDataFileProviderTest, ExposesTheRangeCutToTheFile)
{
    struct Case
    {
        uint64_t offset, size, expectedSize;
        int firstByte;
    } cases[] = {
        {0, 0, 100, 0}, {10, 20, 20, 10}, {10, 0, 90, 10}, {90, 50, 10, 90}, {150, 5, 0, -1}, {100, 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        VideoDataFileProvider provider;
        ASSERT_TRUE(provider.Init(core::string(m_Path.c_str()), c.offset, c.size));
        EXPECT_EQ(c.expectedSize, provider.GetSize()) << c.offset << "+" << c.size;
        EXPECT_EQ(0u, provider.GetPosition());
        uint8_t byte = 0;
        // Positions count from the start of the range, so with offset 10 position 0 holds the
        // value 10.
        const uint64_t got = provider.ReadAt(0, 1, &byte);
        if (c.firstByte < 0)
            EXPECT_EQ(0u, got);
        else
        {
            EXPECT_EQ(1u, got);
            EXPECT_EQ(c.firstByte, byte);
        }
    }
}

TEST_F(VideoDataFileProviderTest, ReadsStopAtTheRangesEnd)
{
    VideoDataFileProvider provider;
    ASSERT_TRUE(provider.Init(core::string(m_Path.c_str()), 10, 20));
    uint8_t buffer[64] = {};
    EXPECT_EQ(0u, provider.ReadAt(20, 4, buffer));
    // The range holds the values 10 to 29. From position 15 only 20 - 15 = 5 bytes are left, 25 to
    // 29.
    EXPECT_EQ(5u, provider.ReadAt(15, 64, buffer));
    EXPECT_EQ(25, buffer[0]);
    EXPECT_EQ(29, buffer[4]);
    EXPECT_TRUE(provider.Seek(18));
    EXPECT_EQ(18u, provider.GetPosition());
    EXPECT_EQ(2u, provider.Read(64, buffer));
    EXPECT_EQ(28, buffer[0]);
    // Seeking past the end succeeds but stops at the range's size, 20, where reads return nothing.
    EXPECT_TRUE(provider.Seek(500));
    EXPECT_EQ(20u, provider.GetPosition());
    EXPECT_EQ(0u, provider.Read(4, buffer));
}

TEST_F(VideoDataFileProviderTest, AMissingFileFailsWithNothingExposed)
{
    VideoDataFileProvider provider;
    EXPECT_FALSE(provider.Init(core::string((m_Folder.Path() + "/none").c_str()), 0, 0));
    EXPECT_EQ(0u, provider.GetSize());
    uint8_t byte = 0;
    EXPECT_EQ(0u, provider.ReadAt(0, 1, &byte));
    EXPECT_EQ(0u, provider.Read(1, &byte));
    // Without an open file even a seek to 0 fails, unlike a seek beyond the end of an opened one.
    EXPECT_FALSE(provider.Seek(0));
    EXPECT_EQ(0u, provider.GetPosition());
}

TEST(VideoUrlTest, FileSchemesAreResolvedAndOthersKept)
{
    const core::string absolute = GetVirtualFileSystem().ToAbsolutePath("/data/intro.mov");
    EXPECT_EQ(absolute, VideoUrlToLocalPath(core::string("file:///data/intro.mov")));
    // The scheme is matched whatever its case.
    EXPECT_EQ(absolute, VideoUrlToLocalPath(core::string("FILE:///data/intro.mov")));
    EXPECT_EQ(core::string("https://example.com/a.mp4"), VideoUrlToLocalPath(core::string("https://example.com/a.mp4")));
    EXPECT_EQ(GetVirtualFileSystem().ToAbsolutePath("intro.mov"), VideoUrlToLocalPath(core::string("intro.mov")));
}

TEST(MediaComponentTest, PreparesProvidersOnlyForEnabledTracks)
{
    MediaComponent outputs;
    outputs.SetTrackCount(2);
    outputs.GetTrack(0)->enabled = true;
    outputs.GetTrack(0)->apiOnly = true;
    // Zero channels counts as success but makes no provider, so the id stays 0.
    EXPECT_TRUE(outputs.PrepareTrackAudio(0, 0, 48000));
    EXPECT_EQ(0u, outputs.GetAudioSampleProviderId(0));
    // Track 1 was never enabled and track 5 is beyond the two tracks, so both are refused.
    EXPECT_FALSE(outputs.PrepareTrackAudio(1, 2, 48000));
    EXPECT_FALSE(outputs.PrepareTrackAudio(5, 2, 48000));
    EXPECT_TRUE(outputs.HasAudioOutputTarget(0));
    EXPECT_FALSE(outputs.HasAudioOutputTarget(1));
    ASSERT_TRUE(outputs.PrepareTrackAudio(0, 2, 44100));
    AudioSampleProvider* provider = outputs.GetAudioSampleProvider(0);
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ(2, provider->GetChannelCount());
    EXPECT_EQ(44100u, provider->GetSampleRate());
    EXPECT_EQ(provider->GetProviderId(), outputs.GetAudioSampleProviderId(0));
    // Eight floats are four frames of two channels.
    const float frames[8] = {};
    EXPECT_EQ(4u, provider->QueueSampleFrames(frames, 4));
    outputs.DiscardQueuedAudio();
    EXPECT_EQ(nullptr, outputs.GetAudioSampleProvider(1));
}
