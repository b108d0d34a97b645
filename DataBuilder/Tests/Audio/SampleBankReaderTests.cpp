// Sample banks written by DataBuilder and read back through the audio kit's bank reader: the
// container's checks, the wave formats it describes, the conversions and seeks of its data, and
// banks played through the kit.
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "DataBuilder/GameContent.h"
#include "DataBuilder/SampleBankInspector.h"
#include "DataBuilder/SampleBankVorbisEncoder.h"
#include "DataBuilder/SampleBankWriter.h"
#include "DataBuilder/SoundDescription.h"
#include "DataBuilder/SoundSynthesizer.h"
#include "Platform/AudioKit/SampleBankCodec.h"
#include "Platform/Foundation/RapidJson.h"
#include "Platform/AudioKit/VorbisBuiltinSetups.h"
#include "Platform/AudioKit/VorbisDecoder.h"
#include "Platform/AudioKit/VorbisSetupTable.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A bank in memory driven through the codec's description, remembering the file seeks made.
struct SampleBankTestFile
{
    // The whole file. It has to be filled before the state takes its size and must not change
    // while the bank is open.
    std::vector<uint8_t> bytes;
    unsigned int position = 0;
    // Successful seeks in order. The tests clear this after opening to see where a later read
    // places the file.
    std::vector<unsigned int> seeks;

    // Gives what is left and reports the end of the file when that is less than asked: 20 bytes
    // wanted at 90 of 100 copy 10, set `read` to 10 and return FMOD_ERR_FILE_EOF.
    static FMOD_RESULT Read(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        SampleBankTestFile& file = *static_cast<SampleBankTestFile*>(handle);
        // The position is capped at the size before subtracting, since an unsigned difference
        // below zero would wrap to a huge remainder.
        const unsigned int left = static_cast<unsigned int>(file.bytes.size()) - std::min<unsigned int>(file.position, static_cast<unsigned int>(file.bytes.size()));
        const unsigned int got = std::min(size, left);
        // An empty vector may have a null data pointer, which memcpy must not be given even for no
        // bytes.
        if (got > 0)
            std::memcpy(buffer, file.bytes.data() + file.position, got);
        file.position += got;
        *read = got;
        return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    static FMOD_RESULT Seek(void* handle, unsigned int position, void*)
    {
        SampleBankTestFile& file = *static_cast<SampleBankTestFile*>(handle);
        // The end itself is a legal position, from which a read gets nothing. A refused seek
        // leaves the position as it was and isn't recorded.
        if (position > file.bytes.size())
            return FMOD_ERR_FILE_EOF;
        file.position = position;
        file.seeks.push_back(position);
        return FMOD_OK;
    }
};

// Holds one bank open for the length of a scope, calling the codec's functions directly without a
// kit. `result` has to be checked before Wave or Read is used.
struct OpenSampleBank
{
    SampleBankTestFile file;
    FMOD_CODEC_STATE state{};
    FMOD_RESULT result = FMOD_OK;
    const FMOD_CODEC_DESCRIPTION* codec = FMOD::SampleBankCodecDescription();

    // `info` is passed on as a pointer, so the codec can change the caller's record; the inclusion
    // list test depends on that.
    explicit OpenSampleBank(std::vector<uint8_t> bytes, FMOD_MODE mode = FMOD_DEFAULT, FMOD_CREATESOUNDEXINFO* info = nullptr,
                            int maxInputChannels = 6)
    {
        file.bytes = std::move(bytes);
        // The state points into this object, so a copy would read through the other object's file
        // and close the same codec data twice. That is why copying is deleted.
        state.filehandle = &file;
        state.filesize = static_cast<unsigned int>(file.bytes.size());
        state.fileread = &SampleBankTestFile::Read;
        state.fileseek = &SampleBankTestFile::Seek;
        state.maxinputchannels = maxInputChannels;
        // Opening comes last, as the codec reads through the handle, size and callbacks set above.
        result = codec->open(&state, mode, info);
    }
    // Runs after a refused open too, so the codec's close has to cope with a state whose open
    // failed.
    ~OpenSampleBank() { codec->close(&state); }
    OpenSampleBank(const OpenSampleBank&) = delete;
    OpenSampleBank& operator=(const OpenSampleBank&) = delete;

    // The index counts the subsounds that were opened, which with an inclusion list isn't the
    // index in the bank.
    const FMOD_CODEC_WAVEFORMAT& Wave(int index) const { return state.waveformat[index]; }
    // The position is in frames but the length in bytes of output. For 16-bit stereo, 200 bytes
    // are 50 frames.
    std::vector<uint8_t> Read(int subsound, unsigned int position, unsigned int bytes)
    {
        std::vector<uint8_t> out(bytes);
        EXPECT_EQ(FMOD_OK, codec->setposition(&state, subsound, position, FMOD_TIMEUNIT_PCM));
        unsigned int got = 0;
        // A read that ends early at the sample's end still has to return FMOD_OK; the caller sees
        // the shortfall in the size of the result.
        EXPECT_EQ(FMOD_OK, codec->read(&state, out.data(), bytes, &got));
        out.resize(got);
        return out;
    }
};

// Interleaved frames in which each channel runs 7 frames ahead of the one before, so channel 1
// starts with the value that channel 0 has at frame 7. Swapped or merged channels therefore show
// up in comparisons.
std::vector<int16_t> SampleBankTestSine(unsigned int frames, int channels, double frequency, int rate, double amplitude = 12000.0)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (unsigned int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lrint(amplitude * std::sin(2.0 * M_PI * frequency * (i + 7 * c) / rate)));
    return out;
}

SampleBankSampleToWrite SampleBankTestPcm16(const std::string& name, unsigned int frames, int channels = 1, int rate = 44100)
{
    SampleBankSampleToWrite sample;
    sample.name = name;
    sample.channels = channels;
    sample.rate = rate;
    sample.frames = frames;
    // At 44100 Hz a 441 Hz sine has a period of 100 frames, at 22050 Hz one of 50.
    sample.data = SampleBankPcm16Bytes(SampleBankTestSine(frames, channels, 441.0, rate));
    return sample;
}

// Two samples that need no chunks and have 200 bytes of data each (100 x 2 and 50 x 2 x 2), padded
// to 224. The file has 60 bytes of header, sample headers at 60 and 68, and the name table from
// 76; the damage tests patch at these offsets, so changing this bank moves them.
SampleBankToWrite SampleBankTestPcmBank()
{
    SampleBankToWrite bank;
    bank.codec = FMOD_SOUND_FORMAT_PCM16;
    bank.samples.push_back(SampleBankTestPcm16("first", 100));
    bank.samples.push_back(SampleBankTestPcm16("second", 50, 2, 22050));
    return bank;
}

// Overwrites four bytes in place, lowest first. There is no range check: `at` + 4 must lie within
// the bytes.
void SampleBankPatch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Joins the 8 bytes of a sample header into one number, starting from the highest byte, so the
// byte at `at` ends up in bits 0 to 7.
uint64_t SampleBankLoadHeaderBits(const std::vector<uint8_t>& bytes, size_t at)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[at + i];
    return bits;
}

// The inverse of SampleBankLoadHeaderBits, so that a field can be changed as bits and put back.
void SampleBankStoreHeaderBits(std::vector<uint8_t>& bytes, size_t at, uint64_t bits)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// MPEG frames of a mono or stereo sine, encoded with LAME.
std::vector<uint8_t> SampleBankTestMp3(const std::vector<int16_t>& interleaved, int channels, int rate)
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    // Without this LAME would put a tag frame in front, which holds information about the stream
    // and no sound.
    lame_set_bWriteVbrTag(lame, 0);
    EXPECT_GE(lame_init_params(lame), 0);
    // As many bytes as the PCM itself plus 16384, far above what 128 kbit/s needs: 0.1 s of sound
    // is about 1600 bytes.
    std::vector<uint8_t> out(interleaved.size() * 2 + 16384);
    // LAME counts samples for each channel, so the interleaved total is divided by the channels.
    const int frames = static_cast<int>(interleaved.size()) / channels;
    // LAME's interleaved call takes a pointer to non-const samples, hence the copy.
    std::vector<int16_t> copy = interleaved;
    // A mono signal is passed as both left and right; the channel count set above makes LAME use
    // one.
    int made = channels == 1 ? lame_encode_buffer(lame, copy.data(), copy.data(), frames, out.data(), static_cast<int>(out.size()))
                             : lame_encode_buffer_interleaved(lame, copy.data(), frames, out.data(), static_cast<int>(out.size()));
    EXPECT_GE(made, 0);
    // LAME holds back samples until it has a full frame, so the flush is needed to get the end of
    // the sound. It writes behind the bytes already made.
    made += lame_encode_flush(lame, out.data() + made, static_cast<int>(out.size()) - made);
    lame_close(lame);
    out.resize(static_cast<size_t>(made));
    return out;
}

