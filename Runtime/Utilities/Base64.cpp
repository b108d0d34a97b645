/*
 * Decodes Base64 text by looking each character up in a table built at compile time, which gives a
 * value from 0 to 63 or a negative mark. Base64Decode answers size queries first, then gathers six
 * bits per character and flushes a group at four characters, at '=' or at the end of the text.
 */
#include "Runtime/Utilities/Base64.h"
#include <cstdint>

namespace
{
enum : int8_t
{
    kInvalid = -1,
    kSkip = -2,
    kPad = -3,
};

struct DecodeTable
{
    int8_t value[256];

    constexpr DecodeTable() : value()
    {
        // Value initialisation leaves zeros, and 0 is the value of 'A', so all entries must be
        // marked invalid before the alphabet is filled in.
        for (int i = 0; i < 256; ++i)
            value[i] = kInvalid;
        for (int i = 0; i < 26; ++i)
        {
            value['A' + i] = static_cast<int8_t>(i);
            value['a' + i] = static_cast<int8_t>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            value['0' + i] = static_cast<int8_t>(52 + i);
        value[static_cast<unsigned char>('+')] = 62;
        value[static_cast<unsigned char>('/')] = 63;
        value[0] = kSkip;
        for (int c = 9; c <= 13; ++c)
            value[c] = kSkip;
        value[32] = kSkip;
        value[static_cast<unsigned char>('=')] = kPad;
    }
};

constexpr DecodeTable kTable;

inline int8_t Classify(char c)
{
    return kTable.value[static_cast<unsigned char>(c)];
}

// Bytes produced by n significant characters, counted in groups of at most four.
size_t ExactDecodedSize(const char* text, size_t length)
{
    size_t total = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const int8_t v = Classify(text[i]);
        if (v == kInvalid)
            return 0;
        if (v >= 0)
            ++total;
    }
    // A lone leftover character holds only six bits and adds nothing: 6 characters give 3 + 1 = 4
    // bytes, 5 give 3.
    size_t size = (total / 4) * 3;
    if (total % 4 == 2)
        size += 1;
    else if (total % 4 == 3)
        size += 2;
    return size;
}
} // namespace

size_t Base64Decode(const char* text, size_t textLength, void* buffer, size_t bufferSize)
{
    if (textLength == 0)
        return 0;
    const size_t upperBound = textLength / 4 * 3 + 3;
    if (text == nullptr)
        return upperBound;
    if (buffer == nullptr || bufferSize == 0)
        return ExactDecodedSize(text, textLength);
    // The scan runs only when the buffer is below the upper bound. For invalid text it gives 0, so
    // decoding goes on and returns 0 itself.
    if (bufferSize < upperBound && bufferSize < ExactDecodedSize(text, textLength))
        return 0;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t written = 0;
    uint32_t bits = 0;
    int count = 0;

    // A group of k significant characters (2 to 4) yields k - 1 bytes, most significant first.
    auto flushGroup = [&]() -> bool
    {
        if (count >= 2)
        {
            // Left-aligns a short group in 24 bits: "TQ" gives 19 and 16, so bits is 0x4D0,
            // shifted by 12 to 0x4D0000, whose top byte is 'M'.
            const uint32_t value = bits << (6 * (4 - count));
            const int bytes = count - 1;
            for (int b = 0; b < bytes; ++b)
            {
                if (written >= bufferSize)
                    return false;
                out[written++] = static_cast<uint8_t>(value >> (16 - 8 * b));
            }
        }
        bits = 0;
        count = 0;
        return true;
    };

    for (size_t i = 0; i < textLength; ++i)
    {
        const int8_t v = Classify(text[i]);
        if (v == kSkip)
            continue;
        if (v == kInvalid)
            return 0;
        if (v == kPad)
        {
            if (!flushGroup())
                return 0;
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4 && !flushGroup())
            return 0;
    }
    if (!flushGroup())
        return 0;
    return written;
}
