/*
 * Drives entries through DispatchLogEntry and the logging macros and compares the exact console
 * text, output type and listener calls. LogCapture collects the prints in most tests; the fatal
 * and nesting tests install their own print hooks. Settings, trace callback, listeners and hooks
 * are process-wide, so the fixture and the tests restore what they change. Listener and hook
 * functions reach the running test's data through file-level pointers, which must be set before
 * they are registered.
 */
#include <gtest/gtest.h>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
class LogDispatchTest : public testing::Test
{
protected:
    void SetUp() override { ResetStackTraceLogTypes(); }
    void TearDown() override
    {
        ResetStackTraceLogTypes();
        SetStackTraceCallback(nullptr);
    }

    // The defaults "Foo" and 12 are what the expected texts of many tests show as file name and
    // line. Fields not set here, such as column and instance ID, keep the defaults of
    // LogEntryData.
    static void Log(const char* message, int32_t mode, const char* file = "Foo", int line = 12)
    {
        LogEntryData entry;
        entry.message = message;
        entry.file = file;
        entry.line = line;
        entry.mode = mode;
        DispatchLogEntry(entry);
    }
};

// One row of the parameterised test: a mode and a setting going in, the exact text and console
// output type coming out. The output types are plain numbers: 0 error, 1 assert, 2 warning, 3 log.
struct FormCase
{
    const char* name;
    int32_t mode;
    int setting; // -1: leave the defaults
    const char* expected;
    int outputType;
};

// The five log types with the default settings (ScriptOnly for all but Log), and the switches
// between the short and the long form.
const FormCase kFormCases[] = {
    {"exception, default", 0x20000, -1, "msg\n \n(Filename: Foo Line: 12)\n\n", 0},
    {"error, default", 0x1, -1, "msg\n \n(Filename: Foo Line: 12)\n\n", 0},
    {"assert, default", 0x2, -1, "msg\n \n(Filename: Foo Line: 12)\n\n", 1},
    {"warning, default", 0x200, -1, "msg\n \n(Filename: Foo Line: 12)\n\n", 2},
    {"log, default None", 0x4, -1, "msg\n", 3},
    {"plain log mode 0", 0x0, -1, "msg\n", 0},
    {"error set to None", 0x1, 0, "msg\n", 0},
    {"error set to Full", 0x1, 2, "msg\nStacktrace is not supported on this platform. \n(Filename: Foo Line: 12)\n\n",
     0},
    {"log set to Full", 0x4, 2, "msg\nStacktrace is not supported on this platform. \n(Filename: Foo Line: 12)\n\n", 3},
    {"warning without stack trace still long", 0x40200, 2, "msg\n \n(Filename: Foo Line: 12)\n\n", 2},
    {"error without stack trace is short", 0x40001, 2, "msg\n", 0},
    {"0x100 forces the long form under None", 0x100, 0, "msg\n \n(Filename: Foo Line: 12)\n\n", 0},
    {"script log is a log printed as log", 0x400, -1, "msg\n", 3},
    {"script assert", 0x200000, -1, "msg\n \n(Filename: Foo Line: 12)\n\n", 1},
};

// GoogleTest finds this overload by argument lookup and shows the case name in failure output
// instead of the raw bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* out)
{
    *out << c.name;
}

class LogConsoleForm : public LogDispatchTest, public testing::WithParamInterface<FormCase>
{
};
} // namespace

TEST_P(LogConsoleForm, PrintsTheExactText)
{
    const FormCase& c = GetParam();
    // A setting of 0 or more is applied to every log type, so a row need not say which type its
    // mode belongs to.
    if (c.setting >= 0)
        SetAllStackTraceLogTypes(static_cast<StackTraceLogType>(c.setting));
    LogCapture capture;
    Log("msg", c.mode);
    const std::vector<LogCapture::Print> prints = capture.Prints();
    // Stops here unless there is exactly one print, since prints[0] is read below.
    ASSERT_EQ(1u, prints.size()) << c.name;
    EXPECT_EQ(c.expected, prints[0].text) << c.name;
    EXPECT_EQ(c.outputType, prints[0].outputType) << c.name;
}

INSTANTIATE_TEST_SUITE_P(LogForms, LogConsoleForm, testing::ValuesIn(kFormCases));

