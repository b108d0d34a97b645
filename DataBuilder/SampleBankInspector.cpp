/*
 * Lists the samples of one or more sample banks held in memory, as text or JSON. InspectSampleBank
 * loads a file and passes it to InspectSampleBankBytes, which first finds where each bank starts
 * and ends and then has InspectOneSampleBank open each one through the audio kit's codec. The
 * codec reads through two callbacks that serve a memory range as if it were a file. The listing is
 * gathered in buffers and reaches the caller's stream only when the codec has accepted every bank.
 */
#include "DataBuilder/SampleBankInspector.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>
#include "Platform/AudioKit/SampleBankCodec.h"
#include "Platform/Foundation/RapidJson.h"

namespace
{
// A read position over bytes owned by the caller, which must stay in place until the codec is
// closed.
struct SampleBankInspectFile
{
    const uint8_t* data;
    unsigned int size;
    unsigned int position;
};

FMOD_RESULT SampleBankInspectRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    SampleBankInspectFile& file = *static_cast<SampleBankInspectFile*>(handle);
    // The inner min keeps the subtraction from wrapping if position were ever past the end. With
    // size 100 and position 96, a request for 16 bytes gets 4.
    const unsigned int got = std::min(size, file.size - std::min(file.position, file.size));
    if (got > 0)
        std::memcpy(buffer, file.data + file.position, got);
    file.position += got;
    *read = got;
    // A short read still delivers its bytes and their count; the end-of-file result only says
    // there were fewer than asked for.
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT SampleBankInspectSeek(void* handle, unsigned int position, void*)
{
    SampleBankInspectFile& file = *static_cast<SampleBankInspectFile*>(handle);
    // Seeking to exactly the end is allowed; the next read then gives 0 bytes and end of file.
    if (position > file.size)
        return FMOD_ERR_FILE_EOF;
    file.position = position;
    return FMOD_OK;
}

const char* SampleBankInspectFormatName(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return "PCM 8-bit";
    case FMOD_SOUND_FORMAT_PCM16: return "PCM 16-bit";
    case FMOD_SOUND_FORMAT_PCMFLOAT: return "PCM float";
    case FMOD_SOUND_FORMAT_IMAADPCM: return "IMA ADPCM";
    case FMOD_SOUND_FORMAT_MPEG: return "MPEG";
    case FMOD_SOUND_FORMAT_VORBIS: return "Vorbis";
    default: return "unknown";
    }
}
} // namespace

bool FileStartsWithSampleBankSignature(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    // A file that cannot be opened or holds fewer than four bytes fails the read and counts as
    // having no signature.
    return file.read(signature, sizeof(signature)) && std::memcmp(signature, "FSB5", 4) == 0;
}

int InspectSampleBank(const std::string& path, bool json, std::ostream& out)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without the end-of-file bit, and stops
    // here. An empty file that opens goes on with zero bytes.
    if (!file.good() && !file.eof())
        return 1;
    return InspectSampleBankBytes(bytes.data(), bytes.size(), path, json, out);
}

