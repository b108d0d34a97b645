/*
 * Feeds raw script stack traces through the clean-up that prepares them for the log and compares
 * the resulting text. The fixture fixes the current folder, because file paths are shortened
 * relative to it. Two further groups cover the prefix test that recognises engine and system
 * frames, and the log callback when there is no script stack to read.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
class PostprocessStacktraceTest : public testing::Test
{
protected:
    // The folder is shared by the whole process, so the old one is kept and put back by TearDown.
    // With "/project" current, "/project/Assets/Game.src" is logged as "Assets/Game.src".
    void SetUp() override { m_Previous = VirtualFileSystem::SetCurrentFolder("/project"); }
    void TearDown() override { VirtualFileSystem::SetCurrentFolder(m_Previous.c_str()); }

    static std::string Postprocess(const char* text)
    {
        core::string output;
        Scripting::PostprocessStacktrace(text, output);
        return std::string(output.c_str(), output.size());
    }

    core::string m_Previous;
};

// One row of the table: the name is printed on failure, so it states the rule that the row checks.
struct StackTraceCase
{
    const char* name;
    const char* input;
    const char* expected;
};

TEST_F(PostprocessStacktraceTest, CleansEachFrameForTheLog)
{
    // Each row isolates one rule. In the first, two TevraEngine lines follow each other: only the
    // second stays, without its "(at Logger.src:9)", and the Game line after it is kept whole. In
    // the second, the leading "at " and the address go, and "in /project/Assets/Game.src:10"
    // becomes "(at Assets/Game.src:10)". Every line that is kept ends in a newline, even where the
    // input had none, and an input with no line worth keeping gives an empty text.
    const StackTraceCase cases[] = {
        {"engine frames fold into the last one, without its location",
         "TevraEngine.Debug:Log (Object) (at Debug.src:5)\n"
         "TevraEngine.Logger:Write () (at Logger.src:9)\n"
         "Game:Update () (at Assets/Game.src:10)\n",
         "TevraEngine.Logger:Write ()\nGame:Update () (at Assets/Game.src:10)\n"},
        {"address, project folder and location", "at Game.Update () [0x00012] in /project/Assets/Game.src:10",
         "Game.Update () (at Assets/Game.src:10)\n"},
        {"backslashes", "at Game.Load () [0x1] in \\project\\Assets\\Load.src:4",
         "Game.Load () (at Assets/Load.src:4)\n"},
        {"unknown file", "at Game.Tick () [0x0] in <filename unknown>:0", "Game.Tick ()\n"},
        {"a bracketed word is dropped, text after an address is kept", "[Word]\n[0x0001] text", " text\n"},
        {"unmanaged and wrapper frames are dropped",
         "in (unmanaged) native\n(wrapper managed-to-native) Game:Call ()\n(wrapper delegate-invoke) X\n"
         "at <0x00000> <unknown method>\nGame:Run ()",
         "Game:Run ()\n"},
        {"the editor's game-view rendering ends the trace",
         "Game:Draw ()\nTevraEditor.EditorGUIUtility:RenderGameViewCameras ()\nGame:After ()", "Game:Draw ()\n"},
        {"an engine frame that is the last line stays whole", "Game:A ()\nTevraEngine.X:Y () (at a.src:1)",
         "Game:A ()\nTevraEngine.X:Y () (at a.src:1)\n"},
        {"blank lines and surrounding blanks", "\n  \t\r\n\t Game:B () \r\n\n", "Game:B ()\n"},
        {"nothing left", "[Only]\n\n", ""},
    };
    for (const StackTraceCase& c : cases)
        EXPECT_EQ(Postprocess(c.input), c.expected) << c.name;
}

TEST_F(PostprocessStacktraceTest, ANullTextLeavesTheOutputAlone)
{
    // Starts with text in it, since an empty string could not tell an untouched output from a
    // cleared one.
    core::string output("kept");
    Scripting::PostprocessStacktrace(nullptr, output);
    EXPECT_EQ(std::string(output.c_str()), "kept");
}

TEST(IsSystemStacktraceLine, KnowsTheEngineAndSystemNamespaces)
{
    // The false rows mark the limits of the match: the namespace must stand at the very start, so
    // a leading blank defeats it, and it must be followed by its dot, so "SystemX" does not count
    // as "System".
    const std::pair<const char*, bool> cases[] = {
        {"TevraEditor.Menu:Open ()", true},
        {"TevraEngine.Debug:Log ()", true},
        {"System.String:Concat ()", true},
        {"TevraScript.Lang.Builtins:Eval ()", true},
        {"Boo.Lang.Runtime:Call ()", true},
        {"Game:Update ()", false},
        {" TevraEngine.Debug:Log ()", false},
        {"SystemX:Call ()", false},
        {"", false},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(Scripting::IsSystemStacktraceLine(line), expected) << line;
    EXPECT_FALSE(Scripting::IsSystemStacktraceLine(nullptr));
}

// Without a script stack (no stack-trace utility found, a thread without a runtime thread, or
// an entry that asks for none) the provider leaves the stack traces empty.
TEST(LogStackTraceCallback, LeavesTheStackTracesEmptyWithoutAScriptStack)
{
    // An ordinary error, an error that asks for no stack trace, and an entry logged from script.
    const int32_t modes[] = {kLogModeError, kLogModeError | kLogModeDontExtractStacktrace, kLogModeFromScript};
    for (int32_t mode : modes)
    {
        // The file, line and column start with values, so the check on the line shows that the
        // callback leaves it at 3 when it finds no stack.
        core::string processed, full, file("Game.src");
        int32_t line = 3, column = 4;
        Scripting::LogStackTraceCallback(core::string("message"), processed, full, file, &line, &column, mode, 0);
        EXPECT_TRUE(processed.empty()) << mode;
        EXPECT_TRUE(full.empty()) << mode;
        EXPECT_EQ(line, 3);
    }
    // The new thread is never attached to the scripting runtime, so the callback has to cope
    // without a runtime thread and still return.
    threadtests::RunConcurrently(1,
                                 [](int)
                                 {
                                     core::string processed, full, file;
                                     int32_t line = 0, column = 0;
                                     Scripting::LogStackTraceCallback(core::string("message"), processed, full, file,
                                                                      &line, &column, kLogModeError, 0);
                                     EXPECT_TRUE(full.empty());
                                 });
}
} // namespace
