#include "ScriptApi/CoreModule/MessageLog.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/LogType.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_ILogSinkClass = nullptr;
osk::Class* s_IMessageLogClass = nullptr;
osk::Class* s_MessageLogClass = nullptr;

// The interface methods, in the interfaces' order.
const osk::Method* s_SinkFormatAndWrite = nullptr;
const osk::Method* s_SinkWriteException = nullptr;
const osk::Method* s_LogGetSink = nullptr;
const osk::Method* s_LogWrite = nullptr;
const osk::Method* s_LogWriteWithContext = nullptr;

constexpr uint16_t kInterfaceMethod =
    osk::kMethodAttributePublic | osk::kMethodAttributeVirtual | osk::kMethodAttributeAbstract;
constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;

osk::Object* CallInterface(const osk::Method* interfaceMethod, osk::Object* receiver, void** args)
{
    NullChecked(receiver);
    const osk::Method* method = osk::GetVirtualMethod(receiver->klass, interfaceMethod);
    return osk::Invoke(method, receiver, args, nullptr);
}

osk::Object* MessageLog_get_sink(MessageLog* self)
{
    return self->m_Sink;
}
void MessageLog_set_sink(MessageLog* self, osk::Object* value)
{
    osk::StoreReference(&self->m_Sink, value);
}
bool MessageLog_get_enabled(MessageLog* self)
{
    return self->m_Enabled;
}
void MessageLog_set_enabled(MessageLog* self, bool value)
{
    self->m_Enabled = value;
}
int32_t MessageLog_get_filterLogType(MessageLog* self)
{
    return self->m_FilterType;
}
void MessageLog_set_filterLogType(MessageLog* self, int32_t value)
{
    self->m_FilterType = value;
}