// The root mean square, by which tests compare loudness without caring about phase. A full sine of
// amplitude 12000 gives about 8485; no samples give 0 instead of a division by zero.
double SampleBankTestRms(const int16_t* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}
} // namespace

TEST(SampleBankReader, DescribesEachSampleFromItsHeaderChunksAndNames)
{
    SampleBankToWrite bank = SampleBankTestPcmBank();
    // Setting a loop makes the writer add a loop chunk to the first sample; the second stays
    // without one to show the default.
    bank.samples[0].loop = true;
    bank.samples[0].loopStart = 10;
    bank.samples[0].loopEnd = 60;
    // Three channels need a chunk to state them, so this sample covers the channel and the
    // speakers chunk at once.
    bank.samples.push_back(SampleBankTestPcm16("odd rate", 40, 3, 11000));
    bank.samples.back().speakerLayout = 1;
    OpenSampleBank open(WriteSampleBank(bank));
    ASSERT_EQ(FMOD_OK, open.result);
    ASSERT_EQ(3, open.state.numsubsounds);
    EXPECT_STREQ("first", open.Wave(0).name);
    EXPECT_EQ(44100, open.Wave(0).frequency);
    EXPECT_EQ(100u, open.Wave(0).lengthpcm);
    // 100 frames of two bytes are 200, and the next sample starts at 224, the next multiple of 32.
    // The length in bytes thus includes 24 of padding, while the length in frames stays exact.
    EXPECT_EQ(200u, open.Wave(0).lengthbytes - 24) << "data runs to the next sample's 32-byte aligned offset";
    EXPECT_EQ(10u, open.Wave(0).loopstart);
    EXPECT_EQ(60u, open.Wave(0).loopend);
    EXPECT_EQ(FMOD_SOUND_FORMAT_PCM16, open.Wave(0).format);
    EXPECT_EQ(FMOD_SOFTWARE, open.Wave(0).mode);
    EXPECT_STREQ("second", open.Wave(1).name);
    EXPECT_EQ(2, open.Wave(1).channels);
    EXPECT_EQ(22050, open.Wave(1).frequency);
    // Two channels of two bytes each.
    EXPECT_EQ(4, open.Wave(1).blockalign);
    EXPECT_EQ(0u, open.Wave(1).loopstart) << "no loop chunk: the whole sample";
    // The loop's end is the last frame itself, not one past it: 50 frames end at 49.
    EXPECT_EQ(49u, open.Wave(1).loopend);
    EXPECT_EQ(3, open.Wave(2).channels) << "channel chunk";
    EXPECT_EQ(11000, open.Wave(2).frequency) << "rate index 2 is 11000 Hz, not 11025";
    EXPECT_EQ(1u << 29, open.Wave(2).channelmask) << "speaker layout 1";
    // 40 frames x 3 channels x 2 bytes are 240.
    EXPECT_EQ(256u, open.Wave(2).lengthbytes) << "the last sample runs to the end of the data block (240 bytes padded to 32)";
}

// The channel mask follows the channel count the sample ends with: four channels, which only a
// channel chunk can give, are a quad layout like six in the header are 5.1; a speakers chunk wins.
TEST(SampleBankReader, TheChannelMaskFollowsTheChannelsTheChunksSet)
{
    // One sample is written for each case and its mask compared.
    struct Case
    {
        int channels;
        int speakerLayout; // -1: no speakers chunk
        uint32_t mask;
    };
    // Four and six channels get one mask bit for each channel: 0x33 has four bits set, 0x3F six.
    // One, two and three get 0. In the last case layout 2 gives bit 30 in place of the 0x33 that
    // four channels would have.
    const Case cases[] = {{1, -1, 0u}, {2, -1, 0u}, {4, -1, 0x33u}, {6, -1, 0x3Fu}, {3, -1, 0u}, {4, 2, 1u << 30}};
    for (const Case& c : cases)
    {
        SampleBankToWrite bank;
        bank.codec = FMOD_SOUND_FORMAT_PCM16;
        bank.samples.push_back(SampleBankTestPcm16("only", 16, c.channels));
        if (c.speakerLayout >= 0)
            bank.samples.back().speakerLayout = c.speakerLayout;
        OpenSampleBank open(WriteSampleBank(bank));
        ASSERT_EQ(FMOD_OK, open.result) << c.channels;
        EXPECT_EQ(c.channels, open.Wave(0).channels);
        EXPECT_EQ(c.mask, open.Wave(0).channelmask) << c.channels << " channels, speakers " << c.speakerLayout;
    }
}

TEST(SampleBankReader, RefusesDamagedOrUnsupportedBanksWithTheirCodes)
{
    // Every damaged bank starts as a copy of this one, so a refusal can be traced to its change.
    const std::vector<uint8_t> good = WriteSampleBank(SampleBankTestPcmBank());
    // The first sample header stands right behind the 60-byte file header.
    const size_t firstHeader = 60;
    // The second sample header follows the first (no chunks) at 68.
    const size_t secondHeader = 68;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        FMOD_RESULT result;
    };
    std::vector<Case> cases;
    // Replaces one 32-bit field of the file header. The offsets used are 0 for the magic, 4 for
    // the version, 8 for the sample count, 20 for the data size, 24 for the codec and 32 for the
    // flags.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        SampleBankPatch32(bytes, at, value);
        return bytes;
    };
    // Passes a sample header through `change` as a 64-bit number, so a case can alter a few bits
    // and leave the fields beside them alone.
    auto header = [&](size_t at, auto change) {
        std::vector<uint8_t> bytes = good;
        SampleBankStoreHeaderBits(bytes, at, static_cast<uint64_t>(change(SampleBankLoadHeaderBits(bytes, at))));
        return bytes;
    };
    cases.push_back({"magic", patched(0, 0x34425346u), FMOD_ERR_FORMAT});
    cases.push_back({"version 2", patched(4, 2), FMOD_ERR_FORMAT});
    // A count of zero or below is a bad file, whereas a wrong magic or version means another
    // format. The two codes have to stay apart.
    cases.push_back({"no samples", patched(8, 0), FMOD_ERR_FILE_BAD});
    cases.push_back({"negative sample count", patched(8, 0xFFFFFFFFu), FMOD_ERR_FILE_BAD});
    // The header block is 16 bytes, enough for two sample headers; a third would be read from the
    // name table.
    cases.push_back({"more samples than headers", patched(8, 3), FMOD_ERR_FORMAT});
    cases.push_back({"codec 3", patched(24, 3), FMOD_ERR_FORMAT});
    cases.push_back({"data for the output's decoder", patched(32, 2), FMOD_ERR_FORMAT});
    cases.push_back({"data block past the end", patched(20, 0x10000), FMOD_ERR_FORMAT});
    // The rate index takes bits 1 to 4, which the mask 0x1E clears before 11 is put in. This one
    // is refused as an invalid handle, not as a format error.
    cases.push_back({"rate index 11", header(firstHeader, [](uint64_t b) { return (b & ~0x1Eull) | (11ull << 1); }),
                     FMOD_ERR_INVALID_HANDLE});
    // The data offset starts at bit 7. The first sample's is 0, so it becomes 20 units, beyond
    // where the second starts, and the first sample's length would come out negative.
    cases.push_back({"next offset below the current",
                     header(firstHeader, [](uint64_t b) { return b | (20ull << 7); }), FMOD_ERR_FORMAT});
    // Combining with 1000 can't lower the field, so the offset becomes at least 1000 units, far
    // past the data of two small samples.
    cases.push_back({"data offset past the data block",
                     header(secondHeader, [](uint64_t b) { return b | (1000ull << 7); }), FMOD_ERR_FORMAT});
    // Bit 0 says that a chunk follows. The second header is the last thing in the header block, so
    // its chunk would begin in the name table.
    cases.push_back({"chunk past the header block", header(secondHeader, [](uint64_t b) { return b | 1ull; }), FMOD_ERR_FORMAT});
    {
        std::vector<uint8_t> bytes = good;
        SampleBankPatch32(bytes, 76, 200); // the second name's offset, past the table
        cases.push_back({"name outside the table", bytes, FMOD_ERR_FORMAT});
    }
    {
        std::vector<uint8_t> bytes = good;
        // 76 + 8 + 6 + 7 = 97: the table's start, two 4-byte offsets, then both names with their
        // terminators. Byte 96 is therefore the last terminator.
        const size_t namesEnd = 76 + 8 + std::string("first").size() + 1 + std::string("second").size() + 1;
        bytes[namesEnd - 1] = 'x'; // the last name loses its terminator
        cases.push_back({"unterminated name", bytes, FMOD_ERR_FORMAT});
    }
    // Type 6 isn't known to the reader and gives a format error; the other types are known but
    // have a size that doesn't fit them, which gives an invalid handle.
    for (const auto& [type, size, result] : std::vector<std::tuple<uint32_t, uint32_t, FMOD_RESULT>>{
             {6, 4, FMOD_ERR_FORMAT}, {3, 4, FMOD_ERR_INVALID_HANDLE}, {1, 2, FMOD_ERR_INVALID_HANDLE}, {4, 100, FMOD_ERR_INVALID_HANDLE}})
    {
        // A chunk of the given type and size on the first sample.
        SampleBankToWrite bank = SampleBankTestPcmBank();
        std::vector<uint8_t> bytes = WriteSampleBank(bank);
        // Four bytes of chunk header, then a body of zeros.
        std::vector<uint8_t> chunk(4 + size, 0);
        // Bit 0 is left clear, so no further chunk follows; the size starts at bit 1 and the type
        // at bit 25. Type 3 with 4 bytes gives 0x06000008.
        SampleBankPatch32(chunk, 0, (size << 1) | (type << 25));
        // A sample's chunks stand right behind its header, so this one goes in at 68 and pushes
        // the second sample's header back.
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(secondHeader), chunk.begin(), chunk.end());
        // The header block has to grow by the same amount, or the name table would be looked for
        // too early and another check would refuse the bank. With a 4-byte body it goes from 16 to
        // 24.
        SampleBankPatch32(bytes, 12, 16 + static_cast<uint32_t>(chunk.size()));
        // Bit 0 of the first header announces the chunk; without it the reader would take the
        // chunk for the second sample's header.
        SampleBankStoreHeaderBits(bytes, firstHeader, SampleBankLoadHeaderBits(bytes, firstHeader) | 1u);
        cases.push_back({type == 6 ? "chunk type 6" : "chunk of the wrong size", bytes, result});
    }
    for (const Case& test : cases)
    {
        OpenSampleBank open(test.bytes);
        EXPECT_EQ(test.result, open.result) << test.what;
    }
    // 40 of the 60 header bytes: the magic is right, but the fields behind it are incomplete.
    OpenSampleBank truncated(std::vector<uint8_t>(good.begin(), good.begin() + 40));
    EXPECT_EQ(FMOD_ERR_FORMAT, truncated.result) << "shorter than a header";
}

