// The WAV output: 16-bit PCM at the output's rate and channel count. The header's sizes are
// written when the output closes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/AudioKit/AudioKitMixer.h"

namespace FMOD
{
namespace
{
// Shifts take the low byte first, so the result is little-endian on any machine: 44100 (0xAC44)
// becomes 44 AC 00 00.
void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void MakeHeader(uint8_t* header, int rate, int channels, uint64_t dataBytes)
{
    // The RIFF size below is 36 + data, so the count is capped 36 short of the 32-bit limit;
    // otherwise that sum would wrap to a small number.
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 36u));
    std::memcpy(header, "RIFF", 4);
    PutU32(header + 4, 36u + data);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    PutU16(header + 20, 1);
    PutU16(header + 22, static_cast<uint16_t>(channels));
    PutU32(header + 24, static_cast<uint32_t>(rate));
    // Bytes per second, at two bytes a sample: 48000 Hz stereo gives 192000, with 4-byte frames.
    PutU32(header + 28, static_cast<uint32_t>(rate * channels * 2));
    PutU16(header + 32, static_cast<uint16_t>(channels * 2));
    PutU16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, data);
}
} // namespace

} // namespace FMOD
int16_t FMOD_FloatToPCM16(float value)
{
    // Clamping first keeps the product within int16_t; -1.0 gives -32767, so -32768 is never
    // produced.
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(scaled));
}
namespace FMOD
{

bool AudioKitMixer::OpenWav(const char* path)
{
    // Finishes any earlier file before its handle is replaced, even when the new path is empty.
    CloseWav();
    if (path == nullptr || path[0] == '\0')
        return false;
    wav = std::fopen(path, "wb");
    if (wav == nullptr)
        return false;
    uint8_t header[44];
    // Reserves the first 44 bytes with a data size of 0; CloseWav overwrites them once the total
    // is known.
    MakeHeader(header, sampleRate, OutputChannels(), 0);
    wavDataBytes = 0;
    if (std::fwrite(header, 1, sizeof(header), wav) != sizeof(header))
    {
        std::fclose(wav);
        wav = nullptr;
        return false;
    }
    return true;
}

void AudioKitMixer::WriteWav(const float* block, unsigned int frames)
{
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(OutputChannels());
    wavScratch.resize(samples);
    for (size_t i = 0; i < samples; ++i)
    {
        const int16_t value = FMOD_FloatToPCM16(block[i]);
        // Little-endian on disk whatever the machine.
        uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8)};
        std::memcpy(&wavScratch[i], bytes, 2);
    }
    // Counts only the samples fwrite accepted, so a short write doesn't inflate the size in the
    // header.
    wavDataBytes += std::fwrite(wavScratch.data(), 2, samples, wav) * 2;
}

void AudioKitMixer::CloseWav()
{
    // Makes a repeated close, or one before any open, do nothing.
    if (wav == nullptr)
        return;
    uint8_t header[44];
    MakeHeader(header, sampleRate, OutputChannels(), wavDataBytes);
    std::fseek(wav, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), wav);
    std::fclose(wav);
    wav = nullptr;
}
} // namespace FMOD
