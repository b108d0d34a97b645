/*
 * Gathers described and recorded sounds into one list of entries, sorts it by name and refuses
 * duplicates, then groups the samples into one bank per codec. Each bank is appended to the
 * resource bytes, and each of its samples becomes an audio clip that points at the whole bank and
 * picks its sample by index. Reading and checking are finished before the first bank or clip is
 * written. The WAV reader fills a bank of one sample, which is taken out again, so both kinds of
 * source meet in the same entry form.
 */
#include "DataBuilder/SoundContent.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "DataBuilder/AudioClipAsset.h"
#include "DataBuilder/SampleBankWriter.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/SoundDescription.h"
#include "DataBuilder/SoundSynthesizer.h"
#include "Modules/Audio/AudioClip.h"
#include "Platform/AudioKit/fmod.h"

namespace
{
// Reads byte by byte, so neither the host's byte order nor the alignment of p matters; the caller
// must have four bytes left. 44 AC 00 00 gives 0xAC44, or 44100.
uint32_t SoundContentU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t SoundContentU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool SoundContentRefuse(const std::string& text, std::string& reason)
{
    reason = text;
    return false;
}

// Banks lie on 16-byte boundaries of the resource file.
constexpr size_t kSoundContentBankAlignment = 16;
// The clip's compression format of IMA ADPCM samples (0 is uncompressed PCM).
constexpr int kSoundContentAdpcmFormat = 2;
} // namespace

bool ReadWavAsSampleBank(const uint8_t* bytes, size_t size, const std::string& name, SampleBankToWrite& bank,
                         std::string& reason)
{
    // The size test comes first because the comparisons read up to byte 11. The length stored at
    // bytes 4 to 7 is not consulted; chunks are bounded by the real size instead.
    if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
        return SoundContentRefuse("not a WAV file (no \"RIFF\"/\"WAVE\" header)", reason);
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t at = 12;
    // Walks the chunks up to the first "data" one; whatever follows the samples is not looked at,
    // and unknown chunks before them are stepped over.
    while (at < size && data == nullptr)
    {
        if (size - at < 8)
            return SoundContentRefuse("cut short inside a chunk header at byte " + std::to_string(at), reason);
        const std::string id(reinterpret_cast<const char*>(bytes + at), 4);
        const uint32_t chunkSize = SoundContentU32(bytes + at + 4);
        at += 8;
        // Compares with what remains rather than adding chunkSize to at, so a huge stored size
        // cannot wrap round and pass.
        if (chunkSize > size - at)
            return SoundContentRefuse("cut short: the \"" + id + "\" chunk holds " + std::to_string(chunkSize) +
                                          " bytes but " + std::to_string(size - at) + " remain",
                                      reason);
        const uint8_t* chunk = bytes + at;
        if (id == "fmt ")
        {
            // The fields read below end at byte 15, hence the minimum; longer chunks are taken and
            // their extra bytes ignored.
            if (chunkSize < 16)
                return SoundContentRefuse("the \"fmt \" chunk is shorter than 16 bytes", reason);
            const uint16_t format = SoundContentU16(chunk);
            channels = SoundContentU16(chunk + 2);
            rate = SoundContentU32(chunk + 4);
            bits = SoundContentU16(chunk + 14);
            if (format != 1)
                return SoundContentRefuse("format " + std::to_string(format) + " is not uncompressed PCM (1)", reason);
            if (channels < 1 || channels > 8)
                return SoundContentRefuse(std::to_string(channels) + " channels (1 to 8 are taken)", reason);
            if (bits != 8 && bits != 16)
                return SoundContentRefuse(std::to_string(bits) + " bits a sample (8 or 16 are taken)", reason);
            if (rate < 1000 || rate > 192000)
                return SoundContentRefuse("a rate of " + std::to_string(rate) + " Hz (1000 to 192000 are taken)",
                                          reason);
            haveFormat = true;
        }
        else if (id == "data")
        {
            data = chunk;
            dataSize = chunkSize;
        }
        // RIFF chunks are padded to an even length: a 5-byte chunk moves on by 6. If the file ends
        // without the last pad byte, at lands one past size and the loop still ends.
        at += chunkSize + (chunkSize & 1u);
    }
    // The walk stops at the samples, so a "fmt " chunk placed after them counts as absent. Past
    // this point channels, bits and rate are within their ranges.
    if (!haveFormat)
        return SoundContentRefuse("no \"fmt \" chunk before the samples", reason);
    if (data == nullptr)
        return SoundContentRefuse("no \"data\" chunk", reason);
    // 16-bit stereo has frames of 2 * 16 / 8 = 4 bytes: 400 bytes make 100 frames, 402 are
    // refused. The bounds on channels and bits keep this from being zero.
    const uint32_t frameBytes = static_cast<uint32_t>(channels * bits / 8);
    if (dataSize == 0 || dataSize % frameBytes != 0)
        return SoundContentRefuse("the \"data\" chunk's " + std::to_string(dataSize) + " bytes are not a whole, " +
                                      "non-zero number of " + std::to_string(frameBytes) + "-byte frames",
                                  reason);
    // Written only once the checks have passed, so a refused file leaves the caller's bank as it
    // was.
    bank = SampleBankToWrite{};
    bank.codec = bits == 8 ? FMOD_SOUND_FORMAT_PCM8 : FMOD_SOUND_FORMAT_PCM16;
    SampleBankSampleToWrite sample;
    sample.name = name;
    sample.channels = channels;
    sample.rate = static_cast<int>(rate);
    sample.frames = dataSize / frameBytes;
    // WAV's 8-bit samples are unsigned around 0x80, as the bank's are; both store 16-bit ones
    // little-endian.
    sample.data.assign(data, data + dataSize);
    bank.samples.push_back(std::move(sample));
    return true;
}