TEST(SampleBankReader, TheLongVersionZeroHeaderMovesTheDataStartByFour)
{
    SampleBankToWrite bank = SampleBankTestPcmBank();
    // The same bank is written twice with version 0, once with each header length, and the reader
    // has to tell the two apart.
    bank.version = 0;
    const std::vector<uint8_t> shortHeader = WriteSampleBank(bank);
    bank.longHeader = true;
    const std::vector<uint8_t> longHeader = WriteSampleBank(bank);
    ASSERT_EQ(shortHeader.size() + 4, longHeader.size());
    OpenSampleBank a(shortHeader), b(longHeader);
    ASSERT_EQ(FMOD_OK, a.result);
    ASSERT_EQ(FMOD_OK, b.result);
    // If the reader missed the 4 extra bytes, the second bank's samples would be read shifted by
    // two 16-bit values.
    EXPECT_EQ(a.Read(1, 0, 200), b.Read(1, 0, 200)) << "the same samples from data 4 bytes later";
    EXPECT_EQ(bank.samples[1].data, a.Read(1, 0, 200));
    // The second sample's 200 bytes are padded to 224 and end the file, so the last seek must go
    // to 224 before its end.
    EXPECT_EQ(longHeader.size() - 224, b.file.seeks.back()) << "200 bytes padded to 32, at the end";
}

TEST(SampleBankReader, ABackwardLoopBecomesTheWholeSample)
{
    // An end at or before the start is replaced by the whole sample, 0 to 1199 for 1200 frames.
    // The third case is valid and must come back as written: 577 isn't rounded to 576, as the MPEG
    // test sees for samples left compressed.
    for (const auto& [codec, start, end, wantStart, wantEnd] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>>{
             {FMOD_SOUND_FORMAT_PCM16, 100, 50, 0, 1199},
             {FMOD_SOUND_FORMAT_PCM16, 50, 50, 0, 1199},
             {FMOD_SOUND_FORMAT_PCM16, 577, 1000, 577, 1000},
         })
    {
        SampleBankToWrite bank;
        bank.codec = codec;
        bank.samples.push_back(SampleBankTestPcm16("loop", 1200));
        bank.samples[0].loop = true;
        bank.samples[0].loopStart = start;
        bank.samples[0].loopEnd = end;
        OpenSampleBank open(WriteSampleBank(bank));
        ASSERT_EQ(FMOD_OK, open.result);
        EXPECT_EQ(wantStart, open.Wave(0).loopstart) << start << ".." << end;
        EXPECT_EQ(wantEnd, open.Wave(0).loopend) << start << ".." << end;
    }
}

TEST(SampleBankReader, PcmIsConvertedToSignedNativeSamples)
{
    SampleBankToWrite eight;
    eight.codec = FMOD_SOUND_FORMAT_PCM8;
    eight.samples.push_back({});
    eight.samples[0].frames = 4;
    // Stored 8-bit samples are unsigned with their middle at 0x80, so reading takes 0x80 away:
    // 0x00 becomes -128 and 0xFF becomes 127.
    eight.samples[0].data = {0x80, 0x00, 0xFF, 0x81};
    OpenSampleBank open8(WriteSampleBank(eight));
    ASSERT_EQ(FMOD_OK, open8.result);
    EXPECT_EQ(1, open8.Wave(0).blockalign);
    const std::vector<uint8_t> read8 = open8.Read(0, 0, 4);
    ASSERT_EQ(4u, read8.size());
    EXPECT_EQ(0, static_cast<int8_t>(read8[0])) << "0x80 is silence";
    EXPECT_EQ(-128, static_cast<int8_t>(read8[1]));
    EXPECT_EQ(127, static_cast<int8_t>(read8[2]));

    for (bool bigEndian : {false, true})
    {
        SampleBankToWrite sixteen;
        sixteen.codec = FMOD_SOUND_FORMAT_PCM16;
        sixteen.bigEndian = bigEndian;
        sixteen.samples.push_back({});
        sixteen.samples[0].frames = 2;
        // 0x1234 has two different bytes, so a missing or doubled swap turns it into 0x3412.
        sixteen.samples[0].data = SampleBankPcm16Bytes({0x1234, -2});
        const std::vector<uint8_t> bytes = WriteSampleBank(sixteen);
        // Four bytes of data are padded to 32 and end the file, so they start 32 bytes before its
        // end.
        const size_t data = bytes.size() - 32;
        // Checks the writer's side first; otherwise a writer and a reader that both ignored the
        // flag would agree with each other.
        EXPECT_EQ(bigEndian ? 0x12 : 0x34, bytes[data]) << "stored order";
        OpenSampleBank open(bytes);
        ASSERT_EQ(FMOD_OK, open.result);
        const std::vector<uint8_t> read = open.Read(0, 0, 4);
        ASSERT_EQ(4u, read.size());
        int16_t values[2];
        std::memcpy(values, read.data(), 4);
        EXPECT_EQ(0x1234, values[0]) << (bigEndian ? "big-endian" : "little-endian");
        EXPECT_EQ(-2, values[1]);
        // Data used in place in the caller's memory can't be swapped, so big-endian samples must
        // be refused in this mode even though the ordinary read above converts them.
        OpenSampleBank pointed(bytes, FMOD_OPENMEMORY_POINT);
        EXPECT_EQ(bigEndian ? FMOD_ERR_MEMORY_CANTPOINT : FMOD_OK, pointed.result) << "played in place needs native order";
    }

    SampleBankToWrite floats;
    floats.codec = FMOD_SOUND_FORMAT_PCMFLOAT;
    floats.bigEndian = true;
    floats.samples.push_back({});
    floats.samples[0].frames = 1;
    // -0.5 is 0xBF000000. Without the swap it would read as 0x000000BF, a number next to zero, so
    // the exact comparison catches it.
    const float half = -0.5f;
    floats.samples[0].data.resize(4);
    // The sample's data is given in the machine's order; `bigEndian` makes the writer swap it.
    std::memcpy(floats.samples[0].data.data(), &half, 4);
    OpenSampleBank openFloat(WriteSampleBank(floats));
    ASSERT_EQ(FMOD_OK, openFloat.result);
    const std::vector<uint8_t> readFloat = openFloat.Read(0, 0, 4);
    ASSERT_EQ(4u, readFloat.size());
    float value = 0.0f;
    std::memcpy(&value, readFloat.data(), 4);
    EXPECT_EQ(-0.5f, value);
}

