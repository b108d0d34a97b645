#pragma once
// Internal-call body of TevraEngine.UnhandledExceptionHandler: the texts of a script exception
// that nothing caught go to the platform layer, which ends the process on the main thread.
#include "Platform/ScriptRuntime/ScriptObject.h"

void UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler(osk::String* name, osk::String* message,
                                                                  osk::String* stackTrace);
