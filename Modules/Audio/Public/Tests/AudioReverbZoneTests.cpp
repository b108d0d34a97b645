#include <gtest/gtest.h>
#include <cstring>
#include "Modules/Audio/AudioReverbZone.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AudioReverbZoneTest : public AudioManagerTest
{
};

bool ReverbZoneTestSameRecord(const FMOD_REVERB_PROPERTIES& a, const FMOD_REVERB_PROPERTIES& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

TEST_F(AudioReverbZoneTest, UserPropertiesEqualToTheOffPresetGiveTheOffPresetsRecord)
{
    StartManualManager();
    FMOD_REVERB_PROPERTIES off{};
    ASSERT_TRUE(FMOD_GetReverbPreset(0, &off));
    EXPECT_EQ(-1, off.Environment);
    EXPECT_EQ(0x33Fu, off.Flags);
    AudioReverbZone zone;
    zone.m_ReverbPreset = 27;
    zone.m_Room = off.Room;
    zone.m_RoomHF = off.RoomHF;
    zone.m_RoomLF = off.RoomLF;
    zone.m_DecayTime = off.DecayTime;
    zone.m_DecayHFRatio = off.DecayHFRatio;
    zone.m_Reflections = off.Reflections;
    zone.m_ReflectionsDelay = off.ReflectionsDelay;
    zone.m_Reverb = off.Reverb;
    zone.m_ReverbDelay = off.ReverbDelay;
    zone.m_HFReference = off.HFReference;
    zone.m_LFReference = off.LFReference;
    zone.m_Diffusion = off.Diffusion;
    zone.m_Density = off.Density;
    zone.CreateReverb();
    ASSERT_NE(nullptr, zone.m_FMODReverb);
    FMOD_REVERB_PROPERTIES applied{};
    ASSERT_EQ(FMOD_OK, zone.m_FMODReverb->getProperties(&applied));
    EXPECT_TRUE(ReverbZoneTestSameRecord(off, applied));
}

TEST_F(AudioReverbZoneTest, PresetsGiveTheKitRecordAndUserPresetsKeepTheFixedFields)
{
    StartManualManager();
    AudioReverbZone zone;
    for (int preset = 0; preset < kFMODReverbPresetCount; ++preset)
    {
        zone.m_ReverbPreset = preset;
        FMOD_REVERB_PROPERTIES kit{};
        ASSERT_TRUE(FMOD_GetReverbPreset(preset, &kit));
        EXPECT_TRUE(ReverbZoneTestSameRecord(kit, zone.GetReverbProperties())) << "preset " << preset;
        EXPECT_EQ(preset - 1, kit.Environment);
    }
    EXPECT_FALSE(FMOD_GetReverbPreset(27, nullptr));
    zone.m_ReverbPreset = 40;
    zone.m_Room = -500;
    zone.m_DecayTime = 3.0f;
    const FMOD_REVERB_PROPERTIES user = zone.GetReverbProperties();
    EXPECT_EQ(-500, user.Room);
    EXPECT_FLOAT_EQ(3.0f, user.DecayTime);
    EXPECT_EQ(-1, user.Environment);
    EXPECT_FLOAT_EQ(1.0f, user.DecayLFRatio);
    EXPECT_FLOAT_EQ(0.25f, user.ModulationTime);
    EXPECT_EQ(0x33Fu, user.Flags);
}

TEST_F(AudioReverbZoneTest, WithAudioDisabledNoReverbIsMade)
{
    AudioManager& manager = InstallManager();
    manager.m_DisableAudio = true;
    AudioReverbZone zone;
    zone.CreateReverb();
    EXPECT_EQ(nullptr, zone.m_FMODReverb);
}

TEST_F(AudioReverbZoneTest, AResetMakesTheReverbAgainAndBadDistancesAreRefusedByTheKit)
{
    AudioManager& manager = StartManualManager();
    AudioReverbZone zone;
    zone.CreateReverb();
    ASSERT_NE(nullptr, zone.m_FMODReverb);
    manager.ResetOutput();
    ASSERT_NE(nullptr, zone.m_FMODReverb) << "made again on the restarted kit";
    manager.CloseFMOD();
    EXPECT_EQ(nullptr, zone.m_FMODReverb);
    manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL);
    zone.CreateReverb();
    zone.m_MinDistance = 20.0f;
    zone.m_MaxDistance = 5.0f;
    LogCapture capture;
    manager.Update();
    EXPECT_TRUE(capture.Contains("Error executing m_FMODReverb->set3DAttributes"));
}
