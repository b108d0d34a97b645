/*
 * Checks how the JSON reader finds members and what it does with text it cannot use. Each test
 * builds a reader over a literal, transfers values by name, then looks at the values and at
 * whether the last property was found. Values start out non-zero wherever a kept value must differ
 * from a cleared one. Former field names come from a process-wide table, so tests that register
 * some clear them again before they end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Serialize/RenamedFields.h"
#include <string>
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The distinct defaults 10 and 20 show which field was left alone. The string from GetTypeString
// is the type name under which the tests register former field names.
struct JSONReadPair
{
    int32_t a = 10;
    int32_t b = 20;
    static const char* GetTypeString() { return "JSONReadPair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// Reads one member "v" of the text into a value of T starting at initial.
template <class T>
T JSONReadMemberV(const char* text, T initial, uint32_t metaFlags = kMetaNone)
{
    JSONRead reader(text);
    reader.Transfer(initial, "v", metaFlags);
    return initial;
}
} // namespace

TEST(JSONRead, PresentMemberIsReadAndMissingOneKeepsItsValue)
{
    JSONRead reader("{\"a\":1}");
    JSONReadPair pair;
    reader.Transfer(pair.a, "a");
    EXPECT_TRUE(reader.DidReadLastProperty());
    reader.Transfer(pair.b, "b");
    EXPECT_FALSE(reader.DidReadLastProperty());
    EXPECT_EQ(pair.a, 1);
    EXPECT_EQ(pair.b, 20);
}

TEST(JSONRead, TextsThatDoNotParseReadNothingAndLogNothing)
{
    // The cases are an unclosed object, a second root, trailing text, the two comment styles and
    // an empty text. Several hold a readable "a", so the 5 that stays shows that nothing of a
    // failed parse is used.
    const char* const texts[] = {"{\"a\":1", "{\"a\":1}{\"b\":2}", "{\"a\":1} 7", "{\"a\":/*x*/1}", "// c\n{\"a\":1}", ""};
    for (const char* text : texts)
    {
        // The capture starts before the reader is built, so that a message logged while parsing
        // would be caught too.
        LogCapture capture;
        JSONRead reader(text);
        int32_t a = 5;
        reader.Transfer(a, "a");
        EXPECT_EQ(a, 5) << text;
        EXPECT_FALSE(reader.DidReadLastProperty()) << text;
        EXPECT_TRUE(reader.GetDocument().IsNull()) << text;
        EXPECT_EQ(capture.Text(), "") << text;
    }
}

TEST(JSONRead, NaNAndInfinityTokensAreNumbers)
{
    // Both the short and the long spelling of infinity are accepted, as is a leading minus.
    JSONRead reader("{\"n\":NaN,\"m\":-Infinity,\"i\":Inf,\"j\":Infinity}");
    ASSERT_FALSE(reader.HasParseError());
    double n = 0, m = 0, i = 0, j = 0;
    reader.Transfer(n, "n");
    reader.Transfer(m, "m");
    reader.Transfer(i, "i");
    reader.Transfer(j, "j");
    EXPECT_TRUE(std::isnan(n));
    EXPECT_TRUE(std::isinf(m) && m < 0);
    EXPECT_TRUE(std::isinf(i) && i > 0);
    EXPECT_TRUE(std::isinf(j) && j > 0);
}

TEST(JSONRead, NamesMatchExactlyAndTheFirstOfTwoWins)
{
    // "A" does not match "a", so a keeps 7. Of the two "b" members the first is used, which gives
    // 2 and not 3.
    JSONRead reader("{\"A\":1,\"b\":2,\"b\":3}");
    int32_t a = 7, b = 0;
    reader.Transfer(a, "a");
    EXPECT_FALSE(reader.DidReadLastProperty());
    reader.Transfer(b, "b");
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 2);
}

