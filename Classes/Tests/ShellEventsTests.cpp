#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"
#include "Classes/TevraAppController.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

TEST(ShellEvents, EachEventKindReadsWithItsArguments)
{
    const std::string text = "# a run\n"
                             "1 rotate 3\n"
                             "\n"
                             "  2\tresign   # comment after an event\r\n"
                             "2 activate\n"
                             "7 screen-connect 1920x1080@1.5\n"
                             "9 screen-connect 800x600\n"
                             "12 screen-disconnect 1";
    std::vector<ShellEvent> events;
    ShellEventsError error;
    ASSERT_TRUE(ParseShellEvents(text, events, error)) << error.line << ": " << error.message;
    ASSERT_EQ(6u, events.size());
    EXPECT_EQ(kShellEventRotate, events[0].kind);
    EXPECT_EQ(1, events[0].tick);
    EXPECT_EQ(3, events[0].orientation);
    EXPECT_EQ(kShellEventResign, events[1].kind);
    EXPECT_EQ(2, events[1].tick);
    EXPECT_EQ(kShellEventActivate, events[2].kind);
    EXPECT_EQ(kShellEventScreenConnect, events[3].kind);
    EXPECT_EQ(1920.0, events[3].width);
    EXPECT_EQ(1080.0, events[3].height);
    EXPECT_EQ(1.5, events[3].scale);
    EXPECT_EQ(1.0, events[4].scale) << "scale 1 when not given";
    EXPECT_EQ(kShellEventScreenDisconnect, events[5].kind);
    EXPECT_EQ(1, events[5].screenIndex);
    EXPECT_EQ(12, events[5].tick);
}

