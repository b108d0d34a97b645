// The encoder's packets keep their granule positions: a decoder restarted at packet k gives its
// first sample at packet k's granule position, which is what a seek-table entry records.
#include "DataBuilder/SampleBankVorbisEncoder.h"
#include <vorbis/vorbisenc.h>
#include <algorithm>
#include <cstdio>
#include "DataBuilder/SampleBankWriter.h"
#include "Platform/AudioKit/VorbisSetupTable.h"

namespace
{
// How many frames are handed to the encoder at a time. It does not set the block sizes Vorbis
// itself uses.
constexpr int kSampleBankVorbisBlockFrames = 1024;

// Owns the libvorbis structures of one encoding and frees them however the function is left.
struct SampleBankVorbisEncoderState
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // Turns true only once dsp and block are both initialised, so the destructor does not clear
    // structures that were never set up.
    bool analysis = false;

    SampleBankVorbisEncoderState()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // Clears in reverse order of set-up: the block refers to the dsp state and the dsp state to
    // info, so info goes last.
    ~SampleBankVorbisEncoderState()
    {
        if (analysis)
        {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // A copy would hold the same libvorbis pointers, and the second destructor would free them
    // again.
    SampleBankVorbisEncoderState(const SampleBankVorbisEncoderState&) = delete;
    SampleBankVorbisEncoderState& operator=(const SampleBankVorbisEncoderState&) = delete;
};
} // namespace

// Encodes in one pass: headers first, then the audio in chunks, drained after each. The sample is
// filled only after the encoding has succeeded but before the set-up is registered, so a refusal
// by the set-up table comes with the sample already filled.
bool EncodeSampleBankVorbisSample(const std::vector<int16_t>& interleaved, int channels, int rate, float quality,
                                  bool embedSetup, SampleBankSampleToWrite& sample, std::string& reason)
{
    // The test for fewer than one channel comes first, which also keeps the remainder from
    // dividing by zero. Seven values for two channels are refused; an empty input passes as 0
    // frames.
    if (channels < 1 || channels > 8 || rate < 1 || interleaved.size() % static_cast<size_t>(channels) != 0)
    {
        reason = "Vorbis needs 1 to 8 channels, a rate and whole frames";
        return false;
    }
    SampleBankVorbisEncoderState state;
    // The analysis state is built from the settings the first call puts into info, so the two
    // calls cannot change places.
    if (vorbis_encode_init_vbr(&state.info, channels, rate, quality) != 0 || vorbis_analysis_init(&state.dsp, &state.info) != 0)
    {
        reason = "the Vorbis encoder refuses " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
        return false;
    }
    vorbis_block_init(&state.dsp, &state.block);
    state.analysis = true;
    ogg_packet identification{}, comment{}, setup{};
    vorbis_analysis_headerout(&state.dsp, &state.comment, &identification, &comment, &setup);
    // The encoder owns the packets' memory, so the two headers needed later are copied out. The
    // comment header is not kept.
    const std::vector<uint8_t> identificationBytes(identification.packet, identification.packet + identification.bytes);
    const std::vector<uint8_t> setupBytes(setup.packet, setup.packet + setup.bytes);

    std::vector<uint8_t> data;
    std::vector<uint32_t> seekTable;
    // The first entry is due one spacing in, so the start of the sample gets none.
    uint64_t nextEntry = kSampleBankVorbisSeekSpacing;
    bool tooLong = false;
    // Takes out every packet the encoder can finish with the input so far. It runs after each
    // chunk and once more after the end of input, and appends to data and seekTable across those
    // calls.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&state.dsp, &state.block) == 1)
        {
            // No packet is asked for here because the packets come from the bitrate stage, which
            // the next call feeds.
            vorbis_analysis(&state.block, nullptr);
            vorbis_bitrate_addblock(&state.block);
            ogg_packet packet{};
            while (vorbis_bitrate_flushpacket(&state.dsp, &packet) == 1)
            {
                // Each packet is stored behind a 16-bit length, which cannot state more than
                // 65535. The loops still run to their end, and the flag makes the function fail
                // afterwards.
                if (packet.bytes > 0xFFFF)
                {
                    tooLong = true;
                    continue;
                }
                // Negative positions count as 0, since a plain cast would turn them into huge
                // ones.
                const uint64_t granule = packet.granulepos > 0 ? static_cast<uint64_t>(packet.granulepos) : 0u;
                // An entry is a pair: the granule position and the offset in data. It is made
                // before the packet is appended, so the offset is that of the packet's length
                // bytes.
                if (granule >= nextEntry)
                {
                    seekTable.push_back(static_cast<uint32_t>(granule));
                    seekTable.push_back(static_cast<uint32_t>(data.size()));
                    // Counted from this packet, not from a fixed grid: with a spacing of S, an
                    // entry at S + 100 makes the next one due at 2S + 100.
                    nextEntry = granule + kSampleBankVorbisSeekSpacing;
                }
                // Low byte first: a packet of 300 bytes is preceded by 2C 01.
                data.push_back(static_cast<uint8_t>(packet.bytes & 0xFF));
                data.push_back(static_cast<uint8_t>(packet.bytes >> 8));
                data.insert(data.end(), packet.packet, packet.packet + packet.bytes);
            }
        }
    };
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    // The last chunk takes what is left: 2500 frames go in as 1024, 1024 and 452.
    for (size_t at = 0; at < frames; at += kSampleBankVorbisBlockFrames)
    {
        const int count = static_cast<int>(std::min<size_t>(kSampleBankVorbisBlockFrames, frames - at));
        // The encoder lends one array per channel, to be filled before vorbis_analysis_wrote is
        // told the count. A fresh buffer is asked for with each chunk.
        float** buffer = vorbis_analysis_buffer(&state.dsp, count);
        // Separates the channels and scales to -1 up to just below 1: -32768 becomes -1. In
        // stereo, frame 3 of channel 1 comes from value 7.
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = interleaved[(at + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
        vorbis_analysis_wrote(&state.dsp, count);
        drain();
    }
    // A count of 0 tells libvorbis that the input has ended. Without it and the drain that
    // follows, the frames the encoder still holds back would be missing from the data.
    vorbis_analysis_wrote(&state.dsp, 0);
    drain();
    if (tooLong)
    {
        reason = "a Vorbis packet is longer than 65535 bytes";
        return false;
    }
    sample.channels = channels;
    sample.rate = rate;
    // The length comes from the input, not from the packets' granule positions.
    sample.frames = static_cast<uint32_t>(frames);
    sample.data = std::move(data);
    sample.vorbisSeekTable = std::move(seekTable);
    // The identifier is computed from the set-up header alone, so samples with equal set-up bytes
    // share it.
    sample.vorbisSetupId = FMOD::VorbisSetupIdentifier(setupBytes.data(), setupBytes.size());
    sample.vorbisSetup.clear();
    if (embedSetup)
    {
        // The set-up comes first and the identification header directly behind it. A sample that
        // embeds nothing carries only the identifier, so its headers are put in the kit's table
        // instead.
        sample.vorbisSetup = setupBytes;
        sample.vorbisSetup.insert(sample.vorbisSetup.end(), identificationBytes.begin(), identificationBytes.end());
    }
    else if (FMOD::RegisterVorbisSetup(identificationBytes, setupBytes) == 0)
    {
        reason = "the kit's set-up table holds another set-up under the identifier of this one";
        return false;
    }
    return true;
}

// Runs the encoder only as far as its headers, with no audio. On false, neither output has been
// touched.
bool MakeSampleBankVorbisHeaders(int channels, int rate, float quality, std::vector<uint8_t>& identification,
                                 std::vector<uint8_t>& setup)
{
    SampleBankVorbisEncoderState state;
    if (channels < 1 || channels > 8 || rate < 1 || vorbis_encode_init_vbr(&state.info, channels, rate, quality) != 0 ||
        vorbis_analysis_init(&state.dsp, &state.info) != 0)
        return false;
    vorbis_block_init(&state.dsp, &state.block);
    state.analysis = true;
    ogg_packet identificationPacket{}, comment{}, setupPacket{};
    vorbis_analysis_headerout(&state.dsp, &state.comment, &identificationPacket, &comment, &setupPacket);
    // Copied while state still exists, because its destructor frees the packets' memory.
    identification.assign(identificationPacket.packet, identificationPacket.packet + identificationPacket.bytes);
    setup.assign(setupPacket.packet, setupPacket.packet + setupPacket.bytes);
    return true;
}

namespace
{
// Writes one array definition, sixteen bytes to a row, with no comma after the last byte. The
// longest piece, a line break, four spaces and "0xff", fits the 16-character buffer.
void SampleBankVorbisAppendBytes(std::string& out, const char* name, const std::vector<uint8_t>& bytes)
{
    out += "const uint8_t ";
    out += name;
    out += "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%s0x%02x", i % 16 == 0 ? "\n    " : " ", bytes[i]);
        out += text;
        if (i + 1 < bytes.size())
            out += ",";
    }
    out += "\n};\n";
}
} // namespace

