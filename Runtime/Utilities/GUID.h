#pragma once
// 128-bit identifiers of assets: four 32-bit words with a 32-digit text form.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/HashFunctor.h"
#include "Runtime/Core/CoreString.h"

struct GUID
{
    uint32_t data[4];

    GUID() : data{0, 0, 0, 0} {}
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    // A new random identifier (a version-4 UUID from the kernel's random source).
    void Generate();

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
    bool operator<(const GUID& other) const;
};

// 32 lower-case hexadecimal digits: for data[0] to data[3] in turn, each word's eight nibbles
// from the least significant to the most significant (0x12345678 gives "87654321").
core::string GUIDToString(const GUID& guid);

// Reads the text form back: exactly 32 hexadecimal digits (either case). False, with a zero
// GUID, for any other text.
bool StringToGUID(const char* text, size_t length, GUID& guid);

namespace core
{
template <>
struct hash<GUID>
{
    uint32_t operator()(const GUID& guid) const { return guid.data[0] ^ guid.data[1] ^ guid.data[2] ^ guid.data[3]; }
};
} // namespace core