TEST(JSONRead, FormerNameIsFoundOnlyWhenThePresentOneIsAbsent)
{
    // The arguments are the type name, the former field name and the present one. The former name
    // applies only while the reader is inside a value of that type.
    RegisterRenamedField("JSONReadPair", "oldA", "a");
    {
        JSONRead reader("{\"x\":{\"oldA\":4}}");
        JSONReadPair pair;
        reader.Transfer(pair, "x");
        EXPECT_EQ(pair.a, 4);
    }
    {
        JSONRead reader("{\"x\":{\"oldA\":4,\"a\":9}}");
        JSONReadPair pair;
        reader.Transfer(pair, "x");
        EXPECT_EQ(pair.a, 9);
    }
    {
        // Outside a value of that type the former name means nothing.
        JSONRead reader("{\"oldA\":4}");
        int32_t a = 1;
        reader.Transfer(a, "a");
        EXPECT_EQ(a, 1);
    }
    // The table is shared by the whole process; an entry left here would change how later tests
    // read this type.
    ClearRenamedFields();
}

TEST(JSONRead, OwnNameConversionsComeBeforeTheEnginesAndStayWithTheReader)
{
    RegisterRenamedField("JSONReadPair", "engineA", "a");
    // Readers get the address of this table, so it is declared outside the loop and outlives each
    // of them.
    RenamedFieldTable own;
    own.Register("JSONReadPair", "ownA", "a");
    own.Register("JSONReadPair", "ownB", "b");
    struct Case
    {
        const char* text;
        bool withOwnTable;
        int32_t a;
        int32_t b;
    };
    const Case cases[] = {
        // The reader's table is tried first, then the engine's.
        {R"({"x":{"ownA":1,"engineA":2,"ownB":3}})", true, 1, 3},
        {R"({"x":{"engineA":2,"ownB":3}})", true, 2, 3},
        // The present name still wins over both.
        {R"({"x":{"ownA":1,"engineA":2,"a":5}})", true, 5, 20},
        // A reader without its own table knows only the engine's names.
        {R"({"x":{"ownA":1,"engineA":2,"ownB":3}})", false, 2, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.withOwnTable ? " with own table" : " without"));
        JSONRead reader(c.text);
        if (c.withOwnTable)
            reader.SetNameConversions(&own);
        JSONReadPair pair;
        reader.Transfer(pair, "x");
        EXPECT_EQ(pair.a, c.a);
        EXPECT_EQ(pair.b, c.b);
    }
    ClearRenamedFields();
}

TEST(JSONRead, ArrayMemberOfAnotherKindLogsOnceAndKeepsTheArray)
{
    LogCapture capture;
    JSONRead reader("{\"v\":\"text\",\"w\":null}");
    // Both arrays start filled, which separates the two results: the string leaves 1 and 2 in
    // place, while null empties its array.
    dynamic_array<int32_t> v = {1, 2};
    dynamic_array<int32_t> w = {3, 4};
    reader.Transfer(v, "v");
    EXPECT_TRUE(reader.DidReadLastProperty());
    reader.Transfer(w, "w");
    EXPECT_TRUE(reader.DidReadLastProperty());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(w.size(), 0u);
    const std::string text = capture.Text();
    const size_t first = text.find("Unexpected node type.");
    ASSERT_NE(first, std::string::npos);
    // Searching again from just past the first hit shows that the string logged once and that null
    // added no second message.
    EXPECT_EQ(text.find("Unexpected node type.", first + 1), std::string::npos);
}

TEST(JSONRead, DataVersionOfTheCurrentValue)
{
    struct Case
    {
        const char* text;
        int32_t version;
    };
    // A missing version is 1. The string "2" and the number 2 mean the same, 2.9 loses its
    // fraction, -1 falls back to 1, and true gives 0.
    const Case cases[] = {
        {"{}", 1}, {"{\"serializedVersion\":\"2\"}", 2}, {"{\"serializedVersion\":2}", 2},
        {"{\"serializedVersion\":2.9}", 2}, {"{\"serializedVersion\":-1}", 1}, {"{\"serializedVersion\":true}", 0},
    };
    for (const Case& c : cases)
    {
        JSONRead reader(c.text);
        EXPECT_EQ(reader.GetDataVersion(), c.version) << c.text;
        // The answer is kept for the value: a second call gives it again.
        EXPECT_EQ(reader.GetDataVersion(), c.version) << c.text;
    }
}