TEST(SampleBankReader, ImaAdpcmDecodesAndSeeksByBlock)
{
    // Mono, stereo and six channels, as the blocks of the channels are combined and the block size
    // grows with their number.
    for (int channels : {1, 2, 6})
    {
        // Five whole blocks of 64 frames. Each block takes 36 bytes a channel.
        const unsigned int frames = 64 * 5;
        const std::vector<int16_t> pcm = SampleBankTestSine(frames, channels, 441.0, 44100);
        SampleBankToWrite bank;
        bank.codec = FMOD_SOUND_FORMAT_IMAADPCM;
        bank.samples.push_back({});
        bank.samples[0].channels = channels;
        bank.samples[0].frames = frames;
        bank.samples[0].data = EncodeSampleBankImaAdpcm(pcm, channels);
        const std::vector<uint8_t> bytes = WriteSampleBank(bank);
        OpenSampleBank open(bytes);
        ASSERT_EQ(FMOD_OK, open.result) << channels;
        EXPECT_EQ(FMOD_SOUND_FORMAT_PCM16, open.Wave(0).format);
        EXPECT_EQ(channels * 2, open.Wave(0).blockalign);
        const unsigned int frameBytes = 2u * static_cast<unsigned int>(channels);
        const std::vector<uint8_t> whole = open.Read(0, 0, frames * frameBytes);
        ASSERT_EQ(frames * frameBytes, whole.size());
        const int16_t* decoded = reinterpret_cast<const int16_t*>(whole.data());
        // The largest single difference is used, not an average, so one badly decoded block or
        // swapped channel can't hide among good ones.
        double error = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i)
            error = std::max(error, std::abs(static_cast<double>(decoded[i]) - pcm[i]));
        EXPECT_LT(error, 1500.0) << channels << " channels decode near the encoded sine";

        // The data is padded to 32 bytes and ends the file: mono has 5 x 36 = 180 bytes, so it
        // starts 192 before the end.
        const unsigned int dataStart = static_cast<unsigned int>(bytes.size() - (bank.samples[0].data.size() + 31) / 32 * 32);
        // Forgets the seeks of opening and of the full read, so the first one recorded belongs to
        // the seek under test.
        open.file.seeks.clear();
        // Frame 100 lies in the second block, which covers 64 to 127. A block can be decoded from
        // its own start alone, so the reader goes back to 64 and drops 36 frames.
        const std::vector<uint8_t> fromHundred = open.Read(0, 100, 20 * frameBytes);
        ASSERT_FALSE(open.file.seeks.empty());
        EXPECT_EQ(dataStart + 36u * static_cast<unsigned int>(channels), open.file.seeks.front())
            << "the file is placed at the second block";
        EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 100 * frameBytes, whole.begin() + 120 * frameBytes), fromHundred)
            << "36 decoded samples are thrown away";
    }
    SampleBankToWrite bank;
    bank.codec = FMOD_SOUND_FORMAT_IMAADPCM;
    bank.samples.push_back({});
    bank.samples[0].channels = 2;
    bank.samples[0].frames = 128;
    // 128 stereo frames make two blocks of 72 bytes, 144 in all.
    bank.samples[0].data = EncodeSampleBankImaAdpcm(SampleBankTestSine(128, 2, 441.0, 44100), 2);
    // In this mode the codec hands out the stored blocks instead of decoding them, so the format
    // and the block size describe ADPCM.
    OpenSampleBank compressed(WriteSampleBank(bank), FMOD_CREATECOMPRESSEDSAMPLE);
    ASSERT_EQ(FMOD_OK, compressed.result);
    EXPECT_EQ(FMOD_SOUND_FORMAT_IMAADPCM, compressed.Wave(0).format);
    EXPECT_EQ(72, compressed.Wave(0).blockalign);
    // Asks for 100 bytes more than the blocks hold. The padding behind them may be returned too,
    // so the comparison stops at 144.
    const std::vector<uint8_t> blocks = compressed.Read(0, 0, 144 + 100);
    ASSERT_GE(blocks.size(), 144u);
    EXPECT_EQ(bank.samples[0].data, std::vector<uint8_t>(blocks.begin(), blocks.begin() + 144))
        << "left compressed, the blocks come as stored";
    // The bank has one sample, so index 1 is just past the end and -1 just before the start.
    EXPECT_EQ(FMOD_ERR_INVALID_SUBSOUND_SEEK, compressed.codec->setposition(&compressed.state, 1, 0, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(FMOD_ERR_INVALID_SUBSOUND_SEEK, compressed.codec->setposition(&compressed.state, -1, 0, FMOD_TIMEUNIT_PCM));
}

namespace
{
// Opens a bank held in memory as a sound of the kit (which has the bank codec registered).
FMOD_RESULT SampleBankTestCreateSound(audiokit_test::ManualKit& kit, const std::vector<uint8_t>& bytes,
                                      FMOD_MODE mode, FMOD::Sound** sound)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    // A block of memory doesn't tell its own size, so the kit has to be given it here, along with
    // the size of the record.
    info.length = static_cast<unsigned int>(bytes.size());
    // The mode has to include a memory flag such as FMOD_OPENMEMORY, or the kit would take the
    // bytes for a file name.
    return kit.system->createSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, sound);
}
} // namespace

