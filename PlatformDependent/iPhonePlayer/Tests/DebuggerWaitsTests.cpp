#include <gtest/gtest.h>
#include <cstdlib>
#include "Platform/Foundation/NSRunLoop.h"
#include "PlatformDependent/iPhonePlayer/DebugAlert.h"
#include "PlatformDependent/iPhonePlayer/DebuggerWaits.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Boot options of the test's own, on the virtual clock: a wait passes without sleeping.
class DebuggerWaitsTest : public testing::Test
{
protected:
    // The tests rewrite the boot options, which job workers read as they start without a lock:
    // no job worker runs meanwhile.
    ScopedTestJobWorkers m_NoJobWorkers{0};

    void SetUp() override
    {
        unsetenv("TEVRA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
        BootConfig::GetBootConfigData().Clear();
        ResetDebuggerWaits();
        NSRunLoop::mainRunLoop()->setVirtualClock(true, 1000.0);
    }
    void TearDown() override
    {
        unsetenv("TEVRA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        ResetDebuggerWaits();
        const int argc = GetArgc();
        BootConfig::InitFromCommandLine(argc > 1 ? GetArgv() + 1 : nullptr, argc > 1 ? argc - 1 : 0);
    }
};
} // namespace

TEST(BootConfigBoolOption, ReadingRule)
{
    BootConfigData data;
    BootConfigBoolOption option(data, "switch", false);
    BootConfigBoolOption onByDefault(data, "switch", true);
    EXPECT_FALSE(option.Get(0)); // absent: the default
    EXPECT_TRUE(onByDefault.Get(0));
    struct Case
    {
        const char* value;
        bool expected; // with the default false
    };
    const Case cases[] = {{nullptr, true},  {"", true},       {"true", true}, {"YES", true}, {"1", true},
                          {"On", true},     {"false", false}, {"no", false},  {"0", false},  {"OFF", false},
                          {" true", false}, {"maybe", false}, {"2", false}};
    for (const Case& test : cases)
    {
        data.Set("switch", test.value);
        EXPECT_EQ(test.expected, option.Get(0)) << (test.value != nullptr ? test.value : "<no value>");
    }
    // Unknown words give the default, whatever it is.
    data.Set("switch", " true");
    EXPECT_TRUE(onByDefault.Get(0));
}

TEST_F(DebuggerWaitsTest, TheNativeWaitFollowsItsBootOption)
{
    struct Case
    {
        const char* value;
        bool present;
        bool shows;
    };
    const Case cases[] = {{nullptr, false, false}, {nullptr, true, true}, {"yes", true, true},
                          {"off", true, false},    {"0", true, false},    {"sometimes", true, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.present ? (test.value != nullptr ? test.value : "<no value>") : "<absent>");
        BootConfig::GetBootConfigData().Clear();
        if (test.present)
            BootConfig::GetBootConfigData().Set("wait-for-native-debugger", test.value);
        ResetDebuggerWaits();
        LogCapture capture;
        const double start = NSRunLoop::mainRunLoop()->currentTime();
        EXPECT_EQ(test.shows, WaitForNativeDebugger());
        EXPECT_EQ(test.shows, capture.Contains("[Debug] You can attach a native debugger now if you want [Ok]"));
        // A headless wait confirms itself after its timeout (at the end of that 0.1 s step).
        const double waited = NSRunLoop::mainRunLoop()->currentTime() - start;
        if (test.shows)
            EXPECT_NEAR(kDebugAlertTimeoutSeconds + 0.05, waited, 0.051);
        else
            EXPECT_EQ(0.0, waited);
    }
}

TEST_F(DebuggerWaitsTest, EachWaitHappensOncePerProcess)
{
    BootConfig::GetBootConfigData().Set("wait-for-native-debugger", nullptr);
    BootConfig::GetBootConfigData().Set("wait-for-managed-debugger", "true");
    LogCapture capture;
    EXPECT_TRUE(WaitForNativeDebugger());
    EXPECT_FALSE(WaitForNativeDebugger());
    EXPECT_TRUE(WaitForManagedDebugger());
    EXPECT_FALSE(WaitForManagedDebugger());
    EXPECT_TRUE(capture.Contains("[Debug] You can attach a managed debugger now if you want [Ok]"));
}

TEST_F(DebuggerWaitsTest, TheEnvironmentVariableAsksForTheManagedWait)
{
    BootConfig::GetBootConfigData().Set("wait-for-managed-debugger", "false");
    EXPECT_FALSE(WaitForManagedDebugger());
    setenv("TEVRA_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
    LogCapture capture;
    EXPECT_TRUE(WaitForManagedDebugger());
    EXPECT_TRUE(capture.Contains("You can attach a managed debugger now if you want"));
}

namespace
{
int s_IdleCalls = 0;
void CountIdle()
{
    ++s_IdleCalls;
}
} // namespace

TEST_F(DebuggerWaitsTest, TheAlertSpinsTheRunLoopInTenthsOfASecond)
{
    s_IdleCalls = 0;
    LogCapture capture;
    ShowDebugAlert("Attach now", CountIdle);
    EXPECT_EQ(100, s_IdleCalls);
    EXPECT_FALSE(IsDebuggerAttached());
}
