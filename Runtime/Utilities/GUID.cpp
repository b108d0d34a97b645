#include "Runtime/Utilities/GUID.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/Utilities/RandomSeedBytes.h"

bool GUID::operator<(const GUID& other) const
{
    for (int i = 0; i < 4; ++i)
    {
        if (data[i] != other.data[i])
            return data[i] < other.data[i];
    }
    return false;
}

void GUID::Generate()
{
    uint8_t bytes[16];
    if (!GetRandomSeedBytes(bytes, sizeof(bytes)))
    {
        // Without a random source there is no way to make a unique identifier; an all-zero
        // GUID reads as invalid rather than colliding with another.
        TEVRA_LOG_ERROR("GUID::Generate: the system random source could not be read");
        memset(data, 0, sizeof(data));
        return;
    }
    // Version 4 (random) and the RFC 4122 variant, as the platform's UUID generator makes them.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    memcpy(data, bytes, sizeof(bytes));
}

core::string GUIDToString(const GUID& guid)
{
    char text[33];
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int nibble = 0; nibble < 8; ++nibble, value >>= 4)
            text[word * 8 + nibble] = kLowerHexDigits[value & 0xF];
    }
    text[32] = '\0';
    return core::string(text, 32);
}

bool StringToGUID(const char* text, size_t length, GUID& guid)
{
    guid = GUID();
    if (text == nullptr || length != 32)
        return false;
    GUID parsed;
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = 0;
        for (int nibble = 7; nibble >= 0; --nibble)
        {
            const int digit = HexDigitValue(text[word * 8 + nibble]);
            if (digit < 0)
                return false;
            value = (value << 4) | static_cast<uint32_t>(digit);
        }
        parsed.data[word] = value;
    }
    guid = parsed;
    return true;
}
