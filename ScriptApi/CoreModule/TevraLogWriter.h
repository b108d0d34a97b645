#pragma once
// TevraEngine.TevraLogWriter: console text written by scripts, passed unchanged to the engine's
// console output through one internal call: no log type, no stack trace, no line end added.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct TevraLogWriter : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Ctor(TevraLogWriter* self);
    // Makes the writer that scripts' console output goes through (kept for the process).
    static void Init();
    static TevraLogWriter* GetInstalled();
    static void WriteChar(TevraLogWriter* self, char16_t value);
    static void WriteString(TevraLogWriter* self, osk::String* text);
    // Raises the argument exceptions of a bad range before anything is written.
    static void WriteChars(TevraLogWriter* self, osk::Array* buffer, int32_t index, int32_t count);
    // Null text is dropped.
    static void WriteStringToTevraLog(osk::String* text);
    static void WriteStringToTevraLogImpl(osk::String* text);
};
OSK_SCRIPT_CLASS(TevraLogWriter);
} // namespace TevraEngine
