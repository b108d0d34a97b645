// Registered codecs: the kit tries them on data it opens before its own WAV reader, reads their
// sub-sounds through them, and refuses what none of them takes.
#include <cstring>
#include <vector>
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

using namespace audiokit_test;

namespace
{
// A toy container: "TBNK", a sub-sound count, then per sub-sound a frame count and its mono
// 16-bit frames at 24000 Hz.
struct ToyBank
{
    // The codec state's waveformat points into this array, so it must neither grow nor be freed
    // while the codec is open. Entry i of offsets is the byte where the frames of sub-sound i
    // begin.
    std::vector<FMOD_CODEC_WAVEFORMAT> formats;
    std::vector<unsigned int> offsets;
    int current = 0;
    unsigned int position = 0;
};

// Copies four bytes straight into the value, which on a little-endian host matches the low byte
// first that ToyBankBytes writes. A short read counts as end of file even when fileread reports
// success.
FMOD_RESULT ToyRead32(FMOD_CODEC_STATE* state, uint32_t& value)
{
    unsigned int got = 0;
    return state->fileread(state->filehandle, &value, 4, &got, nullptr) == FMOD_OK && got == 4 ? FMOD_OK : FMOD_ERR_FILE_EOF;
}

// Refuses in two ways: FMOD_ERR_FORMAT while the data may still belong to another reader,
// FMOD_ERR_FILE_EOF once magic and count are accepted but a sub-sound does not fit. The tests
// below tell the two apart.
FMOD_RESULT ToyOpen(FMOD_CODEC_STATE* state, FMOD_MODE, FMOD_CREATESOUNDEXINFO*)
{
    char magic[4] = {};
    unsigned int got = 0;
    if (state->fileread(state->filehandle, magic, 4, &got, nullptr) != FMOD_OK || std::memcmp(magic, "TBNK", 4) != 0)
        return FMOD_ERR_FORMAT;
    uint32_t count = 0;
    if (ToyRead32(state, count) != FMOD_OK || count == 0 || count > 16)
        return FMOD_ERR_FORMAT;
    ToyBank* bank = new ToyBank();
    state->plugindata = bank;
    unsigned int at = 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t frames = 0;
        // The order matters: once the count at `at` has been read, filesize is at least at + 4 and
        // the unsigned subtraction cannot wrap. Dividing the remaining bytes, rather than doubling
        // frames, keeps a huge count from overflowing.
        if (state->fileseek(state->filehandle, at, nullptr) != FMOD_OK || ToyRead32(state, frames) != FMOD_OK ||
            frames > (state->filesize - at - 4) / 2)
            return FMOD_ERR_FILE_EOF;
        FMOD_CODEC_WAVEFORMAT format{};
        format.format = FMOD_SOUND_FORMAT_PCM16;
        format.channels = 1;
        format.frequency = 24000;
        format.lengthpcm = frames;
        bank->formats.push_back(format);
        bank->offsets.push_back(at + 4);
        at += 4 + frames * 2;
    }
    state->numsubsounds = static_cast<int>(count);
    // Taken after the loop because push_back can move the array and leave an earlier pointer
    // dangling.
    state->waveformat = bank->formats.data();
    return FMOD_OK;
}

FMOD_RESULT ToyClose(FMOD_CODEC_STATE* state)
{
    // The cast back to ToyBank is what makes delete run the destructors of both vectors;
    // waveformat is dead from here on.
    delete static_cast<ToyBank*>(state->plugindata);
    state->plugindata = nullptr;
    return FMOD_OK;
}

FMOD_RESULT ToySetPosition(FMOD_CODEC_STATE* state, int subsound, unsigned int position, FMOD_TIMEUNIT)
{
    ToyBank& bank = *static_cast<ToyBank*>(state->plugindata);
    bank.current = subsound;
    bank.position = position;
    // Position counts frames whatever time unit is passed, and a mono 16-bit frame is two bytes.
    // With sub-sound 1 starting at byte 22, position 2 seeks to byte 26.
    return state->fileseek(state->filehandle, bank.offsets[static_cast<size_t>(subsound)] + position * 2, nullptr);
}

// Reads on from wherever ToySetPosition left the file. Sub-sound ends are not checked here, so a
// caller has to keep size within lengthpcm.
FMOD_RESULT ToyReadPCM(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    return state->fileread(state->filehandle, buffer, size, read, nullptr);
}

