/*
 * Builds 128-bit hashes from raw bytes or hexadecimal text and turns them back into text or a
 * 64-bit key; text is written and read byte by byte, so the two directions undo each other.
 */
#include "Runtime/Utilities/Hash128.h"
#include <cstring>
#include "Runtime/Utilities/HexDigits.h"

const char* const kHash128ByteFieldNames[16] = {
    "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
    "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]",
};

Hash128 Hash128FromBytes(const void* bytes, size_t count)
{
    Hash128 hash;
    if (bytes != nullptr)
        memcpy(hash.hashData.bytes, bytes, count < 16 ? count : 16);
    return hash;
}

uint64_t Hash128ToUInt64(const Hash128& hash)
{
    // Different hashes can share a key, and equal halves give 0.
    return hash.hashData.u64[0] ^ hash.hashData.u64[1];
}

core::string Hash128ToString(const Hash128& hash)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
    {
        // High nibble first: byte 0x1F becomes "1f", unlike GUIDToString, which starts with a
        // word's lowest nibble.
        text[i * 2] = kLowerHexDigits[hash.hashData.bytes[i] >> 4];
        text[i * 2 + 1] = kLowerHexDigits[hash.hashData.bytes[i] & 0xF];
    }
    text[32] = '\0';
    return core::string(text, 32);
}

bool StringToHash128(const char* text, size_t length, Hash128& hash)
{
    hash = Hash128();
    if (text == nullptr || length != 32)
        return false;
    // Parsed aside, so a bad digit near the end leaves no half-filled hash.
    Hash128 parsed;
    for (int i = 0; i < 16; ++i)
    {
        const int high = HexDigitValue(text[i * 2]);
        const int low = HexDigitValue(text[i * 2 + 1]);
        if (high < 0 || low < 0)
            return false;
        parsed.hashData.bytes[i] = static_cast<uint8_t>((high << 4) | low);
    }
    hash = parsed;
    return true;
}
