#pragma once
// The joystick names that input devices outside the input manager register: each custom name
// gets an index after the connected controllers' names, which are read again from the platform
// at most once a second.
//
//   JoystickNames::SetRefreshFunction(&RefreshJoystickNames);  // the platform glue, at launch
//   int index = JoystickNames::IndexOf("XR Controller", true);  // 3 with three controllers
//
// Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Core/CoreString.h"

namespace JoystickNames
{
// Fills the list with the connected controllers' names.
typedef void (*RefreshFunction)(std::vector<core::string>& names);
void SetRefreshFunction(RefreshFunction refresh);
// Seconds on a monotonic clock; null for the time since start-up.
void SetClock(double (*clock)());

// -1 for a null name, or for an absent one unless add is set (it is then appended with value
// 1). Otherwise the number of controller names (refreshed when more than a second has passed
// since the last refresh) plus the entry's position.
int IndexOf(const char* name, bool add);
// Sets the value of every custom entry with that name.
void SetValue(const char* name, int32_t value);
// The value of the first custom entry with that name; 0 when there is none.
int32_t GetValue(const char* name);
const std::vector<core::string>& GetControllerNames();
// Forgets every name and the last refresh (shutdown, tests).
void Clear();
} // namespace JoystickNames