TEST(SampleBankReader, MpegDecodesThroughTheKitAndRefusesSixChannelSamples)
{
    const int rate = 44100;
    const unsigned int frames = 4410;
    const std::vector<int16_t> pcm = SampleBankTestSine(frames, 2, 441.0, rate);
    SampleBankToWrite bank;
    bank.codec = FMOD_SOUND_FORMAT_MPEG;
    bank.samples.push_back({});
    bank.samples[0].name = "mpeg";
    bank.samples[0].channels = 2;
    bank.samples[0].rate = rate;
    bank.samples[0].frames = frames;
    bank.samples[0].loop = true;
    // 1000 isn't a multiple of 576, which lets the two opens below show whether the loop's start
    // is rounded.
    bank.samples[0].loopStart = 1000;
    bank.samples[0].loopEnd = 4000;
    bank.samples[0].data = SampleBankTestMp3(pcm, 2, rate);
    const std::vector<uint8_t> bytes = WriteSampleBank(bank);
    {
        OpenSampleBank open(bytes);
        ASSERT_EQ(FMOD_OK, open.result);
        EXPECT_EQ(FMOD_SOUND_FORMAT_PCM16, open.Wave(0).format);
        EXPECT_EQ(1000u, open.Wave(0).loopstart);
        const std::vector<uint8_t> decoded = open.Read(0, 0, frames * 4);
        // The codec may lose a few frames at the ends, so 4000 of the 4410 are enough here.
        ASSERT_GE(decoded.size(), 4000u * 4);
        const int16_t* samples = reinterpret_cast<const int16_t*>(decoded.data());
        // Counted in single values, not frames: skips 2000 stereo frames, where the codec is still
        // starting up, and measures the next 2000.
        const double rms = SampleBankTestRms(samples + 4000, 4000);
        EXPECT_NEAR(12000.0 / std::sqrt(2.0), rms, 1500.0) << "the sine's level survives the codec";
    }
    {
        OpenSampleBank compressed(bytes, FMOD_CREATECOMPRESSEDSAMPLE);
        ASSERT_EQ(FMOD_OK, compressed.result);
        EXPECT_EQ(FMOD_SOUND_FORMAT_MPEG, compressed.Wave(0).format);
        EXPECT_EQ(FMOD_SOFTWARE | FMOD_CREATECOMPRESSEDSAMPLE, compressed.Wave(0).mode);
        // Left compressed, the loop can start only at a multiple of 576: 1000 / 576 is 1 in whole
        // numbers. The decoded open above kept 1000.
        EXPECT_EQ(576u, compressed.Wave(0).loopstart) << "rounded down to 576 samples";
        // 2304 bytes are the 1152 samples of one MPEG frame at two bytes each, here for two
        // channels.
        EXPECT_EQ(2 * 2304, compressed.Wave(0).blockalign);
    }
    // Only the stated count changes; the data is still the stereo stream, which is enough because
    // these cases go no further than opening.
    bank.samples[0].channels = 6;
    const std::vector<uint8_t> six = WriteSampleBank(bank);
    // The default limit here is six input channels, so this refusal comes from the sample mode and
    // not from the limit.
    EXPECT_EQ(FMOD_ERR_TOOMANYINPUTCHANNELS, OpenSampleBank(six).result) << "as a sample";
    EXPECT_EQ(FMOD_OK, OpenSampleBank(six, FMOD_CREATESTREAM).result) << "as a stream";
    // Streaming lifts the first restriction but not the kit's own limit, here lowered to 2.
    EXPECT_EQ(FMOD_ERR_TOOMANYINPUTCHANNELS, OpenSampleBank(six, FMOD_CREATESTREAM | FMOD_SOFTWARE, nullptr, 2).result)
        << "more channels than the kit mixes";

    audiokit_test::ManualKit kit;
    // The codec has to be registered before createSound, since the kit built here must know it to
    // recognise the bank.
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, SampleBankTestCreateSound(kit, bytes, FMOD_OPENMEMORY, &sound));
    FMOD::Sound* sub = nullptr;
    ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
    unsigned int length = 0;
    sub->getLength(&length, FMOD_TIMEUNIT_PCM);
    // The length is what the bank states, not a whole number of MPEG frames: 4410 / 1152 isn't
    // even.
    EXPECT_EQ(frames, length);
    // Releasing the bank's sound is enough; the subsound belongs to it and isn't released on its
    // own.
    sound->release();
}

namespace
{
// The game's explosion sound (mono, 22050 Hz) as 16-bit frames, rendered from its description.
std::vector<int16_t> SampleBankTestContentExplosion()
{
    // Read from the shipped content, so the test sees real material. If the file can't be opened
    // the text is empty and the description check below fails.
    std::ifstream file(GetDefaultContentFolder() + "/Audio/explosion.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SoundDescription description;
    std::string error;
    EXPECT_TRUE(ReadSoundDescription(text.data(), text.size(), "explosion.json", description, error)) << error;
    return RenderSoundDescription(description);
}

// A one-sample Vorbis bank; layout 0 is the long chunk, embed puts the set-up into the sample.
SampleBankToWrite SampleBankTestVorbisBank(const std::vector<int16_t>& frames, int channels, int rate, uint32_t layout, bool embed)
{
    SampleBankToWrite bank;
    bank.codec = FMOD_SOUND_FORMAT_VORBIS;
    bank.vorbisLayout = layout;
    bank.samples.push_back({});
    bank.samples[0].name = "vorbis";
    std::string reason;
    // The encoder fills the sample with packets, format, seek table and set-up data; only the name
    // is set here. Tests that need a faulty sample change these fields afterwards.
    EXPECT_TRUE(EncodeSampleBankVorbisSample(frames, channels, rate, 0.4f, embed, bank.samples[0], reason)) << reason;
    return bank;
}

// Adds the sizes of the header block (at 12) and of the name table (at 16) to the 60-byte file
// header. It doesn't hold for the version 0 header that is 4 bytes longer.
uint32_t SampleBankTestDataStart(const std::vector<uint8_t>& bytes)
{
    uint32_t header = 0, names = 0;
    std::memcpy(&header, bytes.data() + 12, 4);
    std::memcpy(&names, bytes.data() + 16, 4);
    return 60 + header + names;
}
} // namespace

TEST(SampleBankReader, VorbisRoundTripsAContentSoundInEveryLayout)
{
    const std::vector<int16_t> source = SampleBankTestContentExplosion();
    ASSERT_GT(source.size(), 10000u);
    // The sound's own loudness, against which the codec's error is measured below.
    const double level = SampleBankTestRms(source.data(), source.size());
    struct Case
    {
        uint32_t layout;
        bool embed;
        const char* what;
    } cases[] = {
        {1, false, "short chunk, set-up from the kit's table"},
        {0, false, "long chunk without an embedded set-up"},
        {0, true, "long chunk with the set-up embedded"},
    };
    // Output of the first layout, which the later ones must match byte for byte. The layouts
    // change how the set-up is found, not the packets.
    std::vector<uint8_t> first;
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = WriteSampleBank(SampleBankTestVorbisBank(source, 1, 22050, c.layout, c.embed));
        OpenSampleBank open(bytes);
        ASSERT_EQ(FMOD_OK, open.result) << c.what;
        EXPECT_EQ(FMOD_SOUND_FORMAT_PCM16, open.Wave(0).format) << c.what;
        EXPECT_EQ(source.size(), open.Wave(0).lengthpcm) << c.what;
        EXPECT_EQ(22050, open.Wave(0).frequency) << c.what;
        // Asks for 4096 bytes more than the sample has, so that frames left over in the decoder's
        // last block would show up.
        const std::vector<uint8_t> decoded = open.Read(0, 0, static_cast<unsigned int>(source.size() * 2 + 4096));
        ASSERT_EQ(source.size() * 2, decoded.size()) << c.what << ": the decoder's last block is cut at the sample's length";
        const int16_t* samples = reinterpret_cast<const int16_t*>(decoded.data());
        // Compares frame by frame, so a shift in time counts as an error even when the sound
        // itself is right.
        std::vector<int16_t> difference(source.size());
        // The difference of two 16-bit values can reach 65535, so it is clamped before it goes
        // back into 16 bits.
        for (size_t i = 0; i < source.size(); ++i)
            difference[i] = static_cast<int16_t>(std::clamp(samples[i] - source[i], -32768, 32767));
        // The error may be at most a tenth of the sound's level.
        EXPECT_LT(SampleBankTestRms(difference.data(), difference.size()), 0.1 * level)
            << c.what << ": the sound survives the codec in place, not shifted";
        if (first.empty())
            first = decoded;
        EXPECT_EQ(first, decoded) << c.what << ": every layout decodes the same packets alike";

        // The same bytes opened to stay compressed must be described as Vorbis. Packets have no
        // fixed size, so the block size is 1.
        OpenSampleBank compressed(bytes, FMOD_CREATECOMPRESSEDSAMPLE);
        ASSERT_EQ(FMOD_OK, compressed.result) << c.what;
        EXPECT_EQ(FMOD_SOUND_FORMAT_VORBIS, compressed.Wave(0).format) << c.what;
        EXPECT_EQ(1, compressed.Wave(0).blockalign) << c.what;
        EXPECT_EQ(FMOD_SOFTWARE | FMOD_CREATECOMPRESSEDSAMPLE, compressed.Wave(0).mode) << c.what;
    }

    // Stereo through the kit: the sound it makes holds the decoded frames.
    const std::vector<int16_t> stereo = SampleBankTestSine(6000, 2, 441.0, 44100);
    const std::vector<uint8_t> bytes = WriteSampleBank(SampleBankTestVorbisBank(stereo, 2, 44100, 1, false));
    audiokit_test::ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, SampleBankTestCreateSound(kit, bytes, FMOD_OPENMEMORY, &sound));
    FMOD::Sound* sub = nullptr;
    ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
    unsigned int length = 0;
    sub->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(6000u, length);
    void* data = nullptr;
    void* wrapped = nullptr;
    unsigned int bytesLocked = 0, wrappedBytes = 0;
    // 6000 stereo frames of 16 bits are 24000 bytes, and the whole length has to come back in the
    // first part of the lock.
    ASSERT_EQ(FMOD_OK, sub->lock(0, 6000 * 4, &data, &wrapped, &bytesLocked, &wrappedBytes));
    ASSERT_EQ(6000u * 4, bytesLocked);
    const int16_t* made = static_cast<const int16_t*>(data);
    // The second half of the right channel: odd indices from 2 x 3000 + 1 = 6001. If the channels
    // were lost or the end left silent, the level would drop.
    std::vector<int16_t> right(3000);
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = made[2 * (3000 + i) + 1];
    EXPECT_NEAR(12000.0 / std::sqrt(2.0), SampleBankTestRms(right.data(), right.size()), 1000.0) << "the right channel";
    // The lock is given back with the same pointers and sizes before the sound is released.
    sub->unlock(data, wrapped, bytesLocked, wrappedBytes);
    sound->release();
}