void DefineLogInterfaces(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* logType = osk::ByVal(GetLogTypeClass());
    const osk::Type* object = osk::ByVal(c.object);
    const osk::Type* context = osk::ByVal(GetCoreObjectClasses().object);
    const osk::Type* exception = osk::ByVal(c.exception);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* objects = osk::ByVal(osk::GetArrayClass(c.object, 1));

    osk::ClassBuilder sink(image, "TevraEngine", "ILogSink", sizeof(osk::Object));
    sink.Interface().Abstract();
    sink.Method("FormatAndWrite", nullptr, voidType,
                {{"logType", logType}, {"context", context}, {"format", string}, {"args", objects}}, kInterfaceMethod)
        .Method("WriteException", nullptr, voidType, {{"exception", exception}, {"context", context}},
                kInterfaceMethod);
    s_ILogSinkClass = sink.Done();
    s_SinkFormatAndWrite = s_ILogSinkClass->methods[0];
    s_SinkWriteException = s_ILogSinkClass->methods[1];

    osk::ClassBuilder log(image, "TevraEngine", "IMessageLog", sizeof(osk::Object));
    log.Interface().Abstract().Implements(s_ILogSinkClass);
    log.Method("get_sink", nullptr, osk::ByVal(s_ILogSinkClass), {}, kInterfaceMethod)
        .Method("Write", nullptr, voidType, {{"logType", logType}, {"message", object}}, kInterfaceMethod)
        .Method("Write", nullptr, voidType, {{"logType", logType}, {"message", object}, {"context", context}},
                kInterfaceMethod);
    s_IMessageLogClass = log.Done();
    s_LogGetSink = s_IMessageLogClass->methods[0];
    s_LogWrite = s_IMessageLogClass->methods[1];
    s_LogWriteWithContext = s_IMessageLogClass->methods[2];

    typedef MessageLog M;
    const osk::Type* sinkType = osk::ByVal(s_ILogSinkClass);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    s_MessageLogClass =
        osk::ClassBuilder(image, "TevraEngine", "MessageLog", sizeof(MessageLog))
            .Implements(s_IMessageLogClass)
            .Field("m_Sink", sinkType, osk::OffsetOf(&M::m_Sink), osk::kFieldAttributePrivate)
            .Field("m_Enabled", boolean, osk::OffsetOf(&M::m_Enabled), osk::kFieldAttributePrivate)
            .Field("m_FilterType", logType, osk::OffsetOf(&M::m_FilterType), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&M::Ctor>::Invoke, voidType, {{"sink", sinkType}})
            .Method("get_sink", &osk::InstanceInvoker<&MessageLog_get_sink>::Invoke, sinkType, {}, kPublicVirtual)
            .Method("set_sink", &osk::InstanceInvoker<&MessageLog_set_sink>::Invoke, voidType, {{"value", sinkType}})
            .Method("get_enabled", &osk::InstanceInvoker<&MessageLog_get_enabled>::Invoke, boolean, {})
            .Method("set_enabled", &osk::InstanceInvoker<&MessageLog_set_enabled>::Invoke, voidType,
                    {{"value", boolean}})
            .Method("get_filterLogType", &osk::InstanceInvoker<&MessageLog_get_filterLogType>::Invoke, logType, {})
            .Method("set_filterLogType", &osk::InstanceInvoker<&MessageLog_set_filterLogType>::Invoke, voidType,
                    {{"value", logType}})
            .Method("IsTypeAllowed", &osk::InstanceInvoker<&M::IsTypeAllowed>::Invoke, boolean, {{"logType", logType}})
            .Method("MessageText", &osk::StaticInvoker<&M::MessageText>::Invoke, string, {{"message", object}},
                    osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
            .Method("Write", &osk::InstanceInvoker<&M::Write>::Invoke, voidType,
                    {{"logType", logType}, {"message", object}}, kPublicVirtual)
            .Method("Write", &osk::InstanceInvoker<&M::WriteWithContext>::Invoke, voidType,
                    {{"logType", logType}, {"message", object}, {"context", context}}, kPublicVirtual)
            .Method("FormatAndWrite", &osk::InstanceInvoker<&M::FormatAndWrite>::Invoke, voidType,
                    {{"logType", logType}, {"context", context}, {"format", string}, {"args", objects}}, kPublicVirtual)
            .Method("WriteException", &osk::InstanceInvoker<&M::WriteException>::Invoke, voidType,
                    {{"exception", exception}, {"context", context}}, kPublicVirtual)
            .Done();
}
// After the object classes: the context of a message is a TevraEngine.Object.
osk::ImageRegistration s_LogInterfacesPart(kCoreModuleImageName, &DefineLogInterfaces, kCoreModuleServicesPart);

void WriteMessage(MessageLog* self, int32_t logType, osk::Object* message, osk::Object* context)
{
    // The type test comes first, so that a refused message costs no formatting.
    if (!MessageLog::IsTypeAllowed(self, logType))
        return;
    osk::Array* arguments = osk::NewArray(osk::Corlib().object, 1);
    osk::SetArrayElement(arguments, 0, MessageLog::MessageText(message));
    ILogSink_FormatAndWrite(self->m_Sink, logType, context, osk::NewString(kMessageLogFormat), arguments);
}
} // namespace

osk::Class* MessageLog::GetClass()
{
    return s_MessageLogClass;
}

osk::Class* GetILogSinkClass()
{
    return s_ILogSinkClass;
}

osk::Class* GetIMessageLogClass()
{
    return s_IMessageLogClass;
}

void MessageLog::Ctor(MessageLog* self, osk::Object* sink)
{
    osk::StoreReference(&self->m_Sink, sink);
    self->m_Enabled = true;
    self->m_FilterType = static_cast<int32_t>(LogType::Log);
}

bool MessageLog::IsTypeAllowed(MessageLog* self, int32_t logType)
{
    if (!self->m_Enabled)
        return false;
    if (logType == static_cast<int32_t>(LogType::Exception))
        return true;
    return self->m_FilterType != static_cast<int32_t>(LogType::Exception) && logType <= self->m_FilterType;
}

osk::String* MessageLog::MessageText(osk::Object* message)
{
    if (message == nullptr)
        return osk::NewString(kMessageLogNullText);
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
} // namespace TevraEngine
