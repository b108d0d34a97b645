/*
 * Checks the script lines that stand for user input, first as parsed values and then by their
 * effect. ParseOne turns a line into a ShellEvent, and ApplyShellInputEvent hands that event to
 * the hardware keys, the keyboard delegate or the game controllers. InputEngineRecorder collects
 * what reaches the engine as lines of text, which the last test compares in order. Keys, keyboard
 * and controllers are shared by the process, so that test clears them before it starts and leaves
 * none of them in use.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"
#include "Classes/ShellInputEvents.h"
#include "Classes/UI/HardwareKeys.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "InputEngineRecorder.h"
#include "Platform/GameController/GCController.h"

namespace
{
// Returns the first event of the line. A refused line records a failure and gives a default event,
// so the caller's checks go on instead of reading from an empty vector.
ShellEvent ParseOne(const std::string& line)
{
    std::vector<ShellEvent> events;
    ShellEventsError error;
    EXPECT_TRUE(ParseShellEvents(line, events, error)) << line << " -> " << error.message;
    return events.empty() ? ShellEvent() : events[0];
}
} // namespace

TEST(ShellInputEvents, InputLinesReadWithTheirArguments)
{
    // The phase word is stored as a number, 1 for moved and 4 for cancelled. Coordinates may be
    // fractions and may be negative, while a finger may not.
    ShellEvent touch = ParseOne("3 touch moved 2 10.5 -4");
    EXPECT_EQ(kShellEventTouch, touch.kind);
    EXPECT_EQ(1, touch.touchPhase);
    EXPECT_EQ(2, touch.finger);
    EXPECT_EQ(10.5, touch.x);
    EXPECT_EQ(-4.0, touch.y);
    EXPECT_EQ(4, ParseOne("1 touch cancelled 0 0 0").touchPhase);

    ShellEvent key = ParseOne("4 key a shift ctrl");
    EXPECT_EQ(kShellEventKey, key.kind);
    EXPECT_EQ(u"a", key.keyInput);
    EXPECT_EQ(UIKeyModifierShift | UIKeyModifierControl, key.keyModifiers);
    // Named keys become the input string UIKit uses for them. "none" gives an empty string, so a
    // modifier can be pressed on its own.
    EXPECT_EQ(UIKeyInputUpArrow, ParseOne("1 key up").keyInput);
    EXPECT_EQ(u"\r", ParseOne("1 key return numpad").keyInput);
    EXPECT_EQ(u"", ParseOne("1 key none caps").keyInput);

    // Only the first blank after "text" separates; the second one is typed. The blank, tab and
    // blank before the comment are dropped, but blanks at the end of a line without a comment are
    // kept.
    ShellEvent text = ParseOne("5 text  two  spaces\xC3\xA9 \t # not this");
    EXPECT_EQ(kShellEventText, text.kind);
    EXPECT_EQ(" two  spaces\xC3\xA9", text.text) << "the blanks before the comment are not typed";
    EXPECT_EQ("ends in a blank ", ParseOne("5 text ends in a blank ").text) << "without a comment they are";
    EXPECT_EQ("", ParseOne("5 text   # nothing typed").text);
    EXPECT_EQ(kShellEventTextDone, ParseOne("1 text-done").kind);
    EXPECT_EQ(kShellEventTextCancel, ParseOne("1 text-cancel").kind);

    ShellEvent connect = ParseOne("6 controller-connect Acme extended wired motion");
    EXPECT_EQ(kShellEventControllerConnect, connect.kind);
    EXPECT_EQ("Acme", connect.text);
    EXPECT_TRUE(connect.extendedProfile && connect.wired && connect.motion);
    ShellEvent button = ParseOne("7 controller-button 2 a 0.5");
    EXPECT_EQ(2, button.joystick);
    // Button and axis names are resolved to element numbers while parsing, so a name that is not
    // known is refused with its line rather than when the event is applied.
    EXPECT_EQ(14, button.element);
    EXPECT_EQ(0.5f, button.value);
    EXPECT_EQ(19, ParseOne("1 controller-button 1 options 1").element);
    ShellEvent axis = ParseOne("8 controller-axis 1 ry -1");
    EXPECT_EQ(3, axis.element);
    EXPECT_EQ(-1.0f, axis.value);
    EXPECT_EQ(kShellEventControllerPause, ParseOne("9 controller-pause 1").kind);
    EXPECT_EQ(kShellEventControllerDisconnect, ParseOne("9 controller-disconnect 3").kind);
}

TEST(ShellInputEvents, BadInputLinesAreRefused)
{
    // Most lines differ from an accepted one in a single place: a negative finger, a coordinate
    // that is too large or not a number, a broken UTF-8 sequence, joystick 0 or 65, a button value
    // above 1 or an axis value below -1.
    const char* const lines[] = {
        "1 touch",
        "1 touch pressed 0 1 1",
        "1 touch began -1 1 1",
        "1 touch began 0 1e9 1",
        "1 touch began 0 nan 1",
        "1 touch began 0 1 1 extra",
        "1 key",
        "1 key ab",
        "1 key a hyper",
        "1 text \xC3",
        "1 controller-connect Acme",
        "1 controller-connect Ac\xC3me extended",
        "1 controller-connect Acme fancy",
        "1 controller-connect Acme basic loud",
        "1 controller-button 0 a 1",
        "1 controller-button 1 z 1",
        "1 controller-button 1 a 2",
        "1 controller-axis 1 lx -1.5",
        "1 controller-axis 1 lz 0",
        "1 controller-pause 65",
        "1 controller-disconnect x",
    };
    for (const char* line : lines)
    {
        std::vector<ShellEvent> events;
        ShellEventsError error;
        EXPECT_FALSE(ParseShellEvents(line, events, error)) << line;
        EXPECT_EQ(1, error.line) << line;
        EXPECT_FALSE(error.message.empty()) << line;
    }
    std::vector<ShellEvent> events;
    ShellEventsError error;
    // The limit counts bytes: 1025 are refused and 1024 are read.
    EXPECT_FALSE(ParseShellEvents("1 text " + std::string(1025, 'a'), events, error));
    EXPECT_TRUE(ParseShellEvents("1 text " + std::string(1024, 'a'), events, error));
}

TEST(ShellInputEvents, EventsReachKeysKeyboardAndControllers)
{
    // Created before the first event is applied, because the checks below expect the engine calls
    // from the very first key on.
    InputEngineRecorder recorder;
    ResetHardwareKeys();
    gamecontroller::DisconnectAll();
    KeyboardDelegate::Destroy();

    ApplyShellInputEvent(ParseOne("1 key q"));
    // 113 is the character code of "q".
    EXPECT_EQ(std::vector<std::string>{"hwkey 113 down"}, recorder.Matching("hwkey"));

    // Text without a keyboard request is dropped; with one it is typed at the caret.
    ApplyShellInputEvent(ParseOne("1 text lost"));
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    KeyboardParam param;
    // The field starts with "ab" and the caret stands after it, so typing "cd" gives "abcd".
    param.text = "ab";
    keyboard->setKeyboardParams(param);
    ApplyShellInputEvent(ParseOne("2 text cd"));
    EXPECT_EQ(u"abcd", keyboard->getText());
    ApplyShellInputEvent(ParseOne("2 text-done"));
    EXPECT_EQ(kKeyboardDone, keyboard->status());
    // The whole sequence is compared, so "lost", sent before there was a keyboard request, must
    // not have left a trace between these lines.
    EXPECT_EQ((std::vector<std::string>{"kbstatus 0", "kbtext abcd", "kbstatus 1"}), recorder.Matching("kb"));

    ApplyShellInputEvent(ParseOne("3 controller-connect Acme basic wired"));
    ApplyShellInputEvent(ParseOne("3 controller-button 1 b 1"));
    ApplyShellInputEvent(ParseOne("3 controller-axis 1 lx -0.25"));
    ApplyShellInputEvent(ParseOne("3 controller-button 1 l2 1")); // a basic pad has no trigger
    ApplyShellInputEvent(ParseOne("3 controller-button 2 a 1"));  // no second joystick
    // The two events before this were dropped, and the one for joystick 2 did not create a second
    // controller.
    ASSERT_EQ(1u, GCController::controllers().size());
    // The pointer is used only up to the disconnect below; after that the list no longer holds the
    // controller.
    GCController* pad = GCController::controllers()[0];
    EXPECT_TRUE(pad->isAttachedToDevice());
    EXPECT_TRUE(pad->gamepad()->buttonB.isPressed());
    EXPECT_EQ(-0.25f, pad->gamepad()->dpad.xAxis.value());
    int paused = 0;
    // The handler refers to the local counter, which outlives the controller's connection because
    // the disconnect comes before the end of the test.
    pad->setControllerPausedHandler([&paused](GCController*) { ++paused; });
    ApplyShellInputEvent(ParseOne("4 controller-pause 1"));
    EXPECT_EQ(1, paused);
    ApplyShellInputEvent(ParseOne("5 controller-disconnect 1"));
    EXPECT_TRUE(GCController::controllers().empty());

    KeyboardDelegate::Destroy();
    ResetHardwareKeys();
}
