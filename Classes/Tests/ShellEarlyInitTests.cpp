// The process's first step: system-version flags compared numerically, the tracer read from the
// process status, and exceptions nothing caught reported before the process ends.
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include "Classes/ShellEarlyInit.h"
#include "Runtime/Logging/ConsolePrint.h"

TEST(ShellEarlyInitTest, VersionsCompareByTheValueOfTheirNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as whole numbers: "9.10" beats "9.1" because 10 is greater than 1, though as
    // decimals the two would be equal. A leading zero changes nothing, but a missing part ranks
    // below a written zero, so "10" comes before "10.0".
    const Case cases[] = {
        {"9.1", "9.1", 0},     {"9.10", "9.1", 1}, {"9.2", "9.10", -1}, {"10.0", "9.1", 1},
        {"10.3.1", "10.3", 1}, {"10", "10.0", -1}, {"09.1", "9.1", 0},  {"6.1.0-13-amd64", "11.2", -1},
        {"", "8.1", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareVersionsNumerically(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result, so an order that holds in one direction
        // only fails here.
        EXPECT_EQ(CompareVersionsNumerically(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(ShellEarlyInitTest, EachFlagSaysTheSystemIsAtLeastItsVersion)
{
    SetOSVersionFlags("10.2");
    EXPECT_TRUE(IsOSVersionAtLeast(kOSVersion8_1));
    EXPECT_TRUE(IsOSVersionAtLeast(kOSVersion9_1));
    EXPECT_TRUE(IsOSVersionAtLeast(kOSVersion10_2)) << "the same version counts";
    EXPECT_FALSE(IsOSVersionAtLeast(kOSVersion10_3));
    EXPECT_FALSE(IsOSVersionAtLeast(kOSVersion11_2));
    SetOSVersionFlags("11.4");
    EXPECT_TRUE(IsOSVersionAtLeast(kOSVersion11_2));
    // Going down from 11.4 to 8.0 shows that each call sets the flags afresh: a flag left over
    // from the higher version would still answer true.
    SetOSVersionFlags("8.0");
    EXPECT_FALSE(IsOSVersionAtLeast(kOSVersion8_1));
    // Values outside the enumeration, one below the first and one past the last, are answered with
    // false.
    EXPECT_FALSE(IsOSVersionAtLeast(static_cast<ShellOSVersion>(-1)));
    EXPECT_FALSE(IsOSVersionAtLeast(kOSVersionCount));
}

TEST(ShellEarlyInitTest, TheTracerComesFromTheProcessStatus)
{
    struct Case
    {
        const char* status;
        long pid;
    };
    // No line, no number and an unreadable number all give 0, the same answer as a process without
    // a tracer.
    const Case cases[] = {
        {"Name:\tTevraPlayer\nState:\tR\nTracerPid:\t0\nUid:\t0\n", 0},
        {"Name:\tTevraPlayer\nTracerPid:\t4242\n", 4242},
        {"Name:\tTevraPlayer\n", 0},
        {"TracerPid:\tjunk\n", 0},
        {"TracerPid:", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TracerPidFromStatus(c.status), c.pid) << c.status;
}

TEST(ShellEarlyInitDeathTest, AnExceptionNothingCaughtIsReportedWithItsNameAndReason)
{
    // In this style gtest runs the test binary again for the child, which suits a statement that
    // starts a thread of its own.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            ShellEarlyInit();
            // Escaping a thread's function, nothing catches it.
            std::thread worker([] { throw std::runtime_error("the reactor is offline"); });
            worker.join();
        },
        "Uncaught exception: std::runtime_error: the reactor is offline\n");
}

// Without a debugger, engine console lines leave through the system log, stamped like the
// shell's own lines, and are not printed a second time on standard output.
TEST(ShellEarlyInitTest, EngineLinesGoToTheSystemLogWithoutADebugger)
{
    if (IsDebuggerAttachedToConsole())
        GTEST_SKIP() << "a debugger traces the test";
    // The hook is shared by the process, so the previous one is kept and put back once the output
    // has been captured.
    const ConsolePrintHook previous = GetConsolePrintHook();
    ShellEarlyInit();
    ASSERT_FALSE(IsDebuggerAttachedToConsole());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ConsolePrintf("Initialize engine version: %s\n", "test");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    SetConsolePrintHook(previous);
    EXPECT_EQ(out, "");
    // "2026-01-31 12:00:00.123 Name[4242:4243] text"
    const std::string text = "Initialize engine version: test\n";
    // Being longer than the text keeps the subtractions below from wrapping around and leaves room
    // for the stamp.
    ASSERT_GT(err.size(), text.size()) << err;
    EXPECT_EQ(err.substr(err.size() - text.size()), text) << err;
    // Index 4 follows the four digits of the year.
    EXPECT_EQ(err[4], '-') << err;
    EXPECT_EQ(err.compare(err.size() - text.size() - 2, 2, "] "), 0) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}