TEST(JSONRead, SkipFlaggedMembersOnlyUnderTheSkipOption)
{
    const char* text = "{\"a\":3}";
    {
        // The member is skipped only when the reader's option and the field's flag are both set.
        // Without the option, as in the second block, the flag has no effect.
        JSONRead reader(text, kTransferSkipFlaggedFields);
        int32_t a = 1;
        reader.Transfer(a, "a", kMetaSkipInFlaggedTransfers);
        EXPECT_EQ(a, 1);
        EXPECT_FALSE(reader.DidReadLastProperty());
    }
    {
        JSONRead reader(text);
        int32_t a = 1;
        reader.Transfer(a, "a", kMetaSkipInFlaggedTransfers);
        EXPECT_EQ(a, 3);
    }
}

TEST(JSONRead, UnnamedLookupStopsAtTheEndOfTheArray)
{
    JSONRead reader("[1,2]");
    // With a null name each call moves on to the next element, and the reader holds the position
    // between calls. Two elements give two results, and calls past the end go on returning null.
    const JSONValue* root = &reader.GetDocument();
    ASSERT_NE(reader.FindMember(root, nullptr), nullptr);
    ASSERT_NE(reader.FindMember(root, nullptr), nullptr);
    EXPECT_EQ(reader.FindMember(root, nullptr), nullptr);
    EXPECT_EQ(reader.FindMember(root, nullptr), nullptr);
}

TEST(JSONRead, InPlaceParseReadsStrings)
{
    // In-place parsing works in the buffer itself, so the text must be a writable array and not a
    // literal. The escape in "s" is there because decoding it turns two characters into one.
    char text[] = "{\"s\":\"a\\nb\",\"n\":2}";
    JSONRead reader(text, kTransferNoOptions, kMemTempAlloc, true);
    core::string s;
    int32_t n = 0;
    reader.Transfer(s, "s");
    reader.Transfer(n, "n");
    EXPECT_EQ(s, "a\nb");
    EXPECT_EQ(n, 2);
}

TEST(JSONRead, NestedRecordThatIsNotAnObjectKeepsItsFieldsButCountsAsFound)
{
    // "x" is a number where an object is expected: it counts as found, yet both fields keep their
    // defaults. Reading "y" afterwards shows that the reader is back at the root.
    JSONRead reader("{\"x\":3,\"y\":{\"a\":5}}");
    JSONReadPair x, y;
    reader.Transfer(x, "x");
    EXPECT_TRUE(reader.DidReadLastProperty());
    reader.Transfer(y, "y");
    EXPECT_EQ(x.a, 10);
    EXPECT_EQ(x.b, 20);
    EXPECT_EQ(y.a, 5);
    EXPECT_EQ(y.b, 20);
}

TEST(JSONRead, TextsNestedTooDeeplyAreRefusedWithAnError)
{
    // The arrays alone reach the limit, and the enclosing object makes the text one level too
    // deep. The block below uses one array fewer, which is exactly at the limit.
    std::string deep = "{\"a\":1,\"x\":";
    for (size_t i = 0; i < kJSONMaxNestingDepth; ++i)
        deep += "[";
    std::string closing(kJSONMaxNestingDepth, ']');
    {
        // At the limit (one object and the arrays below it) the text still reads.
        std::string text = "{\"a\":1,\"x\":" + std::string(kJSONMaxNestingDepth - 1, '[') +
                           std::string(kJSONMaxNestingDepth - 1, ']') + "}";
        JSONRead reader(text.c_str());
        int32_t a = 0;
        reader.Transfer(a, "a");
        EXPECT_EQ(a, 1);
        EXPECT_FALSE(reader.HasParseError());
    }
    LogCapture capture;
    const std::string text = deep + closing + "}";
    JSONRead reader(text.c_str());
    int32_t a = 0;
    reader.Transfer(a, "a");
    // "a" stands before the deep part, but the text is refused as a whole, so not even that member
    // is read.
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(capture.Contains("nested deeper"));
    EXPECT_TRUE(reader.HasParseError()) << "a refused text reads as one that did not parse";
    // Brackets inside strings are text, not nesting.
    const std::string quoted = "{\"a\":2,\"s\":\"" + std::string(2000, '[') + "\\\"" + "\"}";
    // The string ends in an escaped quote, which must be passed over to find its real end. Reading
    // 2 also replaces the 0 left by the refused text.
    JSONRead quotedReader(quoted.c_str());
    quotedReader.Transfer(a, "a");
    EXPECT_EQ(a, 2);
}
