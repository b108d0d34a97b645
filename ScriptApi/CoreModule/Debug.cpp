/*
 * Turns each script logging call into one call on the current message log, tagged with a LogType
 * or sent down the separate exception path. The entry points reach the log through Logger, which
 * has the class constructor checked before s_Logger is read, so the first use finds a log in
 * place. CallOverridenDebugHandler works the other way round: the engine asks it whether the
 * script side takes an exception.
 */
#include "ScriptApi/CoreModule/Debug.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/DebugLogHandler.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/MessageLog.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
// Builds from the inside out: the handler must exist before the log, whose constructor takes it,
// and s_Logger is set last, so the field does not point at a log that is still being constructed.
void DebugClassConstructor()
{
    DebugLogHandler* handler = static_cast<DebugLogHandler*>(osk::AllocateObject(DebugLogHandler::GetClass()));
    DebugLogHandler::Ctor(handler);
    MessageLog* log = static_cast<MessageLog*>(osk::AllocateObject(MessageLog::GetClass()));
    MessageLog::Ctor(log, handler);
    osk::StoreReference(&Debug::s_Logger, static_cast<osk::Object*>(log));
}

osk::Object* Logger()
{
    RunClassConstructorCheck(Debug::GetClass());
    return Debug::get_logger();
}
} // namespace

osk::Object* Debug::s_Logger = nullptr;

osk::Object* Debug::get_logger()
{
    RunClassConstructorCheck(Debug::GetClass());
    return s_Logger;
}

void Debug::Log(osk::Object* message)
{
    IMessageLog_Write(Logger(), static_cast<int32_t>(LogType::Log), message);
}

void Debug::LogError(osk::Object* message)
{
    IMessageLog_Write(Logger(), static_cast<int32_t>(LogType::Error), message);
}

void Debug::LogErrorWithContext(osk::Object* message, osk::Object* context)
{
    IMessageLog_WriteWithContext(Logger(), static_cast<int32_t>(LogType::Error), message, context);
}

void Debug::LogWarning(osk::Object* message)
{
    IMessageLog_Write(Logger(), static_cast<int32_t>(LogType::Warning), message);
}

void Debug::LogWarningWithContext(osk::Object* message, osk::Object* context)
{
    IMessageLog_WriteWithContext(Logger(), static_cast<int32_t>(LogType::Warning), message, context);
}

void Debug::LogAssertion(osk::Object* message)
{
    IMessageLog_Write(Logger(), static_cast<int32_t>(LogType::Assert), message);
}

void Debug::LogException(osk::Object* exception)
{
    ILogSink_WriteException(Logger(), exception, nullptr);
}

bool Debug::CallOverridenDebugHandler(osk::Object* exception, osk::Object* context)
{
    // Held in a local so that the sink tested and the log written to belong together, even if the
    // logger is replaced in between.
    osk::Object* log = Logger();
    osk::Object* sink = IMessageLog_get_sink(log);
    // Exactly the default sink (not a class derived from it): the engine logs natively.
    if (sink != nullptr && sink->klass == DebugLogHandler::GetClass())
        return false;
    // A null sink gets here too, and so does a class derived from DebugLogHandler, because its
    // klass differs; both cases return true.
    ILogSink_WriteException(log, exception, context);
    return true;
}

OSK_DEFINE_CLASS(Debug, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    // The C++ field is a plain object pointer, so the interface type that scripts see has to be
    // given here.
    OSK_FIELD(s_Logger, osk::kPrivate, osk::kInitOnly, osk::TypeIs(GetIMessageLogClass));
    d.ClassConstructor(&DebugClassConstructor);
    OSK_METHOD(get_logger, osk::TypeIs(GetIMessageLogClass));
    OSK_METHOD(Log, "message");
    OSK_METHOD(LogError, "message");
    // Shares the script name LogError with the one-parameter form above; scripts tell the two
    // apart by the parameter list.
    OSK_METHOD_NAMED("LogError", LogErrorWithContext, "message", osk::Param("context", &osk::ClassOf<Object*>));
    OSK_METHOD(LogWarning, "message");
    OSK_METHOD_NAMED("LogWarning", LogWarningWithContext, "message", osk::Param("context", &osk::ClassOf<Object*>));
    OSK_METHOD(LogAssertion, "message");
    OSK_METHOD(LogException, osk::Param("exception", &osk::ClassOf<osk::Exception*>));
    OSK_METHOD(CallOverridenDebugHandler, osk::kPrivate, osk::Param("exception", &osk::ClassOf<osk::Exception*>),
               osk::Param("obj", &osk::ClassOf<Object*>));
}
} // namespace TevraEngine
