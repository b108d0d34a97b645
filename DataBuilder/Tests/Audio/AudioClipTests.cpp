// Audio clips over banks written by DataBuilder: the kit creation mode their settings give, the
// type of a URL, sounds shared between clips on one resource, and channels made for sources.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "DataBuilder/AudioClipAsset.h"
#include "DataBuilder/SampleBankWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AudioClipTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Audio = &StartManualManager();
        m_Folder = std::filesystem::temp_directory_path() /
                   ("audio-clip-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        m_Resource = WriteResource("clips.resource", BankBytes());
    }
    // A bank of one 16-bit sample of 4800 frames.
    static std::vector<uint8_t> BankBytes()
    {
        SampleBankToWrite bank;
        bank.codec = FMOD_SOUND_FORMAT_PCM16;
        SampleBankSampleToWrite sample;
        sample.rate = 48000;
        sample.frames = 4800;
        sample.data = SampleBankPcm16Bytes(std::vector<int16_t>(4800, 4096));
        bank.samples.push_back(sample);
        return WriteSampleBank(bank);
    }
    StreamedResource WriteResource(const char* name, const std::vector<uint8_t>& bytes) const
    {
        const std::string path = (m_Folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Size = bytes.size();
        return resource;
    }
    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        AudioManagerTest::TearDown();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    AudioClip& MakeClip(int loadType = 0, bool withResource = true)
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetSettings(loadType, 1, 48000, 0.1f, true, false);
        if (withResource)
        {
            clip->SetResource(m_Resource, 0);
            clip->LoadAudioData();
        }
        m_Clips.push_back(clip);
        return *clip;
    }

    AudioManager* m_Audio = nullptr;
    std::filesystem::path m_Folder;
    StreamedResource m_Resource;
    std::vector<AudioClip*> m_Clips;
};
} // namespace

TEST_F(AudioClipTest, TheCreationModeFollowsLoadTypeChannelsLengthAndCompression)
{
    struct Case
    {
        int loadType, channels;
        float length;
        int compression;
        bool tracker, background;
        FMOD_MODE mode;
    };
    const Case cases[] = {
        {0, 1, 1.0f, 0, false, false, 0x52 | 0x100},
        {1, 2, 1.0f, 0, false, false, 0x52 | 0x200},
        {2, 2, 1.0f, 0, false, false, 0x52 | 0x80},
        {2, 2, 0.3f, 0, false, false, 0x52 | 0x200}, // short stereo streams are held compressed
        {1, 6, 1.0f, 1, false, false, 0x52 | 0x80},  // compressed many-channel clips stream
        {1, 6, 1.0f, 0, false, false, 0x52 | 0x200},
        {0, 1, 1.0f, 4, false, false, 0x32 | 0x100},
        {0, 1, 1.0f, 0, false, true, 0x52 | 0x100 | 0x10000},
        {0, 1, 1.0f, 0, true, true, 0x52 | 0x100 | 0x4000},
        {7, 1, 1.0f, 0, false, false, 0x52},
    };
    for (const Case& c : cases)
    {
        AudioClip& clip = MakeClip(c.loadType, false);
        clip.SetSettings(c.loadType, c.channels, 48000, c.length, true, c.background);
        clip.SetCompressionFormat(c.compression);
        clip.SetTrackerFormat(c.tracker);
        LogCapture capture;
        EXPECT_EQ(c.mode, clip.CalculateMode()) << c.loadType << " " << c.channels << " " << c.length;
        EXPECT_EQ(c.tracker && c.background, capture.Contains("background loading of tracked music files is not supported"));
    }
}

TEST(AudioClipType, TheTypeComesFromTheURLsExtensionInLowerCase)
{
    const std::pair<const char*, int> cases[] = {
        {"http://host/music/Theme.XM", 21}, {"song.flac", 0}, {"a/b/c.mp3", 13}, {"x.mp2", 13}, {"loop.ogg?v=2", 14},
        {"fx.wav", 20}, {"t.it", 10}, {"t.s3m", 17}, {"t.mod", 12}, {"http://host.ogg/noextension", 0}, {"", 0}};
    for (const auto& [url, type] : cases)
        EXPECT_EQ(type, AudioClip::GetTypeFromURL(url)) << url;
}

