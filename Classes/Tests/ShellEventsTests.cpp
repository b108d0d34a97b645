/*
 * Parses scripts of timed shell events and plays them into an application controller. Text goes
 * through ParseShellEvents into a vector of ShellEvent, or is refused with a line number and a
 * message; LoadShellEvents does the same for a file and checks the file first. ShellEventPlayer
 * then applies the events whose tick has come to a TevraAppController built on the stub engine
 * entries in kEngine. Screens, device orientation and the notification center are shared by the
 * process, so the player tests put back what they touch.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"
#include "Classes/TevraAppController.h"
#include "Platform/Foundation/NSMutableDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Runtime/Testing/LogCapture.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

TEST(ShellEvents, EachEventKindReadsWithItsArguments)
{
    // Besides the events, the text mixes what the reader has to skip: a comment line, an empty
    // line, leading blanks, a tab as separator, a trailing comment and a CRLF ending. Two events
    // share tick 2, and the last line has no line break.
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
    // The resign line stands fourth in the text but is the second event, since comment and empty
    // lines produce none.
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
        {"1 open-url\n", 1, "open-url needs a URL with a scheme"},
        {"1 open-url no-scheme/here\n", 1, "open-url needs a URL with a scheme"},
        {"1 open-url :nothing\n", 1, "open-url needs a URL with a scheme"},
        {"1 open-url mechs://\xC3\n", 1, "open-url needs a URL with a scheme"},
        {"1 open-url mechs://a com.example extra\n", 1, "unexpected 'extra'"},
        {"1 open-url mechs://a \xFF\n", 1, "source application is not UTF-8"},
        {"1 user-activity\n", 1, "user-activity needs an http or https URL"},
        {"1 user-activity mechs://arena\n", 1, "user-activity needs an http or https URL"},
        {"1 user-activity https://a.example/ b\n", 1, "unexpected 'b'"},
        {"1 local-notification \xC3\x28\n", 1, "alert body is not UTF-8"},
        {"1 background-url-session\n", 1, "background-url-session needs a session identifier"},
        {"1 background-url-session a b\n", 1, "unexpected 'b'"},
        {"1 status-bar-orientation\n", 1, "status-bar-orientation needs an orientation from 1 to 4"},
        {"1 status-bar-orientation 0\n", 1, "status-bar-orientation needs an orientation from 1 to 4"},
        {"1 status-bar-orientation 5\n", 1, "status-bar-orientation needs an orientation from 1 to 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<ShellEvent> events;
        ShellEventsError error;
        EXPECT_FALSE(ParseShellEvents(c.text, events, error));
        EXPECT_EQ(c.line, error.line);
        // A part of the message is enough, so the wording around it can change without touching
        // the table.
        EXPECT_NE(std::string::npos, error.message.find(c.message)) << error.message;
    }
    // Lengths at the limits: a URL of 8192 bytes and an alert body of 1024 are read, one byte
    // more is refused.
    for (const size_t extra : {size_t(0), size_t(1)})
    {
        std::vector<ShellEvent> events;
        ShellEventsError error;
        const std::string url = "mechs://" + std::string(8192 - 8 + extra, 'a');
        EXPECT_EQ(extra == 0, ParseShellEvents("1 open-url " + url + "\n", events, error)) << extra;
        EXPECT_EQ(extra == 0,
                  ParseShellEvents("1 local-notification " + std::string(1024 + extra, 'b') + "\n", events, error))
            << extra;
    }
    // A NUL byte within a line.
    std::vector<ShellEvent> events;
    ShellEventsError error;
    // The length is given because a string built from the pointer alone would end at the NUL. The
    // first line takes 9 bytes and the second 12, the NUL and the line break among them, which
    // makes 21.
    EXPECT_FALSE(ParseShellEvents(std::string("1 resign\n2 act\0ivate\n", 21), events, error));
    EXPECT_EQ(2, error.line);
    EXPECT_NE(std::string::npos, error.message.find("NUL"));
}

// Any number of digits only is read by its value: leading zeros do not make it too long, and a
// value beyond the range is refused however it is written.
TEST(ShellEvents, WholeNumbersReadByTheirValueWhateverTheirLength)
{
    struct Case
    {
        const char* text;
        int64_t minimum, maximum;
        bool read;
        int64_t value;
    };
    // The large values sit where 64-bit arithmetic goes wrong. 9223372036854775808 is one above
    // INT64_MAX, and 18446744073709551616 is 2 to the power of 64, which would wrap to 0 and pass
    // as a value in range if overflow went unnoticed. Signs and a hexadecimal prefix are not
    // digits, and an empty text is no number.
    const Case cases[] = {
        {"0000000000000000000000000007", 1, 100, true, 7},
        {"000000000000000000000000000000", 0, 4, true, 0},
        {"000000000000000000000000000000", 1, 4, false, 0},
        {"9223372036854775807", 0, INT64_MAX, true, INT64_MAX},
        {"0009223372036854775807", 0, INT64_MAX, true, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, false, 0},
        {"18446744073709551616", 0, INT64_MAX, false, 0},
        {"99999999999999999999999", 0, INT64_MAX, false, 0},
        {"", 0, 10, false, 0},
        {"+5", 0, 10, false, 0},
        {"0x5", 0, 10, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int64_t value = -1;
        EXPECT_EQ(c.read, ParseWholeNumber(c.text, c.minimum, c.maximum, value));
        // The value is compared only after a successful read; what a refused read leaves in it is
        // not part of the check.
        if (c.read)
        {
            EXPECT_EQ(c.value, value);
        }
    }
    std::vector<ShellEvent> events;
    ShellEventsError error;
    // The tick and the orientation of an event follow the same rule as ParseWholeNumber: both are
    // padded with zeros here and still read as 12 and 3.
    ASSERT_TRUE(ParseShellEvents("00000000000000000000012 rotate 0000000000000000000003\n", events, error))
        << error.line << ": " << error.message;
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(12, events[0].tick);
    EXPECT_EQ(3, events[0].orientation);
}

TEST(ShellEvents, SystemEventsReadWithTheirArguments)
{
    // The URL scheme may be in capitals and is kept as written. A second word after open-url is
    // the source application. In the first notification line three blanks follow the event name:
    // one separates, the other two belong to the alert body.
    const std::string text = "1 open-url mechs://arena/2?team=red\n"
                             "1 open-url HTTPS://mechs.example/x com.example.launcher # who asked\n"
                             "2 user-activity https://mechs.example/hangar\n"
                             "3 local-notification   Your hangar is ready  # comment\n"
                             "3 local-notification\n"
                             "4 background-url-session com.example.downloads\n"
                             "5 status-bar-orientation 3\n";
    std::vector<ShellEvent> events;
    ShellEventsError error;
    ASSERT_TRUE(ParseShellEvents(text, events, error)) << error.line << ": " << error.message;
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ(kShellEventOpenURL, events[0].kind);
    EXPECT_EQ("mechs://arena/2?team=red", events[0].url);
    EXPECT_EQ("", events[0].text) << "no source application";
    EXPECT_EQ(kShellEventOpenURL, events[1].kind);
    EXPECT_EQ("HTTPS://mechs.example/x", events[1].url);
    EXPECT_EQ("com.example.launcher", events[1].text);
    EXPECT_EQ(kShellEventUserActivity, events[2].kind);
    EXPECT_EQ("https://mechs.example/hangar", events[2].url);
    EXPECT_EQ(kShellEventLocalNotification, events[3].kind);
    EXPECT_EQ("  Your hangar is ready", events[3].text)
        << "the rest of the line after one blank, without the blanks before the comment";
    EXPECT_EQ(kShellEventLocalNotification, events[4].kind);
    EXPECT_EQ("", events[4].text);
    EXPECT_EQ(kShellEventBackgroundURLSession, events[5].kind);
    EXPECT_EQ("com.example.downloads", events[5].text);
    EXPECT_EQ(kShellEventStatusBarOrientation, events[6].kind);
    EXPECT_EQ(3, events[6].orientation);
    EXPECT_EQ(5, events[6].tick);
}

namespace
{
// Adds nothing to the temporary folder fixture; it gives these tests a suite name of their own.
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

    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // loader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(0, mkfifo(PathOf("pipe.events").c_str(), 0600));
    EXPECT_FALSE(LoadShellEvents(PathOf("pipe.events").c_str(), events, error)) << "a pipe is not waited on";
    EXPECT_EQ("is not a regular file", error.message);

    // The comma expression first creates the empty file, then yields its path. truncate extends it
    // to one byte above the limit without the test having to write 4 MiB.
    ASSERT_EQ(0, truncate((WriteFile("huge.events", ""), PathOf("huge.events")).c_str(),
                          static_cast<off_t>(kMaxShellEventsFileSize) + 1));
    EXPECT_FALSE(LoadShellEvents(PathOf("huge.events").c_str(), events, error));
    EXPECT_EQ("is larger than 4 MiB", error.message);

    WriteFile("good.events", "3 resign\n4 activate\n");
    EXPECT_TRUE(LoadShellEvents(PathOf("good.events").c_str(), events, error));
    // The vector has been through all the refusals above, so a count of exactly 2 also shows that
    // they left nothing in it.
    EXPECT_EQ(2u, events.size());
    WriteFile("bad.events", "3 resign\n\n4 activate 2\n");
    EXPECT_FALSE(LoadShellEvents(PathOf("bad.events").c_str(), events, error));
    // Once the file itself can be read, a bad line is reported by its number, here 3 with the
    // empty second line counted.
    EXPECT_EQ(3, error.line);
}

namespace
{
int s_Frames = 0;
// Kept outside the entries because lambdas without captures have no state of their own. It lasts
// from one test to the next.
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
    // Screens outlive a test, and the counts below assume that only the main screen exists at the
    // start.
    uikit::ResetScreens();
    std::vector<ShellEvent> events;
    ShellEventsError error;
    // Six events on ticks 2, 2, 4, 5, 5 and 6. The second disconnect names a screen that was never
    // connected.
    ASSERT_TRUE(ParseShellEvents("2 resign\n2 screen-connect 640x480\n4 activate\n5 screen-disconnect 1\n"
                                 "5 screen-disconnect 3\n6 rotate 4\n",
                                 events, error));
    TevraAppController controller(kEngine);
    ShellEventPlayer player(events, controller);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Tick 1 comes before the first event, so all six stay.
    player.ApplyDueEvents(1);
    EXPECT_EQ(6u, player.RemainingEvents());
    // Tick 2 is never passed in by itself. Its two events are applied at tick 3 because everything
    // up to the given tick is due, which leaves 6 - 2 = 4.
    player.ApplyDueEvents(3);
    EXPECT_EQ(4u, player.RemainingEvents());
    EXPECT_TRUE(controller.IsApplicationResigned());
    EXPECT_EQ(2u, UIScreen::screens().size());
    // Covers ticks 4 and 5: the application becomes active, screen 1 goes away, and the disconnect
    // of screen 3 is reported on standard error without stopping the events after it.
    player.ApplyDueEvents(5);
    EXPECT_FALSE(controller.IsApplicationResigned());
    EXPECT_EQ(1u, UIScreen::screens().size());
    // A tick far beyond the last event applies what is left, here the rotation of tick 6.
    player.ApplyDueEvents(100);
    EXPECT_EQ(0u, player.RemainingEvents());
    EXPECT_EQ(4, uikit::DeviceOrientation());
    // Both captures end before the texts are searched, so the messages of failed expectations are
    // printed normally.
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, console.find("-> applicationWillResignActive()"));
    EXPECT_NE(std::string::npos, errors.find("tick 5: there is no screen 3 to disconnect"));
    uikit::ResetDeviceOrientation();
    uikit::ResetScreens();
}

namespace
{
// What the recorder keeps of a notification. The detail is copied out as text, so the checks after
// playback do not depend on the notification's own data still being there.
struct SeenPost
{
    std::string name;
    // Compared as an address only, to tell which object posted.
    void* object;
    std::string detail;
};

// Observer callback that turns the posts of interest into SeenPost entries. userData must point to
// the test's vector of SeenPost. The type behind userInfo depends on the notification's name, so
// the name is tested before each cast. Other names return without an entry, which keeps the count
// in the test exact.
void RecordSystemPost(const NSNotification& notification, void* userData)
{
    std::vector<SeenPost>& seen = *static_cast<std::vector<SeenPost>*>(userData);
    const std::string name = notification.name;
    std::string detail;
    if (name == "kTevraOnOpenURL")
    {
        // The cast is unchecked; only the name tested above says that a dictionary is behind the
        // pointer.
        const NSMutableDictionary* info = static_cast<const NSMutableDictionary*>(notification.userInfo);
        if (std::shared_ptr<NSURL> url = info->objectForKey<NSURL>("url"))
            detail += url->absoluteString();
        // The source application is optional in an open-url event, so an absent entry just leaves
        // the " from " part out.
        if (std::shared_ptr<std::string> source = info->objectForKey<std::string>("sourceApplication"))
            detail += " from " + *source;
    }
    else if (name == "kTevraDidReceiveLocalNotification")
        detail = static_cast<const UILocalNotification*>(notification.userInfo)->alertBody();
    else if (name == "kTevraHandleEventsForBackgroundURLSession")
    {
        const NSMutableDictionary* info = static_cast<const NSMutableDictionary*>(notification.userInfo);
        // The session identifier is the key and the completion handler its value, so the
        // identifiers are found by walking the keys.
        for (const std::string& key : info->allKeys())
        {
            detail += key;
            // Finishing the events calls the handler the shell handed over.
            if (std::shared_ptr<std::function<void()>> completion = info->objectForKey<std::function<void()>>(key))
                (*completion)();
        }
    }
    else
        return;
    seen.push_back(SeenPost{name, notification.object, detail});
}
} // namespace

TEST(ShellEventPlayer, SystemEventsReachTheApplicationDelegate)
{
    std::vector<ShellEvent> events;
    ShellEventsError error;
    ASSERT_TRUE(ParseShellEvents("1 open-url mechs://arena/2 com.example.launcher\n"
                                 "2 user-activity https://mechs.example/hangar\n"
                                 "3 local-notification Your hangar is ready\n"
                                 "4 background-url-session com.example.downloads\n"
                                 "5 status-bar-orientation 2\n",
                                 events, error));
    TevraAppController controller(kEngine);
    ShellEventPlayer player(events, controller);
    std::vector<SeenPost> seen;
    // The observer holds the address of the vector, so it has to be removed while the vector still
    // exists.
    const uint64_t token = NSNotificationCenter::defaultCenter()->addObserver(nullptr, &RecordSystemPost, &seen);
    testing::internal::CaptureStdout();
    {
        // No player settings in this test: the deep links are dropped with a warning.
        LogCapture capture;
        // The first two ticks are played while the log is captured, the rest after the capture has
        // ended, so only the deep link events can supply the text looked for.
        player.ApplyDueEvents(2);
        EXPECT_TRUE(capture.Contains("mechs://arena/2")) << capture.Text();
        EXPECT_TRUE(capture.Contains("https://mechs.example/hangar")) << capture.Text();
    }
    player.ApplyDueEvents(5);
    const std::string console = testing::internal::GetCapturedStdout();
    // Done before the first ASSERT below, which returns from the test when it fails and would
    // otherwise leave an observer with a dangling pointer.
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    // Five events give three entries: the open URL, the local notification and the background
    // session, in the order of their ticks.
    ASSERT_EQ(3u, seen.size()) << "a continued activity posts nothing";
    EXPECT_EQ("kTevraOnOpenURL", seen[0].name);
    EXPECT_EQ("mechs://arena/2 from com.example.launcher", seen[0].detail);
    EXPECT_EQ("kTevraDidReceiveLocalNotification", seen[1].name);
    EXPECT_EQ("Your hangar is ready", seen[1].detail);
    EXPECT_EQ("kTevraHandleEventsForBackgroundURLSession", seen[2].name);
    EXPECT_EQ("com.example.downloads", seen[2].detail);
    for (const SeenPost& post : seen)
        EXPECT_EQ(&controller, post.object);
    // The recorder called the completion handler during the post; the line on the console is the
    // trace of that.
    EXPECT_NE(std::string::npos,
              console.find("The background URL session \"com.example.downloads\" has handled its events."));
    // Orientation 2 reads back as 4, which is 1 shifted left by 2.
    EXPECT_EQ(4, controller.GetStatusBarOrientationMask());
}
