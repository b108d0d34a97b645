/*
 * Exercises the string helpers of Word.h and the StringBuilder: comparison, search, number parsing
 * and printing, formatting, hex, trimming, splitting, replacing and placeholder substitution. Most
 * tests are tables or short lists of literal inputs and results, with rows chosen at the limits
 * where behaviour changes. Results held in engine string types pass through Str, so they compare
 * with and print as std::string. Where a function has overloads for owned strings and views, the
 * trim, split and replace tables run both and expect the same result.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Utilities/StringBuilder.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Copies by size and not up to a terminator, so a wrong length shows up as a mismatch.
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

// Views may end in the middle of a larger text, so only data() and size() are used.
std::string Str(core::string_ref s)
{
    return std::string(s.data(), s.size());
}

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not on its
// size.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

TEST(WordCompare, PrefixAndSuffixTests)
{
    EXPECT_TRUE(BeginsWith("Assets/foo", "Assets/"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    // A prefix longer than the text is no match, although the text matches as far as it goes.
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    EXPECT_FALSE(BeginsWith("assets/foo", "Assets/"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("assets/foo", "ASSETS/"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("as", "ASSETS"));

    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("file.PNG", 8, ".png", 4));
    // The suffix is longer than the text; comparing from the end would otherwise start before the
    // text's first character.
    EXPECT_FALSE(EndsWith("png", 3, ".png", 4));
    EXPECT_TRUE(EndsWith("x", 1, "", 0));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWith(core::string_ref("a/b.txt"), core::string_ref(".txt")));
}

TEST(WordCompare, ComparisonsUseUnsignedBytesAndAsciiFolding)
{
    EXPECT_EQ(0, StrCmp("abc", "abc"));
    EXPECT_EQ(-1, Sign(StrCmp("abc", "abd")));
    EXPECT_EQ(-1, Sign(StrCmp("ab", "abc")));
    // Bytes above 127 sort after ASCII.
    EXPECT_EQ(1, Sign(StrCmp("\xC3\xA9", "z")));
    // Here the exact value is pinned, not just the sign: the difference of the first bytes that
    // differ, which is 1.
    EXPECT_EQ('d' - 'c', StrCmp("abd", "abc"));

    EXPECT_EQ(0, StrICmp("HeLLo", "hello"));
    EXPECT_EQ(1, Sign(StrICmp("b", "A")));
    // Only ASCII letters fold: '[' (0x5B) stays above 'Z' and below 'a'.
    EXPECT_EQ(-1, Sign(StrICmp("[", "a")));

    // The texts differ only at the fourth character, so a limit of 3 hides the difference and a
    // limit of 4 shows it.
    EXPECT_EQ(0, StrNCmp("abcX", "abcY", 3));
    EXPECT_EQ(-1, Sign(StrNCmp("abcX", "abcY", 4)));
    EXPECT_EQ(0, StrNCmp("ab", "ab", 10)); // stops at the terminator
    EXPECT_EQ(0, StrNICmp("ABCx", "abcy", 3));
    EXPECT_EQ(1, Sign(StrNICmp("ABCz", "abcy", 4)));
}

TEST(WordSearch, StrNStrLimitsTheStartPositions)
{
    const char* text = "hello world";
    // "world" starts at 6 and ends at 11, so a limit of 11 is the smallest that finds it.
    EXPECT_EQ(text + 6, StrStr(text, "world"));
    EXPECT_EQ(text + 6, StrNStr(text, "world", 11));
    EXPECT_EQ(nullptr, StrNStr(text, "world", 10)); // the match would start past n - 5
    EXPECT_EQ(nullptr, StrNStr(text, "world", 3));  // n below the pattern's length
    // An empty pattern matches at the start even with a limit of 0.
    EXPECT_EQ(text, StrNStr(text, "", 0));
    // The match ends exactly at the limit: start 2 plus length 3 is 5.
    EXPECT_EQ(text + 2, StrNStr(text, "llo", 5));
    // The search stops at the text's end even when n is larger.
    EXPECT_EQ(nullptr, StrNStr("ab", "b c", 100));
    EXPECT_EQ(nullptr, StrNStr("", "a", 100));
}

TEST(WordNumbers, IntegerParsingTable)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
    };
    // Leading white space and one sign are accepted, and parsing stops at the first character that
    // is no digit. A minus gives 0 in the unsigned form, and a space after the sign leaves no
    // number at all. 4294967295 fills all 32 bits, which read as signed are -1; one more wraps to
    // 0.
    const Case cases[] = {
        {"  -42abc", -42, 0},
        {"-42", -42, 0},
        {"42", 42, 42},
        {"+17", 17, 17},
        {"\t\n\v\f\r 9", 9, 9},
        {"", 0, 0},
        {"   ", 0, 0},
        {"abc", 0, 0},
        {"- 5", 0, 0},
        {"12 34", 12, 12},
        {"2147483647", 2147483647, 2147483647u},
        {"4294967295", -1, 4294967295u},
        {"4294967296", 0, 0}, // no overflow detection: the value wraps
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.asInt, StringToInt(c.text));
        EXPECT_EQ(c.asUInt, StringToUInt(c.text));
    }
    // These values don't fit 32 bits, so a detour through the narrower parsers would change them.
    EXPECT_EQ(-9000000000LL, StringToInt64(" -9000000000"));
    EXPECT_EQ(18446744073709551615ULL, StringToUInt64("18446744073709551615"));
    EXPECT_EQ(0u, StringToUInt64("-1"));
    // A view ends where its length says, not at a terminator.
    EXPECT_EQ(12, StringToInt(core::string_ref("12345", 2)));
    // An empty view may have a null pointer; it reads as 0 like an empty text.
    EXPECT_EQ(0, StringToInt(core::string_ref(nullptr, 0)));
}

TEST(WordNumbers, FloatParsingReportsConsumedCharacters)
{
    // Starts at a value that no call below reports, so a call that left it alone would fail the
    // first check.
    size_t consumed = 99;
    EXPECT_FLOAT_EQ(3.25f, StringToFloat("3.25xyz", &consumed));
    EXPECT_EQ(4u, consumed);
    // No digit is needed before the point; sign, point and digit make 3 characters.
    EXPECT_FLOAT_EQ(-0.5f, StringToFloat("-.5", &consumed));
    EXPECT_EQ(3u, consumed);
    // A point with nothing after it still belongs to the number, so the count is 3 and not 2.
    EXPECT_FLOAT_EQ(12.0f, StringToFloat("12.", &consumed));
    EXPECT_EQ(3u, consumed);
    // The count is optional: null is accepted for it.
    EXPECT_FLOAT_EQ(7.0f, StringToFloat("+7", nullptr));
    // Text that is no number also gives 0.0, so only a count of 0 tells it apart from a real zero.
    EXPECT_FLOAT_EQ(0.0f, StringToFloat("x1", &consumed));
    EXPECT_EQ(0u, consumed);
    EXPECT_FLOAT_EQ(0.0f, StringToFloat("", &consumed));
    EXPECT_EQ(0u, consumed);
}

TEST(WordNumbers, PrintingMatchesPrintfForms)
{
    // The magnitude of INT32_MIN doesn't fit int32_t, so printing by negating the value first
    // would overflow. The INT64_MIN row below covers the same edge for 64 bits.
    EXPECT_EQ("-2147483648", Str(IntToString(INT32_MIN)));
    EXPECT_EQ("4294967295", Str(UnsignedIntToString(UINT32_MAX)));
    EXPECT_EQ("-9223372036854775808", Str(Int64ToString(INT64_MIN)));
    EXPECT_EQ("18446744073709551615", Str(UInt64ToString(UINT64_MAX)));
    EXPECT_EQ("1.500000", Str(FloatToString(1.5f)));
    // The largest floats print whole.
    EXPECT_EQ(Str(FormatString("%f", static_cast<double>(-3.4028235e38f))), Str(FloatToString(-3.4028235e38f)));
    // One sign, 39 digits before the point, the point and 6 decimals: 1 + 39 + 1 + 6 = 47.
    EXPECT_EQ(47u, FloatToString(-3.4028235e38f).size());
}

TEST(WordFormat, SnprintfSafeTerminatesAndReportsTheCappedLength)
{
    char buffer[8];
    // Filled with a nonzero character, so the terminator found below must have been written by the
    // call.
    memset(buffer, 'x', sizeof(buffer));
    // The result is capped at the buffer size, 8, although only 7 characters and the terminator
    // fit. A result equal to the size therefore means the text was cut, and it must not be used as
    // the string's length.
    EXPECT_EQ(8, SnprintfSafe(buffer, sizeof(buffer), "%s", "0123456789"));
    EXPECT_STREQ("0123456", buffer);
    EXPECT_EQ(3, SnprintfSafe(buffer, sizeof(buffer), "%d", 123));
    EXPECT_STREQ("123", buffer);
    // With no room or no buffer nothing can be written, and the result is 0.
    EXPECT_EQ(0, SnprintfSafe(buffer, 0, "%d", 123));
    EXPECT_EQ(0, SnprintfSafe(nullptr, 8, "%d", 123));
}

TEST(WordFormat, FormatStringCutsLongTexts)
{
    EXPECT_EQ("7 apples", Str(FormatString("%d %s", 7, "apples")));
    EXPECT_EQ(kMemString, FormatString("x").get_memory_label());
    // Far longer than the 10239 characters that FormatString keeps, so the cut is certain to
    // happen.
    const std::string longText(20000, 'q');
    const core::string formatted = FormatString("%s", longText.c_str());
    EXPECT_EQ(10239u, formatted.size());
    EXPECT_EQ(longText.substr(0, 10239), Str(formatted));
}

TEST(WordFormat, FormatBytesTable)
{
    struct Case
    {
        int64_t count;
        const char* text;
    };
    // The unit changes at half of the next one: 512 bytes is already "0.5 KB" and 0x80000 bytes is
    // "0.5 MB". Just below a change the value rounds up: 0x7FFFF / 1024 is 511.999, printed as
    // "512.0 KB". Bytes have no decimals, KB and MB have one, GB has two, and a negative count is
    // "Unknown".
    const Case cases[] = {
        {-1, "Unknown"},        {0, "0 B"},          {511, "511 B"},           {512, "0.5 KB"},
        {0x7FFFF, "512.0 KB"},  {0x80000, "0.5 MB"}, {0x1FFFFFFF, "512.0 MB"}, {0x20000000, "0.50 GB"},
        {3LL << 30, "3.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Str(FormatBytes(c.count))) << c.count;
}

TEST(WordHex, BytesToHexAndBack)
{
    // Small values must keep their leading zero, and values from 0x80 up must not be sign-extended
    // when split into digits.
    const uint8_t bytes[] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xFF};
    core::string text;
    BytesToHex(bytes, sizeof(bytes), text);
    EXPECT_EQ("00017f80abff", Str(text));

    uint8_t back[6] = {};
    // The second argument counts bytes, not digits: 12 digits give 6 bytes.
    EXPECT_EQ(6u, HexToBytes(text, 6, back));
    EXPECT_EQ(0, memcmp(bytes, back, sizeof(bytes)));

    // Upper-case digits read the same.
    uint8_t upper[2] = {};
    EXPECT_EQ(2u, HexToBytes("ABff", 2, upper));
    EXPECT_EQ(0xAB, upper[0]);
    EXPECT_EQ(0xFF, upper[1]);

    // A short text reads only the pairs it has; nothing is read past its end.
    uint8_t partial[4] = {1, 2, 3, 4};
    // Three digits hold one whole pair; the odd 'f' is dropped and the result says 1 although 4
    // were asked for.
    EXPECT_EQ(1u, HexToBytes(core::string_ref("10f", 3), 4, partial));
    EXPECT_EQ(0x10, partial[0]);
    // Bytes after the reported count keep their old value.
    EXPECT_EQ(2, partial[1]);

    // text still holds the earlier digits, so an empty result shows that the output is replaced
    // and not appended to.
    BytesToHex(bytes, 0, text);
    EXPECT_TRUE(text.empty());
}

TEST(WordBuild, ConcatAndAppend)
{
    EXPECT_EQ("foobar", Str(ConcatCStrings("foo", "bar")));
    const core::string longer = ConcatCStrings("0123456789", "abcdefghij");
    EXPECT_EQ("0123456789abcdefghij", Str(longer));
    EXPECT_EQ(kMemString, longer.get_memory_label());
    // Given another label than the expected one, to show that the result doesn't take over the
    // label of its source.
    const core::string base("base", kMemTempAlloc);
    const core::string appended = AppendCString(base, "/leaf");
    EXPECT_EQ("base/leaf", Str(appended));
    EXPECT_EQ(kMemString, appended.get_memory_label());
}

TEST(WordTrim, TrimTable)
{
    struct Case
    {
        const char* text;
        const char* set;
        const char* expected;
    };
    // The second column is a set of characters, not a word, and only the two ends are trimmed:
    // "--a-b--" keeps its inner dash. A text made only of set characters becomes empty, and an
    // empty set removes nothing.
    const Case cases[] = {
        {"  hello  ", " ", "hello"},
        {"\t\n x y \r\n", " \t\r\n", "x y"},
        {"xxxx", "x", ""},
        {"", " ", ""},
        {"abc", "", "abc"},
        {"a", " ", "a"},
        {" a", " ", "a"},
        {"--a-b--", "-", "a-b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, Str(Trim(core::string(c.text), c.set)));
        EXPECT_EQ(c.expected, Str(Trim(core::string_ref(c.text), c.set)));
    }
}

TEST(WordSplit, SplitTable)
{
    struct Case
    {
        const char* text;
        size_t maxParts;
        std::vector<std::string> expected;
    };
    // Empty pieces are dropped, and a limit of 0 means no limit. Otherwise the last allowed piece
    // takes the rest unsplit: "a,,b,c" with 2 gives "a", then all that follows one separator,
    // ",b,c". Separators at the very start are skipped before the first piece, so ",a,b,c" with 2
    // gives "a" and "b,c".
    const Case cases[] = {
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", 2, {"a", ",b,c"}},
        {"a,,b,c", 1, {"a,,b,c"}},
        {"a,,b,c", 3, {"a", "b", "c"}},
        {",a,b,c", 2, {"a", "b,c"}},
        {"a,", 2, {"a"}},
        {",,,", 0, {}},
        {"", 0, {}},
        {"", 1, {}},
        {"abc", 0, {"abc"}},
        {"a,b,c,d", 3, {"a", "b", "c,d"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " max " << c.maxParts);
        std::vector<core::string> strings;
        strings.emplace_back("existing"); // pieces are appended
        SplitString(c.text, ',', strings, c.maxParts);
        std::vector<std::string> got;
        // Starts at 1 to pass over the element that was there before the call.
        for (size_t i = 1; i < strings.size(); ++i)
            got.push_back(Str(strings[i]));
        EXPECT_EQ(c.expected, got);

        // The view overload has to cut at the same places as the owning one.
        dynamic_array<core::string_ref> views;
        SplitString(c.text, ',', views, c.maxParts);
        std::vector<std::string> gotViews;
        for (const core::string_ref& view : views)
            gotViews.push_back(Str(view));
        EXPECT_EQ(c.expected, gotViews);
    }
}

TEST(WordReplace, ReplaceAllTable)
{
    struct Case
    {
        const char* text;
        const char* what;
        const char* with;
        size_t start;
        const char* expected;
    };
    // The search goes on after the inserted text, so "aaa" with "aa" to "bb" gives "bba", and a
    // replacement containing the pattern's characters can't loop. A match must begin at or after
    // start: "abcabc" from 1 loses only its second half. An empty pattern or a start past the end
    // changes nothing.
    const Case cases[] = {
        {"a.b.c", ".", "/", 0, "a/b/c"},
        {"a.b.c", ".", "/", 2, "a.b/c"},
        {"aaaa", "aa", "b", 0, "bb"},
        {"aaa", "aa", "bb", 0, "bba"},
        {"hello world", "o", "0", 0, "hell0 w0rld"},
        {"hello world", "world", "there", 0, "hello there"},
        {"xyx", "x", "long", 0, "longylong"},
        {"abcabc", "abc", "", 0, ""},
        {"abcabc", "abc", "", 1, "abc"},
        {"abc", "", "z", 0, "abc"},
        {"abc", "q", "z", 0, "abc"},
        {"abc", "a", "z", 10, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.what << "->" << c.with << " @" << c.start);
        // The two copies differ in the type of the replacement, a view here and an owned string
        // below, which selects the overload.
        core::string viaView(c.text);
        ReplaceAll(viaView, c.what, core::string_ref(c.with), c.start);
        EXPECT_EQ(c.expected, Str(viaView));
        core::string viaString(c.text);
        ReplaceAll(viaString, c.what, core::string(c.with), c.start);
        EXPECT_EQ(c.expected, Str(viaString));
    }
}

TEST(WordReplace, PatternTakenFromTheStringItself)
{
    // Replacing rewrites the characters that the pattern refers to, so the second match is found
    // only if the pattern's original content is still used after the first one.
    core::string text("abcabc");
    const core::string_ref what(text.c_str(), 3); // views text's own characters
    ReplaceAll(text, what, core::string_ref("xy"), 0);
    EXPECT_EQ("xyxy", Str(text));
}

TEST(WordURL, IsURLTable)
{
    // The accepted rows have letters followed by "://". The refused ones lack the name, have one
    // slash, a backslash or a digit in the name, or end too early.
    EXPECT_TRUE(IsURL("http://example.com"));
    EXPECT_TRUE(IsURL("file:///tmp/x"));
    EXPECT_TRUE(IsURL("jar://x"));
    EXPECT_FALSE(IsURL("://x"));
    EXPECT_FALSE(IsURL("http:/x"));
    EXPECT_FALSE(IsURL("C:\\path"));
    EXPECT_FALSE(IsURL("h1tp://x"));
    EXPECT_FALSE(IsURL("http:"));
    EXPECT_FALSE(IsURL(""));
}

TEST(WordCopy, CopyStringTruncated)
{
    char buffer[5];
    // The third argument is the buffer size including the terminator, the fourth the source
    // length. The smaller limit wins: 4 characters here, 2 in the next call.
    CopyStringTruncated(buffer, "abcdefgh", sizeof(buffer), 8);
    EXPECT_STREQ("abcd", buffer);
    CopyStringTruncated(buffer, "abcdefgh", sizeof(buffer), 2);
    EXPECT_STREQ("ab", buffer);
    // A marker, to show whether a size of 0 leaves the buffer alone.
    buffer[0] = 'x';
    CopyStringTruncated(buffer, "abc", 0, 3); // no room at all: untouched
    EXPECT_EQ('x', buffer[0]);
    // A size of 1 has room for the terminator only.
    CopyStringTruncated(buffer, "abc", 1, 3);
    EXPECT_STREQ("", buffer);
}

// The argument list ends at the first null pointer, so each call has to pass one last. In the
// first check {0} becomes A, {{}} becomes {}, {x} disappears and {5}, which has no argument, is
// copied as it stands.
TEST(WordFormatWithArgs, PlaceholderRules)
{
    // Placeholder 0, doubled braces, a non-digit placeholder and one without an argument.
    EXPECT_EQ("A{}{5}", Str(FormatWithArgs("{0}{{}}{x}{5}", "A", nullptr)));
    // Only the first digit counts.
    EXPECT_EQ("second", Str(FormatWithArgs("{12}", "first", "second", nullptr)));
    EXPECT_EQ("b a b", Str(FormatWithArgs("{1} {0} {1}", "a", "b", nullptr)));
    // A lone closing brace is copied; an unclosed placeholder is plain text.
    EXPECT_EQ("a}b", Str(FormatWithArgs("{0}}b", "a", nullptr)));
    // The first placeholder is replaced although the second is never closed.
    EXPECT_EQ("a {0", Str(FormatWithArgs("{0} {0", "a", nullptr)));
    EXPECT_EQ("x{", Str(FormatWithArgs("{0}{", "x", nullptr)));
    // Without arguments the format comes back unchanged.
    EXPECT_EQ("{0}{{}}", Str(FormatWithArgs("{0}{{}}", nullptr)));
    // At most ten arguments are taken.
    EXPECT_EQ("9", Str(FormatWithArgs("{9}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", nullptr)));
    // A long result is written whole.
    const std::string longArg(3000, 'z');
    // The result has 3000 + 2 characters.
    EXPECT_EQ("<" + longArg + ">", Str(FormatWithArgs("<{0}>", longArg.c_str(), nullptr)));
}

TEST(StringBuilder, AppendsAcrossBlocks)
{
    // The argument is far smaller than the text that follows, so the pieces can't all fit in a
    // block of that size.
    StringBuilder builder(4);
    builder << "abc" << core::string("defgh") << -12;
    builder.append("ij", 2);
    // The pieces add up to 3 + 5 + 3 + 2 = 13; -12 counts as three characters.
    EXPECT_EQ(13u, builder.size());
    EXPECT_EQ("abcdefgh-12ij", Str(builder.ToString()));
    builder.clear();
    EXPECT_TRUE(builder.empty());
    EXPECT_EQ("", Str(builder.ToString()));
}
