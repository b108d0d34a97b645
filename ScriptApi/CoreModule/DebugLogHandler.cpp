#include "ScriptApi/CoreModule/DebugLogHandler.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/MessageLog.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_DebugLogHandlerClass = nullptr;

InternalCall<void (*)(int32_t, int32_t, osk::String*, osk::Object*)>
    s_InternalLog("TevraEngine.DebugLogHandler::Internal_Log(TevraEngine.LogType,TevraEngine.LogOption,System.String,"
                  "TevraEngine.Object)");
InternalCall<void (*)(osk::Object*, osk::Object*)>
    s_InternalLogException("TevraEngine.DebugLogHandler::Internal_LogException(System.Exception,TevraEngine.Object)");

void DefineDebugLogHandler(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* logType = osk::ByVal(GetLogTypeClass());
    const osk::Type* context = osk::ByVal(GetCoreObjectClasses().object);
    const osk::Type* exception = osk::ByVal(c.exception);
    const osk::Type* string = osk::ByVal(c.string);
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef DebugLogHandler H;
    s_DebugLogHandlerClass =
        osk::ClassBuilder(image, "TevraEngine", "DebugLogHandler", sizeof(DebugLogHandler))
            .Implements(GetILogSinkClass())
            .Method(".ctor", &osk::InstanceInvoker<&H::Ctor>::Invoke, voidType, {})
            .Method("FormatAndWrite", &osk::InstanceInvoker<&H::FormatAndWrite>::Invoke, voidType,
                    {{"logType", logType},
                     {"context", context},
                     {"format", string},
                     {"args", osk::ByVal(osk::GetArrayClass(c.object, 1))}},
                    kPublicVirtual)
            .Method("WriteException", &osk::InstanceInvoker<&H::WriteException>::Invoke, voidType,
                    {{"exception", exception}, {"context", context}}, kPublicVirtual)
            .Method(
                "Internal_Log", &osk::StaticInvoker<&H::Internal_Log>::Invoke, voidType,
                {{"level", logType}, {"options", osk::ByVal(GetLogOptionClass())}, {"msg", string}, {"obj", context}},
                kPrivateStatic)
            .Method("Internal_LogException", &osk::StaticInvoker<&H::Internal_LogException>::Invoke, voidType,
                    {{"ex", exception}, {"obj", context}}, kPrivateStatic)
            .Done();
}
// After the log interfaces it implements.
osk::ImageRegistration s_DebugLogHandlerPart(kCoreModuleImageName, &DefineDebugLogHandler, kCoreModuleServicesPart + 1);
} // namespace

osk::Class* DebugLogHandler::GetClass()
{
    return s_DebugLogHandlerClass;
}

void DebugLogHandler::Ctor(DebugLogHandler*) {}

void DebugLogHandler::FormatAndWrite(DebugLogHandler*, int32_t logType, osk::Object* context, osk::String* format,
                                     osk::Array* arguments)
{
    // A format whose placeholders do not fit the arguments raises FormatException here.
    osk::String* text = osk::NewString(osk::FormatComposite(osk::ToUtf8(NullChecked(format)), arguments));
    Internal_Log(logType, static_cast<int32_t>(LogOption::None), text, context);
}

void DebugLogHandler::WriteException(DebugLogHandler*, osk::Object* exception, osk::Object* context)
{
    if (exception == nullptr)
        RaiseArgumentNullException("exception");
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(int32_t logType, int32_t logOption, osk::String* message, osk::Object* context)
{
    s_InternalLog.Resolve()(logType, logOption, message, context);
}

void DebugLogHandler::Internal_LogException(osk::Object* exception, osk::Object* context)
{
    s_InternalLogException.Resolve()(exception, context);
}
} // namespace TevraEngine
