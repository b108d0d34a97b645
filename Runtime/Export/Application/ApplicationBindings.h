#pragma once
// Internal-call bodies of TevraEngine.Application that game scripts use.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

// The platform code of this build.
inline constexpr int32_t kApplicationPlatformCode = 8;

int32_t Application_get_platform();
// Raises ArgumentNullException for a null URL.
void Application_OpenURL(osk::String* url);
// The target frame rate: stored, and the shell told of the change.
void Application_set_targetFrameRate(int32_t framesPerSecond);
int32_t Application_get_targetFrameRate();
// Asks the player to quit after the current frame, the process ending with that exit status.
void Application_Quit(int32_t exitCode);
// The value the process's arguments give the switch ("-name value"): null when the switch is
// absent, empty when it has no value. Raises ArgumentNullException for a null name.
osk::String* Application_GetArgumentValue(osk::String* name);
