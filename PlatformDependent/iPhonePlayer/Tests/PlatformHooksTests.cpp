// The platform hooks that engine subsystems call: system facts, framework bundle paths, the end
// of an unhandled script exception, and the display change the next frame delivers.
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// The number is major * 10000 + minor * 100 + patch, with absent parts as 0: "12.1.3" gives 120000
// + 100 + 3 = 120103. Text that is null, not numeric, negative or too large gives 0.
TEST(PlatformHooks, OperatingSystemVersionNumbers)
{
    struct Case
    {
        const char* text;
        int number;
    };
    // "13.400" has to be refused because 130000 + 400 * 100 would be 170000, the same number as
    // version 17.0.
    const Case cases[] = {
        {"13.4", 130400}, {"12", 120000}, {"12.1.3", 120103}, {"9.3.5", 90305}, {"10.0", 100000},     {"", 0},
        {"beta", 0},      {nullptr, 0},   {"13.400", 0},      {"-1.2", 0},      {"99999999999.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, ParseOperatingSystemVersion(c.text)) << (c.text != nullptr ? c.text : "null");
}

// Two caches lie between the device and the number. Clearing only the device info caches leaves
// the number at 130400; it is read again only after its own reset as well.
TEST(PlatformHooks, TheVersionNumberIsKeptOnceKnown)
{
    uikit::SetSystemVersion("13.4");
    ResetDeviceInfoCaches();
    ResetOperatingSystemVersionNumber();
    EXPECT_EQ(130400, GetOperatingSystemVersionNumber());
    uikit::SetSystemVersion("14.0");
    ResetDeviceInfoCaches();
    EXPECT_EQ(130400, GetOperatingSystemVersionNumber()) << "kept";
    ResetOperatingSystemVersionNumber();
    EXPECT_EQ(140000, GetOperatingSystemVersionNumber());
    // The device facts go back first and both caches are cleared after them, so later tests do not
    // read the version set here.
    uikit::ResetDeviceFacts();
    ResetDeviceInfoCaches();
    ResetOperatingSystemVersionNumber();
}

TEST(PlatformHooks, OperatingSystemTextJoinsNameAndVersion)
{
    uikit::SetSystemName("iOS");
    uikit::SetSystemVersion("13.4");
    ResetDeviceInfoCaches();
    EXPECT_EQ("iOS 13.4", std::string(GetOperatingSystemText().c_str()));
    uikit::ResetDeviceFacts();
    ResetDeviceInfoCaches();
}

TEST(PlatformHooks, GraphicsMemoryEstimate)
{
    // The results fit rounding the total up to a power of two and then taking a quarter: 4097
    // becomes 8192 and gives 2048, while 1 stays 1 and gives 0. Zero and negative totals give 0.
    const int cases[][2] = {{3000, 1024}, {4096, 1024}, {4097, 2048}, {1, 0}, {4, 1}, {0, 0}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], GraphicsMemoryEstimateForMB(c[0])) << c[0];
    EXPECT_GT(GetGraphicsMemoryEstimateMB(), 0);
}

TEST(PlatformHooks, SystemFactsOfThisMachine)
{
    EXPECT_FALSE(GetProcessorArchitectureName().empty());
    EXPECT_FALSE(UsesARFramework()) << "no AR framework is loaded in the tests";
}

class FrameworkBundlePathTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        // The bundle path is process-wide and points into this test's folder, so it is cleared
        // before the base class tears down.
        SetApplicationBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};

// A name is looked up as Frameworks/<name>.bundle below the application bundle. If that is not a
// regular file, the name itself comes back unchanged, so a caller always gets some text.
TEST_F(FrameworkBundlePathTest, OnlyAnExistingFileIsTaken)
{
    ASSERT_TRUE(SetApplicationBundlePath(m_Root.c_str()));
    ASSERT_EQ(0, mkdir(PathOf("Frameworks").c_str(), 0755));
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the lookup.
    std::ofstream(PathOf("Frameworks/XRPlugin.bundle")) << "x";
    ASSERT_EQ(0, mkdir(PathOf("Frameworks/Folder.bundle").c_str(), 0755));
    EXPECT_EQ(PathOf("Frameworks/XRPlugin.bundle"),
              std::string(GetFrameworkBundlePath(core::string("XRPlugin")).c_str()));
    EXPECT_EQ("Folder", std::string(GetFrameworkBundlePath(core::string("Folder")).c_str())) << "a folder is not taken";
    EXPECT_EQ("Missing", std::string(GetFrameworkBundlePath(core::string("Missing")).c_str()));
}

TEST(PlatformHooksDeathTest, AnUnhandledExceptionOnTheMainThreadEndsTheProcess)
{
    // In this style the child process runs the test binary again from the start instead of
    // continuing from a bare fork, which matters when other threads exist.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH({ HandleNativeUnhandledException("NullReferenceException", "boom", "at Game.Update()"); }, "");
}

TEST(PlatformHooks, AnUnhandledExceptionOffTheMainThreadDoesNothing)
{
    // Compared with the value before the call, not with false, since the state is process-wide and
    // may already be set.
    const bool hadTexts = HasUnhandledExceptionTexts();
    std::thread([] { HandleNativeUnhandledException("E", "off the main thread", "trace"); }).join();
    EXPECT_EQ(hadTexts, HasUnhandledExceptionTexts());
}

// Lives outside the test so that the hook's lambda needs no capture.
int s_DisplaysSent = 0;
TEST(PlatformEventsTest, ADisplayChangeIsSentOnceWithTheNextFrame)
{
    ScreenShellHooks hooks;
    hooks.displaysChanged = [] { ++s_DisplaysSent; };
    SetScreenShellHooks(hooks);
    MarkDisplaysChanged();
    // The second mark merges with the first: a change is a pending flag and not a count, so the
    // next frame sends one notice.
    MarkDisplaysChanged();
    EXPECT_TRUE(IsDisplaysChangedPending());
    EXPECT_EQ(0, s_DisplaysSent) << "nothing before the frame";
    DeliverPlatformEvents();
    EXPECT_EQ(1, s_DisplaysSent);
    EXPECT_FALSE(IsDisplaysChangedPending());
    DeliverPlatformEvents();
    EXPECT_EQ(1, s_DisplaysSent);
    SetScreenShellHooks(ScreenShellHooks());
}
} // namespace
