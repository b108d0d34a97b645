// Console text of scripts reaches the engine's console output unchanged: no log type, no prefix,
// no line end added, null dropped, bad character ranges refused before anything is written.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/TevraLogWriter.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::TevraLogWriter;

namespace
{
// Builds a script char array of exactly `length` elements from a UTF-16 literal. The literal's
// terminator is not copied, so the ranges passed to WriteChars are judged against the visible
// characters alone.
osk::Array* Chars(const char16_t* text, size_t length)
{
    osk::Array* array = osk::NewArray(osk::Corlib().charClass, static_cast<int64_t>(length));
    for (size_t i = 0; i < length; ++i)
        osk::ArrayElements<char16_t>(array)[i] = text[i];
    return array;
}

TEST(TevraLogWriter, TextAndCharactersArePrintedUnchangedAsPlainConsoleOutput)
{
    TevraLogWriter::Init();
    TevraLogWriter* writer = TevraLogWriter::GetInstalled();
    ASSERT_NE(writer, nullptr);
    // The capture starts after the writer is installed, because the final comparison is exact and
    // should see only the writes below.
    LogCapture capture;
    TevraLogWriter::WriteString(writer, osk::NewString("abc"));
    TevraLogWriter::WriteChar(writer, u'\n');
    // Percent signs and braces would be altered or swallowed if the text were ever used as a
    // format string.
    TevraLogWriter::WriteString(writer, osk::NewString("100% {0} %s"));
    TevraLogWriter::WriteString(writer, nullptr);
    // Index 1 and count 2 pick "yz" out of "xyz". It lands directly behind "%s" because the null
    // string before it adds nothing.
    TevraLogWriter::WriteChars(writer, Chars(u"xyz", 3), 1, 2);
    EXPECT_EQ(capture.Text(), "abc\n100% {0} %syz");
    for (const LogCapture::Print& print : capture.Prints())
        EXPECT_EQ(print.outputType, kConsoleOutputPlain);
}

TEST(TevraLogWriter, BadCharacterRangesRaiseBeforeAnythingIsWritten)
{
    TevraLogWriter::Init();
    TevraLogWriter* writer = TevraLogWriter::GetInstalled();
    struct Case
    {
        int32_t index;
        int32_t count;
    };
    // With three characters, {2, 2} would end at 4, one past the end, and {4, 0} starts past the
    // end although it asks for nothing.
    const Case cases[] = {{-1, 1}, {0, -1}, {2, 2}, {4, 0}};
    // One capture spans every refused call, so a single character written before a check fails
    // would show in the last comparison.
    LogCapture capture;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << ", " << c.count);
        const RaisedScriptException raised =
            CatchScriptException([&] { TevraLogWriter::WriteChars(writer, Chars(u"xyz", 3), c.index, c.count); });
        EXPECT_EQ(raised.className, "System.ArgumentOutOfRangeException");
    }
    // The range 0, 0 is valid in itself, so only the null array can be the cause of this
    // exception.
    const RaisedScriptException raised =
        CatchScriptException([&] { TevraLogWriter::WriteChars(writer, nullptr, 0, 0); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
    EXPECT_EQ(capture.Text(), "");
}
} // namespace
