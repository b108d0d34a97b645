#pragma once
// A script of outside events for a headless run, read from the file given with
// --shell-events: plain text, one event a line, each stamped with the frame-pump tick it comes
// before (ticks count from 1 and go on while the application is resigned, when no frame runs):
//
//   # a comment; blank lines are skipped
//   <tick> rotate <orientation>          the device turns: 1 portrait, 2 upside down,
//                                        3 landscape right, 4 landscape left
//   <tick> resign                        the application resigns active
//   <tick> activate                      the application becomes active
//   <tick> screen-connect <w>x<h>[@s]    a screen of that size in points (scale s, default 1)
//   <tick> screen-disconnect <index>     the screen at that index of the screen list (1 or more:
//                                        the main screen, index 0, stays)
//
// Input (ShellInputEvents.h has the details):
//   <tick> touch <phase> <finger> <x> <y>            phase began, moved, stationary, ended or
//                                                    cancelled; x, y in points of the main view
//   <tick> key <key> [<modifier>...]                 a hardware key command
//   <tick> text <text>                               typed into the on-screen keyboard
//   <tick> text-done | text-cancel                   its Done or Cancel button
//   <tick> controller-connect <vendor> <profile> [wired] [motion]
//   <tick> controller-disconnect <joystick>
//   <tick> controller-button <joystick> <button> <value>
//   <tick> controller-axis <joystick> <axis> <value>
//   <tick> controller-pause <joystick>
//
// What the system hands the application (ShellSystemEvents.h has the details):
//   <tick> open-url <url> [<source-application>]     the application is asked to open a URL
//   <tick> user-activity <url>                       a web page (http or https) continued here
//   <tick> local-notification [<alert body>]         a local notification fires
//   <tick> background-url-session <identifier>       a background URL session has events
//   <tick> status-bar-orientation <orientation>      the status bar turns (1 to 4)
//
// Ticks may not go back.
#include <cstdint>
#include <string>
#include <vector>

enum ShellEventKind
{
    kShellEventRotate,
    kShellEventResign,
    kShellEventActivate,
    kShellEventScreenConnect,
    kShellEventScreenDisconnect,
    kShellEventTouch,
    kShellEventKey,
    kShellEventText,
    kShellEventTextDone,
    kShellEventTextCancel,
    kShellEventControllerConnect,
    kShellEventControllerDisconnect,
    kShellEventControllerButton,
    kShellEventControllerAxis,
    kShellEventControllerPause,
    kShellEventOpenURL,
    kShellEventUserActivity,
    kShellEventLocalNotification,
    kShellEventBackgroundURLSession,
    kShellEventStatusBarOrientation,
};

struct ShellEvent
{
    int64_t tick = 0;
    ShellEventKind kind = kShellEventResign;
    int orientation = 0; // rotate, status-bar-orientation
    int screenIndex = 0; // screen-disconnect
    double width = 0.0;  // screen-connect, points
    double height = 0.0;
    double scale = 1.0;
    // Input events.
    int touchPhase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int finger = 0;
    double x = 0.0, y = 0.0;
    std::u16string keyInput; // key
    int keyModifiers = 0;    // key
    std::string text;        // text (UTF-8); controller-connect: the vendor; open-url: the source
                             // application; local-notification: the alert body;
                             // background-url-session: the session identifier
    std::string url;         // open-url, user-activity
    int joystick = 0;        // controller events: 1 for the first controller
    int element = 0;         // controller-button: button number 4..19; controller-axis: 0..3
    float value = 0.0f;      // controller-button, controller-axis
    bool extendedProfile = false, wired = false, motion = false; // controller-connect
};

struct ShellEventsError
{
    int line = 0; // 0: the file as a whole
    std::string message;
};

// Reads events from text; false with the first bad line's number and what is wrong with it.
// The number forms shared by the shell's options and the events file:
// "<w>x<h>" or "<w>x<h>@<scale>", positive sizes up to 100000 points and a scale up to 16;
bool ParseScreenSize(const char* text, double& width, double& height, double& scale);
// and a whole decimal number of digits only, in [minimum, maximum].
bool ParseWholeNumber(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value);
// The rest of a line after its first two words (tick and event), without the one blank that
// follows them; line is the line without its comment, words its words.
std::string RestAfterEventName(const std::vector<std::string>& words, const std::string& line);

bool ParseShellEvents(const std::string& text, std::vector<ShellEvent>& events, ShellEventsError& error);
// Reads the file (at most kMaxShellEventsFileSize bytes).
bool LoadShellEvents(const char* path, std::vector<ShellEvent>& events, ShellEventsError& error);
inline constexpr size_t kMaxShellEventsFileSize = 4 * 1024 * 1024;

class TevraAppController;

// Hands each event to the application and the platform when its tick comes.
class ShellEventPlayer
{
public:
    ShellEventPlayer(std::vector<ShellEvent> events, TevraAppController& controller);
    // Applies, in file order, the events stamped with ticks up to tick.
    void ApplyDueEvents(int64_t tick);
    size_t RemainingEvents() const { return m_Events.size() - m_Next; }

private:
    void Apply(const ShellEvent& event);

    std::vector<ShellEvent> m_Events;
    size_t m_Next = 0;
    TevraAppController& m_Controller;
};
