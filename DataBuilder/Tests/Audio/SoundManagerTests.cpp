// The sound manager over banks written by DataBuilder into resource files: sounds shared by
// resource, sub-sound and mode, loads that finish in a later update, channels that wait for
// their sound, disposal and destruction, and the retry of an open the kit did not recognise.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "DataBuilder/SampleBankWriter.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A resource file holding a two-sample bank after 100 bytes of other data.
class SoundManagerTest : public AudioManagerTest
{
protected:
    // The base fixture is set up first because the manager is started on top of it. Each test then
    // gets its own folder and a bank with two sub-sounds, ready in m_Resource.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Audio = &StartManualManager();
        // Process id and test name together keep test processes running side by side from writing
        // to, or deleting, each other's files.
        m_Folder = std::filesystem::temp_directory_path() / ("sound-manager-" + std::to_string(::getpid()) + "-" +
                                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        SampleBankToWrite bank;
        bank.codec = FMOD_SOUND_FORMAT_PCM16;
        // The two lengths differ so that LengthOf can tell which sub-sound a handle really holds:
        // 4800 for index 0, 2400 for index 1.
        for (unsigned int frames : {4800u, 2400u})
        {
            SampleBankSampleToWrite sample;
            sample.name = "s" + std::to_string(frames);
            sample.rate = 48000;
            sample.frames = frames;
            sample.data = SampleBankPcm16Bytes(std::vector<int16_t>(frames, 4096));
            bank.samples.push_back(sample);
        }
        m_Resource = WriteResource("sounds.resource", WriteSampleBank(bank));
    }
    // The fixture's own teardown comes first, so the files are deleted after it is done. The
    // error_code form of remove_all reports failure without throwing out of the teardown.
    void TearDown() override
    {
        AudioManagerTest::TearDown();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    // Writes 100 bytes, the bank and 50 more bytes, and describes just the bank's range. The file
    // is thus 150 bytes longer than m_Size, a figure the range tests depend on. The two fill
    // values differ from each other, and a reader that ignores the offset starts in the wrong
    // bytes.
    StreamedResource WriteResource(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (m_Folder / name).string();
        std::vector<uint8_t> file(100, 0xAB);
        file.insert(file.end(), bytes.begin(), bytes.end());
        file.insert(file.end(), 50, 0xCD); // other data after the bank
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Offset = 100;
        resource.m_Size = bytes.size();
        return resource;
    }
    SoundManager& Sounds() { return *m_Audio->GetSoundManager(); }
    // Length in PCM frames, or 0 when the handle has no sound yet, so a test can compare it
    // without checking the handle first.
    unsigned int LengthOf(const SoundHandle& handle)
    {
        unsigned int length = 0;
        if (handle.GetSound() != nullptr)
            handle.GetSound()->getLength(&length, FMOD_TIMEUNIT_PCM);
        return length;
    }
    // One game frame. The kit is updated before the manager, so a load the kit completes here is
    // noticed by the manager in the same frame; the other order would delay it by one.
    void Frame()
    {
        m_Audio->GetFMODSystem()->update();
        Sounds().Update();
    }

    AudioManager* m_Audio = nullptr;
    std::filesystem::path m_Folder;
    StreamedResource m_Resource;
};

// Accepts data starting "RTRY" only when the creation record no longer suggests a bank.
FMOD_RESULT SoundManagerRetryOpen(FMOD_CODEC_STATE* state, FMOD_MODE, FMOD_CREATESOUNDEXINFO* info)
{
    // Reading the four letters also moves the file position to byte 4, which is where the sample
    // data starts and where the first read continues.
    char magic[4] = {};
    unsigned int got = 0;
    if (state->fileread(state->filehandle, magic, 4, &got, nullptr) != FMOD_OK || std::memcmp(magic, "RTRY", 4) != 0 ||
        info == nullptr || info->suggestedsoundtype != FMOD_SOUND_TYPE_UNKNOWN)
        return FMOD_ERR_FORMAT;
    // The codec state keeps a pointer to this record, so it must outlive the call; a local would
    // dangle. Its 4 frames match the retry test's data: 12 bytes less 4 letters leave 8 bytes, or
    // four 16-bit mono samples.
    static FMOD_CODEC_WAVEFORMAT s_Wave = [] {
        FMOD_CODEC_WAVEFORMAT wave{};
        wave.format = FMOD_SOUND_FORMAT_PCM16;
        wave.channels = 1;
        wave.frequency = 8000;
        wave.lengthpcm = 4;
        return wave;
    }();
    state->numsubsounds = 0;
    state->waveformat = &s_Wave;
    return FMOD_OK;
}
// Hands out file bytes unchanged, as the data is already 16-bit PCM. It has no position of its own
// and relies on open or seek having left the file just past the letters.
FMOD_RESULT SoundManagerRetryRead(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    return state->fileread(state->filehandle, buffer, size, read, nullptr);
}
// Ignores the requested position and returns to the first sample at byte 4, which serves a rewind
// to the start.
FMOD_RESULT SoundManagerRetrySeek(FMOD_CODEC_STATE* state, int, unsigned int, FMOD_TIMEUNIT)
{
    return state->fileseek(state->filehandle, 4, nullptr);
}
const FMOD_CODEC_DESCRIPTION kSoundManagerRetryCodec = {"retry", 1, &SoundManagerRetryOpen, nullptr, &SoundManagerRetryRead,
                                                        &SoundManagerRetrySeek};
} // namespace

