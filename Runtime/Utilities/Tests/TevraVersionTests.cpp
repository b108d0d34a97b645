/*
 * Checks version parsing, ordering and the engine's own version text against literal field values.
 * The parsing tests give Parse a fresh or already filled record while a LogCapture is alive, then
 * compare the returned cursor, the five fields and, in the two tables, the logged text. The
 * ordering test builds its operands through the text constructor, so it relies on the parsing that
 * the tables pin down.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/TevraVersion.h"

namespace
{
struct Fields
{
    // The order matches the brace lists in the tables, so a new field has to be added to every row
    // and to ExpectFields.
    int32_t major, minor, patch, releaseType, releaseNumber;
};

void ExpectFields(const TevraVersion& version, const Fields& f)
{
    EXPECT_EQ(f.major, version.major);
    EXPECT_EQ(f.minor, version.minor);
    EXPECT_EQ(f.patch, version.patch);
    EXPECT_EQ(f.releaseType, version.releaseType);
    EXPECT_EQ(f.releaseNumber, version.releaseNumber);
}
} // namespace

TEST(TevraVersion, ValidTextsTable)
{
    struct Case
    {
        const char* text;
        Fields fields;
        // Distance from text to the returned cursor. It equals the text's length except in the 'x'
        // and "-extra" rows.
        size_t consumed;
    };
    // Missing parts read as 0 and a missing letter as final, so "2019" gives type 2. The letter's
    // case is ignored: "B12" gives type 1 and number 12.
    const Case cases[] = {
        {"2019.2.21v1", {2019, 2, 21, 2, 1}, 11},
        {"2019.2.21f3", {2019, 2, 21, 2, 3}, 11},
        {"2019.2", {2019, 2, 0, 2, 0}, 6},
        {"2019", {2019, 0, 0, 2, 0}, 4},
        {"2019.3.0a5", {2019, 3, 0, 0, 5}, 10},
        {"2019.3.0B12", {2019, 3, 0, 1, 12}, 11},
        {"2018.4.9p2", {2018, 4, 9, 3, 2}, 10},
        {"2019.4.1x9", {2019, 4, 1, 4, 0}, 8}, // the cursor stays on the 'x'
        {"2019.2.21", {2019, 2, 21, 2, 0}, 9},
        {"2019.2.21f1-extra", {2019, 2, 21, 2, 1}, 11}, // characters after it are not examined
        {"", {0, 0, 0, 2, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        TevraVersion version;
        const char* end = TevraVersion::Parse(version, c.text);
        // Stops here on null, because the subtraction below needs a cursor inside the text.
        ASSERT_NE(nullptr, end);
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.text));
        ExpectFields(version, c.fields);
        EXPECT_EQ("", capture.Text());
    }
}

TEST(TevraVersion, ErrorsAreLoggedAndKeepTheFieldsRead)
{
    struct Case
    {
        const char* text;
        Fields fields;
        const char* message;
    };
    // The release type shows how far parsing got: "2019.2.21q1" fails at the letter and keeps type
    // 0, while "2019.2.21fz" has already stored type 2 when the number fails.
    const Case cases[] = {
        {"2019,2", {2019, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"2019.2.21q1",
         {2019, 2, 21, 0, 0},
         "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"2019.y",
         {2019, 0, 0, 0, 0},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got y"},
        {"v2019", {0, 0, 0, 0, 0}, "number digit(0 - 9)"},
        {"2019.2.21fz", {2019, 2, 21, 2, 0}, "got z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        TevraVersion version;
        EXPECT_EQ(nullptr, TevraVersion::Parse(version, c.text));
        ExpectFields(version, c.fields);
        // A substring match, so a row may give just the part of the message that matters.
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
    }
}

TEST(TevraVersion, ParseResetsTheRecordFirst)
{
    // Leaves all five fields nonzero (2020, 1, 2, 1, 3), so any value that survived the second
    // parse would show.
    TevraVersion version("2020.1.2b3");
    LogCapture capture;
    EXPECT_EQ(nullptr, TevraVersion::Parse(version, "7,"));
    ExpectFields(version, {7, 0, 0, 0, 0});
}

TEST(TevraVersion, Ordering)
{
    const TevraVersion engine("2019.2.21v1");
    EXPECT_TRUE(engine < TevraVersion("2019.2.21p1"));
    EXPECT_TRUE(engine < TevraVersion("2019.3.0a1"));
    EXPECT_FALSE(engine < engine);
    EXPECT_FALSE(TevraVersion("2019.2.21p1") < engine);
    // 'v' and 'f' are both stored as final, so the two texts compare equal.
    EXPECT_TRUE(TevraVersion("2019.2.21f1") == engine);
    // The type is compared before the number: beta 1 is below final 2 although 9 is above 1.
    EXPECT_TRUE(TevraVersion("2019.2.21b9") < TevraVersion("2019.2.21f1"));
    EXPECT_TRUE(TevraVersion("2018.4.36f1") < TevraVersion("2019.1.0a1"));
    EXPECT_TRUE(TevraVersion("2019.2.21f1") < TevraVersion("2019.2.21f2"));
    // Numbers compare by value; as plain text "9" would sort after "10".
    EXPECT_TRUE(TevraVersion("2019.2.9") < TevraVersion("2019.2.10"));
}

TEST(TevraVersion, CurrentEngineVersion)
{
    ExpectFields(GetCurrentEngineVersion(), {2019, 2, 21, 2, 1});
    EXPECT_STREQ("2019.2.21v1", kEngineVersionText);
    const core::string full = GetFullVersion();
    // 13 covers the 11 version characters, the space and the opening bracket.
    EXPECT_EQ(0, strncmp(full.c_str(), "2019.2.21v1 (", 13));
    EXPECT_EQ(')', full.back());
    EXPECT_FALSE(GetBuildBranch().empty());
}
