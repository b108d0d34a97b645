/*
 * Checks how ConsolePrintLong cuts text into separate prints, and how the result of a print hook
 * decides whether standard output gets the text too. The splitting tests collect the prints with
 * LogCapture and compare them piece by piece; the hook test installs its own hook and captures
 * standard output instead.
 */
#include <gtest/gtest.h>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Testing/LogCapture.h"
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Texts(const LogCapture& capture)
{
    std::vector<std::string> texts;
    for (const LogCapture::Print& print : capture.Prints())
        texts.push_back(print.text);
    return texts;
}
} // namespace

TEST(ConsolePrintLong, LongSingleLineIsSplitIntoChunksOf1023)
{
    LogCapture capture;
    std::string text;
    // A repeating alphabet makes a shifted cut visible: 1023 % 26 is 9, so the second piece must
    // start with 'j'.
    for (int i = 0; i < 3000; ++i)
        text += static_cast<char>('a' + i % 26);
    ConsolePrintLong(text.c_str());
    const std::vector<std::string> texts = Texts(capture);
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(text.substr(0, 1023) + "\n", texts[0]);
    EXPECT_EQ(text.substr(1023, 1023) + "\n", texts[1]);
    EXPECT_EQ(text.substr(2046) + "\n", texts[2]);
    // 3000 - 2 * 1023 leaves 954 characters, plus the line end added to each piece.
    EXPECT_EQ(954u + 1, texts[2].size());
    for (const LogCapture::Print& print : capture.Prints())
        EXPECT_EQ(kConsoleOutputPlain, print.outputType);
}

TEST(ConsolePrintLong, LineEndsSplitPiecesAndRunsOfThemAreSkipped)
{
    // Line ends are dropped from the input and one "\n" is added per piece, so text made only of
    // line ends prints nothing. With a chunk of 3, "abcdefgh" gives "abc", "def" and the rest
    // "gh", and the next line starts a new piece.
    const struct
    {
        const char* text;
        int chunk;
        std::vector<std::string> expected;
    } cases[] = {
        {"\r\n\nfirst\nsecond\r\n\r\n\nthird", -1, {"first\n", "second\n", "third\n"}},
        {"abcdefgh\nij", 3, {"abc\n", "def\n", "gh\n", "ij\n"}},
        {"abc\n", 3, {"abc\n"}},
        {"", -1, {}},
        {"\n\r\n", -1, {}},
        {"x", 0, {"x\n"}}, // a chunk of 0 would never advance: the default size is used
        {"xyz", -7, {"xyz\n"}},
    };
    for (const auto& c : cases)
    {
        LogCapture capture;
        ConsolePrintLong(c.text, c.chunk);
        EXPECT_EQ(c.expected, Texts(capture)) << '"' << c.text << "\" chunk " << c.chunk;
    }
    ConsolePrintLong(nullptr); // nothing, no crash
}

TEST(ConsolePrintLong, ChunksLargerThanTheStackPieceStayWhole)
{
    LogCapture capture;
    const std::string text(5000, 'q');
    ConsolePrintLong(text.c_str(), 4096);
    // 5000 characters are one full chunk of 4096 and a rest of 904.
    EXPECT_EQ((std::vector<std::string>{std::string(4096, 'q') + "\n", std::string(904, 'q') + "\n"}), Texts(capture));
}

namespace
{
int s_HookCalls = 0;
int s_HookResult = 0;
// The hook receives the format before the arguments are filled in, which is why it compares
// against "value %d\n" for every call.
int CountingHook(int outputType, const char* format, va_list)
{
    ++s_HookCalls;
    EXPECT_EQ(kConsoleOutputPlain, outputType);
    EXPECT_STREQ("value %d\n", format);
    return s_HookResult;
}
} // namespace

TEST(ConsolePrint, HookDecidesWhetherStandardOutputAlsoGetsTheText)
{
    const ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(CountingHook);
    s_HookCalls = 0;

    s_HookResult = 0; // consumed
    testing::internal::CaptureStdout();
    ConsolePrintf("value %d\n", 1);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    s_HookResult = 1; // also to standard output
    testing::internal::CaptureStdout();
    ConsolePrintf("value %d\n", 2);
    EXPECT_EQ("value 2\n", testing::internal::GetCapturedStdout());

    SetConsolePrintHook(nullptr); // no hook: standard output only
    testing::internal::CaptureStdout();
    ConsolePrintf("value %d\n", 3);
    EXPECT_EQ("value 3\n", testing::internal::GetCapturedStdout());

    // The hook is global, so the earlier one is put back for the tests that follow.
    SetConsolePrintHook(previous);
    // The third print ran without a hook and must not have been counted.
    EXPECT_EQ(2, s_HookCalls);
}
