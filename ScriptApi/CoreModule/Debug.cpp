#include "ScriptApi/CoreModule/Debug.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/DebugLogHandler.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/MessageLog.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_DebugClass = nullptr;
// The default message log: a static field of the class, scanned by the collector as a root.
osk::Object* s_Logger = nullptr;

void DebugClassConstructor()
{
    DebugLogHandler* handler = static_cast<DebugLogHandler*>(osk::AllocateObject(DebugLogHandler::GetClass()));
    DebugLogHandler::Ctor(handler);
    MessageLog* log = static_cast<MessageLog*>(osk::AllocateObject(MessageLog::GetClass()));
    MessageLog::Ctor(log, handler);
    osk::StoreReference(&s_Logger, static_cast<osk::Object*>(log));
}

osk::Object* Logger()
{
    RunClassConstructorCheck(s_DebugClass);
    return Debug::get_logger();
}

void DefineDebug(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* object = osk::ByVal(c.object);
    const osk::Type* context = osk::ByVal(GetCoreObjectClasses().object);
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    typedef Debug D;
    osk::ClassBuilder builder = StaticClassBuilder(image, "Debug");
    s_DebugClass = builder.GetClass();
    builder
        .StaticField("s_Logger", osk::ByVal(GetIMessageLogClass()), &s_Logger,
                     osk::kFieldAttributePrivate | osk::kFieldAttributeStatic | osk::kFieldAttributeInitOnly)
        .ClassConstructor(&DebugClassConstructor)
        .Method("get_logger", &osk::StaticInvoker<&D::get_logger>::Invoke, osk::ByVal(GetIMessageLogClass()), {},
                kPublicStatic)
        .Method("Log", &osk::StaticInvoker<&D::Log>::Invoke, voidType, {{"message", object}}, kPublicStatic)
        .Method("LogError", &osk::StaticInvoker<&D::LogError>::Invoke, voidType, {{"message", object}}, kPublicStatic)
        .Method("LogError", &osk::StaticInvoker<&D::LogErrorWithContext>::Invoke, voidType,
                {{"message", object}, {"context", context}}, kPublicStatic)
        .Method("LogWarning", &osk::StaticInvoker<&D::LogWarning>::Invoke, voidType, {{"message", object}},
                kPublicStatic)
        .Method("LogWarning", &osk::StaticInvoker<&D::LogWarningWithContext>::Invoke, voidType,
                {{"message", object}, {"context", context}}, kPublicStatic)
        .Method("LogAssertion", &osk::StaticInvoker<&D::LogAssertion>::Invoke, voidType, {{"message", object}},
                kPublicStatic)
        .Method("LogException", &osk::StaticInvoker<&D::LogException>::Invoke, voidType,
                {{"exception", osk::ByVal(c.exception)}}, kPublicStatic)
        .Method("CallOverridenDebugHandler", &osk::StaticInvoker<&D::CallOverridenDebugHandler>::Invoke,
                osk::ByVal(c.boolean), {{"exception", osk::ByVal(c.exception)}, {"obj", context}},
                osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
        .Done();
}
// After the message log and its default sink.
osk::ImageRegistration s_DebugPart(kCoreModuleImageName, &DefineDebug, kCoreModuleServicesPart + 2);
} // namespace

osk::Class* Debug::GetClass()
{
    return s_DebugClass;
}

osk::Object* Debug::get_logger()
{
    RunClassConstructorCheck(s_DebugClass);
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
    osk::Object* log = Logger();
    osk::Object* sink = IMessageLog_get_sink(log);
    // Exactly the default sink (not a class derived from it): the engine logs natively.
    if (sink != nullptr && sink->klass == DebugLogHandler::GetClass())
        return false;
    ILogSink_WriteException(log, exception, context);
    return true;
}
} // namespace TevraEngine