const FMOD_CODEC_DESCRIPTION kToyCodec = {"toy bank", 1, &ToyOpen, &ToyClose, &ToyReadPCM, &ToySetPosition};

// Builds what ToyOpen parses. Sounds of 3 and 5 frames give 8 + (4 + 6) + (4 + 10) = 32 bytes,
// with their frames at bytes 12 and 22.
std::vector<uint8_t> ToyBankBytes(const std::vector<std::vector<int16_t>>& sounds)
{
    std::vector<uint8_t> bytes = {'T', 'B', 'N', 'K'};
    auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put32(static_cast<uint32_t>(sounds.size()));
    for (const std::vector<int16_t>& sound : sounds)
    {
        put32(static_cast<uint32_t>(sound.size()));
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(sound.data());
        bytes.insert(bytes.end(), raw, raw + sound.size() * 2);
    }
    return bytes;
}
} // namespace

TEST(AudioKitCodec, ARegisteredCodecOpensItsContainerIntoPlayableSubSounds)
{
    ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(&kToyCodec, nullptr, 0));
    const std::vector<uint8_t> bytes = ToyBankBytes({{100, 200, 300}, {7, 8, 9, 10, 11}});
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bytes.size());
    FMOD::Sound* bank = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info, &bank));
    int count = 0;
    bank->getNumSubSounds(&count);
    ASSERT_EQ(2, count);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, kit.system->playSound(bank, nullptr, false, &channel)) << "the container itself";
    FMOD::Sound* second = nullptr;
    ASSERT_EQ(FMOD_OK, bank->getSubSound(1, &second));
    unsigned int frames = 0;
    second->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(5u, frames);
    float frequency = 0.0f;
    second->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(24000.0f, frequency);
    void* data = nullptr;
    unsigned int length = 0;
    // Lock works in bytes: five 16-bit frames are 10. Finding 7 first and 11 last shows that the
    // second sub-sound's own offset was used.
    ASSERT_EQ(FMOD_OK, second->lock(0, 10, &data, nullptr, &length, nullptr));
    ASSERT_EQ(10u, length);
    const int16_t* samples = static_cast<const int16_t*>(data);
    EXPECT_EQ(7, samples[0]);
    EXPECT_EQ(11, samples[4]);
    second->unlock(data, nullptr, length, 0);
    ASSERT_EQ(FMOD_OK, kit.system->playSound(second, nullptr, false, &channel));
    // Ten stereo frames, left and right interleaved, so out[2] is the left side of frame 1. That
    // frame reads source position 0.5, between 7 and 8.
    std::vector<float> out(20);
    kit.system->mixManual(out.data(), 10);
    EXPECT_FLOAT_EQ(0.70710678f * 7.0f / 32768.0f, out[0]) << "24000 Hz read at half speed: frame 0";
    EXPECT_FLOAT_EQ(0.70710678f * 7.5f / 32768.0f, out[2]) << "half-way to frame 1";
    bank->release();
    bool playing = true;
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing)) << "releasing the container stops its sub-sounds";
}

TEST(AudioKitCodec, DataNoCodecTakesFallsToTheWavReaderOrIsRefused)
{
    ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(&kToyCodec, nullptr, 0));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, kit.system->registerCodec(nullptr, nullptr, 0));
    struct Case
    {
        std::vector<uint8_t> bytes;
        FMOD_RESULT result;
    };
    // Four frames make 20 bytes, cut here to 17. ToyOpen then finds room for (17 - 8 - 4) / 2 = 2
    // frames where the count says 4, and answers FMOD_ERR_FILE_EOF.
    std::vector<uint8_t> truncated = ToyBankBytes({{1, 2, 3, 4}});
    truncated.resize(truncated.size() - 3);
    const Case cases[] = {
        {{'X', 'B', 'N', 'K', 1, 0, 0, 0}, FMOD_ERR_FORMAT}, // neither the codec's nor a WAV file
        {truncated, FMOD_ERR_FILE_EOF}, // the codec knew the container and refused it: its reason is the answer
    };
    for (const Case& c : cases)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(c.bytes.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(c.result, kit.system->createSound(reinterpret_cast<const char*>(c.bytes.data()), FMOD_OPENMEMORY, &info, &sound));
        EXPECT_EQ(nullptr, sound);
    }
}