namespace
{
// One sound on its way into a bank: its sample, its bank's codec and the file it came from.
struct SoundContentEntry
{
    std::string shown;
    uint32_t codec = FMOD_SOUND_FORMAT_PCM16;
    SampleBankSampleToWrite sample;
};

bool SoundContentReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    // Stream buffer iterators copy the raw bytes, where formatted extraction would skip
    // whitespace. An empty file succeeds with no bytes and is left for the parser to refuse.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The regular files of folder with the extension, in name order (no such folder: none).
std::vector<std::filesystem::path> SoundContentFiles(const std::filesystem::path& folder, const char* extension)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code failure;
    if (!fs::is_directory(folder, failure))
        return files;
    // Subfolders are not entered, and the extension is matched by case: "click.WAV" is passed over
    // for ".wav".
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

bool RenderSoundDescriptionAsSample(const SoundDescription& description, const std::string& name, uint32_t& codec,
                                    SampleBankSampleToWrite& sample)
{
    const std::vector<int16_t> samples = RenderSoundDescription(description);
    // A description from ReadSoundDescription gives at least 0.001 s * 8000 Hz = 8 samples, so
    // this catches ones filled in by other means.
    if (samples.empty())
        return false;
    sample = SampleBankSampleToWrite{};
    sample.name = name;
    sample.channels = 1;
    sample.rate = description.rate;
    // Counted before encoding: with one channel a frame is one sample, whereas the size of ADPCM
    // data no longer tells the number of frames.
    sample.frames = static_cast<uint32_t>(samples.size());
    if (description.codec == SynthCodec::kImaAdpcm)
    {
        codec = FMOD_SOUND_FORMAT_IMAADPCM;
        sample.data = EncodeSampleBankImaAdpcm(samples, 1);
    }
    else
    {
        codec = FMOD_SOUND_FORMAT_PCM16;
        sample.data = SampleBankPcm16Bytes(samples);
    }
    return true;
}

bool AddContentSounds(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                      std::vector<int32_t>& made, std::vector<BuiltSound>& built, SoundResourceFile& resource,
                      std::string& error)
{
    namespace fs = std::filesystem;
    std::vector<SoundContentEntry> entries;
    // The described sounds, rendered.
    for (const fs::path& file : SoundContentFiles(fs::path(contentFolder) / "Audio", ".json"))
    {
        SoundContentEntry entry;
        entry.shown = file.string();
        std::vector<uint8_t> bytes;
        SoundDescription description;
        if (!SoundContentReadFile(file, bytes, error) ||
            !ReadSoundDescription(reinterpret_cast<const char*>(bytes.data()), bytes.size(), entry.shown, description,
                                  error))
            return false;
        if (!RenderSoundDescriptionAsSample(description, file.stem().string(), entry.codec, entry.sample))
        {
            error = "'" + entry.shown + "' renders no samples";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // Recorded sounds, as WAV files.
    for (const fs::path& file : SoundContentFiles(fs::path(contentFolder) / "Sounds", ".wav"))
    {
        SoundContentEntry entry;
        entry.shown = file.string();
        std::vector<uint8_t> bytes;
        if (!SoundContentReadFile(file, bytes, error))
            return false;
        SampleBankToWrite one;
        std::string reason;
        if (!ReadWavAsSampleBank(bytes.data(), bytes.size(), file.stem().string(), one, reason))
        {
            error = "'" + entry.shown + "': " + reason;
            return false;
        }
        entry.codec = one.codec;
        entry.sample = std::move(one.samples[0]);
        entries.push_back(std::move(entry));
    }
    // Equal names end up side by side, so comparing neighbours finds every clash. Being stable,
    // the sort keeps a description ahead of a recording of the same name, and the message lists
    // them in that order.
    std::stable_sort(entries.begin(), entries.end(), [](const SoundContentEntry& a, const SoundContentEntry& b) {
        return a.sample.name < b.sample.name;
    });
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].sample.name == entries[i - 1].sample.name)
        {
            error = "'" + entries[i - 1].shown + "' and '" + entries[i].shown + "' both make the sound \"sounds/" +
                    entries[i].sample.name + "\"";
            return false;
        }
    // One bank for each sample format, its samples in name order: the clips of a bank share its
    // sound and pick their sample by index.
    struct SoundContentBank
    {
        SampleBankToWrite bank;
        std::vector<std::string> shown;
    };
    // Banks stand in the order their codecs first appear: a (PCM16), b (ADPCM), c (PCM16) give a
    // bank of a and c, then one of b.
    std::vector<SoundContentBank> banks;
    for (SoundContentEntry& entry : entries)
    {
        auto bank = std::find_if(banks.begin(), banks.end(),
                                 [&entry](const SoundContentBank& b) { return b.bank.codec == entry.codec; });
        if (bank == banks.end())
        {
            banks.push_back(SoundContentBank{});
            // The iterator is taken afresh because push_back may have moved the vector's storage.
            bank = banks.end() - 1;
            bank->bank.codec = entry.codec;
        }
        bank->bank.samples.push_back(std::move(entry.sample));
        bank->shown.push_back(entry.shown);
    }
    int64_t localID = firstLocalID;
    for (const SoundContentBank& bank : banks)
    {
        const std::vector<uint8_t> written = WriteSampleBank(bank.bank);
        // Rounds up to the next multiple of 16, filling with zeros: 37 bytes grow to 48, 48 stay.
        // The offset must be taken after this and before the bank is appended.
        resource.bytes.resize((resource.bytes.size() + kSoundContentBankAlignment - 1) / kSoundContentBankAlignment *
                              kSoundContentBankAlignment);
        const uint64_t offset = resource.bytes.size();
        resource.bytes.insert(resource.bytes.end(), written.begin(), written.end());
        for (size_t i = 0; i < bank.bank.samples.size(); ++i)
        {
            const SampleBankSampleToWrite& sample = bank.bank.samples[i];
            AudioClipToWrite clip;
            clip.name = sample.name;
            clip.channels = sample.channels;
            clip.frequency = sample.rate;
            clip.bitsPerSample = bank.bank.codec == FMOD_SOUND_FORMAT_PCM8 ? 8 : 16;
            // IMA ADPCM is decoded to 16-bit samples as the clip loads.
            clip.compressionFormat = bank.bank.codec == FMOD_SOUND_FORMAT_IMAADPCM ? kSoundContentAdpcmFormat : 0;
            // 11025 frames at 22050 Hz last 0.5 seconds. Both readers bound the rate well above
            // zero, so the division holds.
            clip.length = static_cast<float>(sample.frames) / static_cast<float>(sample.rate);
            // Restarts at 0 for each bank, unlike localID, which runs on through all banks.
            clip.subsoundIndex = static_cast<int>(i);
            clip.resourcePath = resource.path;
            clip.resourceOffset = offset;
            clip.resourceSize = written.size();
            AudioClip* object = CreateAudioClipObject(clip);
            // Recorded before the clip is added, so the caller can still destroy it when AddObject
            // fails.
            made.push_back(object->GetInstanceID());
            if (!assets.AddObject(*object, localID))
            {
                error = "the clip of '" + bank.shown[i] + "' could not be added";
                return false;
            }
            built.push_back(BuiltSound{"sounds/" + sample.name, sample.name, object->GetInstanceID(), localID});
            ++localID;
        }
    }
    return true;
}