TEST(ShellEvents, ABadLineIsRefusedWithItsNumber)
{
    struct Case
    {
        const char* text;
        int line;
        const char* message; // a part of the message
    };
    const Case cases[] = {
        {"1 rotate 3\n2 spin 1\n", 2, "unknown event 'spin'"},
        {"rotate 3\n", 1, "must start with a tick"},
        {"0 resign\n", 1, "from 1 to 100000000"},
        {"-4 resign\n", 1, "must start with a tick"},
        {"100000001 resign\n", 1, "must start with a tick"},
        {"99999999999999999999999 resign\n", 1, "must start with a tick"},
        {"\n\n# nothing\n5\n", 4, "an event is missing"},
        {"1 rotate\n", 1, "rotate needs an orientation"},
        {"1 rotate 5\n", 1, "rotate needs an orientation"},
        {"1 rotate 0\n", 1, "rotate needs an orientation"},
        {"1 rotate 3x\n", 1, "rotate needs an orientation"},
        {"1 resign now\n", 1, "unexpected 'now'"},
        {"1 rotate 2 4\n", 1, "unexpected '4'"},
        {"5 resign\n4 activate\n", 2, "comes before"},
        {"1 screen-connect\n", 1, "screen-connect needs a size"},
        {"1 screen-connect 0x100\n", 1, "screen-connect needs a size"},
        {"1 screen-connect 100x100@0\n", 1, "screen-connect needs a size"},
        {"1 screen-connect 100x100@nan\n", 1, "screen-connect needs a size"},
        {"1 screen-connect 1e9x100\n", 1, "screen-connect needs a size"},
        {"1 screen-connect 100by100\n", 1, "screen-connect needs a size"},
        {"1 screen-disconnect 0\n", 1, "screen index of 1 or more"},
        {"1 screen-disconnect\n", 1, "screen index of 1 or more"},
        {"1 touch 10 20\n", 1, "touch needs a phase"},
        {"1 swipe 10 20\n", 1, "unknown event 'swipe'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<ShellEvent> events;
        ShellEventsError error;
        EXPECT_FALSE(ParseShellEvents(c.text, events, error));
        EXPECT_EQ(c.line, error.line);
        EXPECT_NE(std::string::npos, error.message.find(c.message)) << error.message;
    }
    // A NUL byte within a line.
    std::vector<ShellEvent> events;
    ShellEventsError error;
    EXPECT_FALSE(ParseShellEvents(std::string("1 resign\n2 act\0ivate\n", 21), events, error));
    EXPECT_EQ(2, error.line);
    EXPECT_NE(std::string::npos, error.message.find("NUL"));
}

namespace
{
class ShellEventsFileTest : public TemporaryFolderTest
{
};
} // namespace

TEST_F(ShellEventsFileTest, FilesThatCannotBeReadAreRefusedWithoutALine)
{
    std::vector<ShellEvent> events;
    ShellEventsError error;
    EXPECT_FALSE(LoadShellEvents(PathOf("missing.events").c_str(), events, error));
    EXPECT_EQ(0, error.line);
    EXPECT_NE(std::string::npos, error.message.find("cannot be opened"));

    MakeFolder("folder.events");
    EXPECT_FALSE(LoadShellEvents(PathOf("folder.events").c_str(), events, error));
    EXPECT_EQ("is not a regular file", error.message);

    ASSERT_EQ(0, mkfifo(PathOf("pipe.events").c_str(), 0600));
    EXPECT_FALSE(LoadShellEvents(PathOf("pipe.events").c_str(), events, error)) << "a pipe is not waited on";
    EXPECT_EQ("is not a regular file", error.message);

    ASSERT_EQ(0, truncate((WriteFile("huge.events", ""), PathOf("huge.events")).c_str(),
                          static_cast<off_t>(kMaxShellEventsFileSize) + 1));
    EXPECT_FALSE(LoadShellEvents(PathOf("huge.events").c_str(), events, error));
    EXPECT_EQ("is larger than 4 MiB", error.message);

    WriteFile("good.events", "3 resign\n4 activate\n");
    EXPECT_TRUE(LoadShellEvents(PathOf("good.events").c_str(), events, error));
    EXPECT_EQ(2u, events.size());
    WriteFile("bad.events", "3 resign\n\n4 activate 2\n");
    EXPECT_FALSE(LoadShellEvents(PathOf("bad.events").c_str(), events, error));
    EXPECT_EQ(3, error.line);
}

namespace
{
int s_Frames = 0;
bool s_Paused = false;
const TevraEngineEntries kEngine = {
    [](const char*) {},
    [] {},
    [] {},
    [] { return s_Paused; },
    [](bool paused) { s_Paused = paused; },
    [] {},
    [] {},
    [](bool) {},
    [] {},
    [] {},
    [] { ++s_Frames; },
    [] { return false; },
};
} // namespace

TEST(ShellEventPlayer, EventsReachTheApplicationAndThePlatformAtTheirTicks)
{
    uikit::ResetScreens();
    std::vector<ShellEvent> events;
    ShellEventsError error;
    ASSERT_TRUE(ParseShellEvents("2 resign\n2 screen-connect 640x480\n4 activate\n5 screen-disconnect 1\n"
                                 "5 screen-disconnect 3\n6 rotate 4\n",
                                 events, error));
    TevraAppController controller(kEngine);
    ShellEventPlayer player(events, controller);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    player.ApplyDueEvents(1);
    EXPECT_EQ(6u, player.RemainingEvents());
    player.ApplyDueEvents(3);
    EXPECT_EQ(4u, player.RemainingEvents());
    EXPECT_TRUE(controller.IsApplicationResigned());
    EXPECT_EQ(2u, UIScreen::screens().size());
    player.ApplyDueEvents(5);
    EXPECT_FALSE(controller.IsApplicationResigned());
    EXPECT_EQ(1u, UIScreen::screens().size());
    player.ApplyDueEvents(100);
    EXPECT_EQ(0u, player.RemainingEvents());
    EXPECT_EQ(4, uikit::DeviceOrientation());
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, console.find("-> applicationWillResignActive()"));
    EXPECT_NE(std::string::npos, errors.find("tick 5: there is no screen 3 to disconnect"));
    uikit::ResetDeviceOrientation();
    uikit::ResetScreens();
}