namespace
{
// The bank at the start of bytes opened by the kit's reader, listed; false when it refuses it.
bool InspectOneSampleBank(const uint8_t* bytes, size_t size, const std::string& shownName, uint64_t at,
                          rapidjson::PrettyWriter<rapidjson::StringBuffer>* writer, std::ostream& out)
{
    // The cast to 32 bits loses nothing, because InspectSampleBankBytes has turned away anything
    // larger.
    SampleBankInspectFile file{bytes, static_cast<unsigned int>(size), 0};
    FMOD_CODEC_STATE state{};
    state.filehandle = &file;
    state.filesize = file.size;
    state.fileread = &SampleBankInspectRead;
    state.fileseek = &SampleBankInspectSeek;
    const FMOD_CODEC_DESCRIPTION* codec = FMOD::SampleBankCodecDescription();
    // Opened as compressed samples: the listing shows the stored codec and decodes nothing.
    if (codec->open(&state, FMOD_CREATECOMPRESSEDSAMPLE, nullptr) != FMOD_OK)
    {
        // The codec is closed after a refusal as well, so that whatever open set up before failing
        // can be released.
        codec->close(&state);
        return false;
    }
    if (writer != nullptr)
    {
        writer->StartObject();
        writer->Key("sampleBank");
        writer->String(shownName.c_str());
        // Only a bank further into the file gets an offset; the first one is listed without it.
        if (at != 0)
        {
            writer->Key("offset");
            writer->Uint64(at);
        }
        writer->Key("bytes");
        writer->Uint64(size);
        writer->Key("samples");
        writer->StartArray();
        for (int i = 0; i < state.numsubsounds; ++i)
        {
            const FMOD_CODEC_WAVEFORMAT& wave = state.waveformat[i];
            writer->StartObject();
            writer->Key("name");
            writer->String(wave.name);
            writer->Key("format");
            writer->String(SampleBankInspectFormatName(wave.format));
            writer->Key("channels");
            writer->Int(wave.channels);
            writer->Key("frequency");
            writer->Int(wave.frequency);
            writer->Key("samples");
            writer->Uint(wave.lengthpcm);
            writer->Key("bytes");
            writer->Uint(wave.lengthbytes);
            writer->Key("loopStart");
            writer->Uint(wave.loopstart);
            writer->Key("loopEnd");
            writer->Uint(wave.loopend);
            writer->Key("channelMask");
            writer->Uint(wave.channelmask);
            writer->EndObject();
        }
        writer->EndArray();
        writer->EndObject();
    }
    else
    {
        out << "sample bank '" << shownName << "'";
        if (at != 0)
            out << " at byte " << at;
        out << ": " << state.numsubsounds << " sample" << (state.numsubsounds == 1 ? "" : "s") << ", " << size
            << " bytes\n";
        for (int i = 0; i < state.numsubsounds; ++i)
        {
            const FMOD_CODEC_WAVEFORMAT& wave = state.waveformat[i];
            out << "  sample " << i << " '" << wave.name << "': " << SampleBankInspectFormatName(wave.format) << ", "
                << wave.channels << " channel" << (wave.channels == 1 ? "" : "s") << ", " << wave.frequency << " Hz, "
                << wave.lengthpcm << " samples in " << wave.lengthbytes << " bytes, loop " << wave.loopstart << ".."
                << wave.loopend;
            // The stream goes on to print the next samples and banks, so it has to be put back to
            // decimal. A mask of 0 is left out of the text, though the JSON gives it.
            if (wave.channelmask != 0)
                out << ", channel mask 0x" << std::hex << wave.channelmask << std::dec;
            out << "\n";
        }
    }
    // Closing waits until the listing is done, since both forms read the sample count and wave
    // formats through state.
    codec->close(&state);
    return true;
}

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters: 01 02 00 00 gives 513.
uint32_t SampleBankInspectLoad32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the bank at `at` ends: its 60-byte header (version 1) and the blocks it states; 0 for a
// bank whose end cannot be told (version 0 has two header lengths) or that runs past the bytes.
uint64_t SampleBankInspectEnd(const uint8_t* bytes, size_t size, uint64_t at)
{
    constexpr uint64_t kHeader = 60;
    // The callers pass an at no greater than size, so the subtraction cannot wrap. The length is
    // tested first, which keeps this load and those below inside the bytes.
    if (size - at < kHeader || SampleBankInspectLoad32(bytes + at + 4) != 1)
        return 0;
    // Added up in 64 bits, so three large 32-bit sizes cannot wrap to a small end. With at 0 and
    // sizes of 40, 100 and 1000 the end is 1200.
    const uint64_t end = at + kHeader + SampleBankInspectLoad32(bytes + at + 12) +
                         SampleBankInspectLoad32(bytes + at + 16) + SampleBankInspectLoad32(bytes + at + 20);
    // A real end is at least 60, so 0 cannot be mistaken for one.
    return end <= size ? end : 0;
}

// A resource file's banks lie one after another on 16-byte boundaries.
constexpr uint64_t kSampleBankInspectAlignment = 16;
} // namespace

int InspectSampleBankBytes(const uint8_t* bytes, size_t size, const std::string& shownName, bool json, std::ostream& out)
{
    if (size > 0xFFFFFFFFu)
        return 1;
    // The banks at the start and, in a resource file of several, those that follow it.
    std::vector<std::pair<uint64_t, uint64_t>> banks{{0, size}};
    // The last bank in the list is taken to reach the end of the file until a follower is found;
    // then its end is cut back to the one its header states. A bank without a known end is still
    // added, but nothing is searched for behind it.
    for (uint64_t end = SampleBankInspectEnd(bytes, size, 0); end != 0;)
    {
        // Rounds up to the next boundary: an end of 1000 gives 1008, and 1008 stays 1008.
        const uint64_t next = (end + kSampleBankInspectAlignment - 1) / kSampleBankInspectAlignment * kSampleBankInspectAlignment;
        // The comparison with size comes first so that size - next cannot wrap, and four bytes
        // must remain for the signature. Other trailing bytes simply end the search.
        if (next >= size || size - next < 4 || std::memcmp(bytes + next, "FSB5", 4) != 0)
            break;
        banks.back().second = end;
        end = SampleBankInspectEnd(bytes, size, next);
        banks.push_back({next, end != 0 ? end : size});
    }
    if (banks.size() == 1)
        banks[0].second = size; // a single bank is shown with the whole file's size, as it always was
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    // Only several banks need the enclosing object; a single bank's own object is the whole
    // document.
    if (json && banks.size() > 1)
    {
        writer.StartObject();
        writer.Key("sampleBanks");
        writer.StartArray();
    }
    // Every bank is read before anything is printed: a refused later bank prints none of the
    // earlier ones.
    std::ostringstream text;
    for (const auto& [at, end] : banks)
        if (!InspectOneSampleBank(bytes + at, static_cast<size_t>(end - at), shownName, at, json ? &writer : nullptr, text))
            return 1;
    if (json && banks.size() > 1)
    {
        writer.EndArray();
        writer.EndObject();
    }
    // The JSON writer adds no final line break, while each line of the text form already ends with
    // one.
    if (json)
        out << buffer.GetString() << "\n";
    else
        out << text.str();
    return 0;
}
