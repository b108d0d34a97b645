/*
 * Filters script log messages by type, turns them into text and hands them to a replaceable sink.
 * Both Write forms meet in WriteMessage, while FormatAndWrite and WriteException forward their
 * arguments unchanged after their own test. The free functions call through the interfaces, so a
 * sink or log may be of whatever class implements them. The interface method pointers they use are
 * filled in when ILogSink and IMessageLog are defined, which must happen before the first such
 * call.
 */
#include "ScriptApi/CoreModule/MessageLog.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/LogType.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
// The interface methods, in the interfaces' order.
const osk::Method* s_SinkFormatAndWrite = nullptr;
// These pointers are taken by position in the class definitions below and stay null until those
// have run.
const osk::Method* s_SinkWriteException = nullptr;
const osk::Method* s_LogGetSink = nullptr;
const osk::Method* s_LogWrite = nullptr;
const osk::Method* s_LogWriteWithContext = nullptr;

// Finds the receiver's own implementation of an interface method and invokes it. The null check
// has to come first, because the lookup reads the receiver's class.
osk::Object* CallInterface(const osk::Method* interfaceMethod, osk::Object* receiver, void** args)
{
    NullChecked(receiver);
    const osk::Method* method = osk::GetVirtualMethod(receiver->klass, interfaceMethod);
    return osk::Invoke(method, receiver, args, nullptr);
}

// Shared body of both Write forms; the one without a context passes null.
void WriteMessage(MessageLog* self, int32_t logType, osk::Object* message, osk::Object* context)
{
    // The type test comes first, so that a refused message costs no formatting.
    if (!MessageLog::IsTypeAllowed(self, logType))
        return;
    // The message travels as the single argument beside a fixed format, so braces inside a message
    // never become part of the format string.
    osk::Array* arguments = osk::NewArray(osk::Corlib().object, 1);
    osk::SetArrayElement(arguments, 0, MessageLog::MessageText(message));
    ILogSink_FormatAndWrite(self->m_Sink, logType, context, osk::NewString(kMessageLogFormat), arguments);
}
} // namespace

osk::Class* GetILogSinkClass()
{
    return ILogSink::GetClass();
}

osk::Class* GetIMessageLogClass()
{
    return IMessageLog::GetClass();
}

osk::Object* MessageLog::get_sink(MessageLog* self)
{
    return self->m_Sink;
}
// The sink is a reference held by a script object, so it is stored through StoreReference, as in
// Ctor, not by plain assignment.
void MessageLog::set_sink(MessageLog* self, osk::Object* value)
{
    osk::StoreReference(&self->m_Sink, value);
}
bool MessageLog::get_enabled(MessageLog* self)
{
    return self->m_Enabled;
}
void MessageLog::set_enabled(MessageLog* self, bool value)
{
    self->m_Enabled = value;
}
int32_t MessageLog::get_filterLogType(MessageLog* self)
{
    return self->m_FilterType;
}
void MessageLog::set_filterLogType(MessageLog* self, int32_t value)
{
    self->m_FilterType = value;
}

// A new log starts enabled with the filter at LogType::Log. The sink is not tested here; a null
// one raises only when a message is actually forwarded.
void MessageLog::Ctor(MessageLog* self, osk::Object* sink)
{
    osk::StoreReference(&self->m_Sink, sink);
    self->m_Enabled = true;
    self->m_FilterType = static_cast<int32_t>(LogType::Log);
}

// The enabled flag outranks everything, then exceptions pass whatever the filter says. Other types
// pass when their number is not above the filter's: a type equal to the filter is let through, the
// next higher one is refused.
bool MessageLog::IsTypeAllowed(MessageLog* self, int32_t logType)
{
    if (!self->m_Enabled)
        return false;
    if (logType == static_cast<int32_t>(LogType::Exception))
        return true;
    // A filter set to Exception refuses all other types. It needs its own test, since the
    // comparison alone would let the lower-numbered types through.
    return self->m_FilterType != static_cast<int32_t>(LogType::Exception) && logType <= self->m_FilterType;
}

// A null message becomes a fixed text, so the sink is given a string in each case.
osk::String* MessageLog::MessageText(osk::Object* message)
{
    if (message == nullptr)
        return osk::NewString(kMessageLogNullText);
    // A string is returned as the same object, with neither a copy nor formatting.
    if (message->klass == osk::Corlib().string)
        return static_cast<osk::String*>(message);
    // Numbers and other formattable values in the invariant culture, whatever the device's.
    return osk::NewString(osk::ToInvariantString(message, ""));
}

void MessageLog::Write(MessageLog* self, int32_t logType, osk::Object* message)
{
    WriteMessage(self, logType, message, nullptr);
}

void MessageLog::WriteWithContext(MessageLog* self, int32_t logType, osk::Object* message, osk::Object* context)
{
    WriteMessage(self, logType, message, context);
}

// Here the caller supplies format and arguments, and they reach the sink untouched; a refused type
// costs no formatting.
void MessageLog::FormatAndWrite(MessageLog* self, int32_t logType, osk::Object* context, osk::String* format,
                                osk::Array* arguments)
{
    if (IsTypeAllowed(self, logType))
        ILogSink_FormatAndWrite(self->m_Sink, logType, context, format, arguments);
}

void MessageLog::WriteException(MessageLog* self, osk::Object* exception, osk::Object* context)
{
    // The type filter does not apply to exceptions; only the enabled flag does.
    if (self->m_Enabled)
        ILogSink_WriteException(self->m_Sink, exception, context);
}

