#include "ScriptApi/CoreModule/UnhandledExceptionHandler.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_UnhandledExceptionHandlerClass = nullptr;
const osk::Method* s_OnDomainUnhandledException = nullptr;
// The cached catcher delegate: a static field of the class (a collector root).
osk::Object* s_CatcherDelegate = nullptr;

InternalCall<void (*)(osk::String*, osk::String*, osk::String*)> s_NativeHandler(
    "TevraEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,"
    "System.String)");

void DefineUnhandledExceptionHandler(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* object = osk::ByVal(c.object);
    const osk::Type* string = osk::ByVal(c.string);
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef UnhandledExceptionHandler U;
    s_UnhandledExceptionHandlerClass =
        StaticClassBuilder(image, "UnhandledExceptionHandler")
            .StaticField("s_Catcher", osk::ByVal(c.unhandledExceptionEventHandler), &s_CatcherDelegate,
                         osk::kFieldAttributePrivate | osk::kFieldAttributeStatic)
            .Method("RegisterUECatcher", &osk::StaticInvoker<&U::RegisterUECatcher>::Invoke, voidType, {},
                    kPrivateStatic)
            .Method("OnDomainUnhandledException", &osk::StaticInvoker<&U::OnDomainUnhandledException>::Invoke, voidType,
                    {{"sender", object}, {"args", object}}, kPrivateStatic)
            .Method("LogExceptionChain", &osk::StaticInvoker<&U::LogExceptionChain>::Invoke, voidType,
                    {{"exception", osk::ByVal(c.exception)}}, kPrivateStatic)
            .Method("iOSNativeUnhandledExceptionHandler",
                    &osk::StaticInvoker<&U::iOSNativeUnhandledExceptionHandler>::Invoke, voidType,
                    {{"managedExceptionType", string},
                     {"managedExceptionMessage", string},
                     {"managedExceptionStack", string}},
                    kPublicStatic)
            .Done();
    for (const osk::Method* method : s_UnhandledExceptionHandlerClass->methods)
    {
        if (std::strcmp(method->name, "OnDomainUnhandledException") == 0)
            s_OnDomainUnhandledException = method;
    }
}
// After Debug, through which the chain is logged.
osk::ImageRegistration s_UnhandledExceptionHandlerPart(kCoreModuleImageName, &DefineUnhandledExceptionHandler,
                                                       kCoreModuleServicesPart + 3);
} // namespace

osk::Class* UnhandledExceptionHandler::GetClass()
{
    return s_UnhandledExceptionHandlerClass;
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    osk::Domain* domain = osk::GetRootDomain();
    if (s_CatcherDelegate == nullptr)
    {
        osk::Delegate* catcher =
            osk::NewDelegate(osk::Corlib().unhandledExceptionEventHandler, nullptr, s_OnDomainUnhandledException);
        osk::StoreReference(&s_CatcherDelegate, static_cast<osk::Object*>(catcher));
    }
    if (domain == nullptr)
        return;
    // Added to whatever the event already calls.
    osk::Delegate* current = static_cast<osk::Delegate*>(osk::GetHandleTarget(domain->unhandledExceptionHandler));
    osk::Delegate* combined = osk::CombineDelegates(current, static_cast<osk::Delegate*>(s_CatcherDelegate));
    osk::SetUnhandledExceptionHandler(domain, combined);
}

void UnhandledExceptionHandler::OnDomainUnhandledException(osk::Object*, osk::Object* exceptionObject)
{
    if (exceptionObject == nullptr || osk::IsInstance(exceptionObject, osk::Corlib().exception) == nullptr)
    {
        // Not an exception (something thrown by other means): nothing to log or describe.
        iOSNativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    LogExceptionChain(exceptionObject);
    osk::String* typeName = osk::NewString(exceptionObject->klass->name);
    osk::String* message = osk::NewString(osk::GetExceptionMessage(exceptionObject));
    osk::String* stackTrace = osk::NewString(osk::GetExceptionStackTrace(exceptionObject));
    iOSNativeUnhandledExceptionHandler(typeName, message, stackTrace);
}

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
} // namespace TevraEngine
