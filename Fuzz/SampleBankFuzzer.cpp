// Arbitrary bytes as a sample bank, read by the audio kit's bank reader. The first byte picks
// the open mode: bit 0 compressed samples, bit 1 a stream, bit 2 low memory (no names), bit 3
// software mixing with two input channels at most, bit 4 an inclusion list of the last and the
// first sample, bit 5 through the kit's createSound instead of the codec directly. Every sample
// that opens is read whole, sought to its middle and read again; nothing may crash, hang, read
// past the bank or allocate by a stored size. A mono and a stereo Vorbis set-up are registered
// with the kit's table at start-up, so that short-layout Vorbis banks reach the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "DataBuilder/SampleBankVorbisEncoder.h"
#include "DataBuilder/SampleBankWriter.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/AudioKit/SampleBankCodec.h"

namespace
{
struct SampleBankFuzzFile
{
    const uint8_t* data;
    unsigned int size;
    unsigned int position;
};

FMOD_RESULT SampleBankFuzzRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    SampleBankFuzzFile& file = *static_cast<SampleBankFuzzFile*>(handle);
    const unsigned int got = std::min(size, file.size - std::min(file.position, file.size));
    if (got > 0)
        std::memcpy(buffer, file.data + file.position, got);
    file.position += got;
    *read = got;
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT SampleBankFuzzSeek(void* handle, unsigned int position, void*)
{
    SampleBankFuzzFile& file = *static_cast<SampleBankFuzzFile*>(handle);
    if (position > file.size)
        return FMOD_ERR_FILE_EOF;
    file.position = position;
    return FMOD_OK;
}

FMOD::System* s_SampleBankFuzzSystem = nullptr;

// Vorbis banks of a short tone: the short chunk (its set-up registered with the kit) and the
// long one with the set-up embedded, mono and stereo.
std::vector<SampleBankToWrite> SampleBankFuzzVorbisBanks()
{
    std::vector<SampleBankToWrite> banks;
    for (int channels = 1; channels <= 2; ++channels)
    {
        std::vector<int16_t> frames(static_cast<size_t>(5000 * channels));
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<int16_t>((i * 1499) % 16000) - 8000;
        SampleBankToWrite bank;
        bank.codec = 15;
        bank.vorbisLayout = channels == 1 ? 1u : 0u;
        bank.samples.push_back({});
        std::string reason;
        if (EncodeSampleBankVorbisSample(frames, channels, 22050, 0.1f, channels == 2, bank.samples[0], reason))
            banks.push_back(bank);
    }
    return banks;
}

void SampleBankFuzzWriteSeeds(const char* folder, const std::vector<SampleBankToWrite>& vorbis)
{
    std::vector<std::pair<uint8_t, SampleBankToWrite>> seeds;
    for (const SampleBankToWrite& bank : vorbis)
    {
        seeds.push_back({0x00, bank});
        seeds.push_back({0x01, bank});
    }
    SampleBankToWrite pcm;
    pcm.codec = 2;
    pcm.bigEndian = true;
    for (int i = 0; i < 2; ++i)
    {
        SampleBankSampleToWrite sample;
        sample.name = i == 0 ? "left" : "both";
        sample.channels = 1 + i;
        sample.rate = i == 0 ? 22050 : 12345;
        sample.frames = 40;
        sample.data.assign(80u * (1 + i), static_cast<uint8_t>(17 * i));
        sample.loop = true;
        sample.loopStart = 4;
        sample.loopEnd = 30;
        sample.syncPoints = {3, 9};
        sample.namedSyncPoints = {{5, "mark"}};
        sample.speakerLayout = i;
        pcm.samples.push_back(sample);
    }
    seeds.push_back({0x10, pcm});
    SampleBankToWrite adpcm;
    adpcm.codec = 7;
    adpcm.version = 0;
    adpcm.longHeader = true;
    SampleBankSampleToWrite stereo;
    stereo.channels = 2;
    stereo.frames = 128;
    std::vector<int16_t> frames(256);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int16_t>((i * 977) % 20000) - 10000;
    stereo.data = EncodeSampleBankImaAdpcm(frames, 2);
    adpcm.samples.push_back(stereo);
    seeds.push_back({0x00, adpcm});
    seeds.push_back({0x21, adpcm});
    SampleBankToWrite eight;
    eight.codec = 1;
    eight.names = false;
    SampleBankSampleToWrite bytes;
    bytes.frames = 64;
    bytes.data.assign(64, 0x80);
    eight.samples.push_back(bytes);
    seeds.push_back({0x04, eight});
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::vector<uint8_t> seed = WriteSampleBank(seeds[i].second);
        seed.insert(seed.begin(), seeds[i].first);
        const std::string path = std::string(folder) + "/bank" + std::to_string(i);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    if (FMOD::System_Create(&s_SampleBankFuzzSystem) != FMOD_OK ||
        s_SampleBankFuzzSystem->setOutput(FMOD_OUTPUTTYPE_MANUAL) != FMOD_OK ||
        s_SampleBankFuzzSystem->init(4, FMOD_INIT_NORMAL, nullptr) != FMOD_OK ||
        s_SampleBankFuzzSystem->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0) != FMOD_OK)
        return 1;
    const std::vector<SampleBankToWrite> vorbis = SampleBankFuzzVorbisBanks();
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        SampleBankFuzzWriteSeeds(folder, vorbis);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t choice = data[0];
    FMOD_MODE mode = FMOD_DEFAULT;
    if (choice & 1)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    if (choice & 2)
        mode |= FMOD_CREATESTREAM;
    if (choice & 4)
        mode |= FMOD_LOWMEM;
    if (choice & 8)
        mode |= FMOD_SOFTWARE;
    int inclusion[2] = {0, 0};
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size - 1);
    if (choice & 16)
    {
        inclusion[0] = (choice >> 6) & 3;
        info.inclusionlist = inclusion;
        info.inclusionlistnum = 2;
        info.numsubsounds = 2;
    }
    if (choice & 32)
    {
        FMOD::Sound* sound = nullptr;
        if (s_SampleBankFuzzSystem != nullptr &&
            s_SampleBankFuzzSystem->createSound(reinterpret_cast<const char*>(data + 1), mode | FMOD_OPENMEMORY, &info, &sound) == FMOD_OK)
            sound->release();
        return 0;
    }
    SampleBankFuzzFile file{data + 1, static_cast<unsigned int>(size - 1), 0};
    FMOD_CODEC_STATE state{};
    state.filehandle = &file;
    state.filesize = file.size;
    state.fileread = &SampleBankFuzzRead;
    state.fileseek = &SampleBankFuzzSeek;
    state.maxinputchannels = (choice & 8) != 0 ? 2 : 8;
    const FMOD_CODEC_DESCRIPTION* codec = FMOD::SampleBankCodecDescription();
    if (codec->open(&state, mode, &info) == FMOD_OK)
    {
        std::vector<uint8_t> buffer(65536);
        for (int i = 0; i < state.numsubsounds; ++i)
        {
            const FMOD_CODEC_WAVEFORMAT& wave = state.waveformat[i];
            for (unsigned int position : {0u, wave.lengthpcm / 2})
            {
                if (codec->setposition(&state, i, position, FMOD_TIMEUNIT_PCM) != FMOD_OK)
                    continue;
                // At most a few buffers: decoded sizes come from the data, not a stored length.
                for (int piece = 0; piece < 16; ++piece)
                {
                    unsigned int got = 0;
                    if (codec->read(&state, buffer.data(), static_cast<unsigned int>(buffer.size()), &got) != FMOD_OK || got == 0)
                        break;
                }
            }
            codec->setposition(&state, i, 3, FMOD_TIMEUNIT_RAWBYTES);
        }
        codec->setposition(&state, state.numsubsounds, 0, FMOD_TIMEUNIT_PCM);
    }
    codec->close(&state);
    return 0;
}
