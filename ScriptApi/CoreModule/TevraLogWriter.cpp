#include "ScriptApi/CoreModule/TevraLogWriter.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The installed writer: a static field of the class (a collector root).
osk::Object* s_Installed = nullptr;

InternalCall<void (*)(osk::String*)>
    s_WriteImpl("TevraEngine.TevraLogWriter::WriteStringToTevraLogImpl(System.String)");
} // namespace

void TevraLogWriter::Ctor(TevraLogWriter*) {}

void TevraLogWriter::Init()
{
    TevraLogWriter* writer = static_cast<TevraLogWriter*>(osk::AllocateObject(GetClass()));
    Ctor(writer);
    osk::StoreReference(&s_Installed, static_cast<osk::Object*>(writer));
}

TevraLogWriter* TevraLogWriter::GetInstalled()
{
    return static_cast<TevraLogWriter*>(s_Installed);
}

void TevraLogWriter::WriteChar(TevraLogWriter*, char16_t value)
{
    WriteStringToTevraLog(osk::NewStringUtf16(&value, 1));
}

void TevraLogWriter::WriteString(TevraLogWriter*, osk::String* text)
{
    WriteStringToTevraLog(text);
}

void TevraLogWriter::WriteChars(TevraLogWriter*, osk::Array* buffer, int32_t index, int32_t count)
{
    if (buffer == nullptr)
        RaiseArgumentNullException("value");
    if (index < 0)
        osk::RaiseArgumentOutOfRangeException("startIndex");
    if (count < 0)
        osk::RaiseArgumentOutOfRangeException("length");
    if (static_cast<uint64_t>(index) + static_cast<uint64_t>(count) > buffer->length)
        osk::RaiseArgumentOutOfRangeException("startIndex");
    WriteStringToTevraLog(
        osk::NewStringUtf16(osk::ArrayElements<char16_t>(buffer) + index, static_cast<size_t>(count)));
}

void TevraLogWriter::WriteStringToTevraLog(osk::String* text)
{
    if (text != nullptr)
        WriteStringToTevraLogImpl(text);
}

void TevraLogWriter::WriteStringToTevraLogImpl(osk::String* text)
{
    s_WriteImpl.Resolve()(text);
}

OSK_DEFINE_CLASS(TevraLogWriter, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    d.Field("s_Installed", &s_Installed, osk::kPrivate, osk::TypeIs(&TevraLogWriter::GetClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(Init);
    OSK_METHOD_NAMED("Write", WriteChar, "value", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD_NAMED("Write", WriteString, "s", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD_NAMED("Write", WriteChars,
                     osk::Param("buffer", [] { return osk::GetArrayClass(osk::Corlib().charClass, 1); }), "index",
                     "count", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(WriteStringToTevraLog, "s");
    OSK_METHOD(WriteStringToTevraLogImpl, "s", osk::kPrivate);
}
} // namespace TevraEngine
