#pragma once
// TevraEngine.StackTraceUtility: the text of script stack traces and of script exceptions as the
// engine's log entries carry them. The engine calls it by name: SetProjectFolder at start,
// ExtractStackTrace for a log entry written while script code runs, and
// ExtractStringFromExceptionInternal for a script exception it logs.
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// One frame of a stack as the formatter reads it; file is null when the frame has none.
struct StackTraceFrame
{
    const osk::Method* method = nullptr;
    const char* file = nullptr;
    int32_t line = 0;
};

struct StackTraceUtility : osk::Object
{
    OSK_CLASS(osk::Object);
    static void SetProjectFolder(osk::String* folder);
    // The caller's stack without this method's own frame, through ExtractFormattedStackTrace.
    static osk::String* ExtractStackTrace();
    // The text of a System.Diagnostics.StackTrace, one line per frame (FormatFrames).
    static osk::String* ExtractFormattedStackTrace(osk::Object* stackTrace);
    // Raises ArgumentException for null and for an object that is no exception.
    static void ExtractStringFromExceptionInternal(osk::Object* exception, osk::String*& message,
                                                   osk::String*& stackTrace);
    // "Namespace.Class:Method(Type, Type)" and " (at file:line)" per frame, one line each; frames
    // without method or class are left out. Files below the project folder are written relative
    // to it.
    static std::string FormatFrames(const std::vector<StackTraceFrame>& frames);
};
} // namespace TevraEngine
