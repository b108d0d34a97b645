#pragma once
// Key codes of the legacy input model and their names: codes 0..669 index a fixed table of names
// ("a", "left shift", "mouse 0", "joystick 3 button 7", ...); codes without a name have the
// empty one. Scripts and the stored input settings name keys; the input state indexes by code.
//
//   int jump = StringToKey("space");        // 32
//   core::string name = KeyToString(282);  // "f1"
#include "Runtime/Core/CoreString.h"

constexpr int kKeyCount = 670;
constexpr int kMouseButtonKeyBase = 323;
constexpr int kMouseButtonCount = 7;
constexpr int kJoystickButtonKeyBase = 330;
constexpr int kJoystickButtonsPerJoystick = 20;
constexpr int kMaxJoystickNumber = 16;

// The code of a name, compared exactly (names are lower case); 0 for the empty or an unknown name.
int StringToKey(const core::string& name);
int StringToKey(const char* name);
// The name of a code; empty for codes without a name and for codes outside 0..669.
core::string KeyToString(int code);
// The code of a joystick's button: joystick 0 is any joystick, 1..16 one of them; buttons 0..19.
// 0 for anything out of range.
int JoystickButtonToKey(int joystick, int button);
