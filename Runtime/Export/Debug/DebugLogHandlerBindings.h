#pragma once
// Internal-call bodies of TevraEngine.DebugLogHandler: script log output filed as typed entries of
// the engine's log. Callable from any thread; the context object names the entry only on the
// main thread, where reading its native object is safe.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

void DebugLogHandler_Internal_Log(int32_t logType, int32_t logOption, osk::String* message, osk::Object* context);
void DebugLogHandler_Internal_LogException(osk::Object* exception, osk::Object* context);
