/*
 * Builds one small mixer constant in memory, writes it to bytes and puts those bytes to three
 * uses: reading them back, refusing them when cut, damaged or lengthened, and printing them as
 * text or JSON. The tests share one hand-made constant, so a change to its builder must be
 * followed in the expected values and texts. The refusal test also relies on the byte layout,
 * since it patches fields at fixed offsets.
 */
#include <gtest/gtest.h>
#include <sstream>
#include "DataBuilder/AudioMixerConstantInspector.h"
#include "DataBuilder/AudioMixerConstantWriter.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Master and "Music" under it, a duck on the master fed by a send from "Music", a plug-in on
// "Music", two snapshots with an override, one exposed parameter.
AudioMixerConstant StoredMixerTestConstant()
{
    AudioMixerConstant c;
    // Parameter 0 is the master's volume, 1 the volume of "Music" and 2 the duck's; the value
    // lists below hold one entry per parameter in this order.
    c.parameterCount = 3;
    AudioMixerGroupConstant master;
    master.volumeIndex = 0;
    master.identifier[0] = 7;
    AudioMixerGroupConstant music;
    music.parentIndex = 0;
    music.volumeIndex = 1;
    music.solo = 1;
    music.identifier[3] = 9;
    c.groups.push_back(master);
    c.groups.push_back(music);
    c.groupNames.push_back("Master");
    c.groupNames.push_back("Music");
    AudioMixerEffectConstant duck;
    duck.type = kAudioMixerEffectDuckVolume;
    duck.groupIndex = 0;
    duck.parameterCount = 1;
    // Effects reach parameters through this table: the duck's first slot holds 2, so it uses
    // parameter 2. The send and the plug-in start at slot 1, just past that single entry.
    c.effectParameterIndices.push_back(2);
    AudioMixerEffectConstant send;
    send.type = kAudioMixerEffectSend;
    send.groupIndex = 1;
    send.sendTargetEffectIndex = 0;
    send.firstParameter = 1;
    AudioMixerEffectConstant plugin;
    plugin.type = kAudioMixerEffectFirstPlugin;
    plugin.groupIndex = 1;
    plugin.bypass = 1;
    plugin.firstParameter = 1;
    c.effects.push_back(duck);
    c.effects.push_back(send);
    c.effects.push_back(plugin);
    c.pluginEffectNames.push_back("TestGain");
    AudioMixerSnapshotConstant first, second;
    second.defaultInterpolation = 1;
    // The one override gives parameter 1 interpolation 5; parameter 0 has none and falls back on
    // the default of 1.
    second.overrideCount = 1;
    c.overrideParameters.push_back(1);
    c.overrideInterpolations.push_back(5);
    c.snapshots.push_back(first);
    c.snapshots.push_back(second);
    // Two rows of three, one per snapshot: 0, -3, -10 and then -6, -20, -15. Snapshot 1, parameter
    // 1 is therefore the fifth value, -20.
    for (float v : {0.0f, -3.0f, -10.0f, -6.0f, -20.0f, -15.0f})
        c.snapshotValues.push_back(v);
    for (float v : {0.0f, -3.0f, -10.0f})
        c.initialValues.push_back(v);
    c.exposed.push_back({0xABCDu, 1});
    return c;
}

class StoredMixerConstantTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
};
} // namespace

TEST_F(StoredMixerConstantTest, AWrittenConstantReadsBackWhole)
{
    const AudioMixerConstant written = StoredMixerTestConstant();
    ASSERT_TRUE(written.Validate());
    const std::vector<uint8_t> bytes = WriteAudioMixerConstant(written);
    AudioMixerConstant read;
    ASSERT_TRUE(ReadAudioMixerConstant(bytes.data(), bytes.size(), read));
    // Writing the result again compares all that the writer emits at once. A field the writer left
    // out would not show here, which is why single values are checked as well.
    EXPECT_EQ(WriteAudioMixerConstant(read), bytes);
    ASSERT_EQ(2u, read.groups.size());
    EXPECT_EQ(core::string("Music"), read.groupNames[1]);
    EXPECT_EQ(9u, read.groups[1].identifier[3]);
    EXPECT_EQ(1, read.groups[1].solo);
    EXPECT_EQ(2, read.effectParameterIndices[read.effects[0].firstParameter]);
    EXPECT_EQ(5, read.InterpolationOf(1, 1));
    EXPECT_EQ(1, read.InterpolationOf(1, 0));
    EXPECT_FLOAT_EQ(-20.0f, read.SnapshotValues(1)[1]);
}

