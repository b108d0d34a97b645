/*
 * Checks the text JSONWrite produces: member order, layout, number and string forms, nesting, and
 * members left out. A typical test fills a writer through Transfer, BeginObject and EndObject,
 * then takes the text in compact or indented form and compares it with a literal. The writer keeps
 * its document after output, so one test can look at the same content in both layouts or go on
 * adding to it. Members appear in the order they were transferred, so the order of calls is part
 * of what is tested.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Takes the writer by reference so that one document can be output more than once, with different
// flags.
core::string JSONWriteCompactText(JSONWrite& writer, uint32_t flags = JSONWrite::kOutputCompact)
{
    core::string text;
    writer.OutputToString(text, flags);
    return text;
}

template <class T>
core::string JSONWriteOneMember(T value, uint32_t metaFlags = kMetaNone)
{
    JSONWrite writer;
    writer.Transfer(value, "v", metaFlags);
    return JSONWriteCompactText(writer);
}

struct JSONWriteVersioned
{
    int32_t a = 3;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Called before the member, so the version comes first in the object.
        transfer.SetVersion(2);
        transfer.Transfer(a, "a");
    }
};
} // namespace

TEST(JSONWrite, NoTransferGivesAnEmptyObject)
{
    JSONWrite writer;
    EXPECT_EQ(JSONWriteCompactText(writer), "{}");
    // An empty object gets no line break or indent, even in the indented layout.
    EXPECT_EQ(JSONWriteCompactText(writer, JSONWrite::kOutputIndented), "{}");
}

TEST(JSONWrite, MembersInTransferOrderCompactAndIndented)
{
    JSONWrite writer;
    int32_t a = -5, b = 7;
    writer.Transfer(a, "a");
    writer.Transfer(b, "b");
    EXPECT_EQ(JSONWriteCompactText(writer), "{\"a\":-5,\"b\":7}");
    EXPECT_EQ(JSONWriteCompactText(writer, JSONWrite::kOutputIndented), "{\n    \"a\": -5,\n    \"b\": 7\n}");
    // The document is unchanged by taking its text: it can be taken again after more members.
    writer.Transfer(a, "a");
    // Members are appended without replacing an earlier one of the same name, so "a" appears
    // twice.
    EXPECT_EQ(JSONWriteCompactText(writer), "{\"a\":-5,\"b\":7,\"a\":-5}");
}

TEST(JSONWrite, ArraysArePlainElementLists)
{
    JSONWrite writer;
    dynamic_array<int32_t> v = {1, 2};
    dynamic_array<int32_t> empty;
    writer.Transfer(v, "v");
    writer.Transfer(empty, "e");
    EXPECT_EQ(JSONWriteCompactText(writer), "{\"v\":[1,2],\"e\":[]}");
    EXPECT_EQ(JSONWriteCompactText(writer, JSONWrite::kOutputIndented),
              "{\n    \"v\": [\n        1,\n        2\n    ],\n    \"e\": []\n}");
}

TEST(JSONWrite, VersionIsAStringAndTheFirstMember)
{
    JSONWrite writer;
    JSONWriteVersioned value;
    writer.Transfer(value, "x");
    EXPECT_EQ(JSONWriteCompactText(writer), "{\"x\":{\"serializedVersion\":\"2\",\"a\":3}}");
}

TEST(JSONWrite, NumberTexts)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Whole reals keep ".0", which sets them apart from integers. Large values are written in full
    // at 1e20 and with an exponent at 1e21; small ones change between 0.000001 and 1e-7. Minus
    // zero loses its sign, and NaN and the infinities are bare words outside standard JSON.
    const Case cases[] = {
        {1.5, "1.5"},
        {100.0, "100.0"},
        {3.0, "3.0"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e21"},
        {1e-7, "1e-7"},
        {0.000001, "0.000001"},
        {0.0000015, "0.0000015"},
        {1234.5678, "1234.5678"},
        {1.5e-10, "1.5e-10"},
        {2.5e300, "2.5e300"},
        {-0.25, "-0.25"},
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(JSONWriteOneMember(c.value), core::string("{\"v\":") + c.text + "}") << c.text;
        // The indented text writes numbers the same way.
        JSONWrite writer;
        double value = c.value;
        writer.Transfer(value, "v");
        EXPECT_EQ(JSONWriteCompactText(writer, JSONWrite::kOutputIndented), core::string("{\n    \"v\": ") + c.text + "\n}")
            << c.text;
    }
    // The float is widened to double first, so the text shows the digits of the float nearest to
    // 0.1.
    EXPECT_EQ(JSONWriteOneMember(0.1f), "{\"v\":0.10000000149011612}");
    EXPECT_EQ(JSONWriteOneMember(int32_t{0}), "{\"v\":0}");
    EXPECT_EQ(JSONWriteOneMember(std::numeric_limits<int32_t>::min()), "{\"v\":-2147483648}");
    // Needs a true 64-bit integer path: a detour through double would round this to
    // 18446744073709551616.
    EXPECT_EQ(JSONWriteOneMember(std::numeric_limits<uint64_t>::max()), "{\"v\":18446744073709551615}");
    EXPECT_EQ(JSONWriteOneMember(std::numeric_limits<int64_t>::min()), "{\"v\":-9223372036854775808}");
}

TEST(JSONWrite, StringEscapes)
{
    EXPECT_EQ(JSONWriteOneMember(core::string("a\nb\"c\td")), "{\"v\":\"a\\nb\\\"c\\td\"}");
    EXPECT_EQ(JSONWriteOneMember(core::string("\x01")), "{\"v\":\"\\u0001\"}");
    EXPECT_EQ(JSONWriteOneMember(core::string("\x1f\b\f\r\\")), "{\"v\":\"\\u001F\\b\\f\\r\\\\\"}");
    // The slash and the bytes of a UTF-8 sequence are copied as they are.
    EXPECT_EQ(JSONWriteOneMember(core::string("a/\xc3\xa9")), "{\"v\":\"a/\xc3\xa9\"}");
    // The text ends at its first NUL.
    EXPECT_EQ(JSONWriteOneMember(core::string("ab\0cd", 5)), "{\"v\":\"ab\"}");
}

TEST(JSONWrite, NamedObjectsNestAndReturnToTheRoot)
{
    JSONWrite writer;
    writer.BeginObject("histogram");
    int32_t a = 1, b = 2;
    writer.Transfer(a, "a");
    writer.BeginObject("inner");
    writer.Transfer(b, "b");
    // Each EndObject steps back one level, so after the second one new members go to the root
    // again.
    writer.EndObject();
    writer.EndObject();
    writer.Transfer(b, "after");
    EXPECT_EQ(JSONWriteCompactText(writer), "{\"histogram\":{\"a\":1,\"inner\":{\"b\":2}},\"after\":2}");
    // An end without a beginning changes nothing.
    writer.EndObject();
    EXPECT_EQ(JSONWriteCompactText(writer), "{\"histogram\":{\"a\":1,\"inner\":{\"b\":2}},\"after\":2}");
}

TEST(JSONWrite, AppendingToAScalarLogsAndDropsTheMember)
{
    // Declared first, so that it is in place when AppendToNode logs.
    LogCapture capture;
    JSONWrite writer;
    JSONValue scalar(5);
    JSONValue node(7);
    writer.AppendToNode(scalar, "x", node);
    EXPECT_TRUE(capture.Contains("Unexpected node type."));
    EXPECT_EQ(scalar.GetInt(), 5);
}

TEST(JSONWrite, SkipFlaggedMembersOnlyUnderTheSkipOption)
{
    int32_t a = 1;
    {
        JSONWrite writer(kTransferSkipFlaggedFields);
        writer.Transfer(a, "a", kMetaSkipInFlaggedTransfers);
        EXPECT_EQ(JSONWriteCompactText(writer), "{}");
    }
    {
        // The meta flag alone does not hide a member; the writer has to be created with the option
        // as well.
        JSONWrite writer;
        writer.Transfer(a, "a", kMetaSkipInFlaggedTransfers);
        EXPECT_EQ(JSONWriteCompactText(writer), "{\"a\":1}");
    }
}
