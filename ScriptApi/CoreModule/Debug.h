#pragma once
// TevraEngine.Debug: the static class scripts log through. Every call goes to the default
// message log (an IMessageLog, replaceable by script code) made by the class's static
// constructor over a DebugLogHandler.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
struct Debug : osk::Object
{
    OSK_CLASS(osk::Object);
    // The default message log, made by the class constructor: a static field, scanned by the
    // collector as a root.
    static osk::Object* s_Logger;

    static osk::Object* get_logger();
    static void Log(osk::Object* message);
    static void LogError(osk::Object* message);
    static void LogErrorWithContext(osk::Object* message, osk::Object* context);
    static void LogWarning(osk::Object* message);
    static void LogWarningWithContext(osk::Object* message, osk::Object* context);
    static void LogAssertion(osk::Object* message);
    static void LogException(osk::Object* exception);
    // Engine-called before the engine logs a script exception: true when a sink put in place by
    // script code took it, false when the engine should log it itself.
    static bool CallOverridenDebugHandler(osk::Object* exception, osk::Object* context);
};
} // namespace TevraEngine