// Arguments follow the interface's parameter order. The log type is a value and goes by address;
// the references go as they are. The functions below follow the same rule.
void ILogSink_FormatAndWrite(osk::Object* sink, int32_t logType, osk::Object* context, osk::String* format,
                             osk::Array* arguments)
{
    void* args[] = {&logType, context, format, arguments};
    CallInterface(s_SinkFormatAndWrite, sink, args);
}

void ILogSink_WriteException(osk::Object* sink, osk::Object* exception, osk::Object* context)
{
    void* args[] = {exception, context};
    CallInterface(s_SinkWriteException, sink, args);
}

osk::Object* IMessageLog_get_sink(osk::Object* log)
{
    return CallInterface(s_LogGetSink, log, nullptr);
}

// Goes through the interface, so filtering is up to the receiver's class; MessageLog does it in
// WriteMessage.
void IMessageLog_Write(osk::Object* log, int32_t logType, osk::Object* message)
{
    void* args[] = {&logType, message};
    CallInterface(s_LogWrite, log, args);
}

void IMessageLog_WriteWithContext(osk::Object* log, int32_t logType, osk::Object* message, osk::Object* context)
{
    void* args[] = {&logType, message, context};
    CallInterface(s_LogWriteWithContext, log, args);
}

namespace
{
osk::Class* ExceptionClass()
{
    return osk::Corlib().exception;
}
} // namespace

// The message log is defined after the engine's object classes: a message's context is a
// TevraEngine.Object.
OSK_DEFINE_CLASS(ILogSink, kCoreModuleImageName, "TevraEngine")
{
    // The order of the two declarations is part of the contract: methods[0] and methods[1] are
    // read right after them, and swapping the declarations alone would send messages to the wrong
    // method.
    d.Interface().Abstract();
    OSK_ABSTRACT(FormatAndWrite, osk::Param("logType", &GetLogTypeClass), "context", "format",
                 osk::Param("args", &osk::ObjectArrayClass));
    OSK_ABSTRACT(WriteException, osk::Param("exception", &ExceptionClass), "context");
    s_SinkFormatAndWrite = d.Builder().GetClass()->methods[0];
    s_SinkWriteException = d.Builder().GetClass()->methods[1];
}

// Extends ILogSink, so a log can itself serve as the sink of another log. The indexes below start
// at 0 with this interface's own methods; the inherited ones are not counted.
OSK_DEFINE_CLASS(IMessageLog, kCoreModuleImageName, "TevraEngine")
{
    d.Interface().Abstract().Implements<ILogSink>();
    OSK_ABSTRACT(get_sink);
    OSK_ABSTRACT(Write, osk::Param("logType", &GetLogTypeClass), "message");
    // Registered by hand because the script name "Write" differs from the C++ name. Both overloads
    // share that name, so taking them by index keeps them apart.
    d.AbstractMethod<decltype(&IMessageLog::WriteWithContext)>("Write", osk::Param("logType", &GetLogTypeClass),
                                                               "message", "context");
    s_LogGetSink = d.Builder().GetClass()->methods[0];
    s_LogWrite = d.Builder().GetClass()->methods[1];
    s_LogWriteWithContext = d.Builder().GetClass()->methods[2];
}

// The five virtual methods answer the three of IMessageLog and the two of ILogSink. Their names
// and parameter types must match the abstract declarations for the interface lookup to find them.
OSK_DEFINE_CLASS(MessageLog, kCoreModuleImageName, "TevraEngine")
{
    d.Implements<IMessageLog>();
    OSK_FIELD(m_Sink, osk::kPrivate);
    OSK_FIELD(m_Enabled, osk::kPrivate);
    // Held as a plain int32_t in C++, but shown to scripts as the LogType enum.
    OSK_FIELD(m_FilterType, osk::kPrivate, osk::TypeIs(&GetLogTypeClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::Param("sink", &ILogSink::GetClass), osk::kReceiverFirst);
    OSK_METHOD(get_sink, osk::kReceiverFirst, osk::kVirtual, osk::TypeIs(&ILogSink::GetClass));
    OSK_METHOD(set_sink, osk::Param("value", &ILogSink::GetClass), osk::kReceiverFirst);
    OSK_METHOD(get_enabled, osk::kReceiverFirst);
    OSK_METHOD(set_enabled, "value", osk::kReceiverFirst);
    OSK_METHOD(get_filterLogType, osk::kReceiverFirst, osk::TypeIs(&GetLogTypeClass));
    OSK_METHOD(set_filterLogType, osk::Param("value", &GetLogTypeClass), osk::kReceiverFirst);
    OSK_METHOD(IsTypeAllowed, osk::Param("logType", &GetLogTypeClass), osk::kReceiverFirst);
    OSK_METHOD(MessageText, "message", osk::kPrivate);
    OSK_METHOD(Write, osk::Param("logType", &GetLogTypeClass), "message", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD_NAMED("Write", WriteWithContext, osk::Param("logType", &GetLogTypeClass), "message",
                     osk::Param("context", &TevraEngine::Object::GetClass), osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(FormatAndWrite, osk::Param("logType", &GetLogTypeClass),
               osk::Param("context", &TevraEngine::Object::GetClass), "format",
               osk::Param("args", &osk::ObjectArrayClass), osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(WriteException, osk::Param("exception", &ExceptionClass),
               osk::Param("context", &TevraEngine::Object::GetClass), osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
