// The game's authored sounds built into clips: the shipped descriptions render into clips that
// load and play (effects as 16-bit PCM, music as IMA ADPCM), and WAV files or descriptions that
// are cut, of another kind or clash by name are refused with their file and reason.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "DataBuilder/GameContent.h"
#include "DataBuilder/SampleBankWriter.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/SoundContent.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/Public/sound/SoundManager.h"

namespace
{
// A mono 16-bit WAV of the given samples; dataSizeOverride != 0 states another data size.
std::vector<uint8_t> ContentSoundWav(const std::vector<int16_t>& samples, uint16_t format = 1, uint16_t bits = 16,
                                     uint32_t dataSizeOverride = 0)
{
    // The header comes to 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the data
    // chunk's tag and size. The cut cases in the tests below rely on that layout.
    std::vector<uint8_t> out;
    // Numbers are written lowest byte first by shifting, as WAV wants them, whatever the byte
    // order of the machine.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Copies four characters and no terminator, which is why "fmt " needs its trailing space.
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    // Two bytes a sample are counted whatever `bits` states, so a 24-bit header still stands
    // before 16-bit data: 100 samples give 200 bytes, not 300.
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size covers what follows its own 8 bytes: 44 - 8 = 36 of header plus the data. It
    // keeps the real size even when the data chunk states another.
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(format);
    u16(1);
    u32(22050);
    u32(22050 * bits / 8);
    u16(static_cast<uint16_t>(bits / 8));
    u16(bits);
    tag("data");
    // Zero stands for the real size, so a data chunk that states no bytes has to come from an
    // empty sample list instead.
    u32(dataSizeOverride != 0 ? dataSizeOverride : dataSize);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

// Gives each test a running audio manager and a content folder of its own, and destroys the clips
// that the builds made.
class ContentSoundTest : public AudioManagerTest
{
protected:
    // The process id and the test's name are both in the folder's name, so tests running side by
    // side in several processes don't write into each other's content.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        StartManualManager();
        m_Folder = std::filesystem::temp_directory_path() /
                   ("content-sound-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Makes the parent folder as well. There is no "Audio" folder yet; the test that needs
        // descriptions adds it.
        std::filesystem::create_directories(m_Folder / "Sounds");
    }
    void TearDown() override
    {
        // The clips go before the base class tears down, while the audio manager they were made
        // under still stands.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        AudioManagerTest::TearDown();
        // With an error code the removal can't throw, so a folder that fails to go away doesn't
        // fail the test.
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    std::filesystem::path m_Folder;
    // Instance ids of the clips that AddContentSounds reports. Every build in a test appends to
    // this one list, so TearDown also reaches the clips of repeated builds.
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(ContentSoundTest, TheShippedSoundsBecomeClipsThatLoad)
{
    // The writer, the clips and the resource bytes are filled together by one call. The bytes stay
    // in memory until the test writes them to the resource's path.
    SerializedFileWriter writer{SerializedFileWriter::Settings{}};
    SoundResourceFile resource;
    resource.path = (m_Folder / "sounds.resource").string();
    std::vector<BuiltSound> built;
    std::string error;
    ASSERT_TRUE(AddContentSounds(GetDefaultContentFolder(), writer, 10, m_Made, built, resource, error)) << error;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a clip below loads from the file.
    std::ofstream(resource.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(resource.bytes.data()), std::streamsize(resource.bytes.size()));
    std::vector<std::string> paths;
    for (const BuiltSound& sound : built)
        paths.push_back(sound.path);
    // The effects' 16-bit bank first (its first sound comes first by name), then the music's.
    EXPECT_EQ((std::vector<std::string>{"sounds/autocannon", "sounds/click", "sounds/collapse", "sounds/explosion",
                                        "sounds/harvest", "sounds/howitzer", "sounds/launcher", "sounds/order",
                                        "sounds/site", "sounds/tap", "sounds/march", "sounds/music"}),
              paths);
    // Some 26 s of music at four bits a sample and a few seconds of effects at sixteen.
    EXPECT_LT(resource.bytes.size(), 700000u) << "the shipped sounds stay small";
    {
        // Both the bytes and the clips come out the same on a second build.
        SerializedFileWriter again{SerializedFileWriter::Settings{}};
        // The second build gets a writer and a resource of its own but the same path and first
        // local id, so the content is the one thing that decides the bytes.
        SoundResourceFile second;
        second.path = resource.path;
        std::vector<BuiltSound> builtAgain;
        ASSERT_TRUE(AddContentSounds(GetDefaultContentFolder(), again, 10, m_Made, builtAgain, second, error)) << error;
        EXPECT_TRUE(second.bytes == resource.bytes) << "one content, one resource file";
    }
    for (size_t i = 0; i < built.size(); ++i)
    {
        // Local ids count up from the 10 passed to the build, in the order of `built`: the third
        // sound has 12.
        EXPECT_EQ(10 + static_cast<int64_t>(i), built[i].localID);
        // The cast gives null both for an id without an object and for an object of another type,
        // so one check covers the two.
        auto* clip = dynamic_cast<AudioClip*>(Object::IDToPointer(built[i].instanceID));
        ASSERT_NE(nullptr, clip);
        EXPECT_EQ(22050, clip->GetFrequency());
        EXPECT_EQ(1, clip->GetChannelCount());
        EXPECT_GT(clip->GetLength(), 0.01f) << built[i].path;
        // The two music pieces must last 10 to 20 seconds, the effects 0.01 to 2. A new piece of
        // music has to be named here, or it is held to the limits and the format of an effect.
        const bool music = built[i].name == "music" || built[i].name == "march";
        EXPECT_LT(clip->GetLength(), music ? 20.0f : 2.0f) << built[i].path;
        EXPECT_GT(clip->GetLength(), music ? 10.0f : 0.01f) << built[i].path;
        EXPECT_EQ(music ? 2 : 0, clip->GetCompressionFormat()) << built[i].path << ": IMA ADPCM for the music only";
        // The state is read straight after the call with no update between, so the load has to be
        // complete when it returns.
        clip->LoadAudioData();
        EXPECT_EQ(SoundHandleInstance::kLoaded, clip->GetLoadState()) << built[i].path;
        EXPECT_FALSE(clip->CreateChannel(true).IsNull()) << built[i].path;
    }
}

TEST(ContentSoundWavReader, RefusesWavFilesItCannotTakeWithTheReason)
{
    const std::vector<int16_t> samples(100, 1000);
    std::vector<uint8_t> whole = ContentSoundWav(samples);
    std::vector<uint8_t> cut = whole;
    cut.resize(cut.size() - 10);
    std::vector<uint8_t> headerCut = whole;
    // Bytes 36 to 39 hold the chunk's tag and 40 to 43 its size, so 40 bytes keep the tag and lose
    // the size.
    headerCut.resize(40); // inside the data chunk's header
    std::vector<uint8_t> notRiff = whole;
    memcpy(notRiff.data(), "RIFX", 4);
    // Each case departs from the accepted WAV in one respect. The half frame states 199 bytes
    // where 200 follow, so it can't be taken for cut data: 199 / 2 leaves half a 16-bit frame. The
    // 24-bit case has 200 bytes, which 3-byte frames don't divide either, yet the reason must name
    // the bits.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"data cut", cut, "cut short"},
        {"header cut", headerCut, "cut short"},
        {"not RIFF", notRiff, "not a WAV"},
        {"float", ContentSoundWav(samples, 3), "not uncompressed PCM"},
        {"24 bits", ContentSoundWav(samples, 1, 24), "24 bits"},
        {"half frame", ContentSoundWav(samples, 1, 16, 199), "whole"},
        {"no samples", ContentSoundWav({}), "non-zero"},
        {"empty", {}, "not a WAV"},
    };
    for (const auto& c : cases)
    {
        // A fresh bank and reason for each case, so text left by an earlier refusal can't satisfy
        // the search.
        SampleBankToWrite bank;
        std::string reason;
        EXPECT_FALSE(ReadWavAsSampleBank(c.bytes.data(), c.bytes.size(), "x", bank, reason)) << c.what;
        EXPECT_NE(std::string::npos, reason.find(c.reason)) << c.what << ": " << reason;
    }
    SampleBankToWrite bank;
    std::string reason;
    // The unchanged WAV is accepted, which shows that the refusals above come from the changes and
    // not from the helper's header.
    ASSERT_TRUE(ReadWavAsSampleBank(whole.data(), whole.size(), "tone", bank, reason)) << reason;
    ASSERT_EQ(1u, bank.samples.size());
    EXPECT_EQ(100u, bank.samples[0].frames);
    EXPECT_EQ(22050, bank.samples[0].rate);
    // The data chunk is last in the file, so its 100 samples of two bytes are the final 200 bytes,
    // taken over unchanged.
    EXPECT_EQ(std::vector<uint8_t>(whole.end() - 200, whole.end()), bank.samples[0].data);
}

TEST_F(ContentSoundTest, ACutWavIsRefusedWithItsFile)
{
    std::vector<uint8_t> bytes = ContentSoundWav(std::vector<int16_t>(50, 7));
    // The header still states 100 bytes of data while 97 are left.
    bytes.resize(bytes.size() - 3);
    const std::filesystem::path file = m_Folder / "Sounds" / "broken.wav";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SerializedFileWriter writer{SerializedFileWriter::Settings{}};
    SoundResourceFile resource;
    std::vector<BuiltSound> built;
    std::string error;
    // The folder has "Sounds" but no "Audio", and the refusal must still be about the WAV, with
    // its full path.
    EXPECT_FALSE(AddContentSounds(m_Folder.string(), writer, 1, m_Made, built, resource, error));
    EXPECT_NE(std::string::npos, error.find(file.string())) << error;
    EXPECT_NE(std::string::npos, error.find("cut short")) << error;
    EXPECT_TRUE(built.empty());
}

TEST_F(ContentSoundTest, ADescriptionWithAFaultOrANameTakenTwiceIsRefusedWithItsFile)
{
    std::filesystem::create_directories(m_Folder / "Audio");
    const std::filesystem::path description = m_Folder / "Audio" / "beep.json";
    // A negative level is the one fault here; the same text with 0.5 is accepted further down.
    std::ofstream(description) << R"({"rate": 22050, "length": 0.1, "codec": "pcm16", "seed": 1,
        "layers": [{"wave": "sine", "frequency": 440, "level": -0.5}]})";
    SerializedFileWriter writer{SerializedFileWriter::Settings{}};
    SoundResourceFile resource;
    std::vector<BuiltSound> built;
    std::string error;
    EXPECT_FALSE(AddContentSounds(m_Folder.string(), writer, 1, m_Made, built, resource, error));
    // The message has to lead from the file to the exact field, counting layers from 0, and repeat
    // the value found.
    EXPECT_NE(std::string::npos, error.find("'" + description.string() + "': \"layers[0].level\" is -0.5")) << error;
    EXPECT_TRUE(built.empty());

    // Opening the same path again truncates the file, so the corrected description replaces the
    // faulty one.
    std::ofstream(description) << R"({"rate": 22050, "length": 0.1, "codec": "pcm16", "seed": 1,
        "layers": [{"wave": "sine", "frequency": 440, "level": 0.5}]})";
    const std::vector<uint8_t> wav = ContentSoundWav(std::vector<int16_t>(50, 7));
    const std::filesystem::path recorded = m_Folder / "Sounds" / "beep.wav";
    std::ofstream(recorded, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    // A sound's path is made from the file's name without folder or extension, so Audio/beep.json
    // and Sounds/beep.wav both claim "sounds/beep".
    EXPECT_FALSE(AddContentSounds(m_Folder.string(), writer, 1, m_Made, built, resource, error));
    EXPECT_NE(std::string::npos, error.find("both make the sound \"sounds/beep\"")) << error;
    EXPECT_NE(std::string::npos, error.find(recorded.string())) << error;

    // Apart, the rendered sound and the recorded one each become a clip, in name order.
    std::filesystem::rename(recorded, m_Folder / "Sounds" / "boop.wav");
    // Emptied so that the count below is that of the last build alone, not of the refused ones
    // before it.
    built.clear();
    ASSERT_TRUE(AddContentSounds(m_Folder.string(), writer, 1, m_Made, built, resource, error)) << error;
    ASSERT_EQ(2u, built.size());
    EXPECT_EQ("sounds/beep", built[0].path);
    EXPECT_EQ("sounds/boop", built[1].path);
    auto* beep = dynamic_cast<AudioClip*>(Object::IDToPointer(built[0].instanceID));
    ASSERT_NE(nullptr, beep);
    // 0.1 s at 22050 Hz is 2205 frames. The comparison is exact, so even one frame more or less
    // would fail it.
    EXPECT_EQ(2205 / 22050.0f, beep->GetLength());
}
