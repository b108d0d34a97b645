// The sample-bank reader: checks the container, builds the table of samples, describes each one
// to the kit and reads, converts and seeks its data. Every offset, size, count and name is
// checked against the bank before it is used; a refusal is logged and ends the open.
//
// Vorbis samples, as this kit stores them:
// - The set-up chunk names a set-up of the kit's table (VorbisSetupTable.h: the built-in ones and
//   those registered) by its identifier, the CRC-32 of the set-up header. In the long layout (selector 0) a non-zero set-up size
//   embeds the headers instead: the set-up header followed directly by the 30-byte
//   identification header, both inside the stored size; the set-up still begins with 5 "vorbis".
// - The seek table is pairs of 32-bit values (sample position, byte offset of a packet from the
//   sample's data start). It fills the chunk after the identifier (short layout), or in the long
//   layout the bytes from payload 16 up to the embedded set-up (whose offset is the table's size),
//   or after the set-up when its offset is 0. A decoder restarted at an entry's packet gives its
//   first sample at the entry's position.
// - Sample data is a run of packets, each a 16-bit little-endian length and then the packet's
//   bytes. A packet running past the sample's data, or one the decoder refuses, ends the read
//   with a logged error.
#include "Platform/AudioKit/SampleBankCodec.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include "Platform/AudioKit/ImaAdpcm.h"
#include "Platform/AudioKit/MpegDecoder.h"
#include "Platform/AudioKit/VorbisDecoder.h"
#include "Platform/AudioKit/VorbisSetupTable.h"
#include "Runtime/Logging/LogAssert.h"

