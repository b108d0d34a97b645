/*
 * Adds a delegate to the root domain's unhandled-exception handler and, when it is called, logs
 * the exception chain and passes three texts to a native engine function. RegisterUECatcher has to
 * run first, since it attaches OnDomainUnhandledException. From there control goes to
 * LogExceptionChain and, last of all, to the native call.
 */
#include "ScriptApi/CoreModule/UnhandledExceptionHandler.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(osk::String*, osk::String*, osk::String*)> s_NativeHandler(
    "TevraEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,"
    "System.String)");
} // namespace

osk::Object* UnhandledExceptionHandler::s_Catcher = nullptr;

void UnhandledExceptionHandler::RegisterUECatcher()
{
    osk::Domain* domain = osk::GetRootDomain();
    // The delegate is made once and kept for later calls. Its target is null because the method it
    // calls is static.
    if (s_Catcher == nullptr)
    {
        osk::Delegate* catcher =
            osk::NewDelegate(osk::Corlib().unhandledExceptionEventHandler, nullptr,
                             osk::detail::g_DeclaredMethod<&UnhandledExceptionHandler::OnDomainUnhandledException>);
        osk::StoreReference(&s_Catcher, static_cast<osk::Object*>(catcher));
    }
    // Without a root domain the delegate is already cached, so a later call only has to attach it.
    if (domain == nullptr)
        return;
    // Added to whatever the event already calls.
    osk::Delegate* current = static_cast<osk::Delegate*>(osk::GetHandleTarget(domain->unhandledExceptionHandler));
    osk::Delegate* combined = osk::CombineDelegates(current, static_cast<osk::Delegate*>(s_Catcher));
    osk::SetUnhandledExceptionHandler(domain, combined);
}

void UnhandledExceptionHandler::OnDomainUnhandledException(osk::Object*, osk::Object* exceptionObject)
{
    // The native function is called even in this case, with null for all three texts.
    if (exceptionObject == nullptr || osk::IsInstance(exceptionObject, osk::Corlib().exception) == nullptr)
    {
        // Not an exception (something thrown by other means): nothing to log or describe.
        iOSNativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    // Logging has to come before the native call, which can end the application and would then
    // leave nothing in the log.
    LogExceptionChain(exceptionObject);
    // The three texts describe the outermost exception; the inner ones reach only the log.
    osk::String* typeName = osk::NewString(exceptionObject->klass->name);
    osk::String* message = osk::NewString(osk::GetExceptionMessage(exceptionObject));
    osk::String* stackTrace = osk::NewString(osk::GetExceptionStackTrace(exceptionObject));
    iOSNativeUnhandledExceptionHandler(typeName, message, stackTrace);
}

// Follows innerException until it is null, so an exception wrapping a second that wraps a third
// gives three log entries. The cast checks nothing and relies on the caller passing an exception,
// which OnDomainUnhandledException tests beforehand.
void UnhandledExceptionHandler::LogExceptionChain(osk::Object* exception)
{
    // Outermost first, each inner exception after its outer one.
    for (osk::Object* current = exception; current != nullptr;
         current = static_cast<osk::Exception*>(current)->innerException)
        Debug::LogException(current);
}

void UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(osk::String* name, osk::String* message,
                                                                   osk::String* stackTrace)
{
    s_NativeHandler.Resolve()(name, message, stackTrace);
}

OSK_DEFINE_CLASS(UnhandledExceptionHandler, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_FIELD(s_Catcher, osk::kPrivate, osk::TypeIs([] { return osk::Corlib().unhandledExceptionEventHandler; }));
    OSK_METHOD(RegisterUECatcher, osk::kPrivate);
    OSK_METHOD(OnDomainUnhandledException, "sender", "args", osk::kPrivate);
    // The C++ parameter is a plain osk::Object*, so the exception class is supplied here as its
    // declared type.
    OSK_METHOD(LogExceptionChain, osk::Param("exception", [] { return osk::Corlib().exception; }), osk::kPrivate);
    OSK_METHOD(iOSNativeUnhandledExceptionHandler, "managedExceptionType", "managedExceptionMessage",
               "managedExceptionStack");
}
} // namespace TevraEngine
