#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioHost.h"
#include "Modules/Audio/Public/Tests/AudioEffectTestPlugin.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<std::string> AudioEffectTestNames(AudioManager& manager)
{
    int count = 0;
    AudioEffectInternal** effects = manager.GetEffectDefinitions(count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(effects[i]->GetName());
    return names;
}

AudioEffectInternal* AudioEffectTestNamed(AudioManager& manager, const char* name)
{
    int count = 0;
    AudioEffectInternal** effects = manager.GetEffectDefinitions(count);
    for (int i = 0; i < count; ++i)
        if (std::string(effects[i]->GetName()) == name)
            return effects[i];
    return nullptr;
}

class AudioEffectTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        AudioEffectTestPlugin::Install();
        m_SavedClock = s_DSPClock.load();
    }
    void TearDown() override
    {
        s_DSPClock.store(m_SavedClock);
        AudioManagerTest::TearDown();
    }
    uint64_t m_SavedClock = 0;
};
} // namespace

TEST_F(AudioEffectTest, TheListFollowsWhatThePluginsDefine)
{
    AudioManager& manager = StartManualManager();
    EXPECT_EQ((std::vector<std::string>{"TestGain", "TestSpatializer", "TestSideChain", "TestAmbisonicDecoder"}),
              AudioEffectTestNames(manager));
    AudioEffectTestPlugin::s_Listed = 2;
    EXPECT_EQ((std::vector<std::string>{"TestGain", "TestSpatializer"}), AudioEffectTestNames(manager));
    AudioEffectTestPlugin::s_Listed = 3;
    EXPECT_EQ(3u, AudioEffectTestNames(manager).size());

    dynamic_array<AudioEffectInternal*> spatializers(kMemAudio);
    manager.CollectEffects(spatializers, kAudioEffectFlagSpatializer);
    ASSERT_EQ(1u, spatializers.size());
    EXPECT_STREQ("TestSpatializer", spatializers[0]->GetName());

    const std::pair<const char*, bool> settings[] = {{"TestSpatializer", true}, {"TestSpat", false}, {"", false},
                                                     {"TestGain", false}};
    for (const auto& [setting, found] : settings)
    {
        manager.m_SpatializerPlugin = setting;
        EXPECT_EQ(found, manager.FindSpatializerDefinition() != nullptr) << setting;
    }
}

TEST_F(AudioEffectTest, WithoutAKitThereAreNoEffects)
{
    AudioManager& manager = InstallManager();
    int count = 7;
    EXPECT_EQ(nullptr, manager.GetEffectDefinitions(count));
    EXPECT_EQ(0, count);
}

TEST_F(AudioEffectTest, AGainUnitProcessesThroughItsDefinitionAndTakesItsParameter)
{
    AudioManager& manager = StartManualManager();
    AudioEffectInternal* gain = AudioEffectTestNamed(manager, "TestGain");
    ASSERT_NE(nullptr, gain);
    FMOD::DSP* dsp = gain->Instantiate(manager.GetFMODSystem(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    EXPECT_EQ(FMOD_OK, dsp->setParameter(0, 0.5f));
    float value = 0.0f;
    char text[16] = {};
    EXPECT_EQ(FMOD_OK, dsp->getParameter(0, &value, text, sizeof(text)));
    EXPECT_EQ(0.5f, value);
    EXPECT_STREQ("gain", text);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, dsp->setParameter(1, 0.5f));

    std::vector<float> block(2 * 8, 0.8f), scratch(block.size());
    dsp->Process(block.data(), scratch.data(), 8, 2);
    EXPECT_FLOAT_EQ(0.4f, block[0]);
    EXPECT_FLOAT_EQ(0.4f, block[15]);

    // The unit keeps its description after the effect left the list.
    AudioEffectTestPlugin::s_Listed = 0;
    AudioEffectTestNames(manager);
    dsp->Process(block.data(), scratch.data(), 8, 2);
    EXPECT_FLOAT_EQ(0.2f, block[0]);
    EXPECT_EQ(FMOD_OK, dsp->release());
    EXPECT_EQ(1, AudioEffectTestPlugin::s_Releases);
}

TEST_F(AudioEffectTest, AFailingCreateGives80AndNoUnit)
{
    AudioManager& manager = StartManualManager();
    AudioEffectInternal* gain = AudioEffectTestNamed(manager, "TestGain");
    ASSERT_NE(nullptr, gain);
    AudioEffectTestPlugin::s_FailCreate = true;
    LogCapture capture;
    EXPECT_EQ(nullptr, gain->Instantiate(manager.GetFMODSystem(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(capture.Contains("The audio effect \"TestGain\" could not be created")) << capture.Text();
    EXPECT_TRUE(capture.Contains("(80)"));
    EXPECT_EQ(0, AudioEffectTestPlugin::s_Releases) << "an effect that was never made is not released";
}

TEST_F(AudioEffectTest, ASpatializerGetsIdentityMatricesThatGoWithTheUnit)
{
    AudioManager& manager = StartManualManager();
    AudioEffectInternal* spatializer = AudioEffectTestNamed(manager, "TestSpatializer");
    ASSERT_NE(nullptr, spatializer);
    AudioSpatializerData* data = nullptr;
    FMOD::DSP* dsp = spatializer->Instantiate(manager.GetFMODSystem(), nullptr, nullptr, nullptr, &data);
    ASSERT_NE(nullptr, dsp);
    ASSERT_NE(nullptr, data);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, data->listenerMatrix[i]) << i;
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, data->sourceMatrix[i]) << i;
    }
    AudioSpatializerData* none = reinterpret_cast<AudioSpatializerData*>(1);
    FMOD::DSP* plain = AudioEffectTestNamed(manager, "TestGain")
                           ->Instantiate(manager.GetFMODSystem(), nullptr, nullptr, nullptr, &none);
    EXPECT_EQ(nullptr, none);
    plain->release();
    dsp->release();
}

TEST_F(AudioEffectTest, TheSideChainBufferIsClearedOncePerBlockAndBeforeProcessingAfterASkip)
{
    AudioManager& manager = StartManualManager();
    AudioEffectInternal* sideChain = AudioEffectTestNamed(manager, "TestSideChain");
    ASSERT_NE(nullptr, sideChain);
    std::vector<float> buffer(2 * 64);
    FMOD::DSP* dsp = sideChain->Instantiate(manager.GetFMODSystem(), nullptr, buffer.data(), nullptr, nullptr);
    ASSERT_NE(nullptr, dsp);
    std::vector<float> block(2 * 64, 0.1f), scratch(block.size());
    struct Step
    {
        uint64_t clock;
        float seen; // what the effect finds in the buffer the sender filled with 1
    } steps[] = {{64, 1.0f}, {128, 1.0f}, {128 + 64 * 5, 0.0f}, {128 + 64 * 6, 1.0f}};
    for (const Step& step : steps)
    {
        std::fill(buffer.begin(), buffer.end(), 1.0f);
        s_DSPClock.store(step.clock);
        dsp->Process(block.data(), scratch.data(), 64, 2);
        EXPECT_EQ(step.seen, AudioEffectTestPlugin::s_SideChainSeen) << step.clock;
        EXPECT_EQ(0.0f, buffer[0]) << "cleared for the next block";
        EXPECT_EQ(0.0f, buffer.back());
    }
    dsp->release();
}