std::string VorbisBuiltinSetupsSource()
{
    // Two texts grow side by side because the arrays must stand before the table whose rows name
    // them.
    std::string entries, arrays;
    std::vector<uint32_t> identifiers;
    for (int channels = 1; channels <= 2; ++channels)
    {
        for (int rate : {22050, 44100})
        {
            std::vector<uint8_t> identification, setup;
            // A combination the encoder refuses is left out and uses up no index.
            if (!MakeSampleBankVorbisHeaders(channels, rate, kSampleBankVorbisDefaultQuality, identification, setup))
                continue;
            // Rates that share a set-up share its entry; the decoder takes the rate from the sample.
            const uint32_t identifier = FMOD::VorbisSetupIdentifier(setup.data(), setup.size());
            if (std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end())
                continue;
            identifiers.push_back(identifier);
            // Taken after the push, so the first entry is 0 and skipped duplicates leave no gap in
            // the array names.
            const std::string index = std::to_string(identifiers.size() - 1);
            char comment[96];
            std::snprintf(comment, sizeof(comment), "// %s at %d Hz: identifier %08x\n", channels == 1 ? "Mono" : "Stereo", rate,
                          identifier);
            arrays += comment;
            SampleBankVorbisAppendBytes(arrays, ("kVorbisBuiltinIdentification" + index).c_str(), identification);
            SampleBankVorbisAppendBytes(arrays, ("kVorbisBuiltinSetup" + index).c_str(), setup);
            entries += "    {kVorbisBuiltinIdentification" + index + ", sizeof(kVorbisBuiltinIdentification" + index +
                       "), kVorbisBuiltinSetup" + index + ", sizeof(kVorbisBuiltinSetup" + index + ")},\n";
        }
    }
    // The rates and quality named in this heading are fixed text, not taken from the loops or the
    // constant, so a change to those needs one here too. The entry count is left to sizeof in the
    // written source and follows the table by itself.
    return "// Written by `DataBuilder vorbis-setups`: the Vorbis set-ups built into the kit, the headers\n"
           "// libvorbisenc makes for mono and stereo at 22050 and 44100 Hz at quality 0.4.\n"
           "#include \"Platform/AudioKit/VorbisBuiltinSetups.h\"\n"
           "\n"
           "namespace FMOD\n"
           "{\n"
           "namespace\n"
           "{\n" +
           arrays +
           "} // namespace\n"
           "\n"
           "const VorbisBuiltinSetup kVorbisBuiltinSetups[] = {\n" +
           entries +
           "};\n"
           "const size_t kVorbisBuiltinSetupCount = sizeof(kVorbisBuiltinSetups) / sizeof(kVorbisBuiltinSetups[0]);\n"
           "} // namespace FMOD\n";
}