// Modes with bits from two masks show which test runs first: 0x20001 is Exception over Error, 0x3
// is Error over Assert, 0x202 is Assert over Warning. 0x4000 and 0x40000 are in none of the masks
// and fall through to Log.
TEST_F(LogDispatchTest, ClassificationFollowsTheTypeOrder)
{
    const struct
    {
        int32_t mode;
        LogType type;
    } cases[] = {
        {0x20001, kLogTypeException}, {0x1, kLogTypeError},    {0x10, kLogTypeError},   {0x40, kLogTypeError},
        {0x100, kLogTypeError},       {0x800, kLogTypeError},  {0x3, kLogTypeError},    {0x2, kLogTypeAssert},
        {0x200000, kLogTypeAssert},   {0x202, kLogTypeAssert}, {0x80, kLogTypeWarning}, {0x200, kLogTypeWarning},
        {0x1000, kLogTypeWarning},    {0x4, kLogTypeLog},      {0x400, kLogTypeLog},    {0x4000, kLogTypeLog},
        {0x40000, kLogTypeLog},       {0, kLogTypeLog},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type, GetLogTypeFromMode(c.mode)) << std::hex << c.mode;
}

TEST_F(LogDispatchTest, ScriptLogTypesMapToModeBits)
{
    EXPECT_EQ(0x100, LogTypeToModeBits(kLogTypeError));
    EXPECT_EQ(0x200000, LogTypeToModeBits(kLogTypeAssert));
    EXPECT_EQ(0x200, LogTypeToModeBits(kLogTypeWarning));
    EXPECT_EQ(0x400, LogTypeToModeBits(kLogTypeLog));
    EXPECT_EQ(0x20000, LogTypeToModeBits(kLogTypeException));
    // 17 is no known log type and takes the default branch, which gives the Assert bit.
    EXPECT_EQ(0x200000, LogTypeToModeBits(17));
    EXPECT_EQ(0x40200, LogTypeToModeBits(kLogTypeWarning, 1));
}

TEST_F(LogDispatchTest, MultiLineMessageGetsTheMultiLineLongForm)
{
    LogCapture capture;
    Log("first\nsecond", kLogModeError, "Bar.cpp", 7);
    // No callback is set, so the dispatch adds an empty trace after a line break. That is why
    // "second" is followed by "\n" and then by the " \n" of the long form.
    EXPECT_EQ("first\nsecond\n \n(Filename: Bar.cpp Line: 7)\n\n", capture.Text());
}

namespace
{
int s_ProviderCalls = 0;

// Stands in for the script trace provider. It checks that it is given the values of the original
// entry, then replaces both traces, the file and the line so that the caller can see which of them
// reach the console.
void FakeProvider(const core::string& message, core::string& stripped, core::string& full, core::string& file,
                  int32_t* line, int32_t* column, int32_t mode, int32_t instanceID)
{
    ++s_ProviderCalls;
    EXPECT_STREQ("msg", message.c_str());
    EXPECT_STREQ("Foo", file.c_str());
    // The callback gets the entry's own line and column to start from; -1 is the column an entry
    // has when nobody set one.
    EXPECT_EQ(12, *line);
    EXPECT_EQ(-1, *column);
    EXPECT_EQ(kLogModeError, mode);
    EXPECT_EQ(0, instanceID);
    stripped = "short trace";
    full = "at Script.Method()";
    file = "Assets/Script.cs";
    *line = 99;
}
} // namespace

TEST_F(LogDispatchTest, ScriptOnlyAsksTheProviderWhichMayReplaceFileAndLine)
{
    s_ProviderCalls = 0;
    SetStackTraceCallback(FakeProvider);
    LogCapture capture;
    Log("msg", kLogModeError);
    EXPECT_EQ(1, s_ProviderCalls);
    // The full trace is printed, not the stripped one, along with the replaced file and line.
    EXPECT_EQ("msg\nat Script.Method() \n(Filename: Assets/Script.cs Line: 99)\n\n", capture.Text());

    // None and Full do not ask it.
    capture.Clear();
    SetStackTraceLogType(kLogTypeError, kStackTraceLogTypeFull);
    Log("msg", kLogModeError);
    SetStackTraceLogType(kLogTypeError, kStackTraceLogTypeNone);
    Log("msg", kLogModeError);
    // Still 1 after two more logs: Full writes its fixed text and None leaves the trace empty,
    // both without calling the provider.
    EXPECT_EQ(1, s_ProviderCalls);
}

