#pragma once
// The input lines of the shell events file: touches, hardware key commands, on-screen keyboard
// text and game controllers.
//
//   touch <phase> <finger> <x> <y>    phase: began, moved, stationary, ended, cancelled; finger
//                                     0..1000; x, y: points of the main view, -100000..100000
//   key <key> [<modifier>...]         key: one printable ASCII character, or space, tab, return,
//                                     backspace, escape, up, down, left, right, or none (a
//                                     modifier alone); modifiers: caps, shift, ctrl, alt, cmd,
//                                     numpad
//   text <text>                       the rest of the line (UTF-8, at most 1024 bytes; "#"
//                                     starts a comment), typed at the keyboard's caret
//   text-done, text-cancel            the keyboard's Done and Cancel buttons
//   controller-connect <vendor> <extended|basic> [wired] [motion]
//   controller-disconnect <joystick>  joysticks count from 1 in connection order
//   controller-button <joystick> <button> <value>   button: up, right, down, left, l1, r1, l2,
//                                     r2, y, b, a, x, l3, r3, menu, options; value 0..1
//   controller-axis <joystick> <axis> <value>       axis: lx, ly, rx, ry; value -1..1
//   controller-pause <joystick>       the controller's pause button
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"

enum ShellInputParse
{
    kShellInputUnknown, // not an input event
    kShellInputOk,
    kShellInputBad, // an input event with bad arguments: message says what is wrong
};

// words: the line's words (tick, name, arguments); line: the line without its comment.
// On success arguments is the number of words the event took after its name.
ShellInputParse ParseShellInputEvent(const std::vector<std::string>& words, const std::string& line, ShellEvent& event,
                                     size_t& arguments, std::string& message);
// Hands an input event to the platform: the touch input, the view's key commands, the keyboard
// service, the connected controllers. An event about something absent (no keyboard request, no
// such joystick) is reported on standard error and dropped.
void ApplyShellInputEvent(const ShellEvent& event);