// Walks through what makes two requests the same sound. The last number is the clip the request is
// made for, the same id UnloadClip takes.
TEST_F(SoundManagerTest, LoadedSoundsAreSharedByResourceSubSoundAndMode)
{
    SoundHandle first = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 11);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(SoundHandle::Instance::kLoaded, first.GetLoadState());
    EXPECT_EQ(4800u, LengthOf(first)) << "sub-sound 0 of the bank inside the resource file";
    EXPECT_EQ(FMOD_SOUND_FORMAT_PCM16, first->m_SampleFormat);
    EXPECT_NE(nullptr, first->m_PCMData) << "a sound decoded into memory";
    // Another clip id, 12 instead of 11, with the same resource, sub-sound and mode: the id does
    // not take part in the match, so the instance is shared.
    SoundHandle same = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 12);
    EXPECT_EQ(first.GetInstance(), same.GetInstance());
    SoundHandle other = Sounds().GetHandle(m_Resource, 1, FMOD_DEFAULT, 0, 12);
    EXPECT_NE(first.GetInstance(), other.GetInstance());
    EXPECT_EQ(2400u, LengthOf(other));
    SoundHandle compressed = Sounds().GetHandle(m_Resource, 0, FMOD_CREATECOMPRESSEDSAMPLE, 0, 12);
    ASSERT_TRUE(compressed.IsValid());
    EXPECT_NE(first.GetInstance(), compressed.GetInstance()) << "another mode";
    EXPECT_NE(nullptr, compressed->m_FSBData) << "bank bytes read and kept for the kit";
    EXPECT_EQ(m_Resource.m_Size, compressed->m_FSBDataSize);
    // The final argument asks for a new instance even though a matching loaded one exists.
    SoundHandle forced = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 12, true);
    EXPECT_NE(first.GetInstance(), forced.GetInstance());
    // Five requests, four sounds: the second one joined the first, while the other sub-sound, the
    // compressed mode and the forced request each added one.
    EXPECT_EQ(4u, Sounds().GetLoadedCount());
}

