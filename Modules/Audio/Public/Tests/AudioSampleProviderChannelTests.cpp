/*
 * Plays sample frames from a provider as a voice in the kit's mix and checks the channel's
 * lifetime. The provider is found by its ID in the registry, and the channel holds a reference of
 * its own until it is destroyed. Frames queued on the provider come out when the test mixes by
 * hand, so each block shows how many were taken.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"

TEST_F(AudioManagerTest, ProviderChannelPlaysTheQueuedFramesThroughTheMix)
{
    AudioManager& manager = StartManualManager();
    const uint32_t id = AudioSampleProvider::Create(2, 48000);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    std::vector<float> frames(2 * 2048, 0.5f);
    ASSERT_EQ(2048u, provider->QueueSampleFrames(frames.data(), 2048));

    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(id);
    ASSERT_NE(nullptr, channel);
    EXPECT_TRUE(provider->GetSilencePadding()) << "the kit asks for whole blocks";
    // The registry, the Acquire above and the channel hold one reference each.
    EXPECT_EQ(3, provider->GetRefCount());

    std::vector<float> out(2 * 1024, -1.0f);
    ASSERT_EQ(FMOD_OK, manager.GetFMODSystem()->mixManual(out.data(), 1024));
    EXPECT_EQ(0.0f, out[0]) << "silence before the first data fades in";
    EXPECT_NEAR(0.5f, out[2 * 500], 1e-4f);
    EXPECT_NEAR(0.5f, out[2 * 500 + 1], 1e-4f);
    // The first 64 frames of the block were silence, so only 960 of its 1024 came from the queue,
    // leaving 1088.
    EXPECT_EQ(2048u - 960u, provider->GetQueuedSampleFrameCount());

    // Once dry the voice keeps playing silence.
    manager.GetFMODSystem()->mixManual(out.data(), 1024);
    manager.GetFMODSystem()->mixManual(out.data(), 1024);
    EXPECT_EQ(0.0f, out[2 * 1000]);
    EXPECT_TRUE(channel->IsPlaying());

    AudioSampleProviderChannel::Destroy(channel);
    EXPECT_EQ(2, provider->GetRefCount());
    provider->Release();
    AudioSampleProvider::Release(id);
}

TEST_F(AudioManagerTest, ProviderChannelIsRefusedWithoutAProviderOrAKit)
{
    // Registry IDs skip 0, so no provider can be found under it.
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(0));
    const uint32_t id = AudioSampleProvider::Create(1, 8000);
    // The provider exists this time, but there is no kit to play it. The same ID works once a
    // manager has started.
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(id)) << "no audio manager";
    StartManualManager();
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(id);
    ASSERT_NE(nullptr, channel);
    // Closing the kit ends the voice; the channel stays until it is destroyed.
    m_Manager.Remove();
    EXPECT_FALSE(channel->IsPlaying());
    AudioSampleProviderChannel::Destroy(channel);
    AudioSampleProvider::Release(id);
}
