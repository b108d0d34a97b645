// Sample banks as the audio kit's reader expects them: sample data aligned to 32 bytes, each
// sample header 8 bytes (chunk flag, rate index, channel index, data offset / 32, length) with
// its chunks after it.
#include "DataBuilder/SampleBankWriter.h"
#include <algorithm>
#include <cstring>
#include "Platform/AudioKit/ImaAdpcm.h"

namespace
{
// Turns a described bank into one byte stream: fixed header, sample headers with their chunks,
// name table, then sample data. The sections are built separately first because the fixed header
// stores their sizes and each sample header stores where its data will start. Whatever does not
// fit a sample's packed header goes into chunks, gathered by a helper before the header is packed,
// since one header bit says whether any follow. Two standalone converters turn interleaved 16-bit
// samples into bytes a sample can carry.
const int kSampleBankWriterRates[11] = {4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
// An entry's position in these tables is the value stored in the header, so reordering them
// changes the format written.
const int kSampleBankWriterChannels[4] = {1, 2, 6, 8};

// Shifting rather than copying memory gives little-endian output on any host: 0x01020304 becomes
// 04 03 02 01.
void SampleBankPut32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct SampleBankWriterChunk
{
    // Shifted to bit 25 of the chunk's 32-bit word, so it must stay below 128.
    uint32_t type;
    std::vector<uint8_t> payload;
};

// The two flags tell whether the header's tables hold the rate and channel count; a value missing
// there is stored here in full. An empty result leaves the header's chunk bit clear.
std::vector<SampleBankWriterChunk> SampleBankChunksOf(const SampleBankToWrite& bank, const SampleBankSampleToWrite& sample,
                                                      bool rateInTable, bool channelsInTable)
{
    std::vector<SampleBankWriterChunk> chunks;
    if (!channelsInTable)
        chunks.push_back({1, {static_cast<uint8_t>(sample.channels)}});
    if (!rateInTable)
    {
        chunks.push_back({2, {}});
        SampleBankPut32(chunks.back().payload, static_cast<uint32_t>(sample.rate));
    }
    if (sample.lengthChunk)
    {
        chunks.push_back({0, {}});
        SampleBankPut32(chunks.back().payload, sample.frames);
    }
    if (sample.loop)
    {
        chunks.push_back({3, {}});
        SampleBankPut32(chunks.back().payload, sample.loopStart);
        SampleBankPut32(chunks.back().payload, sample.loopEnd);
    }
    if (!sample.namedSyncPoints.empty())
    {
        chunks.push_back({4, {}});
        for (const auto& [position, name] : sample.namedSyncPoints)
        {
            SampleBankPut32(chunks.back().payload, position);
            uint8_t text[256] = {};
            // Capping at 255 bytes keeps a terminating zero in the 256-byte field, so each entry
            // takes 260 bytes with its position.
            std::memcpy(text, name.data(), std::min<size_t>(name.size(), 255));
            chunks.back().payload.insert(chunks.back().payload.end(), text, text + 256);
        }
    }
    if (!sample.syncPoints.empty())
    {
        chunks.push_back({5, {}});
        for (uint32_t position : sample.syncPoints)
            SampleBankPut32(chunks.back().payload, position);
    }
    if (sample.speakerLayout >= 0)
        chunks.push_back({8, {static_cast<uint8_t>(sample.speakerLayout)}});
    // Vorbis samples get this chunk even when the seek table is empty, because it carries the
    // set-up identifier.
    if (bank.codec == 15)
    {
        std::vector<uint8_t> payload;
        if (bank.vorbisLayout != 0)
        {
            SampleBankPut32(payload, sample.vorbisSetupId);
            SampleBankPut32(payload, 0);
        }
        else
        {
            SampleBankPut32(payload, 0);
            SampleBankPut32(payload, sample.vorbisSetupId);
            // The size is in bytes: three (position, offset) pairs are six entries, stored as 24.
            SampleBankPut32(payload, static_cast<uint32_t>(sample.vorbisSeekTable.size() * 4));
            SampleBankPut32(payload, static_cast<uint32_t>(sample.vorbisSetup.size()));
        }
        for (uint32_t entry : sample.vorbisSeekTable)
            SampleBankPut32(payload, entry);
        if (bank.vorbisLayout == 0)
            payload.insert(payload.end(), sample.vorbisSetup.begin(), sample.vorbisSetup.end());
        chunks.push_back({11, std::move(payload)});
    }
    return chunks;
}
} // namespace

std::vector<uint8_t> WriteSampleBank(const SampleBankToWrite& bank)
{
    std::vector<uint8_t> headers, names, data;
    const size_t count = bank.samples.size();
    if (bank.names)
    {
        std::vector<uint8_t> text;
        for (const SampleBankSampleToWrite& sample : bank.samples)
        {
            // Offsets count from the start of the name table, past the offsets themselves: "a" and
            // "bc" get 8 and 10.
            SampleBankPut32(names, static_cast<uint32_t>(count * 4 + text.size()));
            text.insert(text.end(), sample.name.begin(), sample.name.end());
            text.push_back(0);
        }
        names.insert(names.end(), text.begin(), text.end());
    }
    // Bytes per value to reverse, or 0 to leave the data as given; only codecs 2 and 5 are
    // swapped.
    const unsigned int pcmUnit = bank.bigEndian && (bank.codec == 2 || bank.codec == 5) ? (bank.codec == 2 ? 2u : 4u) : 0u;
    for (const SampleBankSampleToWrite& sample : bank.samples)
    {
        // Only exact matches count: 11025 is not 11000, so it takes a rate chunk.
        const int* rate = std::find(std::begin(kSampleBankWriterRates), std::end(kSampleBankWriterRates), sample.rate);
        const int* channels = std::find(std::begin(kSampleBankWriterChannels), std::end(kSampleBankWriterChannels), sample.channels);
        const bool rateInTable = rate != std::end(kSampleBankWriterRates);
        const bool channelsInTable = channels != std::end(kSampleBankWriterChannels);
        const std::vector<SampleBankWriterChunk> chunks = SampleBankChunksOf(bank, sample, rateInTable, channelsInTable);
        // 8 is the position of 44100, a placeholder when the real rate travels in a chunk.
        const uint64_t rateIndex = rateInTable ? static_cast<uint64_t>(rate - kSampleBankWriterRates) : 8u;
        const uint64_t channelIndex = channelsInTable ? static_cast<uint64_t>(channels - kSampleBankWriterChannels) : 0u;
        // Bit 0 is the chunk flag, then 4 bits of rate, 2 of channels, 27 of offset and 30 of
        // length. Stereo at 44100 Hz without chunks, stored after 64 bytes of data, has the low
        // bits 16 + 32 + 256 = 304.
        const uint64_t bits = (chunks.empty() ? 0u : 1u) | (rateIndex << 1) | (channelIndex << 5) |
                              (static_cast<uint64_t>(data.size() / 32) << 7) | (static_cast<uint64_t>(sample.frames) << 34);
        SampleBankPut32(headers, static_cast<uint32_t>(bits));
        SampleBankPut32(headers, static_cast<uint32_t>(bits >> 32));
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            // Bit 0 says another chunk follows, and the payload size has the 24 bits below the
            // type. A lone rate chunk gives 0x04000008.
            const uint32_t word = (i + 1 < chunks.size() ? 1u : 0u) | (static_cast<uint32_t>(chunks[i].payload.size()) << 1) |
                                  (chunks[i].type << 25);
            SampleBankPut32(headers, word);
            headers.insert(headers.end(), chunks[i].payload.begin(), chunks[i].payload.end());
        }
        const size_t start = data.size();
        data.insert(data.end(), sample.data.begin(), sample.data.end());
        if (pcmUnit != 0)
        {
            for (size_t i = start; i + pcmUnit <= data.size(); i += pcmUnit)
                std::reverse(data.begin() + static_cast<std::ptrdiff_t>(i), data.begin() + static_cast<std::ptrdiff_t>(i + pcmUnit));
        }
        // Pads after the swap so the next offset divides evenly by 32: 40 bytes grow to 64, while
        // an empty sample adds nothing.
        data.resize((data.size() + 31) / 32 * 32, 0);
    }
    std::vector<uint8_t> out = {'F', 'S', 'B', '5'};
    SampleBankPut32(out, bank.version);
    SampleBankPut32(out, static_cast<uint32_t>(count));
    SampleBankPut32(out, static_cast<uint32_t>(headers.size()));
    SampleBankPut32(out, static_cast<uint32_t>(names.size()));
    SampleBankPut32(out, static_cast<uint32_t>(data.size()));
    SampleBankPut32(out, bank.codec);
    SampleBankPut32(out, bank.vorbisLayout);
    SampleBankPut32(out, bank.flags | (bank.bigEndian ? 1u : 0u));
    if (bank.version == 0 && bank.longHeader)
        SampleBankPut32(out, 0); // the long header's extra word
    // Brings the header to 60 bytes, or 64 with the extra word.
    out.resize(out.size() + 24, 0);
    out.insert(out.end(), headers.begin(), headers.end());
    out.insert(out.end(), names.begin(), names.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> EncodeSampleBankImaAdpcm(const std::vector<int16_t>& interleaved, int channels)
{
    std::vector<uint8_t> out;
    // Without a channel the step would be zero and the loop below would not advance.
    if (channels < 1)
        return out;
    const size_t step = static_cast<size_t>(channels) * FMOD::kImaAdpcmBlockSamples;
    std::vector<int16_t> block(step);
    for (size_t at = 0; at < interleaved.size(); at += step)
    {
        // Clears the previous block's samples, so a short last block ends in silence.
        std::fill(block.begin(), block.end(), 0);
        std::copy(interleaved.begin() + static_cast<std::ptrdiff_t>(at),
                  interleaved.begin() + static_cast<std::ptrdiff_t>(std::min(interleaved.size(), at + step)), block.begin());
        for (int c = 0; c < channels; ++c)
        {
            uint8_t bytes[FMOD::kImaAdpcmBlockBytes];
            // Starts at channel c and strides over the others, so each block's output holds one
            // whole encoded unit per channel in turn.
            FMOD::ImaAdpcmEncodeBlock(block.data() + c, static_cast<size_t>(channels), bytes);
            out.insert(out.end(), bytes, bytes + sizeof(bytes));
        }
    }
    return out;
}

std::vector<uint8_t> SampleBankPcm16Bytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t sample : samples)
    {
        // Going through the unsigned type keeps the bit pattern of negative samples: -2 becomes FE
        // FF.
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return out;
}