TEST_F(StoredMixerConstantTest, EveryCutAndADamagedIndexOrCountIsRefused)
{
    const std::vector<uint8_t> bytes = WriteAudioMixerConstant(StoredMixerTestConstant());
    // Runs over the proper prefixes, from 0 bytes to one byte short; the full length is left out
    // because it reads successfully.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        LogCapture capture;
        AudioMixerConstant read;
        EXPECT_FALSE(ReadAudioMixerConstant(bytes.data(), cut, read)) << cut << " bytes";
        EXPECT_TRUE(read.groups.empty());
        EXPECT_NE("", capture.Text()) << "a refusal is logged at " << cut << " bytes";
    }
    struct Damage
    {
        const char* what;
        size_t offset;
        uint32_t value;
        const char* message;
    };
    // Offsets: signature 0, version 4, parameters 8, groups 12, first group's parent 16.
    const Damage damages[] = {
        {"version", 4, 2, "unknown version 2"},
        {"group count", 12, 0x7FFFFFFF, "cut short or holds a count beyond"},
        {"parameter count", 8, 0x40000000, "cut short or holds a count beyond"},
        {"master's parent", 16, 0, "Audio mixer group 0 has an invalid parent 0"},
    };
    for (const Damage& d : damages)
    {
        // A fresh copy for each case keeps one damage from hiding the message of the next.
        std::vector<uint8_t> damaged = bytes;
        // Stores the value lowest byte first whatever the host's byte order: 0x7FFFFFFF becomes FF
        // FF FF 7F.
        for (int i = 0; i < 4; ++i)
            damaged[d.offset + i] = static_cast<uint8_t>(d.value >> (8 * i));
        LogCapture capture;
        AudioMixerConstant read;
        EXPECT_FALSE(ReadAudioMixerConstant(damaged.data(), damaged.size(), read)) << d.what;
        EXPECT_TRUE(capture.Contains(d.message)) << d.what << ": " << capture.Text();
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    LogCapture capture;
    AudioMixerConstant read;
    EXPECT_FALSE(ReadAudioMixerConstant(longer.data(), longer.size(), read));
    EXPECT_TRUE(capture.Contains("1 bytes after its end"));
}

TEST_F(StoredMixerConstantTest, InspectListsTheGroupsAndEffects)
{
    const std::vector<uint8_t> bytes = WriteAudioMixerConstant(StoredMixerTestConstant());
    std::ostringstream out;
    ASSERT_EQ(0, InspectAudioMixerConstantBytes(bytes.data(), bytes.size(), "m.mixer", false, out));
    const std::string text = out.str();
    EXPECT_NE(std::string::npos,
              text.find("audio mixer 'm.mixer': 2 groups, 3 effects, 3 parameters, 2 snapshots, 1 exposed\n"));
    EXPECT_NE(std::string::npos, text.find("  group 1 'Music' under 0, volume -3 dB, solo\n"));
    EXPECT_NE(std::string::npos, text.find("  effect 1 on group 1: send to effect 0\n"));
    EXPECT_NE(std::string::npos, text.find("  effect 2 on group 1: plug-in 'TestGain', bypassed\n"));
    std::ostringstream json;
    ASSERT_EQ(0, InspectAudioMixerConstantBytes(bytes.data(), bytes.size(), "m.mixer", true, json));
    EXPECT_NE(std::string::npos, json.str().find("\"audioMixer\": \"m.mixer\""));
    std::ostringstream refused;
    LogCapture capture;
    // Ten bytes end inside the parameter count, which starts at offset 8, so the read fails and
    // nothing may reach the output stream.
    EXPECT_EQ(1, InspectAudioMixerConstantBytes(bytes.data(), 10, "cut.mixer", false, refused));
    EXPECT_EQ("", refused.str());
}