TEST_F(LogDispatchTest, EntryCarryingItsOwnTraceIsPrintedUnchanged)
{
    LogCapture capture;
    LogEntryData entry;
    entry.message = "boom";
    entry.stackTrace = "own trace";
    entry.strippedStackTrace = "own";
    entry.file = "Own.cs";
    entry.line = 3;
    // 0x20000 makes this an Exception, so the setting that matters below is the one for
    // kLogTypeException, although 0x100 is also in the Error mask.
    entry.mode = 0x420100;
    DispatchLogEntry(entry);
    EXPECT_EQ("boom\nown trace \n(Filename: Own.cs Line: 3)\n\n", capture.Text());

    // With the setting None the entry goes the ordinary way: its traces are replaced by empty
    // ones, and 0x100 keeps the long form.
    capture.Clear();
    SetStackTraceLogType(kLogTypeException, kStackTraceLogTypeNone);
    DispatchLogEntry(entry);
    EXPECT_EQ("boom\n \n(Filename: Own.cs Line: 3)\n\n", capture.Text());
}

TEST_F(LogDispatchTest, NullTextsPrintAsEmpty)
{
    LogCapture capture;
    LogEntryData entry;
    entry.message = nullptr;
    entry.file = nullptr;
    entry.mode = kLogModeError;
    DispatchLogEntry(entry);
    // The two spaces after "Filename:" are the format's own, with the empty file name between
    // them.
    EXPECT_EQ("\n \n(Filename:  Line: 0)\n\n", capture.Text());
}

TEST_F(LogDispatchTest, FormattedMessagesAreNotCut)
{
    LogCapture capture;
    // With "|end" the message has 5004 characters, too many for the 1024-byte stack buffer of
    // DebugStringToFileFormat, so the heap path is the one tested.
    const std::string longText(5000, 'z');
    TEVRA_LOG("%s|end", longText.c_str());
    EXPECT_EQ(longText + "|end\n", capture.Text());
}

namespace
{
// Returning 0 marks the text as consumed. It goes to standard error because that is the stream a
// death test matches its pattern against.
int PrintToStderr(int, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return 0;
}
} // namespace

TEST_F(LogDispatchTest, FatalEntryPrintsThenTraps)
{
    // The statement runs in a child process, so neither the signal nor the hook set inside it
    // affects the tests that follow. The last argument is a regular expression, hence the escaped
    // parentheses.
    EXPECT_EXIT(
        {
            SetConsolePrintHook(PrintToStderr);
            Log("fatal thing", kLogModeFatalError);
        },
        testing::KilledBySignal(SIGTRAP), "fatal thing\n \n\\(Filename: Foo Line: 12\\)");
}

namespace
{
// Records what the listener was given, one element per call in each vector, so the same index in
// all three describes the same entry.
struct ListenerState
{
    int calls = 0;
    std::vector<std::string> messages;
    std::vector<LogType> types;
    std::vector<bool> onMainThread;
};
// A listener is a plain function with no user data, so it finds its state through this pointer.
// LoggingListener uses it unchecked: set it before registering, and clear it only after
// unregistering.
ListenerState* s_Listener = nullptr;

void LoggingListener(const LogEntryData& entry, LogType type, bool mainThread)
{
    ++s_Listener->calls;
    s_Listener->messages.push_back(entry.message);
    s_Listener->types.push_back(type);
    s_Listener->onMainThread.push_back(mainThread);
    TEVRA_LOG("from listener"); // depth 2: printed, not offered to listeners again
}

std::string* s_Recorded = nullptr;

// Records every console text, and logs from inside the print of chosen entries: the print of
// the listener's entry runs at depth 2, so a log from there is depth 3.
int RecordingLoggingHook(int, const char* format, va_list args)
{
    // Large enough for the short texts of the nesting test; anything longer would be cut before
    // the search below.
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, args);
    const std::string text(buffer);
    *s_Recorded += text;
    // Neither text logged from this hook contains "from listener" or "outer", so printing one of
    // them does not trigger another log.
    if (text.find("from listener") != std::string::npos)
        TEVRA_LOG("from hook at depth three");
    if (text.find("outer") != std::string::npos)
        TEVRA_LOG("from hook at depth two");
    return 0;
}
} // namespace