TEST_F(AudioClipTest, ClipsOnOneResourceShareTheirSoundAndMakeChannels)
{
    AudioClip& a = MakeClip();
    AudioClip& b = MakeClip();
    ASSERT_TRUE(a.GetSoundHandle().IsValid());
    EXPECT_EQ(a.GetSoundHandle().GetInstance(), b.GetSoundHandle().GetInstance());
    EXPECT_EQ(SoundHandleInstance::kLoaded, a.GetLoadState());
    SoundChannel channel = a.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    EXPECT_NE(nullptr, channel->GetFMODChannel());
    AudioClip& compressed = MakeClip(1);
    EXPECT_NE(a.GetSoundHandle().GetInstance(), compressed.GetSoundHandle().GetInstance()) << "another mode";

    AudioClip& empty = MakeClip(0, false);
    EXPECT_EQ(SoundHandleInstance::kNone, empty.GetLoadState());
    EXPECT_TRUE(empty.CreateChannel(false).IsNull()) << "no resource, no sound";

    AudioClip& background = MakeClip();
    background.SetSettings(0, 1, 48000, 0.1f, false, true);
    background.ReloadSound();
    EXPECT_EQ(SoundHandleInstance::kLoadingBank, background.GetLoadState());
    LogCapture capture;
    background.UnloadAudioData();
    EXPECT_TRUE(capture.Contains("Dynamically unloading a sound that hasn't finished loading yet."));
    EXPECT_EQ(SoundHandleInstance::kNone, background.GetLoadState());
}

// A bank whose codec the reader does not read: its reason is logged once, with the kit's error,
// however often the clip is played, loading at once or in the background; a new resource opens.
TEST_F(AudioClipTest, ASoundTheReaderRefusedIsRefusedOnceWithItsReason)
{
    std::vector<uint8_t> bytes = BankBytes();
    bytes[24] = 99; // the codec
    const StreamedResource refused = WriteResource("refused.resource", bytes);
    auto count = [](const std::string& text, const std::string& fragment) {
        size_t n = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
            ++n;
        return n;
    };
    for (const bool background : {false, true})
    {
        LogCapture capture;
        AudioClip& clip = MakeClip(0, false);
        clip.SetSettings(0, 1, 48000, 0.1f, true, background);
        clip.SetResource(refused, 0);
        for (int frame = 0; frame < 300; ++frame)
        {
            // A sound loading in the background hands out a channel that waits for it.
            const bool waits = background && frame == 0;
            EXPECT_EQ(waits, !clip.CreateChannel(false).IsNull()) << background << " " << frame;
            m_Audio->GetFMODSystem()->update();
            m_Audio->GetSoundManager()->Update();
        }
        const std::string log = capture.Text();
        EXPECT_NE(log.find("Sample bank: codec 99 is not read"), std::string::npos) << log;
        EXPECT_EQ(log.find("No reader knows"), std::string::npos) << log;
        EXPECT_LE(count(log, "Sample bank: codec 99 is not read"), 2u) << "the open and its one retry: " << log;
        if (background)
            EXPECT_EQ(1u, count(log, "Loading FSB failed.")) << log;
        else
            EXPECT_EQ(1u, count(log, "Error: Cannot create FMOD::Sound instance for resource " + std::string(refused.m_Source.c_str()) +
                                         ", (Unsupported file or audio format.)"))
                << log;

        clip.SetResource(m_Resource, 0);
        EXPECT_FALSE(clip.CreateChannel(false).IsNull()) << background << ": a resource the kit reads plays";
    }
}

TEST_F(AudioClipTest, AWrittenClipAssetReadsBackAndPlaysItsBank)
{
    for (bool bigEndian : {false, true})
    {
        AudioClipToWrite written;
        written.name = "Engine";
        written.loadType = 1;
        written.channels = 1;
        written.frequency = 48000;
        written.length = 0.1f;
        written.compressionFormat = 2;
        written.resourcePath = m_Resource.m_Source.c_str();
        written.resourceSize = m_Resource.m_Size;
        written.bigEndian = bigEndian;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WriteAudioClipAsset(written, bytes, error)) << error;
        const std::string path = (m_Folder / (bigEndian ? "big.asset" : "little.asset")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        ASSERT_EQ(SerializedFile::kOpenSucceeded, file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168,
                                                                       false, 0, 0, SerializedFile::kWholeStream));
        AudioClip* read = CreateObjectFromCode<AudioClip>();
        m_Clips.push_back(read);
        EXPECT_TRUE(file->ReadObject(kAudioClipLocalID, 1, true, nullptr, nullptr, *read));
        file->Release();
        EXPECT_STREQ("Engine", read->GetName());
        EXPECT_EQ(1, read->GetLoadType());
        EXPECT_EQ(48000, read->GetFrequency());
        EXPECT_EQ(16, read->GetBitsPerSample());
        EXPECT_EQ(2, read->GetCompressionFormat());
        EXPECT_EQ(m_Resource, read->GetResource());
        EXPECT_EQ(FMOD_MODE(0x52 | 0x200), read->CalculateMode());
        SoundChannel channel = read->CreateChannel(true);
        ASSERT_FALSE(channel.IsNull()) << "the clip opens its bank on first use";
        EXPECT_EQ(SoundHandleInstance::kLoaded, read->GetLoadState());
    }
}
