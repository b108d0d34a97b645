#pragma once
// SpookyHash version 2: a fast 128-bit non-cryptographic hash for content fingerprints.
// Results equal the published algorithm bit for bit (little-endian reads).
#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    // Hashes length bytes. The two seeds go in through hash1 and hash2 and the 128-bit result
    // comes back through them. Inputs below 192 bytes take the short path.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    // The short-input path (meant for inputs below 192 bytes; correct for any length).
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    static constexpr size_t kNumVars = 12;
    static constexpr size_t kBlockSize = kNumVars * 8; // 96 bytes per block
    static constexpr size_t kBufSize = 2 * kBlockSize; // the short path's limit
    static constexpr uint64_t kConst = 0xDEADBEEFDEADBEEFULL;
};
