#include "ScriptApi/CoreModule/ManagedStreamHelpers.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
// The metadata texts of the tests.
constexpr const char* kNoResultAddressMessage = "Return value address cannot be 0.";
constexpr const char* kResultAddressParameter = "returnValueAddress";
constexpr const char* kStreamParameter = "stream";
constexpr const char* kNotReadableMessage = "Stream does not support reading.";
constexpr const char* kNotSeekableMessage = "Stream does not support seeking.";

// The stream's virtual operations, found once in System.IO.Stream.
const osk::Method* s_CanRead = nullptr;
const osk::Method* s_CanSeek = nullptr;
const osk::Method* s_Length = nullptr;
const osk::Method* s_Read = nullptr;
const osk::Method* s_Seek = nullptr;

const osk::Method* FindStreamMethod(const char* name)
{
    for (const osk::Method* method : osk::GetStreamClass()->methods)
    {
        if (strcmp(method->name, name) == 0)
            return method;
    }
    return nullptr;
}

template <class R>
R CallStream(const osk::Method* method, osk::Object* stream, void** args)
{
    osk::Object* result = osk::Invoke(osk::GetVirtualMethod(stream->klass, method), stream, args, nullptr);
    return *static_cast<R*>(osk::Unbox(NullChecked(result)));
}

void CheckResultAddress(intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException(kNoResultAddressMessage, kResultAddressParameter);
}

void DefineManagedStreamHelpers(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_CanRead = FindStreamMethod("get_CanRead");
    s_CanSeek = FindStreamMethod("get_CanSeek");
    s_Length = FindStreamMethod("get_Length");
    s_Read = FindStreamMethod("Read");
    s_Seek = FindStreamMethod("Seek");
    constexpr uint16_t kStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef ManagedStreamHelpers M;
    const osk::Type* stream = osk::ByVal(osk::GetStreamClass());
    const osk::Type* address = osk::ByVal(c.intptr);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* int32 = osk::ByVal(c.int32);
    StaticClassBuilder(image, "ManagedStreamHelpers")
        .Method("ValidateStream", &osk::StaticInvoker<&M::ValidateStream>::Invoke, voidType, {{"stream", stream}},
                kStatic)
        .Method("ManagedStreamRead", &osk::StaticInvoker<&M::ManagedStreamRead>::Invoke, voidType,
                {{"buffer", osk::ByVal(osk::GetArrayClass(c.byte, 1))},
                 {"offset", int32},
                 {"count", int32},
                 {"stream", stream},
                 {"returnValueAddress", address}},
                kStatic)
        .Method(
            "ManagedStreamSeek", &osk::StaticInvoker<&M::ManagedStreamSeek>::Invoke, voidType,
            {{"offset", osk::ByVal(c.int64)}, {"origin", int32}, {"stream", stream}, {"returnValueAddress", address}},
            kStatic)
        .Method("ManagedStreamLength", &osk::StaticInvoker<&M::ManagedStreamLength>::Invoke, voidType,
                {{"stream", stream}, {"returnValueAddress", address}}, kStatic)
        .Done();
}
osk::ImageRegistration s_ManagedStreamHelpersPart(kCoreModuleImageName, &DefineManagedStreamHelpers,
                                                  kCoreModuleServicesPart);
} // namespace

void ManagedStreamHelpers::ValidateStream(osk::Object* stream)
{
    if (stream == nullptr)
        RaiseArgumentNullException(kStreamParameter);
    if (!CallStream<bool>(s_CanRead, stream, nullptr))
        RaiseArgumentException(kNotReadableMessage, kStreamParameter);
    if (!CallStream<bool>(s_CanSeek, stream, nullptr))
        RaiseArgumentException(kNotSeekableMessage, kStreamParameter);
}

void ManagedStreamHelpers::ManagedStreamRead(osk::Array* buffer, int32_t offset, int32_t count, osk::Object* stream,
                                             intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    void* args[] = {buffer, &offset, &count};
    const int32_t read = CallStream<int32_t>(s_Read, stream, args);
    memcpy(reinterpret_cast<void*>(returnValueAddress), &read, sizeof(read));
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, int32_t origin, osk::Object* stream,
                                             intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    void* args[] = {&offset, &origin};
    const int64_t position = CallStream<int64_t>(s_Seek, stream, args);
    memcpy(reinterpret_cast<void*>(returnValueAddress), &position, sizeof(position));
}

void ManagedStreamHelpers::ManagedStreamLength(osk::Object* stream, intptr_t returnValueAddress)
{
    CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    const int64_t length = CallStream<int64_t>(s_Length, stream, nullptr);
    memcpy(reinterpret_cast<void*>(returnValueAddress), &length, sizeof(length));
}
} // namespace TevraEngine