// Follows one sound from request to playback. The channel exists before the sound does, so what is
// set on it meanwhile has to be stored and passed on when the voice starts.
TEST_F(SoundManagerTest, ANonBlockingSoundLoadsInALaterUpdateAndStartsItsWaitingChannel)
{
    SoundHandle loading = Sounds().GetHandle(m_Resource, 1, FMOD_NONBLOCKING, 0, 11);
    ASSERT_TRUE(loading.IsValid());
    EXPECT_EQ(SoundHandle::Instance::kLoadingBank, loading.GetLoadState());
    SoundHandle second = Sounds().GetHandle(m_Resource, 1, FMOD_NONBLOCKING, 0, 11);
    EXPECT_NE(loading.GetInstance(), second.GetInstance()) << "a loading sound is not shared";
    second.Release();
    // Asked for while the bank is still loading: the caller gets a usable channel object, but
    // there is no kit channel behind it until the load completes.
    SoundChannel channel = loading.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    EXPECT_EQ(nullptr, channel->GetFMODChannel());
    EXPECT_TRUE(channel->IsPending());
    channel->set3DMinMaxDistance(2.0f, 40.0f);
    channel->m_Volume = 0.25f;
    // Updates the manager without the kit. The kit's own update is what completes the open, so the
    // state must not change here; Frame below runs both.
    Sounds().Update();
    EXPECT_EQ(SoundHandle::Instance::kLoadingBank, loading.GetLoadState()) << "the kit has not finished";
    Frame();
    EXPECT_EQ(SoundHandle::Instance::kLoaded, loading.GetLoadState());
    EXPECT_EQ(2400u, LengthOf(loading));
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    EXPECT_FALSE(channel->IsPending());
    // Both start at values other than the expected ones, so a getter that fails without writing
    // shows up as a mismatch.
    float volume = 0.0f;
    bool paused = false;
    channel->GetFMODChannel()->getVolume(&volume);
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_EQ(0u, channel->GetParameters().pending) << "buffered parameters applied";
    EXPECT_FLOAT_EQ(0.25f, volume);
    EXPECT_TRUE(paused);
    // The mode still says non-blocking, but the match is made against a loaded sound now, unlike
    // the second request above.
    EXPECT_EQ(loading.GetInstance(), Sounds().GetHandle(m_Resource, 1, FMOD_NONBLOCKING, 0, 12).GetInstance())
        << "shared once loaded";
}

TEST_F(SoundManagerTest, TheLastHandleDisposesALoadedSoundAndPlayingItIsRefused)
{
    SoundHandle handle = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 11);
    // The raw pointer is kept because the handle loses its instance on release. It may be used
    // until the next Update, which destroys disposed sounds.
    SoundHandle::Instance* instance = handle.GetInstance();
    ASSERT_NE(nullptr, instance);
    handle.Release();
    EXPECT_EQ(0u, Sounds().GetLoadedCount());
    EXPECT_EQ(1u, Sounds().GetDisposedCount());
    {
        LogCapture capture;
        SoundHandle none;
        // Calls the instance directly, since a released handle no longer leads to it. The refusal
        // is an empty channel and a log line.
        EXPECT_TRUE(instance->CreateChannel(none, false).IsNull());
        EXPECT_TRUE(capture.Contains("Error: Trying to play disposed sound!\n"));
    }
    Sounds().Update();
    EXPECT_EQ(0u, Sounds().GetDisposedCount()) << "destroyed by the next update";

    SoundHandle kept = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 11);
    SoundHandle copy = kept;
    SoundChannel channel = kept.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    // Disposes the sound while two handles and a playing voice still refer to it. Both handles
    // must become invalid, not just the one used for the call, and the channel must not outlive
    // its sound.
    kept->Dispose();
    EXPECT_FALSE(copy.IsValid()) << "every handle is cut at once";
    EXPECT_TRUE(channel.IsNull()) << "its voices are stopped";
    EXPECT_TRUE(copy.CreateChannel(false).IsNull());
    Sounds().Update();
    EXPECT_EQ(0u, Sounds().GetDisposedCount());
}