TEST(SampleBankReader, VorbisSeeksFromTheLastTableEntryAtOrBeforeThePosition)
{
    const std::vector<int16_t> source = SampleBankTestContentExplosion();
    // The long layout with the set-up embedded, which carries the seek table along with it.
    const SampleBankToWrite bank = SampleBankTestVorbisBank(source, 1, 22050, 0, true);
    // A flat list of pairs: the frame at even indices, the packet's offset in the sample's data at
    // odd ones.
    const std::vector<uint32_t>& table = bank.samples[0].vorbisSeekTable;
    ASSERT_GE(table.size(), 4u) << "at least two entries";
    const std::vector<uint8_t> bytes = WriteSampleBank(bank);
    const uint32_t dataStart = SampleBankTestDataStart(bytes);
    OpenSampleBank whole(bytes);
    ASSERT_EQ(FMOD_OK, whole.result);
    const unsigned int frames = static_cast<unsigned int>(source.size());
    // One read from the start gives the reference for the partial reads below.
    const std::vector<uint8_t> all = whole.Read(0, 0, frames * 2);
    ASSERT_EQ(frames * 2u, all.size());
    // The start, a small position, exactly on the first entry, one frame past it, inside the range
    // of the second entry, and 10 frames before the end.
    const unsigned int positions[] = {0, 100, table[0], table[0] + 1, table[2] + 333, frames - 10};
    for (unsigned int position : positions)
    {
        // Offset 0, the start of the data, applies when no entry lies at or before the position.
        uint32_t entryOffset = 0;
        // Works out the expected entry independently of the reader: the entries rise by frame, so
        // the last one that isn't past the position is kept. A position equal to an entry's frame
        // uses that entry.
        for (size_t i = 0; i + 1 < table.size() && table[i] <= position; i += 2)
            entryOffset = table[i + 1];
        // A new open for each position, so no decoder state from the previous read can help.
        OpenSampleBank open(bytes);
        ASSERT_EQ(FMOD_OK, open.result);
        open.file.seeks.clear();
        const std::vector<uint8_t> got = open.Read(0, position, 2000);
        ASSERT_FALSE(open.file.seeks.empty());
        EXPECT_EQ(dataStart + entryOffset, open.file.seeks[0]) << "position " << position << ": the decoder restarts at its entry";
        // Near the end fewer frames are left than asked for: 10 frames give 20 bytes instead of
        // 2000.
        const size_t expected = std::min<size_t>(2000, (frames - position) * 2u);
        ASSERT_EQ(expected, got.size()) << "position " << position;
        // Vorbis blocks overlap their neighbours, so frames just after a restart come out right
        // only if the decoder is prepared with the block before. Exact equality tests that.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + 2 * position))
            << "position " << position << ": the same frames as a read from the start";
    }
}

TEST(SampleBankReader, VorbisRefusesSetUpsItCannotUseWith33)
{
    const std::vector<int16_t> mono = SampleBankTestSine(3000, 1, 441.0, 22050);
    const SampleBankToWrite embedded = SampleBankTestVorbisBank(mono, 1, 22050, 0, true);
    const SampleBankToWrite stereo = SampleBankTestVorbisBank(SampleBankTestSine(3000, 2, 441.0, 22050), 2, 22050, 1, false);
    struct Case
    {
        const char* what;
        SampleBankToWrite bank;
        const char* logged;
    };
    // Each case is pushed with a good bank, or with a copy of the previous case's, and damaged
    // afterwards through `cases.back()`, so the order of these statements matters.
    std::vector<Case> cases;
    cases.push_back({"an identifier the table does not hold", SampleBankTestVorbisBank(mono, 1, 22050, 1, false),
                     "names the set-up 12345678, which the decoder does not know"});
    cases.back().bank.samples[0].vorbisSetupId = 0x12345678u;
    // Takes the bank with the unknown identifier from the case before. The next statement switches
    // it to the long layout, where no set-up is embedded either, so the lookup must fail there
    // too.
    cases.push_back({"an identifier the table does not hold, long chunk", cases.back().bank, "which the decoder does not know"});
    cases.back().bank.vorbisLayout = 0;
    cases.push_back({"embedded headers in the wrong order", embedded, "is not a set-up header followed by an identification header"});
    {
        std::vector<uint8_t>& setup = cases.back().bank.samples[0].vorbisSetup;
        // The last 30 bytes are the identification header. Rotating them to the front leaves both
        // headers whole but in the wrong order.
        std::rotate(setup.begin(), setup.end() - 30, setup.end());
    }
    cases.push_back({"an embedded set-up that is cut", embedded, "the Vorbis decoder refuses the set-up"});
    {
        std::vector<uint8_t>& setup = cases.back().bank.samples[0].vorbisSetup;
        // Removes the second half of the set-up header and keeps the 30 bytes behind it, so the
        // order is still right and the decoder itself has to refuse.
        setup.erase(setup.begin() + static_cast<std::ptrdiff_t>(setup.size() / 2), setup.end() - 30);
    }
    cases.push_back({"a stereo set-up for a mono sample", stereo, "has 1 channels but its set-up is for 2"});
    // The packets and the set-up stay stereo; the sample's stated channel count alone no longer
    // agrees.
    cases.back().bank.samples[0].channels = 1;
    cases.push_back({"a seek table of 12 bytes", embedded, "is not made of 8-byte entries"});
    // Three 32-bit values are 12 bytes, one and a half entries of frame and offset.
    cases.back().bank.samples[0].vorbisSeekTable = {100, 0, 200};
    for (const Case& c : cases)
    {
        // Has to exist before the bank is opened to catch its message. All the cases return the
        // same code, so the logged text is what tells the reasons apart.
        LogCapture capture;
        EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, OpenSampleBank(WriteSampleBank(c.bank)).result) << c.what;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.what << ": " << capture.Text();
    }
}

TEST(SampleBankReader, TheKitsBuiltInVorbisSetUpsAreWhatTheEncoderMakesAndDecode)
{
    // Reads the source file itself, found relative to the content folder. If it can't be opened
    // the text is empty and the comparison fails.
    std::ifstream kept(GetDefaultContentFolder() + "/../Platform/AudioKit/VorbisBuiltinSetups.cpp", std::ios::binary);
    std::stringstream text;
    text << kept.rdbuf();
    // Compares byte for byte, so a change in the encoder's set-ups or in the generated text
    // requires the file to be written again with that command.
    EXPECT_EQ(text.str(), VorbisBuiltinSetupsSource()) << "the kept source is what `DataBuilder vorbis-setups` writes";
    ASSERT_EQ(4u, FMOD::kVorbisBuiltinSetupCount);
    for (size_t i = 0; i < FMOD::kVorbisBuiltinSetupCount; ++i)
    {
        const FMOD::VorbisBuiltinSetup& builtin = FMOD::kVorbisBuiltinSetups[i];
        // The identifier is computed from the set-up's bytes, so a changed set-up also changes the
        // number that banks name it by.
        const std::shared_ptr<const FMOD::VorbisSetup> entry =
            FMOD::FindVorbisSetup(FMOD::VorbisSetupIdentifier(builtin.setup, builtin.setupBytes));
        ASSERT_NE(nullptr, entry) << i;
        // Finding an entry isn't enough: its bytes must be those of this set-up, which two set-ups
        // sharing an identifier would break.
        EXPECT_EQ(std::vector<uint8_t>(builtin.setup, builtin.setup + builtin.setupBytes), entry->setup) << i;
        FMOD::VorbisDecoder decoder;
        EXPECT_TRUE(decoder.Reset(builtin.identification, builtin.identificationBytes, builtin.setup, builtin.setupBytes)) << i;
    }
    // A short-layout bank naming a built-in set-up by its identifier alone opens and decodes.
    SampleBankToWrite bank = SampleBankTestVorbisBank(SampleBankTestSine(3000, 2, 441.0, 44100), 2, 44100, 0, true);
    // The layout is switched after encoding, so the bank is written with the short chunk.
    bank.vorbisLayout = 1;
    OpenSampleBank open(WriteSampleBank(bank));
    ASSERT_EQ(FMOD_OK, open.result);
    // 3000 stereo frames at 4 bytes each, complete to the last one.
    EXPECT_EQ(3000u * 4, open.Read(0, 0, 3000 * 4).size());
}

