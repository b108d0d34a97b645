#include "ScriptApi/CoreModule/TevraLogWriter.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_TevraLogWriterClass = nullptr;
// The installed writer: a static field of the class (a collector root).
osk::Object* s_Installed = nullptr;

InternalCall<void (*)(osk::String*)>
    s_WriteImpl("TevraEngine.TevraLogWriter::WriteStringToTevraLogImpl(System.String)");

void DefineTevraLogWriter(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* int32 = osk::ByVal(c.int32);
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef TevraLogWriter W;
    osk::ClassBuilder builder(image, "TevraEngine", "TevraLogWriter", sizeof(TevraLogWriter));
    builder.Sealed()
        .StaticField("s_Installed", osk::ByVal(builder.GetClass()), &s_Installed,
                     osk::kFieldAttributePrivate | osk::kFieldAttributeStatic)
        .Method(".ctor", &osk::InstanceInvoker<&W::Ctor>::Invoke, voidType, {})
        .Method("Init", &osk::StaticInvoker<&W::Init>::Invoke, voidType, {}, kPublicStatic)
        .Method("Write", &osk::InstanceInvoker<&W::WriteChar>::Invoke, voidType, {{"value", osk::ByVal(c.charClass)}},
                kPublicVirtual)
        .Method("Write", &osk::InstanceInvoker<&W::WriteString>::Invoke, voidType, {{"s", string}}, kPublicVirtual)
        .Method("Write", &osk::InstanceInvoker<&W::WriteChars>::Invoke, voidType,
                {{"buffer", osk::ByVal(osk::GetArrayClass(c.charClass, 1))}, {"index", int32}, {"count", int32}},
                kPublicVirtual)
        .Method("WriteStringToTevraLog", &osk::StaticInvoker<&W::WriteStringToTevraLog>::Invoke, voidType,
                {{"s", string}}, kPublicStatic)
        .Method("WriteStringToTevraLogImpl", &osk::StaticInvoker<&W::WriteStringToTevraLogImpl>::Invoke, voidType,
                {{"s", string}}, kPrivateStatic);
    s_TevraLogWriterClass = builder.Done();
}
osk::ImageRegistration s_TevraLogWriterPart(kCoreModuleImageName, &DefineTevraLogWriter, kCoreModuleServicesPart);
} // namespace

osk::Class* TevraLogWriter::GetClass()
{
    return s_TevraLogWriterClass;
}

void TevraLogWriter::Ctor(TevraLogWriter*) {}

void TevraLogWriter::Init()
{
    TevraLogWriter* writer = static_cast<TevraLogWriter*>(osk::AllocateObject(s_TevraLogWriterClass));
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
} // namespace TevraEngine
