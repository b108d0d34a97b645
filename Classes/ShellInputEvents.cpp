/*
 * Turns the input lines of the events file into ShellEvent records, and later plays those records
 * into the touch input, key commands, keyboard and game controllers. Parsing checks each word
 * against a table or a range and stores plain numbers; applying looks up the live movie, keyboard
 * or controller when the event comes due. The two halves share an agreement: the positions in the
 * name tables are the numbers that the lookup arrays are indexed with, so both must change
 * together. The fingers claimed by a movie are the state kept between calls.
 */
#include "Classes/ShellInputEvents.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include "Classes/UI/AVKitVideoPlayback.h"
#include "Classes/UI/HardwareKeys.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/GameController/GCController.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "PlatformDependent/iPhonePlayer/ShellTouches.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
// Counts bytes of UTF-8, not characters: 1024 bytes hold 512 two-byte letters. It bounds both
// typed text and a vendor name, and the error messages spell the number out.
constexpr size_t kMaxTextBytes = 1024;
// Limits only what a line may say; whether that many controllers are connected is found out by
// Joystick when the event is applied.
constexpr int kMaxJoystick = 64;

// Succeeds only if the whole word is one finite number in the range, both ends included. The value
// may be overwritten even on failure, so callers must go by the result.
bool ParseNumber(const std::string& text, double minimum, double maximum, double& value)
{
    // With an empty word strtod would stop at the terminator at once, and the word would pass for
    // 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = strtod(text.c_str(), &end);
    // The end test refuses trailing characters: "12px" stops at "p". The finite test refuses "nan"
    // and "inf", which strtod reads as numbers.
    return *end == '\0' && std::isfinite(value) && value >= minimum && value <= maximum;
}

// Reads through a 64-bit number that is already held to the int limits given, so the cast loses
// nothing. On failure the value is left as it was.
bool ParseWhole(const std::string& text, int minimum, int maximum, int& value)
{
    int64_t whole = 0;
    if (!ParseWholeNumber(text, minimum, maximum, whole))
        return false;
    value = static_cast<int>(whole);
    return true;
}

// Gives the word's position in a table, or -1 if it is not there; the match is exact, including
// case. The table's length comes from its type, so a longer table needs no change here.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& word)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (word == names[i])
            return static_cast<int>(i);
    }
    return -1;
}

// The position is the phase number stored in the event, so the order matters: MovieTakesTouch
// takes 0 for a beginning and 3 or more for an end.
const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
// Controller buttons by their reported number, 4 to 19.
const char* const kButtons[] = {"up", "right", "down", "left", "l1", "r1", "l2",   "r2",
                                "y",  "b",     "a",    "x",    "l3", "r3", "menu", "options"};
// In the same order as the axes array in AxisOf: "lx" is 0 and "ry" is 3.
const char* const kAxes[] = {"lx", "ly", "rx", "ry"};

// Tries the key names first and single characters last. The input is changed only when the word is
// a key.
bool ParseKey(const std::string& word, std::u16string& input)
{
    // Holds the addresses of the platform's key strings, so their text is read at each match and
    // not when the table is built.
    static const struct
    {
        const char* name;
        const std::u16string* input;
    } kNamed[] = {{"up", &UIKeyInputUpArrow},
                  {"down", &UIKeyInputDownArrow},
                  {"left", &UIKeyInputLeftArrow},
                  {"right", &UIKeyInputRightArrow},
                  {"escape", &UIKeyInputEscape}};
    for (const auto& named : kNamed)
    {
        if (word == named.name)
        {
            input = *named.input;
            return true;
        }
    }
    // A blank needs a name because the single-character test starts above it. That test takes 0x21
    // to 0x7E; a byte of a multi-byte UTF-8 character fails it whether char is signed or not.
    // "none" succeeds with an empty input, for a modifier alone.
    if (word == "space")
        input = u" ";
    else if (word == "tab")
        input = u"\t";
    else if (word == "return")
        input = u"\r";
    else if (word == "backspace")
        input = u"\b";
    else if (word == "none")
        input.clear();
    else if (word.size() == 1 && word[0] > ' ' && word[0] < 0x7F)
        input = std::u16string(1, static_cast<char16_t>(word[0]));
    else
        return false;
    return true;
}

