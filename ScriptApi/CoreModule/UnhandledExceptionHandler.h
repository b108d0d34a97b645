#pragma once
// TevraEngine.UnhandledExceptionHandler: what happens to a script exception that escapes every
// handler. The engine registers the catcher by name once the assemblies are loaded; the catcher
// logs the exception and its inner exceptions and hands its texts to native code, which ends the
// application when this happens on the main thread.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct UnhandledExceptionHandler : osk::Object
{
    OSK_CLASS(osk::Object);
    // The cached catcher delegate (a static field, so a collector root).
    static osk::Object* s_Catcher;

    static void RegisterUECatcher();
    // The runtime's unhandled-exception event passes the sender and the exception object itself.
    static void OnDomainUnhandledException(osk::Object* sender, osk::Object* exceptionObject);
    static void LogExceptionChain(osk::Object* exception);
    static void iOSNativeUnhandledExceptionHandler(osk::String* name, osk::String* message, osk::String* stackTrace);
};
} // namespace TevraEngine
