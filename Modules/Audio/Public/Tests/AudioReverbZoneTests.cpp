/*
 * Checks how a reverb zone turns its preset or its own fields into a kit reverb, and what that
 * reverb does to the mix. The zones are plain local objects: CreateReverb makes the kit's reverb
 * from the zone's current settings, so the tests set the fields first. A running manager has to
 * exist for that, and it also remakes or drops the reverbs when its kit is reset or closed. The
 * last test measures the result as a gain on a constant voice.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/Audio/AudioReverbZone.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AudioReverbZoneTest : public AudioManagerTest
{
};

// Compares the raw bytes, so two floats that differ only in their last bit already count as
// different.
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
    // The presets end at 26, so 27 makes the zone use its own fields. Those copied below are only
    // part of the record; the rest, such as Environment and Flags, must be filled in by the zone
    // for the records to match.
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
        // Environment runs one behind the preset number, which gives -1 for preset 0.
        EXPECT_EQ(preset - 1, kit.Environment);
    }
    EXPECT_FALSE(FMOD_GetReverbPreset(27, nullptr));
    // Any number past the last preset selects the user fields, not just 27. The set fields must
    // come through, while those that a zone does not offer keep fixed values.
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
    // No kit is started in this test, so CreateReverb has nothing to make a reverb on and leaves
    // the pointer null.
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
    // A reset closes and restarts the kit, which ends the old reverb. The zone gets a new one
    // without the test calling CreateReverb again.
    manager.ResetOutput();
    ASSERT_NE(nullptr, zone.m_FMODReverb) << "made again on the restarted kit";
    manager.CloseFMOD();
    // A plain close must clear the pointer, since the reverb behind it went with the kit.
    EXPECT_EQ(nullptr, zone.m_FMODReverb);
    manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL);
    zone.CreateReverb();
    // The minimum of 20 lies above the maximum of 5. The zone passes both on in the manager's
    // update, and the kit's refusal shows up as a logged error.
    zone.m_MinDistance = 20.0f;
    zone.m_MaxDistance = 5.0f;
    LogCapture capture;
    manager.Update();
    EXPECT_TRUE(capture.Contains("Error executing m_FMODReverb->set3DAttributes"));
}

TEST_F(AudioReverbZoneTest, AZoneAroundTheListenerAddsItsRoomGainToTheMixAndTheOffPresetNothing)
{
    AudioManager& manager = StartManualManager();
    FMOD::System& system = *manager.GetFMODSystem();
    // A constant voice on the manager's effects group; the zone and the listener sit at the origin.
    FMOD::Sound* sound = audiokit_test::MakeMonoSound(system, 48000, 4800, [](unsigned int) { return int16_t(8192); },
                                                      FMOD_2D | FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, system.playSound(sound, manager.GetChannelGroup_FX_UseVolume(), false, &channel));
    // Mixes one block of 1024 stereo frames and returns the left sample of the last frame, index
    // 2046 of 2048. The voice is constant, so the ratio of two such levels is the gain that a zone
    // adds.
    const auto level = [&system] {
        std::vector<float> out(1024 * 2);
        EXPECT_EQ(FMOD_OK, system.mixManual(out.data(), 1024));
        return out[out.size() - 2];
    };
    const float dry = level();
    ASSERT_GT(dry, 0.05f);
    struct Case
    {
        const char* what;
        int preset;
        int room; // the user room level, for a preset above 26
        float expected;
    };
    // The reverb adds to the dry signal with a gain of 10^(mB / 2000). So -600 mB gives 1 +
    // 10^-0.3, about 1.501, and -1000 mB about 1.316. At -10000 mB only 0.00001 is added, which is
    // below the tolerance.
    const Case cases[] = {
        {"user properties with a room of -600 mB", 27, -600, 1.0f + std::pow(10.0f, -0.3f)},
        {"preset 0, off", 0, 0, 1.0f},
        {"preset 1, generic: -1000 mB", 1, 0, 1.0f + std::pow(10.0f, -0.5f)},
        {"user properties at the off preset's -10000 mB", 27, -10000, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The zone lives for one pass of the loop. Its reverb ends with it, so the gains of the
        // cases do not add up.
        AudioReverbZone zone;
        zone.m_ReverbPreset = c.preset;
        zone.m_Room = c.room;
        zone.CreateReverb();
        EXPECT_NEAR(c.expected, level() / dry, 1e-4f) << c.what;
    }
    EXPECT_NEAR(1.0f, level() / dry, 1e-5f) << "the zones went with their reverbs";
}
