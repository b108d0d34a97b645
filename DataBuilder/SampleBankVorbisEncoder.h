#pragma once
// Vorbis samples for sample banks, encoded with libvorbisenc: the packets framed as the audio
// kit's bank reader reads them (each a 16-bit little-endian length, then its bytes), a seek
// table of (sample position, byte offset) pairs, and the stream's set-up, either registered with
// the kit's set-up table under its identifier or embedded in the sample (long layout).
//
//   SampleBankSampleToWrite sample;
//   if (!EncodeSampleBankVorbisSample(pcm, 2, 44100, 0.4f, true, sample, reason)) ...
#include <cstdint>
#include <string>
#include <vector>

struct SampleBankSampleToWrite;

// Frames apart (at least) between two seek-table entries.
constexpr uint32_t kSampleBankVorbisSeekSpacing = 4096;

// Encodes interleaved 16-bit frames at a quality of -0.1 to 1 into sample's data, length,
// set-up identifier and seek table; with embedSetup, also into its embedded set-up (the set-up
// header followed by the identification header), else the set-up is registered with the kit.
// Channels and rate are set on the sample. False with the reason when the encoder refuses.
bool EncodeSampleBankVorbisSample(const std::vector<int16_t>& interleaved, int channels, int rate, float quality,
                                  bool embedSetup, SampleBankSampleToWrite& sample, std::string& reason);

// The quality the kit's built-in set-ups are made for.
constexpr float kSampleBankVorbisDefaultQuality = 0.4f;

// The identification and set-up headers the encoder makes for the format; false when it refuses.
bool MakeSampleBankVorbisHeaders(int channels, int rate, float quality, std::vector<uint8_t>& identification,
                                 std::vector<uint8_t>& setup);

// The kit's built-in set-ups as C++ source (Platform/AudioKit/VorbisBuiltinSetups.cpp): those of
// mono and stereo at 22050 and 44100 Hz at the default quality, one entry per identifier.
std::string VorbisBuiltinSetupsSource();