// Adds the modifier's bit to the flags already there, so the order of modifiers does not matter
// and a repeated one changes nothing.
bool ParseModifier(const std::string& word, int& flags)
{
    static const struct
    {
        const char* name;
        int flag;
    } kModifiers[] = {{"caps", UIKeyModifierAlphaShift}, {"shift", UIKeyModifierShift},
                      {"ctrl", UIKeyModifierControl},    {"alt", UIKeyModifierAlternate},
                      {"cmd", UIKeyModifierCommand},     {"numpad", UIKeyModifierNumericPad}};
    for (const auto& modifier : kModifiers)
    {
        if (word == modifier.name)
        {
            flags |= modifier.flag;
            return true;
        }
    }
    return false;
}

// Finds the controller by its place in the list as it stands now: joystick 1 is list[0]. A number
// beyond the list is reported with its tick and gives null, which callers must test for.
GCController* Joystick(const ShellEvent& event)
{
    const std::vector<GCController*>& list = GCController::controllers();
    // The lower bound is tested first, so the cast to an unsigned size is not reached with a
    // negative number.
    if (event.joystick < 1 || static_cast<size_t>(event.joystick) > list.size())
    {
        fprintf(stderr, "shell events: tick %lld: there is no joystick %d\n", static_cast<long long>(event.tick),
                event.joystick);
        return nullptr;
    }
    return list[static_cast<size_t>(event.joystick - 1)];
}

// Expects a number from 4 to 19, as ParseShellInputEvent makes it from a place in kButtons. For
// example "a" is at place 10, is stored as 14, and comes back here to buttons[10], which is
// buttonA. The result may be null.
GCControllerButtonInput* ButtonOf(GCController& controller, int number)
{
    if (GCExtendedGamepad* e = controller.extendedGamepad())
    {
        // Must keep the order of kButtons. The last four are looked up by key, and the caller
        // tests the pointer before using it.
        GCControllerButtonInput* const buttons[] = {&e->dpad.up,
                                                    &e->dpad.right,
                                                    &e->dpad.down,
                                                    &e->dpad.left,
                                                    &e->leftShoulder,
                                                    &e->rightShoulder,
                                                    &e->leftTrigger,
                                                    &e->rightTrigger,
                                                    &e->buttonY,
                                                    &e->buttonB,
                                                    &e->buttonA,
                                                    &e->buttonX,
                                                    e->valueForKey("leftThumbstickButton"),
                                                    e->valueForKey("rightThumbstickButton"),
                                                    e->valueForKey("buttonMenu"),
                                                    e->valueForKey("buttonOptions")};
        return buttons[number - 4];
    }
    GCGamepad* b = controller.gamepad();
    if (b == nullptr)
        return nullptr;
    // The basic profile has no l2 and r2; their null places keep the entries after them aligned
    // with kButtons.
    GCControllerButtonInput* const buttons[] = {&b->dpad.up,      &b->dpad.right,    &b->dpad.down, &b->dpad.left,
                                                &b->leftShoulder, &b->rightShoulder, nullptr,       nullptr,
                                                &b->buttonY,      &b->buttonB,       &b->buttonA,   &b->buttonX};
    // The array ends at x, number 15; l3, r3, menu and options (16 to 19) give null instead of
    // reading past it.
    return number - 4 < 12 ? buttons[number - 4] : nullptr;
}

// Expects an axis from 0 to 3. The extended profile is preferred; a basic one answers lx and ly
// with its directional pad and has nothing for rx and ry.
GCControllerAxisInput* AxisOf(GCController& controller, int axis)
{
    if (GCExtendedGamepad* e = controller.extendedGamepad())
    {
        GCControllerAxisInput* const axes[] = {&e->leftThumbstick.xAxis, &e->leftThumbstick.yAxis,
                                               &e->rightThumbstick.xAxis, &e->rightThumbstick.yAxis};
        return axes[axis];
    }
    GCGamepad* b = controller.gamepad();
    if (b == nullptr || axis > 1)
        return nullptr;
    return axis == 0 ? &b->dpad.xAxis : &b->dpad.yAxis;
}

