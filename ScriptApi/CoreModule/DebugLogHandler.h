#pragma once
// TevraEngine.DebugLogHandler: the log sink installed at start. It formats messages and files
// them, and exceptions, in the engine's log through two internal calls.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
struct DebugLogHandler : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Ctor(DebugLogHandler* self);
    static void FormatAndWrite(DebugLogHandler* self, int32_t logType, osk::Object* context, osk::String* format,
                               osk::Array* arguments);
    static void WriteException(DebugLogHandler* self, osk::Object* exception, osk::Object* context);
    static void Internal_Log(int32_t logType, int32_t logOption, osk::String* message, osk::Object* context);
    static void Internal_LogException(osk::Object* exception, osk::Object* context);
};
} // namespace TevraEngine