TEST(SampleBankReader, AVorbisPacketCutOrDamagedEndsTheReadWithAnError)
{
    const std::vector<int16_t> source = SampleBankTestSine(8000, 1, 441.0, 22050);
    const SampleBankToWrite bank = SampleBankTestVorbisBank(source, 1, 22050, 1, false);
    // Where the packets start in the sample's data.
    const std::vector<uint8_t>& data = bank.samples[0].data;
    std::vector<size_t> packets;
    // Each packet is preceded by its length in two bytes, lowest first. Bytes 05 01 mean 261, so
    // the next packet starts 263 further on. The walk stops when fewer than two bytes are left for
    // a length.
    for (size_t at = 0; at + 2 <= data.size(); at += 2 + (data[at] | (data[at + 1] << 8)))
        packets.push_back(at);
    // Makes sure that packet 4, damaged below, exists and isn't among the last, so there are
    // frames before it and packets after it.
    ASSERT_GT(packets.size(), 6u);
    const std::vector<uint8_t> good = WriteSampleBank(bank);
    const uint32_t dataStart = SampleBankTestDataStart(good);
    struct Case
    {
        const char* what;
        size_t packet;
        bool cut; // else the packet's first byte marks it as a header
        const char* logged;
    } cases[] = {
        {"the last packet's length runs past the data", packets.size() - 1, true, "runs past the sample's data"},
        {"a packet in the middle is no audio packet", 4, false, "is damaged"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        const size_t at = dataStart + packets[c.packet];
        // A length of 65535 carries the last packet past the end of the data. The other case sets
        // the packet's lowest bit, which in Vorbis marks a header instead of audio; the length in
        // front, two bytes long, is left as it was.
        if (c.cut)
            bytes[at] = bytes[at + 1] = 0xFF;
        else
            bytes[at + 2] |= 1u;
        LogCapture capture;
        OpenSampleBank open(bytes);
        // Opening doesn't look at the packets, so the damage shows up first when reading.
        ASSERT_EQ(FMOD_OK, open.result) << c.what;
        // The read that meets the damage still returns FMOD_OK with the frames decoded before it,
        // as the helper checks. The error is kept for the next read.
        const std::vector<uint8_t> got = open.Read(0, 0, 8000 * 2);
        EXPECT_LT(got.size(), 8000u * 2) << c.what << ": the frames before the packet";
        EXPECT_GT(got.size(), 0u) << c.what;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.what << ": " << capture.Text();
        uint8_t more[64];
        // Starts at 1 so that the check below proves the codec wrote the zero.
        unsigned int extra = 1;
        EXPECT_EQ(FMOD_ERR_FILE_BAD, open.codec->read(&open.state, more, sizeof(more), &extra)) << c.what;
        EXPECT_EQ(0u, extra) << c.what;
        // A seek has to clear the kept error, or one bad packet would make the whole sample
        // unplayable.
        EXPECT_EQ(FMOD_OK, open.codec->setposition(&open.state, 0, 0, FMOD_TIMEUNIT_PCM)) << c.what << ": a seek starts over";
    }
}

TEST(SampleBankReader, AnInclusionListPicksSamplesByTheirBankIndex)
{
    SampleBankToWrite bank = SampleBankTestPcmBank();
    bank.samples.push_back(SampleBankTestPcm16("third", 30));
    const std::vector<uint8_t> bytes = WriteSampleBank(bank);
    // The order of the list decides the order of the subsounds: bank index 2 comes first, then 0.
    int list[2] = {2, 0};
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.inclusionlist = list;
    info.inclusionlistnum = 2;
    info.numsubsounds = 2;
    {
        OpenSampleBank open(bytes, FMOD_DEFAULT, &info);
        ASSERT_EQ(FMOD_OK, open.result);
        ASSERT_EQ(2, open.state.numsubsounds);
        EXPECT_STREQ("third", open.Wave(0).name);
        EXPECT_STREQ("first", open.Wave(1).name);
        // The codec writes into the caller's record, so the list has to be set again before the
        // record is used for another open.
        EXPECT_EQ(nullptr, info.inclusionlist) << "the record's list is cleared";
    }
    // The bank's indices are 0 to 2. One bad entry refuses the whole open, even though the other
    // is valid.
    list[1] = 3;
    info.inclusionlist = list;
    info.inclusionlistnum = 2;
    info.numsubsounds = 2;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, OpenSampleBank(bytes, FMOD_DEFAULT, &info).result);
    OpenSampleBank lowMemory(bytes, FMOD_LOWMEM);
    ASSERT_EQ(FMOD_OK, lowMemory.result);
    // The name is an empty string and not a null pointer, so callers can read it without a check.
    EXPECT_STREQ("", lowMemory.Wave(0).name) << "names are left out";
}

TEST(SampleBankReader, BanksWithEqualHeadersButOtherSampleHeadersKeepTheirOwnTables)
{
    SampleBankToWrite a = SampleBankTestPcmBank();
    SampleBankToWrite b = SampleBankTestPcmBank();
    // 48000 Hz fits the rate index of the sample header, so no chunk is added and the sizes stay
    // as they were.
    b.samples[0].rate = 48000; // same sizes, so the 60 header bytes are equal
    const std::vector<uint8_t> bytesA = WriteSampleBank(a), bytesB = WriteSampleBank(b);
    // Confirms what the test rests on: the banks first differ behind byte 60.
    ASSERT_TRUE(std::equal(bytesA.begin(), bytesA.begin() + 60, bytesB.begin()));
    // All three are open at the same time and the first bank is opened twice, around the other.
    // Tables shared by the 60 header bytes alone would give one bank the other's rate.
    OpenSampleBank openA(bytesA), openB(bytesB), openA2(bytesA);
    ASSERT_EQ(FMOD_OK, openA.result);
    ASSERT_EQ(FMOD_OK, openB.result);
    ASSERT_EQ(FMOD_OK, openA2.result);
    EXPECT_EQ(44100, openA.Wave(0).frequency);
    EXPECT_EQ(48000, openB.Wave(0).frequency);
    EXPECT_EQ(44100, openA2.Wave(0).frequency);
}

TEST(SampleBankReader, TheKitOpensBanksAndReportsTheReadersRefusal)
{
    audiokit_test::ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    SampleBankToWrite bank = SampleBankTestPcmBank();
    std::vector<uint8_t> bytes = WriteSampleBank(bank);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, SampleBankTestCreateSound(kit, bytes, FMOD_OPENMEMORY, &sound));
    int count = 0;
    // The kit reports the number of samples in the bank.
    sound->getNumSubSounds(&count);
    EXPECT_EQ(2, count);
    sound->release();
    // The sample count becomes 0, and the kit must pass on the reader's own code instead of a
    // general one.
    SampleBankPatch32(bytes, 8, 0);
    EXPECT_EQ(FMOD_ERR_FILE_BAD, SampleBankTestCreateSound(kit, bytes, FMOD_OPENMEMORY, &sound));
    // The zero count is still there, so the format error also shows that the magic is checked
    // before the count.
    SampleBankPatch32(bytes, 0, 0x12345678u);
    EXPECT_EQ(FMOD_ERR_FORMAT, SampleBankTestCreateSound(kit, bytes, FMOD_OPENMEMORY, &sound));
}