// Types only into a keyboard that exists, is visible and is active; otherwise the text is reported
// and dropped, not held for a later request.
void TypeText(const ShellEvent& event)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    if (keyboard == nullptr || keyboard->status() != kKeyboardVisible || !keyboard->active())
    {
        fprintf(stderr, "shell events: tick %lld: no keyboard request takes text\n",
                static_cast<long long>(event.tick));
        return;
    }
    // The selection is read at this moment, so the text goes where the input's caret stands when
    // the event is applied.
    keyboard->typeText(keyboard->activeInput().selection, ConvertUTF8toUTF16(event.text));
}
} // namespace

// Needs at least the tick and the event name in words. An unknown name leaves the event alone; bad
// arguments may leave it partly filled, so it must then be discarded. The number of arguments is
// set only on success and tells the caller how many words were used, which makes surplus ones
// detectable.
ShellInputParse ParseShellInputEvent(const std::vector<std::string>& words, const std::string& line, ShellEvent& event,
                                     size_t& arguments, std::string& message)
{
    const std::string& name = words[1];
    // Unsigned, so fewer than two words would wrap round to a huge count.
    const size_t count = words.size() - 2;
    auto bad = [&message](const char* what)
    {
        message = what;
        return kShellInputBad;
    };
    if (name == "touch")
    {
        int finger = 0;
        // The count comes first, since the later tests read words[2] to words[5]. "12 touch moved
        // 0 100 50.5" gives phase 1, finger 0, x 100 and y 50.5.
        if (count < 4 || (event.touchPhase = IndexOf(kPhases, words[2])) < 0 ||
            !ParseWhole(words[3], 0, 1000, finger) || !ParseNumber(words[4], -100000.0, 100000.0, event.x) ||
            !ParseNumber(words[5], -100000.0, 100000.0, event.y))
            return bad("touch needs a phase (began, moved, stationary, ended, cancelled), a finger 0..1000 and x y");
        event.kind = kShellEventTouch;
        event.finger = finger;
        arguments = 4;
        return kShellInputOk;
    }
    if (name == "key")
    {
        if (count < 1 || !ParseKey(words[2], event.keyInput))
            return bad("key needs a key: one printable character or a key name");
        // Modifiers start at words[3], after tick, name and key.
        for (size_t i = 3; i < words.size(); ++i)
        {
            if (!ParseModifier(words[i], event.keyModifiers))
                return bad("key modifiers are caps, shift, ctrl, alt, cmd and numpad");
        }
        event.kind = kShellEventKey;
        arguments = count;
        return kShellInputOk;
    }
    if (name == "text")
    {
        // Taken from the line and not from the words, so that the blanks inside the text are kept
        // as written.
        event.text = RestAfterEventName(words, line);
        if (event.text.size() > kMaxTextBytes)
            return bad("text is longer than 1024 bytes");
        if (!IsValidUtf8(event.text.data(), event.text.size()))
            return bad("text is not valid UTF-8");
        event.kind = kShellEventText;
        arguments = count;
        return kShellInputOk;
    }
    if (name == "text-done" || name == "text-cancel")
    {
        event.kind = name == "text-done" ? kShellEventTextDone : kShellEventTextCancel;
        arguments = 0;
        return kShellInputOk;
    }
    if (name == "controller-connect")
    {
        if (count < 2 || (words[3] != "extended" && words[3] != "basic"))
            return bad("controller-connect needs a vendor and a profile (extended or basic)");
        // The vendor is a single word, so a name with a blank in it cannot be given.
        if (words[2].size() > kMaxTextBytes || !IsValidUtf8(words[2].data(), words[2].size()))
            return bad("controller-connect's vendor name is not UTF-8 of at most 1024 bytes");
        event.kind = kShellEventControllerConnect;
        event.text = words[2];
        event.extendedProfile = words[3] == "extended";
        // The flags may stand in either order, and a repeated one has no further effect.
        for (size_t i = 4; i < words.size(); ++i)
        {
            if (words[i] == "wired")
                event.wired = true;
            else if (words[i] == "motion")
                event.motion = true;
            else
                return bad("controller-connect takes only wired and motion after the profile");
        }
        arguments = count;
        return kShellInputOk;
    }
    if (name == "controller-disconnect" || name == "controller-pause")
    {
        if (count < 1 || !ParseWhole(words[2], 1, kMaxJoystick, event.joystick))
            return bad("the controller event needs a joystick from 1 to 64");
        event.kind = name == "controller-pause" ? kShellEventControllerPause : kShellEventControllerDisconnect;
        arguments = 1;
        return kShellInputOk;
    }
    if (name == "controller-button" || name == "controller-axis")
    {
        const bool button = name == "controller-button";
        // Without three arguments words[3] may not exist, so the table is not searched and -1
        // makes the next test fail.
        const int element = count >= 3 ? (button ? IndexOf(kButtons, words[3]) : IndexOf(kAxes, words[3])) : -1;
        double value = 0.0;
        if (count < 3 || !ParseWhole(words[2], 1, kMaxJoystick, event.joystick) || element < 0 ||
            !ParseNumber(words[4], button ? 0.0 : -1.0, 1.0, value))
            return bad(button ? "controller-button needs a joystick, a button name and a value 0..1"
                              : "controller-axis needs a joystick, an axis (lx, ly, rx, ry) and a value -1..1");
        event.kind = button ? kShellEventControllerButton : kShellEventControllerAxis;
        // Buttons are numbered from 4, so "up" is stored as 4 and "options" as 19; axes keep their
        // places 0 to 3.
        event.element = button ? element + 4 : element;
        event.value = static_cast<float>(value);
        arguments = 3;
        return kShellInputOk;
    }
    return kShellInputUnknown;
}