// Covers three ways a load fails: later through the open state, at once in a blocking open, and
// while the manager reads the bank bytes itself.
TEST_F(SoundManagerTest, AFailedBankLoadIsReportedAndNeverPlays)
{
    std::vector<uint8_t> broken = {'F', 'S', 'B', '5', 9, 0, 0, 0};
    broken.resize(80, 0);
    const StreamedResource resource = WriteResource("broken.resource", broken);
    SoundHandle handle = Sounds().GetHandle(resource, 0, FMOD_NONBLOCKING, 0, 11);
    ASSERT_TRUE(handle.IsValid()) << "the kit reports a non-blocking failure through the open state";
    LogCapture capture;
    // The failure surfaces here and not in GetHandle. One frame has to take the sound out of the
    // loading list, report it, cut the handle and destroy it.
    Frame();
    EXPECT_TRUE(capture.Contains("Loading FSB failed."));
    EXPECT_EQ(0u, Sounds().GetLoadingCount());
    EXPECT_EQ(0u, Sounds().GetDisposedCount()) << "disposed and, failed, destroyed by the same update";
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());

    // Without the non-blocking mode the kit's answer is known inside the call, so the failure is
    // an empty handle straight away and no update is needed.
    SoundHandle missing = Sounds().GetHandle(WriteResource("garbage.resource", std::vector<uint8_t>(64, 7)), 0, FMOD_DEFAULT, 0, 11);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(capture.Contains("Error: Cannot create FMOD::Sound instance for resource"));
    StreamedResource outside = m_Resource;
    // An offset of 1 MiB lies far behind the end of the file, which holds 14400 bytes of samples
    // plus headers and filler. The compressed mode is used because it makes the manager read the
    // range itself.
    outside.m_Offset = 1u << 20;
    EXPECT_FALSE(Sounds().GetHandle(outside, 0, FMOD_CREATECOMPRESSEDSAMPLE, 0, 11).IsValid());
    EXPECT_TRUE(capture.Contains("Failed reading FSB data for for AudioClip."));
}

// A bank held in memory is read whole first: a stored size past the end of its file is refused
// before that many bytes are taken.
TEST_F(SoundManagerTest, ABankRangePastItsFileIsRefusedBeforeItsSizeIsAllocated)
{
    // Two sizes far beyond the file, one range that ends a single byte past it (the file is the
    // bank plus 150 bytes), and one small size whose offset alone is outside. Together they need
    // offset and size to be checked against the file, not size on its own.
    const struct
    {
        uint64_t offset, size;
    } cases[] = {
        {100, uint64_t(3) << 30},
        {100, 0xFFFFFFFFu},
        {0, m_Resource.m_Size + 151},
        {uint64_t(1) << 40, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        StreamedResource outside = m_Resource;
        outside.m_Offset = c.offset;
        outside.m_Size = c.size;
        LogCapture capture;
        // Starts as true so that the expectation below passes only if the call really ran and gave
        // an invalid handle.
        bool valid = true;
        const size_t grown = PeakAllocationGrowth([&] {
            valid = Sounds().GetHandle(outside, 0, FMOD_CREATECOMPRESSEDSAMPLE, 0, 11).IsValid();
        });
        EXPECT_FALSE(valid);
        EXPECT_TRUE(capture.Contains("Failed reading FSB data for for AudioClip."));
        // 16 MiB is far above what a refusal needs and far below the 3 GiB and nearly 4 GiB
        // claims, so it fails if the stored size is allocated before the range is checked.
        EXPECT_LT(grown, size_t(16) << 20);
    }
    // The whole file from its start is still read (the bank lies 100 bytes in: the kit refuses it).
    StreamedResource whole = m_Resource;
    whole.m_Offset = 0;
    // The counterpart of the 151 case: a range ending exactly at the end of the file must pass the
    // check. Just the reading is tested, by the absence of its log line.
    whole.m_Size = m_Resource.m_Size + 150;
    LogCapture capture;
    Sounds().GetHandle(whole, 0, FMOD_CREATECOMPRESSEDSAMPLE, 0, 11);
    EXPECT_FALSE(capture.Contains("Failed reading FSB data"));
}

// The test codec answers a format error while a bank is suggested and accepts the same bytes
// without the suggestion. A valid handle therefore proves that a second open took place with the
// suggestion cleared.
TEST_F(SoundManagerTest, AnOpenRefusedAsAnUnknownFormatIsRetriedOnceWithoutTheBankSuggestion)
{
    ASSERT_EQ(FMOD_OK, m_Audio->GetFMODSystem()->registerCodec(&kSoundManagerRetryCodec, nullptr, 0));
    std::vector<uint8_t> bytes = {'R', 'T', 'R', 'Y', 1, 0, 2, 0, 3, 0, 4, 0};
    // Index -1 asks for the opened sound itself, which fits a codec that reports no sub-sounds.
    SoundHandle handle = Sounds().GetHandle(WriteResource("retry.resource", bytes), -1, FMOD_DEFAULT, 0, 11);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(4u, LengthOf(handle));
}

// Clip 21 owns one loaded and one still loading sound, clip 22 a loaded one from the same
// resource. Matching by resource alone would take the third sound as well.
TEST_F(SoundManagerTest, UnloadingAClipDestroysEveryOneOfItsSounds)
{
    SoundHandle a = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 21);
    SoundHandle b = Sounds().GetHandle(m_Resource, 1, FMOD_NONBLOCKING, 0, 21);
    SoundHandle other = Sounds().GetHandle(m_Resource, 1, FMOD_DEFAULT, 0, 22);
    SoundChannel channel = a.CreateChannel(false);
    Sounds().UnloadClip(21, m_Resource);
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(b.IsValid());
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(other.IsValid()) << "another clip's sound stays";
    // No Update has run since the unload, so zero here means the sounds were destroyed within the
    // call and not left on the disposed list.
    EXPECT_EQ(0u, Sounds().GetDisposedCount());
    EXPECT_EQ(0u, Sounds().GetLoadingCount());
}

