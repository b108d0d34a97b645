// A sample bank's stored sample lengths opened through the audio kit: a length the bank's data
// does not give is refused with a line naming the sample, and nothing is sized by it first.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "DataBuilder/SampleBankWriter.h"
#include "Platform/AudioKit/SampleBankCodec.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/LogCapture.h"

namespace sample_bank_stored_length_tests
{
// The sample headers of a bank without chunks: 8 bytes each from byte 60.
constexpr size_t kFirstSampleHeader = 60;

// Builds one sample whose values climb by 37 per value and wrap once they leave the 16-bit range:
// value 885 is 32745, value 886 would be 32782 and becomes negative. The ramp makes the content
// predictable, and the stored frame count agrees with the data until WithStoredLength changes it.
SampleBankSampleToWrite Pcm16Sample(const char* name, uint32_t frames, int channels)
{
    SampleBankSampleToWrite sample;
    sample.name = name;
    sample.channels = channels;
    sample.rate = 44100;
    sample.frames = frames;
    // One value per frame and channel: "second" with 50 frames in stereo takes 100 values, as many
    // as the mono "first" with 100 frames.
    std::vector<int16_t> values(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(i * 37);
    sample.data = SampleBankPcm16Bytes(values);
    return sample;
}

// The length field of a sample header: its top 30 bits.
std::vector<uint8_t> WithStoredLength(std::vector<uint8_t> bytes, int sample, uint32_t frames)
{
    const size_t at = kFirstSampleHeader + 8 * size_t(sample);
    uint64_t bits = 0;
    std::memcpy(&bits, &bytes[at], 8);
    // Keeps the low 34 bits, which hold the other header fields, and puts the new count above
    // them. The count must stay below 2^30, since higher bits are shifted out; (1u << 30) - 1
    // fills the field completely.
    bits = (bits & ((uint64_t(1) << 34) - 1)) | (uint64_t(frames) << 34);
    std::memcpy(&bytes[at], &bits, 8);
    return bytes;
}

// Memory opens take a bare pointer, so the byte count has to travel in the creation record, with
// cbsize set for the record to be accepted.
FMOD_RESULT OpenThroughTheKit(audiokit_test::ManualKit& kit, const std::vector<uint8_t>& bytes, FMOD::Sound** sound)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(bytes.size());
    return kit.system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info, sound);
}
} // namespace sample_bank_stored_length_tests

TEST(SampleBankStoredLength, ALengthTheDataDoesNotGiveIsRefusedNamingTheSample)
{
    using namespace sample_bank_stored_length_tests;
    SampleBankToWrite pcm;
    pcm.codec = FMOD_SOUND_FORMAT_PCM16;
    pcm.samples.push_back(Pcm16Sample("first", 100, 1));
    pcm.samples.push_back(Pcm16Sample("second", 50, 2));
    const std::vector<uint8_t> pcmBank = WriteSampleBank(pcm);
    SampleBankToWrite adpcm;
    adpcm.codec = FMOD_SOUND_FORMAT_IMAADPCM;
    SampleBankSampleToWrite compressed = Pcm16Sample("tone", 1000, 1);
    std::vector<int16_t> values(1000);
    std::memcpy(values.data(), compressed.data.data(), 2000);
    // The samples are taken back out of the PCM bytes (1000 samples, 2000 bytes) and encoded. Only
    // the data is replaced: frames stays 1000, so the unaltered ADPCM bank is consistent and must
    // open.
    compressed.data = EncodeSampleBankImaAdpcm(values, 1);
    adpcm.samples.push_back(compressed);
    const std::vector<uint8_t> adpcmBank = WriteSampleBank(adpcm);

    audiokit_test::ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    // Each row is a whole bank and a part of the line its refusal must log. The 112 in the first
    // refusal is 224 bytes of 16-bit mono, the next multiple of 32 above the 200 bytes written, so
    // padding counts as data.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged; // null: the bank opens
    } cases[] = {
        {"as written", pcmBank, nullptr},
        {"ADPCM as written", adpcmBank, nullptr},
        {"400 million frames of 16-bit PCM", WithStoredLength(pcmBank, 0, 400000000u),
         "sample 0 ('first') claims 400000000 frames, but its data gives 112"},
        {"the second sample a thousand frames past its data", WithStoredLength(pcmBank, 1, 1050),
         "sample 1 ('second') claims 1050 frames"},
        {"more than a sound holds", WithStoredLength(pcmBank, 1, (1u << 30) - 1), "more than a sound holds"},
        {"300 million frames of IMA ADPCM", WithStoredLength(adpcmBank, 0, 300000000u),
         "sample 0 ('tone') claims 300000000 frames"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture per row, so that a line logged for an earlier bank cannot satisfy this
        // one.
        LogCapture capture;
        FMOD::Sound* sound = nullptr;
        FMOD_RESULT result = FMOD_OK;
        const size_t grown = PeakAllocationGrowth([&] { result = OpenThroughTheKit(kit, c.bytes, &sound); });
        // 400 million frames of 16-bit mono would need 800 million bytes. A limit of 100 MiB
        // therefore fails if a buffer is sized from the claimed length before the check.
        EXPECT_LT(grown, size_t(100) << 20);
        if (c.logged == nullptr)
        {
            EXPECT_EQ(FMOD_OK, result) << capture.Text();
            if (sound != nullptr)
                sound->release();
            continue;
        }
        EXPECT_EQ(FMOD_ERR_FORMAT, result);
        EXPECT_EQ(nullptr, sound);
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
    }
}