TEST_F(LogDispatchTest, ListenerNestingDepthTwoPrintsDepthThreeDrops)
{
    ListenerState state;
    std::string recorded;
    s_Listener = &state;
    s_Recorded = &recorded;
    GlobalCallbacks::Get().logMessage.Register(&LoggingListener);
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(RecordingLoggingHook);

    Log("outer", kLogModeError);
    // The second thread has its own depth counter, so its entry starts at depth 1 and reaches the
    // listener, this time with the main-thread flag false.
    std::thread other([] { Log("elsewhere", kLogModeWarning); });
    // The recorded state has no lock. Joining here makes the other thread's writes complete and
    // visible before they are read.
    other.join();

    SetConsolePrintHook(previousHook);
    GlobalCallbacks::Get().logMessage.Unregister(&LoggingListener);
    s_Listener = nullptr;
    s_Recorded = nullptr;

    // "from listener" is missing because it was raised at depth 2, and only entries at depth 1 are
    // offered to listeners.
    EXPECT_EQ((std::vector<std::string>{"outer", "elsewhere"}), state.messages);
    EXPECT_EQ((std::vector<LogType>{kLogTypeError, kLogTypeWarning}), state.types);
    EXPECT_EQ((std::vector<bool>{true, false}), state.onMainThread);
    // "from listener" precedes "outer" because listeners run before the print. "from hook at depth
    // two" follows "outer" because the hook stores its text before it logs. The depth-three text
    // was dropped and must not appear.
    EXPECT_EQ("from listener\n"
              "outer\n \n(Filename: Foo Line: 12)\n\n"
              "from hook at depth two\n"
              "from listener\n"
              "elsewhere\n \n(Filename: Foo Line: 12)\n\n",
              recorded);
}

TEST_F(LogDispatchTest, EntriesNotForwardedSkipTheListeners)
{
    ListenerState state;
    s_Listener = &state;
    GlobalCallbacks::Get().logMessage.Register(&LoggingListener);
    LogCapture capture;
    LogEntryData entry;
    entry.message = "quiet";
    // Only the listeners are skipped; the console still gets the entry, as the last check shows.
    entry.forward = false;
    DispatchLogEntry(entry);
    GlobalCallbacks::Get().logMessage.Unregister(&LoggingListener);
    s_Listener = nullptr;
    EXPECT_EQ(0, state.calls);
    EXPECT_EQ("quiet\n", capture.Text());
}

namespace
{
// With b equal to 0 the macro logs the formatted message and returns -1, so the division is not
// reached.
int GuardedDivide(int a, int b)
{
    FAIL_IF_V(b == 0, -1, "Division by zero (%d / %d)", a, b);
    return a / b;
}

int s_WarnCount = 0;
// WARN_IF only logs, so the counter goes up for negative values too.
void WarnIfNegative(int value)
{
    WARN_IF(value < 0, "Negative value %d", value);
    ++s_WarnCount;
}
} // namespace

TEST(LogGuards, RefusalReturnsValueAndLogsTheCallSite)
{
    // This test does not use the fixture, so it sets the start-up settings itself; the long form
    // expected below depends on them.
    ResetStackTraceLogTypes();
    LogCapture capture;
    EXPECT_EQ(-1, GuardedDivide(4, 0));
    const std::string text = capture.Text();
    EXPECT_EQ(0u, text.find("Division by zero (4 / 0)\n \n(Filename: ")) << text;
    // Only the end of the file name is compared, because the path in front of it depends on how
    // the build names its sources.
    EXPECT_NE(std::string::npos, text.find("LogDispatchTests.cpp Line: ")) << text;
    capture.Clear();
    EXPECT_EQ(2, GuardedDivide(4, 2));
    EXPECT_EQ("", capture.Text());

    s_WarnCount = 0;
    WarnIfNegative(-3);
    WarnIfNegative(3);
    EXPECT_EQ(2, s_WarnCount); // a warning does not return
    const std::vector<LogCapture::Print> prints = capture.Prints();
    // Of the two calls only the one with -3 logs, while the counter above reached 2.
    ASSERT_EQ(1u, prints.size());
    EXPECT_EQ(kConsoleOutputWarning, prints[0].outputType);
    EXPECT_EQ(0u, prints[0].text.find("Negative value -3\n"));
}
