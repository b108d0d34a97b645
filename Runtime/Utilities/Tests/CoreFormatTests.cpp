/*
 * Compares the text that core::Format builds with expected strings, covering alignment, number
 * specifications, braces, named arguments and string arguments. A placeholder holds an index or a
 * name, then an optional width after a comma and an optional specification after a colon. Most
 * tests go through the variadic call; the last one builds the argument list by hand to show how
 * names are switched on.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Utilities/CoreFormat.h"

namespace
{
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}
} // namespace

TEST(CoreFormat, AlignmentPadsWithSpaces)
{
    EXPECT_EQ("   42", Str(core::Format("{0,5}", 42)));
    EXPECT_EQ("42   ", Str(core::Format("{0,-5}", 42)));
    EXPECT_EQ("12345", Str(core::Format("{0,3}", 12345))); // never cut
    EXPECT_EQ("[  abc]", Str(core::Format("[{0,5}]", "abc")));
    // The specification is applied first and the width second: -7 becomes "-007", then two spaces
    // fill it up to six characters.
    EXPECT_EQ("  -007", Str(core::Format("{0,6:d3}", -7)));
}

TEST(CoreFormat, IntegerSpecificationTable)
{
    struct Case
    {
        const char* format;
        int32_t value;
        const char* expected;
    };
    // The expected texts fix several rules. With e the exponent has at least three digits, with g
    // two. Plain x pads to an even number of digits, so 0x123 gives "0123". Negative values print
    // in hex as their 32-bit pattern, and extra width adds zeros rather than sign digits: -1 with
    // x10 gives "00ffffffff". With g2, 100 stays in full while 101 becomes "1.01e+02".
    const Case cases[] = {
        {"{0}", 2000000000, "2000000000"},
        {"{0}", -5, "-5"},
        {"{0}", INT32_MIN, "-2147483648"},
        {"{0:d}", 7, "7"},
        {"{0:d3}", -7, "-007"},
        {"{0:D5}", 42, "00042"},
        {"{0:d1}", 123, "123"},
        {"{0:f}", 5, "5.00"},
        {"{0:F0}", 5, "5"},
        {"{0:f3}", -12, "-12.000"},
        {"{0:e}", 123456789, "1.234568e+008"},
        {"{0:E2}", 123456789, "1.23E+008"},
        {"{0:e2}", 5, "5.00e+000"},
        {"{0:e0}", 7, "7e+000"},
        {"{0:e1}", 999, "1.0e+003"}, // rounding carries through the nines
        {"{0:e2}", 1995, "2.00e+003"},
        {"{0:e2}", 1994, "1.99e+003"},
        {"{0:e}", -42, "-4.200000e+001"},
        {"{0:e}", 0, "0.000000e+000"},
        {"{0:x}", 5, "05"},
        {"{0:x}", 0x123, "0123"},
        {"{0:x4}", 5, "0005"},
        {"{0:X}", 0xABCDEF, "ABCDEF"},
        {"{0:x}", 0, "00"},
        {"{0:x}", -1, "ffffffff"},
        {"{0:X4}", -2, "FFFFFFFE"},
        {"{0:x10}", -1, "00ffffffff"},
        {"{0:g}", 2000000000, "2000000000"},
        {"{0:g2}", 100, "100"},
        {"{0:g2}", 101, "1.01e+02"},
        {"{0:G2}", 12345, "1.23E+04"},
        {"{0:g2}", -100000, "-100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Str(core::Format(c.format, c.value))) << c.format << " " << c.value;
}

TEST(CoreFormat, UnsignedSixtyFourBitValues)
{
    EXPECT_EQ("18446744073709551615", Str(core::Format("{0}", UINT64_MAX)));
    EXPECT_EQ("ffffffffffffffff", Str(core::Format("{0:x}", UINT64_MAX)));
    EXPECT_EQ("0000000100000000", Str(core::Format("{0:x16}", uint64_t(1) << 32)));
    EXPECT_EQ("18446744073709551615", Str(core::Format("{0:g}", UINT64_MAX))); // below 10^20
    // The 1 asks for one digit after the point: 1.8446...e19 is shortened to 1.8e+19.
    EXPECT_EQ("1.8e+19", Str(core::Format("{0:g1}", UINT64_MAX)));
    // Unsigned 32-bit values keep their magnitude.
    EXPECT_EQ("4294967295", Str(core::Format("{0}", UINT32_MAX)));
}

TEST(CoreFormat, BracesAndMissingArguments)
{
    EXPECT_EQ("{literal}", Str(core::Format("{{literal}}", 1)));
    EXPECT_EQ("a}b", Str(core::Format("a}b", 1)));
    // A placeholder without a matching argument is copied through unchanged, braces included, so a
    // mistake stays visible in the output.
    EXPECT_EQ("1 {1} {x}", Str(core::Format("{0} {1} {x}", 1)));
    EXPECT_EQ("1 {0", Str(core::Format("{0} {0", 1)));
    EXPECT_EQ("{-1}", Str(core::Format("{-1}", 1)));
    EXPECT_EQ("no placeholders", Str(core::Format("no placeholders")));
}

TEST(CoreFormat, TextsIgnoreTheSpecification)
{
    const core::string engineString("str");
    // The length of 4 cuts the view to "view"; formatting must honour it and not read on to the
    // terminator.
    const core::string_ref view("view-tail", 4);
    EXPECT_EQ("str view text", Str(core::Format("{0:x8} {1:d5} {2:e}", engineString, view, "text")));
    const char* nullText = nullptr;
    EXPECT_EQ("[]", Str(core::Format("[{0}]", nullText)));
}

TEST(CoreFormat, NamedArguments)
{
    EXPECT_EQ("mesh has 12 vertices", Str(core::Format("{name} has {count} vertices", core::NamedArg("name", "mesh"),
                                                       core::NamedArg("count", 12))));
    // The named argument also takes a position, so {0} still means the plain 7 in front of it.
    EXPECT_EQ("7 and 0007", Str(core::Format("{0} and {n:d4}", 7, core::NamedArg("n", 7))));
    EXPECT_EQ("{missing}", Str(core::Format("{missing}", core::NamedArg("name", 1))));
    // Names must match in full: "name" is a prefix of "name2" but does not fill it.
    EXPECT_EQ("{name2}", Str(core::Format("{name2}", core::NamedArg("name", 1))));
}

TEST(CoreFormat, ResultCarriesTheTemporaryLabel)
{
    EXPECT_EQ(kMemTempAlloc, core::Format("{0}", 1).get_memory_label());
}

TEST(CoreFormat, ExplicitArgumentList)
{
    const int32_t value = 255;
    // One argument is a formatting function, a pointer to the value and a name. The value is not
    // copied here, so it must outlive the Format call.
    const core::FormatArg args[] = {{&core::format_detail::FormatInt32, &value, "v"}};
    // The last field is a bit mask of arguments that have names: bit 0 set makes "v" usable for
    // argument 0.
    EXPECT_EQ("ff", Str(core::Format(core::string_ref("{v:x}"), core::FormatArgs{args, 1, 1})));
    // Without the name bit the name is not looked at.
    EXPECT_EQ("{v:x}", Str(core::Format(core::string_ref("{v:x}"), core::FormatArgs{args, 1, 0})));
}
