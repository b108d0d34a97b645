// IMA ADPCM block coding with the standard step and index tables.
#include "Platform/AudioKit/ImaAdpcm.h"
#include <algorithm>
#include <cstring>

namespace FMOD
{
namespace
{
// Quantiser step sizes. The valid indices are 0 to 88, and both coding directions clamp to that
// range.
const int16_t kImaAdpcmStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Change of the step index for a 4-bit code. Magnitudes 0 to 3 shrink the step slowly, 4 to 7 grow
// it fast; bit 8 is the sign, so the second half repeats the first.
const int8_t kImaAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Running state used by decoder and encoder alike, so that both follow the same path through a
// block.
struct ImaAdpcmChannelState
{
    int predictor;
    int index;

    // Applies one code and returns the new sample. From predictor 0 and index 0 the step is 7;
    // code 7 adds 0 + 7 + 3 + 1 = 11, and the index rises to 8.
    int Step(unsigned int code)
    {
        const int step = kImaAdpcmStepTable[index];
        int diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kImaAdpcmIndexTable[code & 15], 0, 88);
        return predictor;
    }
};
} // namespace

void ImaAdpcmDecodeBlock(const uint8_t* block, int16_t* out, size_t stride)
{
    int16_t predictor;
    std::memcpy(&predictor, block, 2);
    // The stored index is limited to 88, as a larger byte would read past the step table.
    ImaAdpcmChannelState state{predictor, std::min<int>(block[2], 88)};
    for (unsigned int i = 0; i < kImaAdpcmBlockSamples; ++i)
    {
        // Codes follow the 4-byte header, low half first: samples 0 and 1 share byte 4, sample 2
        // starts byte 5.
        const uint8_t byte = block[4 + i / 2];
        const unsigned int code = (i & 1) != 0 ? byte >> 4 : byte & 15;
        out[i * stride] = static_cast<int16_t>(state.Step(code));
    }
}

void ImaAdpcmEncodeBlock(const int16_t* samples, size_t stride, uint8_t* block)
{
    // The predictor starts at the first sample, with the step index that best fits the first
    // difference, so that a block decodes without a history.
    const int first = samples[0];
    // For samples 100 and 130 the spread is 30, and the first step not below it is 31, at index
    // 15.
    const int spread = std::abs(static_cast<int>(samples[stride]) - first);
    int index = 0;
    while (index < 88 && kImaAdpcmStepTable[index] < spread)
        ++index;
    const int16_t predictor = static_cast<int16_t>(first);
    std::memcpy(block, &predictor, 2);
    block[2] = static_cast<uint8_t>(index);
    block[3] = 0;
    // The codes are ORed in below, so the bytes must start at zero.
    std::memset(block + 4, 0, kImaAdpcmBlockBytes - 4);
    ImaAdpcmChannelState state{first, index};
    for (unsigned int i = 0; i < kImaAdpcmBlockSamples; ++i)
    {
        const int step = kImaAdpcmStepTable[state.index];
        // Measured from the decoder's predicted value, not the previous sample, so rounding errors
        // do not pile up.
        int diff = samples[i * stride] - state.predictor;
        unsigned int code = 0;
        if (diff < 0)
        {
            code = 8;
            diff = -diff;
        }
        // With step 31 and difference 30, bit 4 stays clear, bit 2 takes 15 and bit 1 is set: code
        // 3, which decodes to 3 + 15 + 7 = 25.
        if (diff >= step)
        {
            code |= 4;
            diff -= step;
        }
        if (diff >= step >> 1)
        {
            code |= 2;
            diff -= step >> 1;
        }
        if (diff >= step >> 2)
            code |= 1;
        state.Step(code);
        block[4 + i / 2] |= static_cast<uint8_t>((i & 1) != 0 ? code << 4 : code);
    }
}
} // namespace FMOD
