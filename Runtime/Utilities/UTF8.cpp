/*
 * Converts between UTF-8 and UTF-16 one code point at a time. DecodeUTF8Sequence does all the
 * checking of UTF-8 and reports bad input with a marker outside the Unicode range; the converters
 * turn that into U+FFFD, while the validity check stops at it. The pointer versions write no
 * terminator and trust the caller for room, and the string versions allocate the worst case and
 * then shrink.
 */
#include "Runtime/Utilities/UTF8.h"
#include <cstdint>

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

} // namespace

// Writes one to four bytes and returns the position after them, so out needs room for four. The
// value isn't checked; callers replace surrogates first. 0x20AC takes the three-byte form: E0 | 2,
// 80 | 2 and 80 | 2C give E2 82 AC.
char* EncodeUTF8CodePoint(char32_t code, char* out)
{
    if (code < 0x80)
        *out++ = static_cast<char>(code);
    else if (code < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

namespace
{
// The code point of the UTF-8 sequence at the start of bytes (count > 0 bytes available), and in
// length the bytes it takes; kInvalidSequence for an overlong form, a surrogate, a value past
// U+10FFFF, a bad lead byte or a sequence cut short (length then covers the bytes that belong to
// the bad sequence, at least one).
constexpr char32_t kInvalidSequence = 0xFFFFFFFF;
char32_t DecodeUTF8Sequence(const uint8_t* in, size_t count, size_t& length)
{
    const uint8_t lead = in[0];
    length = 1;
    if (lead < 0x80)
        return lead;
    // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and leads above
    // F4 would pass U+10FFFF.
    if (lead < 0xC2 || lead > 0xF4)
        return kInvalidSequence;
    const size_t need = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
    size_t k = 1;
    // Stops in front of the first byte that is no continuation, so that it is decoded on its own
    // next: C3 41 gives a bad sequence of length 1, then 'A'.
    for (; k < need && k < count && (in[k] & 0xC0) == 0x80; ++k)
        value = (value << 6) | (in[k] & 0x3F);
    length = k;
    // The smallest value that needs this many bytes. E0 80 AF decodes to 0x2F, below 0x800, and is
    // refused as overlong.
    const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
    if (k == need && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
        return value;
    return kInvalidSequence;
}
} // namespace

void ConvertUTF16toUTF8(const char16_t* chars, size_t count, char* output, size_t* outputBytes)
{
    char* out = output;
    for (size_t i = 0; i < count; ++i)
    {
        char32_t code = chars[i];
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            // The bound is tested first, so a lead surrogate in last place doesn't read past the
            // input.
            if (i + 1 < count && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
            {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
                // The trail unit is used up; without this step it would be seen again as a lone
                // surrogate.
                ++i;
            }
            else
                code = kReplacement;
        }
        else if (code >= 0xDC00 && code <= 0xDFFF)
            code = kReplacement;
        out = EncodeUTF8CodePoint(code, out);
    }
    *outputBytes = static_cast<size_t>(out - output);
}

// Needs cursor before end, since the first byte is read unconditionally. The cursor moves on even
// after bad input, which is what lets loops over it finish.
char32_t DecodeUTF8CodePoint(const char*& cursor, const char* end)
{
    size_t length = 1;
    const char32_t code =
        DecodeUTF8Sequence(reinterpret_cast<const uint8_t*>(cursor), static_cast<size_t>(end - cursor), length);
    cursor += length;
    return code == kInvalidSequence ? kReplacement : code;
}

size_t ConvertUTF8toUTF16(const char* bytes, size_t count, char16_t* output)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(bytes);
    size_t written = 0;
    size_t i = 0;
    while (i < count)
    {
        const char* cursor = reinterpret_cast<const char*>(in + i);
        char32_t code = DecodeUTF8CodePoint(cursor, bytes + count);
        i = static_cast<size_t>(cursor - bytes);
        // A supplementary character takes a surrogate pair, and came from four bytes: the
        // output never outgrows the input.
        if (code >= 0x10000)
        {
            // 0x1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give
            // DE00.
            code -= 0x10000;
            output[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
            output[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
            output[written++] = static_cast<char16_t>(code);
    }
    return written;
}

bool IsValidUtf8(const char* text, size_t length)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    while (i < length)
    {
        size_t taken = 1;
        // Tests the marker and not U+FFFD, because EF BF BD is a valid encoding of U+FFFD and has
        // to pass.
        if (DecodeUTF8Sequence(in + i, length - i, taken) == kInvalidSequence)
            return false;
        i += taken;
    }
    return true;
}

std::u16string ConvertUTF8toUTF16(std::string_view text)
{
    // One unit per byte is the upper bound, so the string is cut to the written count afterwards.
    std::u16string out(text.size(), u'\0');
    out.resize(ConvertUTF8toUTF16(text.data(), text.size(), out.data()));
    return out;
}

std::string ConvertUTF16toUTF8(std::u16string_view text)
{
    // More than enough: a single unit takes at most three bytes, and a pair takes four for its two
    // units.
    std::string out(text.size() * 4, '\0');
    size_t bytes = 0;
    ConvertUTF16toUTF8(text.data(), text.size(), out.data(), &bytes);
    out.resize(bytes);
    return out;
}
