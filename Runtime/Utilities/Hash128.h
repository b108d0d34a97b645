#pragma once
// A 128-bit hash value: content fingerprints of shaders, lighting inputs, analytics payloads
// and serialized type data. Viewed as two 64-bit halves or as 16 bytes; all zero by default.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

struct Hash128
{
    union
    {
        uint64_t u64[2]; // first, second
        uint32_t u32[4];
        uint8_t bytes[16];
    } hashData;

    Hash128() : hashData{} {}
    Hash128(uint64_t first, uint64_t second) : hashData{}
    {
        hashData.u64[0] = first;
        hashData.u64[1] = second;
    }

    bool operator==(const Hash128& other) const
    {
        return hashData.u64[0] == other.hashData.u64[0] && hashData.u64[1] == other.hashData.u64[1];
    }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
    bool operator<(const Hash128& other) const
    {
        return hashData.u64[0] != other.hashData.u64[0] ? hashData.u64[0] < other.hashData.u64[0]
                                                        : hashData.u64[1] < other.hashData.u64[1];
    }

    // Stored as 16 fields "bytes[0]" to "bytes[15]" of type "UInt8", no padding of its own.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The names of the 16 stored fields.
extern const char* const kHash128ByteFieldNames[16];

template <class TransferFunction>
void Hash128::Transfer(TransferFunction& transfer)
{
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(hashData.bytes[i], kHash128ByteFieldNames[i]);
}

// The first min(count, 16) bytes copied, the rest zero.
Hash128 Hash128FromBytes(const void* bytes, size_t count);

// First half XOR second half: a 64-bit key.
uint64_t Hash128ToUInt64(const Hash128& hash);

// 32 lower-case hexadecimal digits, bytes[0] first.
core::string Hash128ToString(const Hash128& hash);

// Reads the text form back: exactly 32 hexadecimal digits (either case). False, with a zero
// hash, for any other text.
bool StringToHash128(const char* text, size_t length, Hash128& hash);