// A load can complete when no voice is free. The channel must then stay alive and pending, and be
// tried again in later updates until a voice opens up.
TEST_F(SoundManagerTest, AWaitingChannelTheKitRefusesIsStartedByALaterUpdate)
{
    SoundHandle busy = Sounds().GetHandle(m_Resource, 0, FMOD_DEFAULT, 0, 11);
    ASSERT_TRUE(busy.IsValid());
    std::vector<FMOD::Channel*> taken;
    // Starts paused voices until the kit refuses one. Being paused they never play to their end,
    // so they hold their places until stopped.
    for (;;)
    {
        FMOD::Channel* channel = nullptr;
        if (m_Audio->GetFMODSystem()->playSound(busy.GetSound(), nullptr, true, &channel) != FMOD_OK)
            break;
        taken.push_back(channel);
    }
    ASSERT_FALSE(taken.empty()) << "every voice of the kit is taken";
    SoundHandle loading = Sounds().GetHandle(m_Resource, 1, FMOD_NONBLOCKING, 0, 11);
    SoundChannel waiting = loading.CreateChannel(true);
    ASSERT_FALSE(waiting.IsNull());
    {
        LogCapture capture;
        Frame();
        EXPECT_TRUE(capture.Contains("Ran out of virtual channels. Sound will not be played."));
    }
    EXPECT_EQ(SoundHandle::Instance::kLoaded, loading.GetLoadState());
    ASSERT_FALSE(waiting.IsNull());
    EXPECT_TRUE(waiting->IsPending()) << "refused, it keeps waiting";
    {
        // A second capture, so that the warning from the first refusal does not count against the
        // retry.
        LogCapture capture;
        Sounds().Update();
        EXPECT_TRUE(waiting->IsPending());
        EXPECT_FALSE(capture.Contains("Ran out of virtual channels.")) << "retries are quiet";
    }
    taken.back()->stop();
    // The manager's update alone is enough here: the sound is already loaded and what is left is
    // another attempt to start the voice.
    Sounds().Update();
    ASSERT_FALSE(waiting.IsNull());
    EXPECT_FALSE(waiting->IsPending());
    EXPECT_NE(nullptr, waiting->GetFMODChannel()) << "started once a voice is free";
    for (FMOD::Channel* channel : taken)
        channel->stop();
}
