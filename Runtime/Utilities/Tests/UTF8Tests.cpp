/*
 * Checks the UTF-8 and UTF-16 converters, the single code point encoder and decoder, and the
 * validity check. Both conversion tables run each row through the std::string style overload and
 * the raw buffer overload, where a marker value shows whether anything was written too far. The
 * remaining tests walk the code point range, the decoder's step lengths, the encoder's length
 * limits and the inputs that must be refused.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Utilities/UTF8.h"

namespace
{
struct Utf8ToUtf16Case
{
    const char* name;
    std::string bytes;
    std::u16string units;
};

// Well-formed text converts exactly; malformed input becomes U+FFFD, one per bad sequence, and
// the conversion stops at the end of its input.
TEST(UTF8Conversion, Utf8ToUtf16)
{
    // Literals are split where a hex digit follows an escape: "\x80b" would be read as one longer
    // escape. The row results depend on how many bytes a bad sequence takes. C0 can't start a
    // sequence, so C0 and AF are replaced separately, while ED A0 80 is consumed as a whole and
    // gives one U+FFFD.
    const Utf8ToUtf16Case cases[] = {
        {"ascii", "A", u"A"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"empty", "", u""},
        {"stray continuation", "a\x80" "b", u"a\xFFFD" "b"},
        {"cut off at the end", "a\xE2\x82", u"a\xFFFD"},
        {"cut off four-byte lead", "\xF0", u"\xFFFD"},
        {"cut off before ascii", "\xC3" "A", u"\xFFFD" "A"},
        {"overlong", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD"},
        {"bad lead byte", "\xFF", u"\xFFFD"},
    };
    for (const Utf8ToUtf16Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertUTF8toUTF16(c.bytes), c.units);
        // The caller's buffer of one unit per byte is never overrun.
        std::vector<char16_t> buffer(c.bytes.size() + 1, u'\x5A5A');
        const size_t written = ConvertUTF8toUTF16(c.bytes.data(), c.bytes.size(), buffer.data());
        // Must hold before the next line builds a string from that many units of the buffer.
        ASSERT_LE(written, c.bytes.size());
        EXPECT_EQ(std::u16string(buffer.data(), written), c.units);
        // The extra last unit still holds its fill value, so the conversion stayed within one unit
        // per byte.
        EXPECT_EQ(buffer[c.bytes.size()], u'\x5A5A');
    }
}

struct Utf16ToUtf8Case
{
    const char* name;
    std::u16string units;
    std::string bytes;
};

TEST(UTF8Conversion, Utf16ToUtf8)
{
    // Only the unpaired surrogate is replaced. In D800 D83D DE00 the first lead becomes U+FFFD and
    // the second still pairs up to U+1F600.
    const Utf16ToUtf8Case cases[] = {
        {"ascii", u"A", "A"},
        {"two bytes", u"\u00E9", "\xC3\xA9"},
        {"three bytes", u"\uFFFF", "\xEF\xBF\xBF"},
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone trail surrogate", u"a\xDC00" "b", "a\xEF\xBF\xBD" "b"},
        {"lead surrogate before a plain unit", u"\xD800" "A", "\xEF\xBF\xBD" "A"},
        {"final lead surrogate", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"two lead surrogates", u"\xD800\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const Utf16ToUtf8Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertUTF16toUTF8(c.units), c.bytes);
        // No terminating zero and nothing past the reported count.
        std::vector<char> buffer(c.units.size() * 4 + 1, 'Z');
        // A nonzero start value shows that the count is set by the call and not added to.
        size_t bytes = 12345;
        ConvertUTF16toUTF8(c.units.data(), c.units.size(), buffer.data(), &bytes);
        EXPECT_EQ(std::string(buffer.data(), bytes), c.bytes);
        // The buffer has one char more than four per unit, so this index is in range even for the
        // longest output.
        EXPECT_EQ(buffer[bytes], 'Z');
    }
}

TEST(UTF8Conversion, EveryScalarValueRoundTrips)
{
    // Visits each value up to 0x11000, which covers the one-, two- and three-byte forms and the
    // first four-byte ones, then every 97th to keep the run short.
    for (char32_t code = 0; code <= 0x10FFFF; code += (code < 0x11000 ? 1 : 97))
    {
        // Surrogates are not scalar values; the decoder turns their encoded form into U+FFFD, so
        // they can't round-trip.
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        char bytes[4];
        const char* end = EncodeUTF8CodePoint(code, bytes);
        const char* cursor = bytes;
        ASSERT_EQ(static_cast<uint32_t>(DecodeUTF8CodePoint(cursor, end)), static_cast<uint32_t>(code))
            << std::hex << static_cast<uint32_t>(code);
        ASSERT_EQ(cursor, end);
        // The length is passed explicitly because bytes has no terminator, and code 0 encodes to a
        // zero byte that has to count.
        const std::u16string units = ConvertUTF8toUTF16(std::string_view(bytes, static_cast<size_t>(end - bytes)));
        ASSERT_EQ(units.size(), code >= 0x10000 ? 2u : 1u);
        ASSERT_EQ(ConvertUTF16toUTF8(units), std::string(bytes, static_cast<size_t>(end - bytes)));
    }
}

TEST(UTF8Conversion, DecodingStepsOverOneSequenceAtATime)
{
    // Sequences of one, two, three and four bytes, then a stray continuation byte and a three-byte
    // sequence missing its last byte. The stray takes one step of 1, the cut-off sequence one step
    // of 2.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xE2\x82";
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    std::vector<std::pair<uint32_t, ptrdiff_t>> steps;
    // Ends only because each decode moves the cursor by at least one byte, even on bad input.
    while (cursor < end)
    {
        const char* before = cursor;
        const uint32_t code = DecodeUTF8CodePoint(cursor, end);
        steps.emplace_back(code, cursor - before);
    }
    const std::vector<std::pair<uint32_t, ptrdiff_t>> expected = {
        {0x41, 1}, {0xE9, 2}, {0x20AC, 3}, {0x1F600, 4}, {0xFFFD, 1}, {0xFFFD, 2}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(cursor, end);
}

TEST(UTF8Conversion, EncodingWritesTheShortestForm)
{
    char out[4];
    // Each pair of calls sits on a limit: the largest value of one length, then the smallest of
    // the next.
    EXPECT_EQ(EncodeUTF8CodePoint(0x7F, out) - out, 1);
    EXPECT_EQ(EncodeUTF8CodePoint(0x80, out) - out, 2);
    EXPECT_EQ(EncodeUTF8CodePoint(0x7FF, out) - out, 2);
    EXPECT_EQ(EncodeUTF8CodePoint(0x800, out) - out, 3);
    EXPECT_EQ(EncodeUTF8CodePoint(0xFFFF, out) - out, 3);
    EXPECT_EQ(EncodeUTF8CodePoint(0x10000, out) - out, 4);
    // out still holds the encoding of 0x10000 from the call above.
    EXPECT_EQ(std::string(out, 4), "\xF0\x90\x80\x80");
}

TEST(UTF8Conversion, ValidityCheck)
{
    // The length counts bytes: 1 + 2 + 4 = 7.
    EXPECT_TRUE(IsValidUtf8("A\xC3\xA9\xF0\x9F\x98\x80", 7));
    EXPECT_TRUE(IsValidUtf8("", 0));
    EXPECT_FALSE(IsValidUtf8("\x80", 1));
    EXPECT_FALSE(IsValidUtf8("\xE2\x82", 2));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF", 2));
    // Its lead and continuation bytes are well formed, but they decode to 0xD800.
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80", 3));
}
} // namespace