namespace
{
// Fingers that went down on a full-screen movie's view: the rest of their touch is the movie's,
// even after the touch ended the movie.
std::set<int> s_MovieFingers;

// True when a full-screen movie takes the touch.
bool MovieTakesTouch(const ShellEvent& event)
{
    // Asked before looking for a movie, so a claimed finger stays claimed until it ends or is
    // cancelled even if the movie has gone. Erasing it then lets the same finger number start an
    // ordinary touch next time.
    if (s_MovieFingers.count(event.finger) != 0)
    {
        if (event.touchPhase >= 3)
            s_MovieFingers.erase(event.finger);
        return true;
    }
    AVKitVideoPlayback* movie = AVKitVideoPlayback::Current();
    if (movie == nullptr)
        return false;
    // Only a beginning claims the finger. One that was already down when the movie came up is held
    // back just while the movie is current.
    if (event.touchPhase == 0)
    {
        s_MovieFingers.insert(event.finger);
        movie->handleTouchBegan();
    }
    return true;
}
} // namespace

// Relies on the ranges checked in parsing: ButtonOf and AxisOf index their arrays with the event's
// element directly.
void ApplyShellInputEvent(const ShellEvent& event)
{
    switch (event.kind)
    {
        case kShellEventTouch:
            if (MovieTakesTouch(event))
                break;
            // Stamped with the run loop's time, so touches follow the virtual clock when that is
            // switched on.
            DeliverShellTouch(event.touchPhase, event.finger, event.x, event.y,
                              NSRunLoop::mainRunLoop()->currentTime());
            break;
        case kShellEventKey: handleCommand(UIKeyCommand{event.keyInput, event.keyModifiers}); break;
        case kShellEventText: TypeText(event); break;
        case kShellEventTextDone:
        case kShellEventTextCancel:
            // Without a keyboard there is nothing to finish, and the event has no effect.
            if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
            {
                if (event.kind == kShellEventTextDone)
                    keyboard->textInputDone();
                else
                    keyboard->textInputCancel();
            }
            break;
        case kShellEventControllerConnect:
            gamecontroller::ConnectController(event.text, event.extendedProfile ? kGCProfileExtended : kGCProfileBasic,
                                              event.wired, event.motion);
            break;
        case kShellEventControllerDisconnect:
            // Called here for its check and its message; the disconnection itself takes an index
            // from 0, so joystick 2 is index 1.
            if (Joystick(event) != nullptr)
                gamecontroller::DisconnectController(static_cast<size_t>(event.joystick - 1));
            break;
        case kShellEventControllerPause:
            if (GCController* controller = Joystick(event))
                controller->pressPause();
            break;
        case kShellEventControllerButton:
            if (GCController* controller = Joystick(event))
            {
                // A control that the controller's profile lacks gives null, and the value is
                // dropped.
                if (GCControllerButtonInput* input = ButtonOf(*controller, event.element))
                    input->setValue(event.value);
            }
            break;
        case kShellEventControllerAxis:
            if (GCController* controller = Joystick(event))
            {
                if (GCControllerAxisInput* input = AxisOf(*controller, event.element))
                    input->setValue(event.value);
            }
            break;
        default: break;
    }
}