namespace FMOD
{
namespace
{
constexpr unsigned int kSampleBankHeaderBytes = 60;
constexpr unsigned int kSampleBankLongHeaderBytes = 64;
constexpr unsigned int kSampleBankSyncEntryBytes = 260;
constexpr unsigned int kSampleBankMpegFrameSamples = 1152;
constexpr unsigned int kSampleBankMpegLoopGrain = 576;
constexpr unsigned int kSampleBankMpegBlockBytes = 2304;
constexpr unsigned int kSampleBankDiscardPiece = 1000;
constexpr uint32_t kSampleBankFlagBigEndian = 1u;
constexpr uint32_t kSampleBankFlagOutputDecoder = 2u;
// Indexed by the four-bit rate field of a sample header. Only values 0 to 10 have an entry, so the
// field is checked before the lookup; a rate chunk replaces the result.
const int kSampleBankRates[11] = {4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
const int kSampleBankChannelCounts[4] = {1, 2, 6, 8};

// A chunk's type is the top seven bits of its leading word. Types missing from this list are
// refused while the table is built, so a new one needs a case in SampleBankCheckChunk before a
// bank carrying it will open.
enum SampleBankChunkType : uint32_t
{
    kSampleBankChunkLength = 0,
    kSampleBankChunkChannels = 1,
    kSampleBankChunkRate = 2,
    kSampleBankChunkLoop = 3,
    kSampleBankChunkNamedSyncs = 4,
    kSampleBankChunkSyncs = 5,
    kSampleBankChunkSpeakers = 8,
    kSampleBankChunkVorbis = 11,
};

// The bytes are put together one by one, so the value is read as little-endian whatever the host's
// byte order, and `at` needs no alignment; chunks with odd sizes, such as the one-byte channels
// chunk, leave the following words unaligned.
uint32_t SampleBankLoad32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

uint64_t SampleBankLoad64(const uint8_t* at)
{
    return static_cast<uint64_t>(SampleBankLoad32(at)) | (static_cast<uint64_t>(SampleBankLoad32(at + 4)) << 32);
}

// The parsed sample headers of one bank, shared by every open bank whose header and
// sample-header block are the same bytes.
struct SampleBankTable
{
    uint8_t header[kSampleBankHeaderBytes];
    // Samples hold raw pointers into these bytes (Vorbis set-up and seek table), so the vector
    // must not be resized or changed once the table is in the shared list.
    std::vector<uint8_t> block; // the sample-header block, then the name table unless low memory
    uint32_t headerBlockBytes = 0;
    uint32_t nameBytes = 0; // 0 when the names were left out
    std::vector<uint32_t> sampleHeaders;    // where each sample's 8-byte header starts in `block`
    std::vector<uint32_t> sampleHeaderEnds; // the first byte after its chunks
    int references = 0;
};

// Guards the list and the reference counts. The tables' contents are not changed after they join
// the list, so readers use them without the lock.
std::mutex g_SampleBankTableLock;
std::vector<SampleBankTable*> g_SampleBankTables;

struct SampleBankSample
{
    // The sample's number in the bank, which log messages use. It differs from the subsound number
    // when an inclusion list is given: with the list 4, 1, subsound 0 is bank sample 4.
    int bankIndex = 0;
    uint32_t dataBegin = 0; // file positions of the sample's data
    uint32_t dataEnd = 0;
    // Vorbis: the identification header (its rate the sample's), the set-up header and the seek
    // table, which lie in the shared table's block or in the kit's set-up entry.
    uint8_t vorbisIdentification[kVorbisIdentificationHeaderBytes] = {};
    const uint8_t* vorbisSetup = nullptr;
    uint32_t vorbisSetupBytes = 0;
    const uint8_t* vorbisSeekTable = nullptr;
    uint32_t vorbisSeekEntries = 0;
    // Holds a reference to the kit's set-up entry, because vorbisSetup points into it; it stays
    // empty for an embedded set-up, whose bytes live in the shared table.
    std::shared_ptr<const VorbisSetup> vorbisEntry;
};

struct SampleBankReader
{
    SampleBankTable* table = nullptr;
    FMOD_MODE mode = 0;
    uint32_t codec = 0;
    uint32_t flags = 0;
    uint32_t vorbisLayout = 0;
    uint32_t dataStart = 0;
    uint32_t dataBytes = 0;
    std::vector<FMOD_CODEC_WAVEFORMAT> formats;
    std::vector<SampleBankSample> samples;
    // Minus one until the first SampleBankSetPosition; SampleBankRead refuses to run before that.
    int current = -1;
    // An absolute file position, moved on by the bytes that were really read. Each raw read seeks
    // here first, so the file handle's own position is not relied on.
    uint32_t filePosition = 0;
    // Decoded PCM not handed out yet (IMA ADPCM blocks and MPEG output).
    std::vector<uint8_t> pending;
    size_t pendingAt = 0;
    std::vector<uint8_t> scratch;
    MpegDecoder mpeg;
    VorbisDecoder vorbis;
    int vorbisDecoderSample = -1; // the sample whose set-up the decoder holds
    uint64_t vorbisPosition = 0; // the sample position of the next decoded frame
    // Stays set until a seek by sample position clears it, so a damaged packet is logged once and
    // further reads stop at once.
    bool vorbisDamaged = false;
};

SampleBankReader* SampleBankReaderOf(FMOD_CODEC_STATE* state)
{
    return static_cast<SampleBankReader*>(state->plugindata);
}

// Succeeds only when the full size arrives; a short read counts as a failure. A size of zero needs
// the seek alone to succeed, and `buffer` is then left untouched.
bool SampleBankReadAt(FMOD_CODEC_STATE* state, uint32_t position, void* buffer, uint32_t size)
{
    unsigned int got = 0;
    return state->fileseek(state->filehandle, position, nullptr) == FMOD_OK &&
           (size == 0 || (state->fileread(state->filehandle, buffer, size, &got, nullptr) == FMOD_OK && got == size));
}

void SampleBankReleaseTable(SampleBankTable* table)
{
    if (table == nullptr)
        return;
    std::lock_guard<std::mutex> guard(g_SampleBankTableLock);
    // The count is lowered and the table taken off the list under one lock, so no other open can
    // find the table between its last release and its deletion.
    if (--table->references > 0)
        return;
    g_SampleBankTables.erase(std::remove(g_SampleBankTables.begin(), g_SampleBankTables.end(), table),
                             g_SampleBankTables.end());
    delete table;
}

// Checks a chunk's size for its type: 0 when it fits, else the refusal.
FMOD_RESULT SampleBankCheckChunk(uint32_t type, uint32_t size, uint32_t vorbisLayout)
{
    switch (type)
    {
    case kSampleBankChunkLength:
    case kSampleBankChunkRate:
        return size == 4 ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
    case kSampleBankChunkChannels:
    case kSampleBankChunkSpeakers:
        return size == 1 ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
    case kSampleBankChunkLoop:
        return size == 8 ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
    case kSampleBankChunkNamedSyncs:
        return size % kSampleBankSyncEntryBytes == 0 ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
    case kSampleBankChunkSyncs:
        return size % 4 == 0 ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
    case kSampleBankChunkVorbis:
        // SampleBankFindVorbisSetup reads fixed words up to byte 16 of the long layout and
        // computes `size - 16` unsigned, so a smaller chunk has to be turned away here.
        return size >= (vorbisLayout != 0 ? 8u : 16u) ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
    default:
        return FMOD_ERR_FORMAT;
    }
}

// Locates every sample header and its chunks inside the sample-header block, and checks the
// chunks and the name table.
FMOD_RESULT SampleBankParseTable(SampleBankTable& table, int count, uint32_t vorbisLayout)
{
    const uint32_t end = table.headerBlockBytes;
    const uint8_t* block = table.block.data();
    uint32_t at = 0;
    table.sampleHeaders.reserve(static_cast<size_t>(count));
    table.sampleHeaderEnds.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        FAIL_IF_V(end - at < 8, FMOD_ERR_FORMAT, "Sample bank: the header of sample %d lies past the sample-header block", i);
        table.sampleHeaders.push_back(at);
        bool more = (SampleBankLoad64(block + at) & 1u) != 0;
        at += 8;
        while (more)
        {
            FAIL_IF_V(end - at < 4, FMOD_ERR_FORMAT, "Sample bank: a chunk of sample %d lies past the sample-header block", i);
            // Bit 0 tells that another chunk follows, bits 1 to 24 hold the payload size and bits
            // 25 to 31 the type. The word 0x06000010 is thus a last chunk of type 3 with 8 bytes,
            // the loop chunk.
            const uint32_t word = SampleBankLoad32(block + at);
            at += 4;
            more = (word & 1u) != 0;
            const uint32_t size = (word >> 1) & 0xFFFFFFu;
            const uint32_t type = word >> 25;
            FAIL_IF_V(size > end - at, FMOD_ERR_FORMAT,
                      "Sample bank: chunk type %u of sample %d (%u bytes) runs past the sample-header block", type, i, size);
            const FMOD_RESULT checked = SampleBankCheckChunk(type, size, vorbisLayout);
            FAIL_IF_V(checked != FMOD_OK, checked, "Sample bank: sample %d has a chunk of type %u and size %u that is not allowed",
                      i, type, size);
            at += size;
        }
        table.sampleHeaderEnds.push_back(at);
    }
    if (table.nameBytes == 0)
        return FMOD_OK;
    const uint8_t* names = block + table.headerBlockBytes;
    // The name table opens with one 32-bit offset per sample, counted from the start of the table.
    // Dividing the table size instead of multiplying the count avoids an overflow.
    FAIL_IF_V(table.nameBytes / 4 < static_cast<uint32_t>(count), FMOD_ERR_FORMAT,
              "Sample bank: the name table (%u bytes) is too small for %d samples", table.nameBytes, count);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t offset = SampleBankLoad32(names + 4 * i);
        // Besides the range, a terminating zero inside the table is required, because
        // SampleBankDescribe later runs strlen on the name without a limit.
        FAIL_IF_V(offset >= table.nameBytes || std::memchr(names + offset, 0, table.nameBytes - offset) == nullptr,
                  FMOD_ERR_FORMAT, "Sample bank: the name of sample %d is outside the name table or not terminated", i);
    }
    return FMOD_OK;
}

// Reads the sample-header block (and names) and finds or adds its shared table.
FMOD_RESULT SampleBankAcquireTable(FMOD_CODEC_STATE* state, const uint8_t* header, uint32_t headerBytes, int count,
                                   uint32_t headerBlockBytes, uint32_t nameBytes, uint32_t vorbisLayout,
                                   SampleBankTable** out)
{
    // The unique_ptr owns the table until it joins the list, so each early return, a match
    // included, frees the bytes read here.
    std::unique_ptr<SampleBankTable> table(new SampleBankTable());
    std::memcpy(table->header, header, kSampleBankHeaderBytes);
    table->headerBlockBytes = headerBlockBytes;
    table->nameBytes = nameBytes;
    const uint64_t blockBytes = static_cast<uint64_t>(headerBlockBytes) + nameBytes;
    table->block.resize(static_cast<size_t>(blockBytes));
    FAIL_IF_V(!SampleBankReadAt(state, headerBytes, table->block.data(), static_cast<uint32_t>(blockBytes)), FMOD_ERR_FORMAT,
              "Sample bank: the sample headers (%llu bytes) could not be read", static_cast<unsigned long long>(blockBytes));
    {
        // A bank seen before: its header and its sample headers are the same bytes.
        std::lock_guard<std::mutex> guard(g_SampleBankTableLock);
        // The sample count and the Vorbis layout come from the header, so equal bytes mean an
        // equal parse and the known table needs no second check. A low-memory open has nameBytes 0
        // and so does not share with one that kept the names.
        for (SampleBankTable* known : g_SampleBankTables)
        {
            if (std::memcmp(known->header, header, kSampleBankHeaderBytes) == 0 && known->nameBytes == nameBytes &&
                known->block == table->block)
            {
                ++known->references;
                *out = known;
                return FMOD_OK;
            }
        }
    }
    // Parsing runs before the table is listed, so other opens only see tables whose chunks and
    // names have passed.
    const FMOD_RESULT parsed = SampleBankParseTable(*table, count, vorbisLayout);
    if (parsed != FMOD_OK)
        return parsed;
    std::lock_guard<std::mutex> guard(g_SampleBankTableLock);
    table->references = 1;
    g_SampleBankTables.push_back(table.get());
    *out = table.release();
    return FMOD_OK;
}

unsigned int SampleBankBytesPerSample(uint32_t codec)
{
    switch (codec)
    {
    case FMOD_SOUND_FORMAT_PCM8: return 1;
    case FMOD_SOUND_FORMAT_PCM16: return 2;
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

// Tells whether the kit gets the stored bytes as they are. MPEG and Vorbis are decoded here when
// the sound is a stream even if compressed samples were asked for, while IMA ADPCM follows the
// compressed flag alone. Describe, read and seek all use this one test, so format, data and
// positions agree.
bool SampleBankIsCompressedOutput(const SampleBankReader& reader)
{
    if (reader.codec == FMOD_SOUND_FORMAT_IMAADPCM)
        return (reader.mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0;
    if (reader.codec == FMOD_SOUND_FORMAT_MPEG || reader.codec == FMOD_SOUND_FORMAT_VORBIS)
        return (reader.mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0 && (reader.mode & FMOD_CREATESTREAM) == 0;
    return false;
}

// Finds the set-up of Vorbis sample `index` (embedded, or in the kit's table by identifier) and its
// seek table, and checks that the decoder takes the headers for the sample's channels.
FMOD_RESULT SampleBankFindVorbisSetup(const SampleBankReader& reader, int index, const uint8_t* payload, uint32_t size,
                                      int channels, int rate, SampleBankSample& sample)
{
    // The short layout starts with the identifier and has its seek table from byte 8. The long one
    // has the identifier at 4, the embedded set-up's offset at 8 and its size at 12, and further
    // data from byte 16.
    const bool shortLayout = reader.vorbisLayout != 0;
    const uint32_t identifier = SampleBankLoad32(payload + (shortLayout ? 0 : 4));
    uint32_t seekBegin = shortLayout ? 8u : 16u;
    uint32_t seekEnd = size;
    const uint8_t* identification = nullptr;
    if (!shortLayout && SampleBankLoad32(payload + 12) != 0)
    {
        const uint32_t offset = SampleBankLoad32(payload + 8);
        const uint32_t bytes = SampleBankLoad32(payload + 12);
        // The offset is tested first so that `size - 16 - offset` cannot wrap below zero in the
        // second test.
        FAIL_IF_V(offset > size - 16 || bytes > size - 16 - offset, FMOD_ERR_INVALID_HANDLE,
                  "Sample bank: the Vorbis set-up of sample %d lies outside its chunk", index);
        const uint8_t* setup = payload + 16 + offset;
        FAIL_IF_V(bytes <= kVorbisIdentificationHeaderBytes || !IsVorbisHeaderPacket(setup, bytes, 5) ||
                      !IsVorbisHeaderPacket(setup + bytes - kVorbisIdentificationHeaderBytes, kVorbisIdentificationHeaderBytes, 1),
                  FMOD_ERR_INVALID_HANDLE,
                  "Sample bank: the embedded Vorbis set-up of sample %d is not a set-up header followed by an identification header",
                  index);
        sample.vorbisSetup = setup;
        sample.vorbisSetupBytes = bytes - static_cast<uint32_t>(kVorbisIdentificationHeaderBytes);
        identification = setup + sample.vorbisSetupBytes;
        // The seek table takes the space the set-up leaves. With offset 80 it runs from byte 16 to
        // 96, which is 10 entries; with offset 0 it runs from the set-up's end to the chunk's end.
        if (offset > 0)
            seekEnd = 16 + offset;
        else
            seekBegin = 16 + bytes;
    }
    else
    {
        sample.vorbisEntry = FindVorbisSetup(identifier);
        FAIL_IF_V(sample.vorbisEntry == nullptr, FMOD_ERR_INVALID_HANDLE,
                  "Sample bank: Vorbis sample %d names the set-up %08x, which the decoder does not know", index, identifier);
        sample.vorbisSetup = sample.vorbisEntry->setup.data();
        sample.vorbisSetupBytes = static_cast<uint32_t>(sample.vorbisEntry->setup.size());
        identification = sample.vorbisEntry->identification.data();
    }
    FAIL_IF_V((seekEnd - seekBegin) % 8 != 0, FMOD_ERR_INVALID_HANDLE,
              "Sample bank: the Vorbis seek table of sample %d (%u bytes) is not made of 8-byte entries", index, seekEnd - seekBegin);
    sample.vorbisSeekTable = payload + seekBegin;
    sample.vorbisSeekEntries = (seekEnd - seekBegin) / 8;
    // The identification header gives the decoder its channels and block sizes; the rate is the
    // sample's, as streams of several rates share one set-up.
    std::memcpy(sample.vorbisIdentification, identification, kVorbisIdentificationHeaderBytes);
    // Byte 11 of a Vorbis identification header is the channel count, and bytes 12 to 15 are the
    // sample rate in little-endian order.
    FAIL_IF_V(sample.vorbisIdentification[11] != channels, FMOD_ERR_INVALID_HANDLE,
              "Sample bank: Vorbis sample %d has %d channels but its set-up is for %d", index, channels,
              sample.vorbisIdentification[11]);
    // The rate is written into the sample's own copy, as the entry or table is shared. A rate of
    // 44100 (0xAC44) is stored as 44 AC 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i)
        sample.vorbisIdentification[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(rate) >> (8 * i));
    // A throwaway decoder tries the headers now, so a set-up it cannot take fails the open instead
    // of the first seek.
    VorbisDecoder check;
    FAIL_IF_V(!check.Reset(sample.vorbisIdentification, kVorbisIdentificationHeaderBytes, sample.vorbisSetup, sample.vorbisSetupBytes),
              FMOD_ERR_INVALID_HANDLE, "Sample bank: the Vorbis decoder refuses the set-up of sample %d", index);
    return FMOD_OK;
}

// Describes bank sample `index` as the wave format the kit is told, and where its data lies.
FMOD_RESULT SampleBankDescribe(FMOD_CODEC_STATE* state, SampleBankReader& reader, int index,
                               FMOD_CODEC_WAVEFORMAT& wave, SampleBankSample& sample)
{
    const SampleBankTable& table = *reader.table;
    const uint8_t* block = table.block.data();
    // The 64-bit sample header holds, from the low end, the chunk bit, 4 bits of rate index, 2 of
    // channel index, 27 of data offset in 32-byte units and 30 of length. Low bits of 0x1B0 give
    // rate index 8 (44100 Hz), channel index 1 (stereo) and offset 3, which is byte 96.
    const uint64_t bits = SampleBankLoad64(block + table.sampleHeaders[static_cast<size_t>(index)]);
    const uint32_t rateIndex = static_cast<uint32_t>(bits >> 1) & 15u;
    FAIL_IF_V(rateIndex > 10, FMOD_ERR_INVALID_HANDLE, "Sample bank: sample %d has the rate index %u", index, rateIndex);
    int channels = kSampleBankChannelCounts[(bits >> 5) & 3u];
    int rate = kSampleBankRates[rateIndex];
    const uint64_t dataOffset = ((bits >> 7) & ((1ull << 27) - 1)) * 32;
    const uint32_t length = static_cast<uint32_t>(bits >> 34);
    uint32_t loopStart = 0, loopEnd = 0;
    // A speakers chunk names the mask; otherwise it follows the channel count, once a channels
    // chunk has had its say.
    uint32_t channelMask = 0;
    bool speakersChunk = false;
    bool vorbisChunk = false;
    const uint8_t* vorbisPayload = nullptr;
    uint32_t vorbisPayloadBytes = 0;
    // The chunks were checked when the table was built; here their values are taken.
    uint32_t at = table.sampleHeaders[static_cast<size_t>(index)] + 8;
    // No bounds are tested in this walk; it relies on SampleBankParseTable having accepted the
    // same bytes. When a type occurs twice, the later chunk wins.
    bool more = (bits & 1u) != 0;
    while (more)
    {
        const uint32_t word = SampleBankLoad32(block + at);
        const uint8_t* payload = block + at + 4;
        more = (word & 1u) != 0;
        const uint32_t size = (word >> 1) & 0xFFFFFFu;
        switch (word >> 25)
        {
        case kSampleBankChunkChannels:
            channels = payload[0];
            break;
        case kSampleBankChunkRate:
            // Capped so that the conversion to int cannot turn negative; zero passes here and is
            // refused after the loop.
            rate = static_cast<int>(std::min<uint32_t>(SampleBankLoad32(payload), 0x7FFFFFFFu));
            break;
        case kSampleBankChunkLoop:
            loopStart = SampleBankLoad32(payload);
            loopEnd = SampleBankLoad32(payload + 4);
            break;
        case kSampleBankChunkSpeakers:
            // Values 0, 1 and 2 select bits 28, 29 and 30; larger ones leave the mask empty. The
            // flag matters even then, as it keeps the channel count from choosing a mask.
            channelMask = payload[0] <= 2 ? 1u << (28 + payload[0]) : 0u;
            speakersChunk = true;
            break;
        case kSampleBankChunkVorbis:
            vorbisChunk = true;
            vorbisPayload = payload;
            vorbisPayloadBytes = size;
            break;
        default:
            break;
        }
        at += 4 + size;
    }
    FAIL_IF_V(channels < 1 || rate < 1, FMOD_ERR_INVALID_HANDLE, "Sample bank: sample %d has %d channels at %d Hz", index,
              channels, rate);
    if (!speakersChunk)
        channelMask = channels == 6 ? 0x3Fu : channels == 4 ? 0x33u : 0u;
    if (reader.codec == FMOD_SOUND_FORMAT_VORBIS)
    {
        FAIL_IF_V(!vorbisChunk, FMOD_ERR_FORMAT, "Sample bank: Vorbis sample %d has no set-up chunk", index);
        // This needs the final channel count and rate, so it comes after the chunk loop: either
        // may have been replaced by a chunk.
        const FMOD_RESULT found = SampleBankFindVorbisSetup(reader, index, vorbisPayload, vorbisPayloadBytes, channels, rate, sample);
        if (found != FMOD_OK)
            return found;
    }
    // A sample's data ends where the next one in the bank begins, also when an inclusion list
    // leaves that next one out; the last sample runs to the end of the data block. Offsets 0 and
    // 96 give the first sample 96 bytes, any padding included.
    const uint32_t next = index + 1 < static_cast<int>(table.sampleHeaders.size())
                              ? 32u * static_cast<uint32_t>((SampleBankLoad64(block + table.sampleHeaders[static_cast<size_t>(index) + 1]) >> 7) & ((1ull << 27) - 1))
                              : reader.dataBytes;
    FAIL_IF_V(dataOffset > reader.dataBytes || next > reader.dataBytes || next < dataOffset, FMOD_ERR_FORMAT,
              "Sample bank: the data of sample %d (%llu to %u) lies outside the data block of %u bytes", index,
              static_cast<unsigned long long>(dataOffset), next, reader.dataBytes);
    if (reader.codec == FMOD_SOUND_FORMAT_MPEG)
        FAIL_IF_V(channels >= 3 && (reader.mode & FMOD_CREATESTREAM) == 0, FMOD_ERR_TOOMANYINPUTCHANNELS,
                  "Sample bank: MPEG sample %d has %d channels and opens only as a stream", index, channels);
    if ((reader.mode & FMOD_SOFTWARE) != 0 && state->maxinputchannels > 0)
        FAIL_IF_V(channels > state->maxinputchannels, FMOD_ERR_TOOMANYINPUTCHANNELS,
                  "Sample bank: sample %d has %d channels, more than the kit's %d", index, channels, state->maxinputchannels);

    // Clearing first also terminates the name, since at most `sizeof(wave.name) - 1` bytes are
    // copied into it.
    std::memset(&wave, 0, sizeof(wave));
    if (table.nameBytes != 0 && (reader.mode & FMOD_LOWMEM) == 0)
    {
        const uint8_t* names = block + table.headerBlockBytes;
        const uint32_t offset = SampleBankLoad32(names + 4 * index);
        const size_t nameLength = std::min<size_t>(std::strlen(reinterpret_cast<const char*>(names + offset)), sizeof(wave.name) - 1);
        std::memcpy(wave.name, names + offset, nameLength);
    }
    wave.channels = channels;
    wave.frequency = rate;
    wave.lengthpcm = length;
    wave.mode = FMOD_SOFTWARE;
    wave.lengthbytes = next - static_cast<uint32_t>(dataOffset);
    const bool compressed = SampleBankIsCompressedOutput(reader);
    switch (reader.codec)
    {
    case FMOD_SOUND_FORMAT_IMAADPCM:
        wave.format = compressed ? FMOD_SOUND_FORMAT_IMAADPCM : FMOD_SOUND_FORMAT_PCM16;
        // The stored form is aligned to one ADPCM block of each channel, 72 bytes for stereo; the
        // decoded form to one 16-bit frame, 4 bytes for stereo.
        wave.blockalign = compressed ? channels * static_cast<int>(kImaAdpcmBlockBytes) : channels * 2;
        break;
    case FMOD_SOUND_FORMAT_VORBIS:
        wave.format = compressed ? FMOD_SOUND_FORMAT_VORBIS : FMOD_SOUND_FORMAT_PCM16;
        wave.blockalign = compressed ? 1 : channels * 2;
        if (compressed)
            wave.mode |= FMOD_CREATECOMPRESSEDSAMPLE;
        break;
    case FMOD_SOUND_FORMAT_MPEG:
        wave.format = compressed ? FMOD_SOUND_FORMAT_MPEG : FMOD_SOUND_FORMAT_PCM16;
        wave.blockalign = compressed ? channels * static_cast<int>(kSampleBankMpegBlockBytes) : channels * 2;
        if (compressed)
        {
            wave.mode |= FMOD_CREATECOMPRESSEDSAMPLE;
            // Rounds down to a multiple of 576: a start of 1000 becomes 576. The loop end is left
            // alone, and the comparison below works with the rounded start.
            loopStart -= loopStart % kSampleBankMpegLoopGrain;
        }
        break;
    default:
        wave.format = static_cast<FMOD_SOUND_FORMAT>(reader.codec);
        wave.blockalign = channels * static_cast<int>(SampleBankBytesPerSample(reader.codec));
        break;
    }
    // Without a loop chunk both values are 0 and the whole sample becomes the loop. The end is the
    // last frame, not one past it, so 1000 frames give 0 to 999; the guard keeps an empty sample
    // from wrapping to a huge end.
    if (loopStart >= loopEnd)
    {
        loopStart = 0;
        loopEnd = length > 0 ? length - 1 : 0;
    }
    wave.loopstart = loopStart;
    wave.loopend = loopEnd;
    wave.channelmask = channelMask;
    sample.bankIndex = index;
    // These sums cannot overflow 32 bits, because the open checked that the data block ends within
    // the file size.
    sample.dataBegin = reader.dataStart + static_cast<uint32_t>(dataOffset);
    sample.dataEnd = reader.dataStart + next;
    return FMOD_OK;
}

FMOD_RESULT SampleBankClose(FMOD_CODEC_STATE* state)
{
    SampleBankReader* reader = SampleBankReaderOf(state);
    if (reader == nullptr)
        return FMOD_OK;
    SampleBankReleaseTable(reader->table);
    delete reader;
    state->plugindata = nullptr;
    // The formats lived in the reader just deleted, so the state must not keep pointing at them.
    state->waveformat = nullptr;
    state->numsubsounds = 0;
    return FMOD_OK;
}

FMOD_RESULT SampleBankOpenReader(FMOD_CODEC_STATE* state, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info,
                                 SampleBankReader& reader)
{
    uint8_t raw[kSampleBankLongHeaderBytes] = {};
    if (!SampleBankReadAt(state, 0, raw, kSampleBankHeaderBytes) || std::memcmp(raw, "FSB5", 4) != 0)
        return FMOD_ERR_FORMAT; // not a bank: another reader may take it
    const uint32_t version = SampleBankLoad32(raw + 4);
    FAIL_IF_V(version > 1, FMOD_ERR_FORMAT, "Sample bank: version %u is not read", version);
    // Read as signed, so a stored count of 0x80000000 or more turns negative and is refused by the
    // test for fewer than one sample.
    const int32_t count = static_cast<int32_t>(SampleBankLoad32(raw + 8));
    const uint32_t headerBlockBytes = SampleBankLoad32(raw + 12);
    const uint32_t nameBytes = SampleBankLoad32(raw + 16);
    reader.dataBytes = SampleBankLoad32(raw + 20);
    uint32_t headerBytes = kSampleBankHeaderBytes;
    const uint64_t blocks = static_cast<uint64_t>(headerBlockBytes) + nameBytes + reader.dataBytes;
    // The header form is told from the file size: a version-0 bank whose blocks total 10000 bytes
    // uses the long form when the file has 10064. The first comparison keeps the subtraction from
    // wrapping.
    if (version == 0 && state->filesize >= blocks && state->filesize - blocks == kSampleBankLongHeaderBytes)
    {
        // The long version-0 header: the word at 36 is dropped, the rest moves down.
        FAIL_IF_V(!SampleBankReadAt(state, 0, raw, kSampleBankLongHeaderBytes), FMOD_ERR_FORMAT, "Sample bank: short header");
        // The 24 bytes from 40 on move to 36, so the first 60 bytes have the same shape for both
        // forms. The fields up to byte 35 are where they were, so values already taken stay valid.
        std::memmove(raw + 36, raw + 40, kSampleBankLongHeaderBytes - 40);
        headerBytes = kSampleBankLongHeaderBytes;
    }
    FAIL_IF_V(count < 1, FMOD_ERR_FILE_BAD, "Sample bank: %d samples", count);
    reader.codec = SampleBankLoad32(raw + 24);
    reader.vorbisLayout = SampleBankLoad32(raw + 28);
    reader.flags = SampleBankLoad32(raw + 32);
    reader.mode = mode;
    const uint32_t codec = reader.codec;
    FAIL_IF_V(codec != FMOD_SOUND_FORMAT_PCM8 && codec != FMOD_SOUND_FORMAT_PCM16 && codec != FMOD_SOUND_FORMAT_PCMFLOAT &&
                  codec != FMOD_SOUND_FORMAT_IMAADPCM && codec != FMOD_SOUND_FORMAT_MPEG && codec != FMOD_SOUND_FORMAT_VORBIS,
              FMOD_ERR_FORMAT, "Sample bank: codec %u is not read", codec);
    // Data for an output's own decoder: no software output takes it.
    FAIL_IF_V((reader.flags & kSampleBankFlagOutputDecoder) != 0, FMOD_ERR_FORMAT,
              "Sample bank: the data is for an output's own decoder, which this output does not have");
    // Playing in place means the kit uses the caller's memory, where SampleBankRead has no chance
    // to swap bytes.
    FAIL_IF_V((mode & FMOD_OPENMEMORY_POINT) != 0 && codec >= FMOD_SOUND_FORMAT_PCM16 && codec <= FMOD_SOUND_FORMAT_PCMFLOAT &&
                  (reader.flags & kSampleBankFlagBigEndian) != 0,
              FMOD_ERR_MEMORY_CANTPOINT, "Sample bank: big-endian PCM needs converting and cannot be played in place");
    const uint64_t dataStart = static_cast<uint64_t>(headerBytes) + headerBlockBytes + nameBytes;
    // Done before the sample headers are read, so a bank with false sizes is refused before memory
    // is reserved for them.
    FAIL_IF_V(dataStart + reader.dataBytes > state->filesize, FMOD_ERR_FORMAT,
              "Sample bank: its blocks (%llu bytes) run past its end (%u bytes)",
              static_cast<unsigned long long>(dataStart + reader.dataBytes), state->filesize);
    FAIL_IF_V(headerBlockBytes / 8 < static_cast<uint32_t>(count), FMOD_ERR_FORMAT,
              "Sample bank: a sample-header block of %u bytes cannot hold %d samples", headerBlockBytes, count);
    reader.dataStart = static_cast<uint32_t>(dataStart);
    // Only the kept copy loses the names; the start of the data was computed with their full
    // stored size.
    const uint32_t keptNames = (mode & FMOD_LOWMEM) != 0 ? 0u : nameBytes;
    const FMOD_RESULT acquired = SampleBankAcquireTable(state, raw, headerBytes, count, headerBlockBytes, keptNames,
                                                        reader.vorbisLayout, &reader.table);
    if (acquired != FMOD_OK)
        return acquired;

    std::vector<int> included;
    if (info != nullptr && info->inclusionlist != nullptr && info->inclusionlistnum > 0 &&
        info->inclusionlistnum == info->numsubsounds)
    {
        for (int i = 0; i < info->inclusionlistnum; ++i)
        {
            const int index = info->inclusionlist[i];
            FAIL_IF_V(index < 0 || index >= count, FMOD_ERR_INVALID_PARAM, "Sample bank: included sample %d of %d", index, count);
            included.push_back(index);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
            included.push_back(i);
    }
    // Sized once before the loop: state->waveformat will point into `formats`, which must not be
    // resized while the bank is open.
    reader.formats.resize(included.size());
    reader.samples.resize(included.size());
    for (size_t i = 0; i < included.size(); ++i)
    {
        const FMOD_RESULT described = SampleBankDescribe(state, reader, included[i], reader.formats[i], reader.samples[i]);
        if (described != FMOD_OK)
            return described;
    }
    if (info != nullptr && !included.empty() && info->inclusionlist != nullptr && info->inclusionlistnum == info->numsubsounds)
    {
        info->numsubsounds = static_cast<int>(included.size());
        info->inclusionlist = nullptr;
        info->inclusionlistnum = 0;
    }
    state->numsubsounds = static_cast<int>(included.size());
    state->waveformat = reader.formats.data();
    return FMOD_OK;
}

FMOD_RESULT SampleBankOpen(FMOD_CODEC_STATE* state, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info)
{
    if (state == nullptr || state->fileread == nullptr || state->fileseek == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SampleBankReader* reader = new SampleBankReader();
    // Stored before the reading starts, so that on failure SampleBankClose finds the reader and
    // releases whatever it holds by then, the shared table included.
    state->plugindata = reader;
    const FMOD_RESULT result = SampleBankOpenReader(state, mode, info, *reader);
    if (result != FMOD_OK)
        SampleBankClose(state);
    return result;
}

// Reads raw sample bytes from the current position up to the sample's end.
unsigned int SampleBankReadRaw(FMOD_CODEC_STATE* state, SampleBankReader& reader, uint8_t* out, unsigned int size)
{
    const SampleBankSample& sample = reader.samples[static_cast<size_t>(reader.current)];
    // The inner minimum gives zero at or past the sample's end instead of a wrapped length. Reads
    // stop at this sample even when another follows directly in the file.
    const unsigned int wanted = std::min(size, sample.dataEnd - std::min(reader.filePosition, sample.dataEnd));
    unsigned int got = 0;
    if (wanted == 0 || state->fileseek(state->filehandle, reader.filePosition, nullptr) != FMOD_OK)
        return 0;
    if (state->fileread(state->filehandle, out, wanted, &got, nullptr) != FMOD_OK && got == 0)
        return 0;
    got = std::min(got, wanted);
    reader.filePosition += got;
    return got;
}

// Decodes the next IMA ADPCM block of every channel into the pending PCM; false at the end.
bool SampleBankDecodeAdpcmBlock(FMOD_CODEC_STATE* state, SampleBankReader& reader)
{
    const unsigned int channels = static_cast<unsigned int>(reader.formats[static_cast<size_t>(reader.current)].channels);
    const unsigned int blockBytes = channels * kImaAdpcmBlockBytes;
    reader.scratch.resize(blockBytes);
    if (SampleBankReadRaw(state, reader, reader.scratch.data(), blockBytes) != blockBytes)
        return false;
    std::vector<int16_t> decoded(static_cast<size_t>(channels) * kImaAdpcmBlockSamples);
    // Each channel's block is stored whole, and a start of `c` with a stride of `channels` weaves
    // the results into interleaved frames. Stereo turns 72 bytes into 128 samples, which is 256
    // bytes of PCM.
    for (unsigned int c = 0; c < channels; ++c)
        ImaAdpcmDecodeBlock(reader.scratch.data() + c * kImaAdpcmBlockBytes, decoded.data() + c, channels);
    reader.pending.assign(reinterpret_cast<const uint8_t*>(decoded.data()),
                          reinterpret_cast<const uint8_t*>(decoded.data() + decoded.size()));
    reader.pendingAt = 0;
    return true;
}

// Decodes the next Vorbis packet into the pending PCM, cut at the sample's length; false at the
// end or when the data is damaged (logged once).
bool SampleBankDecodeVorbis(FMOD_CODEC_STATE* state, SampleBankReader& reader)
{
    const SampleBankSample& sample = reader.samples[static_cast<size_t>(reader.current)];
    const FMOD_CODEC_WAVEFORMAT& wave = reader.formats[static_cast<size_t>(reader.current)];
    const uint64_t frameBytes = static_cast<uint64_t>(wave.channels) * 2;
    reader.pending.clear();
    reader.pendingAt = 0;
    // A packet can decode to no sound, as the first one after a restart does in Vorbis, so the
    // loop goes on until some PCM is there or the data ends.
    while (reader.pending.empty())
    {
        if (reader.vorbisDamaged || reader.vorbisPosition >= wave.lengthpcm)
            return false;
        const uint32_t left = sample.dataEnd - std::min(reader.filePosition, sample.dataEnd);
        if (left < 2)
            return false; // the end of the data (or its padding)
        const uint32_t packetAt = reader.filePosition;
        uint8_t prefix[2];
        if (SampleBankReadRaw(state, reader, prefix, 2) != 2)
            return false;
        const uint32_t bytes = static_cast<uint32_t>(prefix[0]) | (static_cast<uint32_t>(prefix[1]) << 8);
        if (bytes == 0)
            return false; // padding after the last packet
        reader.scratch.resize(bytes);
        // `left` was taken before the prefix was read, so 2 is taken off. The test against it runs
        // first, so a packet that is too long is not read at all.
        if (bytes > left - 2 || SampleBankReadRaw(state, reader, reader.scratch.data(), bytes) != bytes)
        {
            reader.vorbisDamaged = true;
            TEVRA_LOG_ERROR("Sample bank: the Vorbis packet of sample %d at byte %u (%u bytes) runs past the sample's data",
                            sample.bankIndex, packetAt - sample.dataBegin, bytes);
            return false;
        }
        if (!reader.vorbis.Decode(reader.scratch.data(), bytes, reader.pending))
        {
            reader.vorbisDamaged = true;
            TEVRA_LOG_ERROR("Sample bank: the Vorbis packet of sample %d at byte %u is damaged", sample.bankIndex,
                            packetAt - sample.dataBegin);
            // Whatever the decoder appended before it failed is dropped, so no half-decoded packet
            // is handed out.
            reader.pending.clear();
            return false;
        }
        const uint64_t frames = reader.pending.size() / frameBytes;
        // At position 900 of a 1000-frame sample, a packet of 256 frames keeps 100. The position
        // then equals the length, and the next call stops before reading another packet.
        const uint64_t kept = std::min<uint64_t>(frames, wave.lengthpcm - reader.vorbisPosition);
        reader.pending.resize(static_cast<size_t>(kept * frameBytes));
        reader.vorbisPosition += kept;
    }
    return true;
}

// Decodes MPEG frames into the pending PCM; false at the end.
bool SampleBankDecodeMpeg(FMOD_CODEC_STATE* state, SampleBankReader& reader)
{
    const unsigned int channels = static_cast<unsigned int>(reader.formats[static_cast<size_t>(reader.current)].channels);
    reader.pending.resize(static_cast<size_t>(channels) * kSampleBankMpegFrameSamples * 2);
    reader.pendingAt = 0;
    for (;;)
    {
        bool needMore = false, failed = false;
        // The decoder is asked before any data is read, so sound left inside it from earlier input
        // comes out first; more is fed only when it makes nothing and asks.
        const size_t made = reader.mpeg.Decode(reader.pending.data(), reader.pending.size(), needMore, failed);
        if (made > 0 || failed)
        {
            // Sound made before a failure is still handed out. `pending` is cut to the bytes
            // produced, so unused space is not taken for PCM.
            reader.pending.resize(made);
            return made > 0;
        }
        if (!needMore)
            return false;
        uint8_t input[4096];
        const unsigned int got = SampleBankReadRaw(state, reader, input, sizeof(input));
        if (got == 0)
            return false;
        reader.mpeg.Feed(input, got);
    }
}

FMOD_RESULT SampleBankRead(FMOD_CODEC_STATE* state, void* buffer, unsigned int size, unsigned int* read)
{
    SampleBankReader* reader = SampleBankReaderOf(state);
    if (read != nullptr)
        *read = 0;
    if (reader == nullptr || buffer == nullptr || reader->current < 0)
        return FMOD_ERR_INVALID_PARAM;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    unsigned int total = 0;
    const bool decodes = !SampleBankIsCompressedOutput(*reader) &&
                         (reader->codec == FMOD_SOUND_FORMAT_IMAADPCM || reader->codec == FMOD_SOUND_FORMAT_MPEG ||
                          reader->codec == FMOD_SOUND_FORMAT_VORBIS);
    if (decodes)
    {
        while (total < size)
        {
            // Leftovers of the last block go out first, so callers may read sizes that do not
            // match the codec's blocks: with 256 bytes decoded and 100 asked for, 156 wait for the
            // next read.
            if (reader->pendingAt >= reader->pending.size())
            {
                const bool more = reader->codec == FMOD_SOUND_FORMAT_IMAADPCM ? SampleBankDecodeAdpcmBlock(state, *reader)
                                  : reader->codec == FMOD_SOUND_FORMAT_VORBIS  ? SampleBankDecodeVorbis(state, *reader)
                                                                               : SampleBankDecodeMpeg(state, *reader);
                if (!more)
                    break;
            }
            const size_t take = std::min<size_t>(size - total, reader->pending.size() - reader->pendingAt);
            std::memcpy(out + total, reader->pending.data() + reader->pendingAt, take);
            reader->pendingAt += take;
            total += static_cast<unsigned int>(take);
        }
    }
    else
    {
        total = SampleBankReadRaw(state, *reader, out, size);
        if (reader->codec == FMOD_SOUND_FORMAT_PCM8)
        {
            // Moves the middle value 128 to 0, turning unsigned 8-bit samples into signed ones:
            // 200 becomes 72 and 0 becomes 128, which is -128 as a signed byte.
            for (unsigned int i = 0; i < total; ++i)
                out[i] = static_cast<uint8_t>(out[i] - 128u);
        }
        else if ((reader->flags & kSampleBankFlagBigEndian) != 0 &&
                 (reader->codec == FMOD_SOUND_FORMAT_PCM16 || reader->codec == FMOD_SOUND_FORMAT_PCMFLOAT))
        {
            const unsigned int unit = reader->codec == FMOD_SOUND_FORMAT_PCM16 ? 2 : 4;
            for (unsigned int i = 0; i + unit <= total; i += unit)
                std::reverse(out + i, out + i + unit);
        }
    }
    if (read != nullptr)
        *read = total;
    // Sound decoded before the damage is returned as a normal short read; the error comes from the
    // next read, which has nothing to give.
    if (reader->vorbisDamaged && total == 0)
        return FMOD_ERR_FILE_BAD;
    return FMOD_OK; // a short read at the end of the data is not an error
}

FMOD_RESULT SampleBankSetPosition(FMOD_CODEC_STATE* state, int subsound, unsigned int position, FMOD_TIMEUNIT unit)
{
    SampleBankReader* reader = SampleBankReaderOf(state);
    if (reader == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FAIL_IF_V(subsound < 0 || subsound >= static_cast<int>(reader->samples.size()), FMOD_ERR_INVALID_SUBSOUND_SEEK,
              "Sample bank: seek to sample %d of %zu", subsound, reader->samples.size());
    const SampleBankSample& sample = reader->samples[static_cast<size_t>(subsound)];
    const FMOD_CODEC_WAVEFORMAT& wave = reader->formats[static_cast<size_t>(subsound)];
    const uint64_t channels = static_cast<uint64_t>(wave.channels);
    reader->current = subsound;
    reader->pending.clear();
    reader->pendingAt = 0;
    uint64_t target = sample.dataBegin;
    uint64_t discardFrames = 0;
    const bool compressed = SampleBankIsCompressedOutput(*reader);
    if (unit == FMOD_TIMEUNIT_RAWBYTES)
        target += position;
    else if (reader->codec == FMOD_SOUND_FORMAT_VORBIS && !compressed)
    {
        // The decoder restarts at the last seek-table entry at or before the position and
        // decodes from there; without an entry, from the sample's start.
        reader->vorbisDamaged = false;
        if (reader->vorbisDecoderSample != subsound || !reader->vorbis.IsReady())
        {
            // Cleared first, so a failed set-up does not leave the decoder marked as holding the
            // old sample.
            reader->vorbisDecoderSample = -1;
            FAIL_IF_V(!reader->vorbis.Reset(sample.vorbisIdentification, kVorbisIdentificationHeaderBytes, sample.vorbisSetup,
                                            sample.vorbisSetupBytes),
                      FMOD_ERR_MEMORY, "Sample bank: the Vorbis decoder could not start for sample %d", sample.bankIndex);
            reader->vorbisDecoderSample = subsound;
        }
        else
            reader->vorbis.Restart();
        uint32_t entryPosition = 0, entryOffset = 0;
        for (uint32_t i = 0; i < sample.vorbisSeekEntries; ++i)
        {
            const uint32_t entry = SampleBankLoad32(sample.vorbisSeekTable + 8 * i);
            // The scan keeps the last entry not past the position and stops where positions go
            // down. For entries at 0, 4096 and 8192 a seek to 6000 takes 4096, starts at that
            // entry's packet and discards 1904 frames.
            if (entry > position || entry < entryPosition)
                break;
            entryPosition = entry;
            entryOffset = SampleBankLoad32(sample.vorbisSeekTable + 8 * i + 4);
        }
        target += entryOffset;
        reader->vorbisPosition = entryPosition;
        discardFrames = position - entryPosition;
    }
    else if (reader->codec == FMOD_SOUND_FORMAT_MPEG && !compressed)
    {
        // There is no seek table for MPEG here, so decoding starts at the sample's first byte and
        // drops everything before the position; the cost grows with the distance.
        FAIL_IF_V(!reader->mpeg.Reset(wave.frequency, wave.channels), FMOD_ERR_MEMORY,
                  "Sample bank: the MPEG decoder could not start for %d channels at %d Hz", wave.channels, wave.frequency);
        discardFrames = position;
    }
    else if (reader->codec == FMOD_SOUND_FORMAT_IMAADPCM && !compressed)
    {
        // Blocks decode on their own, so the seek goes straight to the one holding the position.
        // Position 100 skips one block per channel and discards 36 frames of the next, leaving its
        // last 28 in `pending`.
        target += (position / kImaAdpcmBlockSamples) * channels * kImaAdpcmBlockBytes;
        discardFrames = position % kImaAdpcmBlockSamples;
    }
    else if (reader->codec == FMOD_SOUND_FORMAT_IMAADPCM)
        target += channels * ((static_cast<uint64_t>(position) + kImaAdpcmBlockSamples - 1) / kImaAdpcmBlockSamples) * kImaAdpcmBlockBytes;
    else if (SampleBankBytesPerSample(reader->codec) != 0)
        target += channels * position * SampleBankBytesPerSample(reader->codec);
    else
        FAIL_IF_V(position != 0, FMOD_ERR_INVALID_PARAM, "Sample bank: compressed data seeks only to its start");
    // Computed in 64 bits, so a far position ends up at the sample's end instead of wrapping; raw
    // reads there return nothing.
    reader->filePosition = static_cast<uint32_t>(std::min<uint64_t>(target, sample.dataEnd));
    FAIL_IF_V(state->fileseek(state->filehandle, reader->filePosition, nullptr) != FMOD_OK, FMOD_ERR_FILE_EOF,
              "Sample bank: seek to %u failed", reader->filePosition);
    // Decoded frames before the position are read and thrown away.
    const uint64_t frameBytes = channels * 2;
    // Only the three decoding branches set a discard count, and they produce 16-bit frames, so
    // `frameBytes` holds. A seek to 2500 in MPEG data asks for 1000, 1000 and 500 frames.
    while (discardFrames > 0)
    {
        const unsigned int piece = static_cast<unsigned int>(std::min<uint64_t>(discardFrames, kSampleBankDiscardPiece));
        std::vector<uint8_t> dropped(static_cast<size_t>(piece * frameBytes));
        unsigned int got = 0;
        SampleBankRead(state, dropped.data(), static_cast<unsigned int>(dropped.size()), &got);
        // Less than a whole frame means no further progress, so the loop stops instead of running
        // forever; the seek still returns FMOD_OK.
        if (got < frameBytes)
            break;
        discardFrames -= std::min<uint64_t>(discardFrames, got / frameBytes);
    }
    return FMOD_OK;
}

// The kit reaches this reader through these four functions: open, close, read and set position, in
// that order. The object lasts for the whole program, so the pointer to it needs no release.
const FMOD_CODEC_DESCRIPTION kSampleBankCodec = {"sample bank", 0x00010000, &SampleBankOpen, &SampleBankClose,
                                                  &SampleBankRead, &SampleBankSetPosition};
} // namespace

const FMOD_CODEC_DESCRIPTION* SampleBankCodecDescription()
{
    return &kSampleBankCodec;
}
} // namespace FMOD
