#pragma once
// The kit's IMA ADPCM blocks: 36 bytes per channel hold 64 samples (a 16-bit predictor, a step
// index, a reserved byte, then 64 four-bit codes, low nibble first). A block of a multi-channel
// sound is its channels' 36-byte blocks one after the other.
#include <cstddef>
#include <cstdint>

namespace FMOD
{
constexpr unsigned int kImaAdpcmBlockBytes = 36;
constexpr unsigned int kImaAdpcmBlockSamples = 64;

// Decodes one channel's 36-byte block into 64 samples written `stride` apart.
void ImaAdpcmDecodeBlock(const uint8_t* block, int16_t* out, size_t stride);
// Encodes 64 samples read `stride` apart into one channel's 36-byte block.
void ImaAdpcmEncodeBlock(const int16_t* samples, size_t stride, uint8_t* block);
} // namespace FMOD
