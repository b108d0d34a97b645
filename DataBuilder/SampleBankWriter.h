#pragma once
// Writes sample banks ("FSB5"): header, sample headers with their chunks, name table and the
// samples' data, in any of the codecs the audio kit reads.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SampleBankSampleToWrite
{
    std::string name;
    int channels = 1;     // 1, 2, 6 and 8 go in the header; other counts get a channel chunk
    int rate = 44100;     // rates of the header's table go in the header; others get a rate chunk
    uint32_t frames = 0;  // length in samples
    std::vector<uint8_t> data; // the codec's bytes; PCM little-endian (swapped for big-endian banks)
    bool loop = false;
    uint32_t loopStart = 0, loopEnd = 0;
    std::vector<uint32_t> syncPoints;
    std::vector<std::pair<uint32_t, std::string>> namedSyncPoints;
    int speakerLayout = -1; // 0..2 writes a speaker chunk
    bool lengthChunk = false;
    // Vorbis: the set-up identifier, an embedded set-up header (long layout only) and a seek table.
    uint32_t vorbisSetupId = 0;
    std::vector<uint8_t> vorbisSetup;
    std::vector<uint32_t> vorbisSeekTable;
};

struct SampleBankToWrite
{
    uint32_t codec = 2;        // the kit's sound format numbers: 1, 2, 5 PCM, 7 IMA ADPCM, 11 MPEG, 15 Vorbis
    uint32_t version = 1;
    bool longHeader = false;   // version 0 only: the 64-byte header
    bool bigEndian = false;    // PCM data stored big-endian (flag bit 0)
    bool names = true;
    uint32_t vorbisLayout = 0; // non-zero: the short Vorbis chunk
    uint32_t flags = 0;        // further header flag bits, as given
    std::vector<SampleBankSampleToWrite> samples;
};

std::vector<uint8_t> WriteSampleBank(const SampleBankToWrite& bank);

// The kit's IMA ADPCM layout of interleaved 16-bit frames (padded with silence to whole blocks).
std::vector<uint8_t> EncodeSampleBankImaAdpcm(const std::vector<int16_t>& interleaved, int channels);
// Little-endian bytes of 16-bit samples.
std::vector<uint8_t> SampleBankPcm16Bytes(const std::vector<int16_t>& samples);
