#pragma once
// The entries through which the shell hands keys, controller buttons and axes and the names of
// connected controllers to the engine's legacy input, plus opening a URL.
//
//   SendKeyEvent(StringToKey("a"), true);   // key bit, GUI key event, typed text "a"
//   ForwardJoystickAxis(1, 0, -0.5f);
//
// Main thread only.
#include <string>
#include <vector>
#include "Runtime/Core/CoreString.h"

// A hardware key or controller button by input-manager key code: sets the key state and queues
// a GUI key-down or key-up event; a key going down with a code 1..127 also types that byte.
void SendKeyEvent(int keyCode, bool down);

// A controller axis value: joystick row (0 all, 1..16) and axis index.
void ForwardJoystickAxis(int row, int axis, float value);

// Where the names of the connected controllers come from (the shell installs its query).
typedef std::vector<std::string> (*ControllerNamesQuery)();
void SetControllerNamesQuery(ControllerNamesQuery query);
// Replaces the names with those of the connected controllers, in order (none without a query).
void RefreshJoystickNames(std::vector<core::string>& names);

// The player resumed from pause: the input needs nothing.
void InputResumeHook();

// Asks the system to open the URL of a UTF-8 text; nothing is reported back.
void OpenURL(const char* utf8);
