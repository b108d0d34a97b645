/*
 * Covers the provider's registry, its ring of sample frames, the callbacks and the fades that hide
 * gaps in the data. A producer queues interleaved frames and a consumer takes blocks out; the ring
 * holds one second at the provider's rate. After silence a block starts with 64 quiet frames
 * before any data is read, which many of the counts below depend on. Providers are counted by
 * reference: the registry holds one, and each Acquire adds one that must be released.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Keeps one list per callback, so a test sees how often each one ran and with which frame count.
// The provider's ID is ignored, as each test has a single provider.
struct ProviderCallbackLog
{
    std::vector<uint32_t> available, needed, overflow;
    static void Available(void* self, uint32_t, uint32_t frames) { static_cast<ProviderCallbackLog*>(self)->available.push_back(frames); }
    static void Needed(void* self, uint32_t, uint32_t frames) { static_cast<ProviderCallbackLog*>(self)->needed.push_back(frames); }
    static void Overflow(void* self, uint32_t, uint32_t frames) { static_cast<ProviderCallbackLog*>(self)->overflow.push_back(frames); }
};

size_t ProviderTestOccurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping matches would be counted
    // too.
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// A provider of the registry, held by the test for its lifetime.
class AudioSampleProviderTest : public ::testing::Test
{
protected:
    // Leaves two references, the registry's and the test's, and TearDown gives back both. The
    // callbacks point into the fixture's log, which lives longer than the provider.
    void Open(uint16_t channels, uint32_t rate)
    {
        m_Id = AudioSampleProvider::Create(channels, rate);
        ASSERT_TRUE(AudioSampleProvider::Acquire(m_Id, m_Provider));
        m_Provider->SetSampleFramesAvailableCallback(&ProviderCallbackLog::Available, &m_Log);
        m_Provider->SetSampleFramesNeededCallback(&ProviderCallbackLog::Needed, &m_Log);
        m_Provider->SetSampleFramesOverflowCallback(&ProviderCallbackLog::Overflow, &m_Log);
    }
    void TearDown() override
    {
        if (m_Provider != nullptr)
            m_Provider->Release();
        AudioSampleProvider::Release(m_Id);
    }
    uint32_t Queue(uint32_t frames, float value = 1.0f)
    {
        // The ring counts in frames while the buffer holds samples, so a stereo queue of 10 frames
        // needs 20 values.
        std::vector<float> samples(size_t(frames) * m_Provider->GetChannelCount(), value);
        return m_Provider->QueueSampleFrames(samples.data(), frames);
    }

    uint32_t m_Id = 0;
    AudioSampleProvider* m_Provider = nullptr;
    ProviderCallbackLog m_Log;
};
} // namespace

TEST(AudioSampleProviderRegistry, IdsSkipZeroAndReleaseDropsTheEntry)
{
    // The next provider gets the largest 32-bit ID. The one after it would wrap to 0, which is
    // skipped, so it gets 1.
    AudioSampleProvider::SetNextProviderIdForTests(0xFFFFFFFFu);
    const uint32_t last = AudioSampleProvider::Create(1, 10);
    const uint32_t wrapped = AudioSampleProvider::Create(1, 10);
    EXPECT_EQ(0xFFFFFFFFu, last);
    EXPECT_EQ(1u, wrapped);
    EXPECT_FALSE(AudioSampleProvider::Exists(0));

    // A reference taken through the registry outlives the registry's entry.
    AudioSampleProvider* held = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(last, held));
    EXPECT_EQ(2, held->GetRefCount());
    // Releasing by ID removes the entry and the registry's reference, so the count falls from 2 to
    // 1. A second release of the same ID finds nothing and returns false.
    EXPECT_TRUE(AudioSampleProvider::Release(last));
    EXPECT_FALSE(AudioSampleProvider::Exists(last));
    EXPECT_FALSE(AudioSampleProvider::Release(last));
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(1u, held->GetChannelCount());

    // An unknown ID leaves the caller's reference alone.
    AudioSampleProvider* kept = held;
    EXPECT_FALSE(AudioSampleProvider::Acquire(last, kept));
    EXPECT_EQ(held, kept);
    held->Release();
    EXPECT_TRUE(AudioSampleProvider::Release(wrapped));
    // Moves the counter on, so that later tests do not get IDs from around the wrap.
    AudioSampleProvider::SetNextProviderIdForTests(1000);
}

TEST(AudioSampleProviderRegistry, DestroyedCallbackRunsWithTheLastReference)
{
    struct Seen
    {
        AudioSampleProvider* provider = nullptr;
        static void Destroyed(void* self, AudioSampleProvider* provider) { static_cast<Seen*>(self)->provider = provider; }
    } seen;
    const uint32_t id = AudioSampleProvider::Create(2, 100);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    provider->SetDestroyedCallback(&Seen::Destroyed, &seen);
    AudioSampleProvider::Release(id);
    // Dropping the registry's entry is not enough to destroy the provider while the test still
    // holds its reference.
    EXPECT_EQ(nullptr, seen.provider);
    provider->Release();
    // The provider is gone by now; only the pointer's value is compared, and it is not followed.
    EXPECT_EQ(provider, seen.provider);
}

TEST_F(AudioSampleProviderTest, OverflowQueuesOneSecondAndReportsTheRestOnce)
{
    Open(2, 1000);
    LogCapture capture;
    // At a rate of 1000 the ring holds 1000 frames, so 500 of the 1500 are discarded. The counts
    // are in frames and do not double for the second channel.
    EXPECT_EQ(1000u, Queue(1500));
    EXPECT_EQ(1000u, m_Provider->GetQueuedSampleFrameCount());
    EXPECT_EQ(std::vector<uint32_t>{500}, m_Log.overflow);
    EXPECT_EQ(1u, ProviderTestOccurrences(capture.Text(), "AudioSampleProvider buffer overflow. 500 sample frames discarded."));
    // Nothing fits into the full ring.
    EXPECT_EQ(0u, Queue(10));
    // Each call that overflows reports for itself, even when it could not queue a single frame.
    EXPECT_EQ(2u, m_Log.overflow.size());
}

TEST_F(AudioSampleProviderTest, LowThresholdNotifiesOncePerThreshold)
{
    Open(1, 1000);
    Queue(850); // 150 free
    // Drops whatever the first fill reported, so that only notifications for the threshold are
    // counted.
    m_Log.available.clear();
    m_Provider->SetFreeSampleFrameCountLowThreshold(100);
    // Free room falls from 150 to 90, below the threshold of 100, and the callback gets the 910
    // frames now queued. The next 10 frames leave 80 free but stay silent, because this threshold
    // has already been reported.
    Queue(60);
    ASSERT_EQ(1u, m_Log.available.size());
    EXPECT_EQ(910u, m_Log.available[0]);
    Queue(10);
    EXPECT_EQ(1u, m_Log.available.size());
    // Setting a threshold arms the notification again. The next queue leaves 70 free, below 200,
    // and reports once more.
    m_Provider->SetFreeSampleFrameCountLowThreshold(200);
    Queue(10);
    EXPECT_EQ(2u, m_Log.available.size());
}

TEST_F(AudioSampleProviderTest, InvalidProviderOrNullSamplesQueueNothing)
{
    Open(1, 100);
    EXPECT_EQ(0u, m_Provider->QueueSampleFrames(nullptr, 10));
    // An invalid provider refuses data without losing its state: the same queue call works once it
    // is valid again.
    m_Provider->SetValid(false);
    EXPECT_EQ(0u, Queue(10));
    m_Provider->SetValid(true);
    EXPECT_EQ(10u, Queue(10));
}

TEST_F(AudioSampleProviderTest, EmptyRingGivesNothingOrAPaddedBlock)
{
    Open(2, 1000);
    std::vector<float> block(2 * 256, 5.0f);
    // The size is given in samples and the result in frames. Without padding an empty ring
    // produces nothing, and the needed callback reports the whole free room of 1000 frames.
    EXPECT_EQ(0u, m_Provider->ConsumeSampleFrames(block.data(), block.size()));
    EXPECT_EQ(std::vector<uint32_t>{1000}, m_Log.needed);

    m_Provider->SetSilencePadding(true);
    // The 513 samples hold 256 whole stereo frames, and the odd sample is ignored. With padding
    // the call reports the full block and fills it with zeros.
    EXPECT_EQ(256u, m_Provider->ConsumeSampleFrames(block.data(), block.size() + 1));
    for (float sample : block)
        ASSERT_EQ(0.0f, sample);
}

TEST_F(AudioSampleProviderTest, ShortDataFadesOutAndAfterSilenceStartsQuietlyAndFadesIn)
{
    Open(1, 4000);
    // The queued data is 1.0, so a 7.0 left in the block marks a place that the provider did not
    // write.
    std::vector<float> block(1024, 7.0f);

    // The first data follows silence: 64 quiet frames, then the 100 frames, faded in and out.
    Queue(100);
    // The 64 quiet frames and the 100 queued ones make 164. The data starts at index 64, close to
    // 0 because it fades in, and ends at index 163 on exactly 0.
    ASSERT_EQ(164u, m_Provider->ConsumeSampleFrames(block.data(), block.size()));
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(0.0f, block[i]) << i;
    EXPECT_LT(block[64], 0.01f);
    EXPECT_FLOAT_EQ(0.0f, block[163]);
    EXPECT_TRUE(m_Provider->IsFaded());
    EXPECT_EQ(0u, m_Provider->GetQueuedSampleFrameCount());

    // Steady data (not faded): plays from the first frame, only the dry end fades out.
    std::fill(block.begin(), block.end(), 7.0f);
    // The ring had run dry, so this block begins with 64 quiet frames again. It then reads 960 of
    // the 1060, which leaves 100 frames for the next call.
    Queue(1060);
    ASSERT_EQ(1024u, m_Provider->ConsumeSampleFrames(block.data(), block.size())) << "64 quiet, 960 read";
    ASSERT_EQ(100u, m_Provider->GetQueuedSampleFrameCount());
    ASSERT_FALSE(m_Provider->IsFaded());
    std::fill(block.begin(), block.end(), 7.0f);
    ASSERT_EQ(100u, m_Provider->ConsumeSampleFrames(block.data(), block.size()));
    EXPECT_FLOAT_EQ(1.0f, block[0]);
    // The fade-out covers the last 64 of the 100 frames. Index 100 - 64 = 36 is the first one
    // scaled, and 35 is still at full level.
    EXPECT_FLOAT_EQ(1.0f, block[35]);
    EXPECT_LT(block[36], 1.0f);
    EXPECT_FLOAT_EQ(0.0f, block[99]);
    EXPECT_EQ(7.0f, block[100]) << "the block past the frames produced is untouched";
}

TEST_F(AudioSampleProviderTest, ClearFadesOutTheHeadAndDiscardsTheRest)
{
    Open(1, 4000);
    std::vector<float> block(256);
    Queue(1000);
    m_Provider->ConsumeSampleFrames(block.data(), block.size());
    ASSERT_FALSE(m_Provider->IsFaded());
    ASSERT_EQ(808u, m_Provider->GetQueuedSampleFrameCount()) << "64 quiet frames, then 192 read";
    // Clearing does not empty the ring at once; it marks the 808 queued frames to be skipped. The
    // next consume plays the first 64 of them as a fade-out, so that the sound does not break off,
    // and throws the other 744 away.
    m_Provider->ClearSampleFrames();
    EXPECT_EQ(808, m_Provider->GetSkipCount());
    const uint32_t produced = m_Provider->ConsumeSampleFrames(block.data(), block.size());
    EXPECT_EQ(64u, produced);
    EXPECT_GT(block[0], 0.99f);
    EXPECT_FLOAT_EQ(0.0f, block[63]);
    EXPECT_EQ(0, m_Provider->GetSkipCount());
    EXPECT_EQ(0u, m_Provider->GetQueuedSampleFrameCount());
}

TEST_F(AudioSampleProviderTest, DisabledConsumptionTakesNothingFromTheRing)
{
    Open(2, 1000);
    m_Provider->SetSilencePadding(true);
    Queue(300);
    // Disabled consumption behaves like an empty ring for the caller: the padded block is full of
    // zeros, while the 300 queued frames wait.
    m_Provider->SetConsumeEnabled(false);
    std::vector<float> block(2 * 128, 3.0f);
    EXPECT_EQ(128u, m_Provider->ConsumeSampleFrames(block.data(), block.size()));
    for (float sample : block)
        ASSERT_EQ(0.0f, sample);
    EXPECT_EQ(300u, m_Provider->GetQueuedSampleFrameCount());
    m_Provider->SetConsumeEnabled(true);
    EXPECT_EQ(128u, m_Provider->ConsumeSampleFrames(block.data(), block.size()));
    // The block of 128 frames starts with 64 quiet ones after the silence, so only 64 leave the
    // ring and 236 remain.
    EXPECT_EQ(300u - 64u, m_Provider->GetQueuedSampleFrameCount()) << "64 quiet frames, then data";
}

// One producer and one consumer on their own threads: every frame that comes out unscaled
// comes out in the order it went in. Channel 0 carries whole frame numbers and channel 1 the
// same + 0.25, so a frame that a fade scaled is recognised.
TEST_F(AudioSampleProviderTest, ProducerAndConsumerThreadsKeepTheOrder)
{
    Open(2, 2000);
    constexpr uint32_t kFrames = 40000;
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        std::vector<float> chunk;
        uint32_t next = 1;
        while (next <= kFrames)
        {
            // The last chunk is shorter: 412 chunks of 97 make 39964 frames, and 36 are left.
            const uint32_t count = std::min<uint32_t>(97, kFrames + 1 - next);
            const uint32_t room = m_Provider->GetFreeSampleFrameCount();
            // Only the consumer makes room, and this is the sole producer, so room seen here
            // cannot shrink before the queue call. Waiting for it keeps frames from being
            // discarded as overflow.
            if (room < count)
            {
                std::this_thread::yield();
                continue;
            }
            chunk.clear();
            for (uint32_t i = 0; i < count; ++i)
            {
                chunk.push_back(float(next + i));
                chunk.push_back(float(next + i) + 0.25f);
            }
            next += m_Provider->QueueSampleFrames(chunk.data(), count);
        }
        // Set only after the last frame is queued. Set earlier, it could let the consumer see an
        // empty ring and leave its loop while frames were still to come.
        producing = false;
    });
    std::vector<float> block(2 * 128);
    float last = 0.0f;
    size_t exact = 0;
    bool ordered = true;
    // The loop runs on after the producer has finished, until the remaining frames are drained.
    while (producing || m_Provider->GetQueuedSampleFrameCount() > 0)
    {
        // Paced like a mixer that wants whole blocks: it drains a block once one is there.
        if (producing && m_Provider->GetQueuedSampleFrameCount() < 128)
        {
            std::this_thread::yield();
            continue;
        }
        const uint32_t frames = m_Provider->ConsumeSampleFrames(block.data(), block.size());
        for (uint32_t f = 0; f < frames; ++f)
        {
            const float value = block[2 * f];
            // Skips silence and scaled frames. A gain of 0.5 turns the pair 8 and 8.25 into 4 and
            // 4.125, whose difference is no longer 0.25.
            if (value <= 0.0f || value != std::floor(value) || block[2 * f + 1] - value != 0.25f)
                continue;
            // The numbers must strictly grow, so a repeated frame fails as well as one out of
            // order. Gaps are allowed, since faded frames are skipped.
            ordered = ordered && value > last;
            last = value;
            ++exact;
        }
        if (frames == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(ordered);
    // Without this check the test would also pass if every frame were faded and none was compared.
    EXPECT_GT(exact, size_t(kFrames) / 2);
    EXPECT_EQ(0u, m_Provider->GetQueuedSampleFrameCount());
}