// A resource file with no bytes at all is refused in every mode without a read from nothing.
TEST(SampleBankReader, AnEmptyFileIsRefusedInEveryMode)
{
    audiokit_test::ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("empty-bank-" + std::to_string(::getpid()) + ".resource")).string();
    // Creates the file with no content. It has to exist, or the opens would fail for a missing
    // file instead.
    std::ofstream(path, std::ios::binary).close();
    for (const FMOD_MODE mode : {FMOD_MODE(FMOD_DEFAULT), FMOD_MODE(FMOD_CREATESTREAM),
                                 FMOD_MODE(FMOD_CREATECOMPRESSEDSAMPLE), FMOD_MODE(FMOD_CREATESAMPLE)})
    {
        // Names the mode in a failure's message, as the checks in the loop are the same for each.
        SCOPED_TRACE(mode);
        FMOD::Sound* sound = nullptr;
        // Any error will do, since the modes may refuse at different points; what counts is that
        // no sound comes out.
        EXPECT_NE(FMOD_OK, kit.system->createSound(path.c_str(), mode, nullptr, &sound));
        EXPECT_EQ(nullptr, sound);
    }
    std::remove(path.c_str());
}

TEST(SampleBankReader, ABankSampleTwiceTheMinimumDistanceAwayMixesAtHalfAmplitude)
{
    audiokit_test::ManualKit kit;
    ASSERT_EQ(FMOD_OK, kit.system->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0));
    SampleBankToWrite bank;
    bank.codec = FMOD_SOUND_FORMAT_PCM16;
    bank.samples.push_back({});
    bank.samples[0].rate = 48000;
    bank.samples[0].frames = 4800;
    // A constant signal at a quarter of full scale (8192 / 32768), so the peak doesn't depend on
    // which part of the sample is mixed.
    bank.samples[0].data = SampleBankPcm16Bytes(std::vector<int16_t>(4800, 8192));
    const std::vector<uint8_t> bytes = WriteSampleBank(bank);
    float peaks[2] = {};
    // Two runs that differ only in the distance, 1 and then 2, each with its own sound.
    for (int run = 0; run < 2; ++run)
    {
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FMOD_OK, SampleBankTestCreateSound(kit, bytes, FMOD_OPENMEMORY | FMOD_3D, &sound));
        FMOD::Sound* sub = nullptr;
        ASSERT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
        FMOD::Channel* channel = nullptr;
        // Started paused, so nothing is mixed before the distances and the position are set.
        ASSERT_EQ(FMOD_OK, kit.system->playSound(sub, nullptr, true, &channel));
        const FMOD_VECTOR position{0.0f, 0.0f, run == 0 ? 1.0f : 2.0f};
        // With a minimum distance of 1 the level falls as minimum / distance: full at 1 and a half
        // at 2.
        channel->set3DMinMaxDistance(1.0f, 100.0f);
        channel->set3DAttributes(&position, nullptr);
        // The 3D settings take effect in the update, which therefore comes before the channel is
        // let go.
        kit.system->update();
        channel->setPaused(false);
        // Room for 512 stereo frames.
        std::vector<float> out(2 * 512);
        kit.system->mixManual(out.data(), 512);
        for (float v : out)
            peaks[run] = std::max(peaks[run], std::abs(v));
        sound->release();
    }
    // Rules out silence, which would make the division below meaningless.
    ASSERT_GT(peaks[0], 0.1f);
    // The ratio of the runs is compared, not the peaks themselves, so the way the kit spreads a
    // mono sound over two speakers drops out.
    EXPECT_NEAR(0.5f, peaks[1] / peaks[0], 0.01f);
}

TEST(SampleBankReader, InspectListsTheSamplesOrRefusesTheBank)
{
    SampleBankToWrite bank = SampleBankTestPcmBank();
    // The second sample has a loop and the first has none, so the report shows both a stored loop
    // and the default, 0 to 99 for 100 frames.
    bank.samples[1].loop = true;
    bank.samples[1].loopStart = 5;
    bank.samples[1].loopEnd = 45;
    std::vector<uint8_t> bytes = WriteSampleBank(bank);
    std::ostringstream text;
    ASSERT_EQ(0, InspectSampleBankBytes(bytes.data(), bytes.size(), "bank.fsb", false, text));
    // The text is compared whole, including "channel" against "channels". The 224 bytes are the
    // padded size of 200 bytes of data.
    EXPECT_EQ("sample bank 'bank.fsb': 2 samples, " + std::to_string(bytes.size()) +
                  " bytes\n"
                  "  sample 0 'first': PCM 16-bit, 1 channel, 44100 Hz, 100 samples in 224 bytes, loop 0..99\n"
                  "  sample 1 'second': PCM 16-bit, 2 channels, 22050 Hz, 50 samples in 224 bytes, loop 5..45\n",
              text.str());
    std::ostringstream json;
    ASSERT_EQ(0, InspectSampleBankBytes(bytes.data(), bytes.size(), "bank.fsb", true, json));
    EXPECT_NE(std::string::npos, json.str().find("\"name\": \"second\""));
    EXPECT_NE(std::string::npos, json.str().find("\"loopEnd\": 45"));
    {
        // A resource file of two banks, the second on the next 16-byte boundary: both listed.
        SampleBankToWrite adpcm;
        adpcm.codec = FMOD_SOUND_FORMAT_IMAADPCM;
        adpcm.samples.push_back({});
        adpcm.samples[0].name = "music";
        adpcm.samples[0].rate = 22050;
        adpcm.samples[0].frames = 100;
        // 100 frames need two ADPCM blocks of 64, which are 72 bytes, padded to the 96 in the
        // report below.
        adpcm.samples[0].data = EncodeSampleBankImaAdpcm(SampleBankTestSine(100, 1, 441.0, 22050), 1);
        const std::vector<uint8_t> second = WriteSampleBank(adpcm);
        std::vector<uint8_t> file = bytes;
        // Rounds the size up to a multiple of 16: 100 would become 112, and 112 would stay.
        file.resize((file.size() + 15) / 16 * 16);
        const size_t offset = file.size();
        file.insert(file.end(), second.begin(), second.end());
        std::ostringstream both;
        ASSERT_EQ(0, InspectSampleBankBytes(file.data(), file.size(), "sounds.resource", false, both));
        // Only the second bank's heading gives its place in the file, and each states its own
        // size, without the fill between the two.
        EXPECT_EQ("sample bank 'sounds.resource': 2 samples, " + std::to_string(bytes.size()) +
                      " bytes\n"
                      "  sample 0 'first': PCM 16-bit, 1 channel, 44100 Hz, 100 samples in 224 bytes, loop 0..99\n"
                      "  sample 1 'second': PCM 16-bit, 2 channels, 22050 Hz, 50 samples in 224 bytes, loop 5..45\n"
                      "sample bank 'sounds.resource' at byte " + std::to_string(offset) + ": 1 sample, " +
                      std::to_string(second.size()) + " bytes\n"
                      "  sample 0 'music': IMA ADPCM, 1 channel, 22050 Hz, 100 samples in 96 bytes, loop 0..99\n",
                  both.str());
        std::ostringstream bothJson;
        ASSERT_EQ(0, InspectSampleBankBytes(file.data(), file.size(), "sounds.resource", true, bothJson));
        // The JSON is parsed instead of searched, which also proves that two banks still make one
        // valid document.
        rapidjson::Document document;
        document.Parse(bothJson.str().c_str());
        ASSERT_TRUE(document.IsObject() && document.HasMember("sampleBanks")) << bothJson.str();
        ASSERT_EQ(2u, document["sampleBanks"].Size());
        // The offset counts from the start of the file, not from the end of the first bank.
        EXPECT_EQ(offset, document["sampleBanks"][1]["offset"].GetUint64());
        EXPECT_STREQ("music", document["sampleBanks"][1]["samples"][0]["name"].GetString());
        // A second bank that is cut short is refused, not read past the file's end.
        file.resize(file.size() - 10);
        // Ten bytes are missing from the second bank while the first is whole. Nothing may be
        // printed before every bank has been checked.
        std::ostringstream cut;
        EXPECT_EQ(1, InspectSampleBankBytes(file.data(), file.size(), "sounds.resource", false, cut));
        EXPECT_EQ("", cut.str()) << "the first bank's report is not printed either";
    }
    // A version the reader doesn't know. The refusal is a return value of 1 with nothing written
    // to the stream.
    SampleBankPatch32(bytes, 4, 7);
    std::ostringstream refused;
    EXPECT_EQ(1, InspectSampleBankBytes(bytes.data(), bytes.size(), "bank.fsb", false, refused));
    EXPECT_EQ("", refused.str());
}
