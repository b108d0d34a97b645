/*
 * Forms the script side's last step before the engine's log: a format with its arguments becomes
 * one finished string, while an exception is passed on as an object. Debug's class constructor
 * makes an instance and gives it to the message log. The instance keeps no state, so the methods
 * ignore self.
 */
#include "ScriptApi/CoreModule/DebugLogHandler.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/MessageLog.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
// The function type has to agree with the signature text argument for argument, enums as int32_t
// and objects as pointers, because C++ cannot check one against the other.
InternalCall<void (*)(int32_t, int32_t, osk::String*, osk::Object*)>
    s_InternalLog("TevraEngine.DebugLogHandler::Internal_Log(TevraEngine.LogType,TevraEngine.LogOption,System.String,"
                  "TevraEngine.Object)");
InternalCall<void (*)(osk::Object*, osk::Object*)>
    s_InternalLogException("TevraEngine.DebugLogHandler::Internal_LogException(System.Exception,TevraEngine.Object)");
} // namespace

void DebugLogHandler::Ctor(DebugLogHandler*) {}

// The text is complete before the engine is called, so a null format or a formatting error raises
// and nothing is logged. The format "{0} of {1}" with 3 and 8 gives "3 of 8".
void DebugLogHandler::FormatAndWrite(DebugLogHandler*, int32_t logType, osk::Object* context, osk::String* format,
                                     osk::Array* arguments)
{
    // A format whose placeholders do not fit the arguments raises FormatException here.
    osk::String* text = osk::NewString(osk::FormatComposite(osk::ToUtf8(NullChecked(format)), arguments));
    Internal_Log(logType, static_cast<int32_t>(LogOption::None), text, context);
}

void DebugLogHandler::WriteException(DebugLogHandler*, osk::Object* exception, osk::Object* context)
{
    // Tested before the engine call, so a null exception raises an error that names the parameter.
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

OSK_DEFINE_CLASS(DebugLogHandler, kCoreModuleImageName, "TevraEngine")
{
    // The interface lets the message log use this object as its sink. A class derived from this
    // one is no longer the default sink to Debug, which compares the exact class.
    d.Builder().Implements(GetILogSinkClass());
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(FormatAndWrite, osk::kReceiverFirst, osk::kVirtual, osk::Param("logType", &osk::ClassOf<LogType>),
               osk::Param("context", &osk::ClassOf<Object*>), "format", osk::Param("args", &osk::ObjectArrayClass));
    OSK_METHOD(WriteException, osk::kReceiverFirst, osk::kVirtual,
               osk::Param("exception", &osk::ClassOf<osk::Exception*>), osk::Param("context", &osk::ClassOf<Object*>));
    OSK_METHOD(Internal_Log, osk::kPrivate, osk::Param("level", &osk::ClassOf<LogType>),
               osk::Param("options", &osk::ClassOf<LogOption>), "msg", osk::Param("obj", &osk::ClassOf<Object*>));
    OSK_METHOD(Internal_LogException, osk::kPrivate, osk::Param("ex", &osk::ClassOf<osk::Exception*>),
               osk::Param("obj", &osk::ClassOf<Object*>));
}
} // namespace TevraEngine
